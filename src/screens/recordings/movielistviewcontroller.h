#pragma once

#include "movie.h"
#include "moviexmlreader.h"
#include "tableviewcontroller.h"

#include <QList>
#include <QPointer>
#include <memory>

class TimerListViewController;

// The first screen of the Recordings tab: the recordings on the receiver's disk, fetched anew each
// time the screen has appeared (also on the way back from a recording's detail). Enigma2 rows use
// the guide's event cell (title, "REC:", short description); Enigma1 rows show the name with a
// detail button. Choosing a row opens a new CurrentMovieViewController on it.
class MovieListViewController : public TableViewController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
public:
    explicit MovieListViewController(QObject *parent = nullptr);

    void viewDidLoad() override;
    // A new empty list, then the fetch on a worker; the movies arrive through the main queue
    // once this has returned, and the rows show once the last of them is in.
    void viewDidAppear(bool animated) override;

    void fetchMovies();
    // The bar button's action: the receiver's timer list, made on first use and reused.
    void showTimers();
    // fetchMovielist:action: — fetches the active receiver's movie list and hands each Movie to
    // the action, queued, the error record last when the answer failed or was too long.
    static void fetchMovielist(QObject *target, const MovieXMLReader::Action &action);
    // addMovie: — appends a delivered movie and reloads the table; none is ignored.
    void addMovie(const std::shared_ptr<Movie> &movie);

    const QList<std::shared_ptr<Movie>> &movies() const { return m_movies; }

    int numberOfSectionsInTableView() override;
    int numberOfRowsInSection(int section) override;
    TableViewCell *cellForRowAtIndexPath(const IndexPath &indexPath) override;
    double heightForRowAtIndexPath(const IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(const IndexPath &indexPath) override;
    // The Enigma1 row's detail button opens the same detail as the row.
    void accessoryButtonTappedForRowWithIndexPath(const IndexPath &indexPath) override;

private:
    QList<std::shared_ptr<Movie>> m_movies;
    TimerListViewController *m_timerListViewController = nullptr; // child of this screen
    int m_reading = 0; // the newest reading of the list; older ones' movies are dropped
};
