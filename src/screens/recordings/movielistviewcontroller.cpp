/*
 * Lists the active receiver's recordings and opens the chosen one. Each appearance empties the
 * list and starts a worker that downloads and parses the answer, while the movies come back
 * through the GUI thread's queue and are appended there. A last queued step then rebuilds the
 * table or shows the empty notice. The counter m_reading ties every delivery to the fetch that
 * started it, so overlapping fetches do not mix their rows.
 */
#include "movielistviewcontroller.h"

#include "barbuttonitem.h"
#include "connectionstatus.h"
#include "currentmovieviewcontroller.h"
#include "myeventcellview.h"
#include "navigationcontroller.h"
#include "navigationitem.h"
#include "networkactivity.h"
#include "requests.h"
#include "timerlistviewcontroller.h"
#include "threads.h"

namespace {

// Used both to create a plain cell and to ask for a reusable one; the two must match or no cell
// would be found again.
const QString CellIdentifier = QStringLiteral("Cell");
// The grey of the cell's second line: red 0.416, green 0.451, blue 0.49.
const QColor DetailColor = QColor::fromRgbF(0.416f, 0.451f, 0.49f, 1.0f);

} // namespace

MovieListViewController::MovieListViewController(QObject *parent)
    : TableViewController(QStringLiteral("MovieListViewController"),
                          QUrl(QStringLiteral("qrc:/Kelvaro/Recordings/MovieListView.qml")), parent)
{
}

void MovieListViewController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    setTitle(QStringLiteral("Recordings"));
    auto *timers = new BarButtonItem(QStringLiteral("Timers"), BarButtonItem::Plain, this,
                                     &MovieListViewController::showTimers);
    timers->setObjectName(QStringLiteral("showTimers"));
    navigationItem()->setRightBarButtonItem(timers);
}

void MovieListViewController::showTimers()
{
    // As a child of this screen the timer list survives being popped, so the next tap pushes the
    // same object again.
    if (!m_timerListViewController)
        m_timerListViewController = new TimerListViewController(this);
    if (NavigationController *navigation = navigationController())
        navigation->pushViewController(m_timerListViewController, true);
}

void MovieListViewController::viewDidAppear(bool animated)
{
    TableViewController::viewDidAppear(animated);
    m_movies = {};
    fetchMovies();
    // Shows the emptied table at once. No movie can have arrived yet, since deliveries wait in the
    // queue until this method has returned.
    tableView()->reloadData();
}

void MovieListViewController::fetchMovies()
{
    clearListState();
    // Each worker keeps its own number. If reading 5 is still running when the screen appears
    // again, the counter becomes 6 and movies from 5 no longer match, so no recording is listed
    // twice.
    const int reading = ++m_reading;
    // On a worker, so the tap that asked returns at once. The movies come back through the GUI
    // thread's queue in the answer's order and are only collected; the table is built once,
    // behind the last of them. A newer reading makes the older one's movies moot.
    const QPointer<MovieListViewController> screen(this);
    Background::start(Background::Work::Other, [screen, reading] {
        fetchMovielist(screen.data(), [screen, reading](const std::shared_ptr<Movie> &movie) {
            if (screen && screen->m_reading == reading && movie)
                screen->m_movies.append(movie);
        });
        // Posted after fetchMovielist has returned, which puts it in the queue behind the movies
        // of the same reading.
        MainQueue::post([screen, reading] {
            // The screen may be gone by now, hence the QPointer. An outdated reading must stop
            // here too, or it could announce an empty list while the newer one is still loading.
            if (!screen || screen->m_reading != reading)
                return;
            screen->tableView()->reloadData();
            // Only now is an empty table an empty answer (a failed read brings its error row).
            screen->showEmptyList(tr("There are no recordings on the receiver."));
        });
    });
}

// Runs on the worker when called from fetchMovies, so it is static and leaves the screen's members
// alone; results leave only through the action.
void MovieListViewController::fetchMovielist(QObject *target, const MovieXMLReader::Action &action)
{
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    const QString url = Requests::movieList(status->hostNameDNS().value_or(QString()), status->isEnigma2());
    // Marks the network as busy until the end of the function, so it must stay a named variable
    // that covers the parsing.
    NetworkActivity::Scope activity;
    std::unique_ptr<MovieXMLReader> reader = MovieXMLReader::initWithTarget(target, action);
    QString parseError;
    // The error text is not read here: a failure reaches the list as the error record delivered
    // through the action.
    reader->parseXMLFileAtURL(url, &parseError);
}

// Does not look at m_reading and reloads the table on every call; fetchMovies appends directly
// instead, to build the table once per reading.
void MovieListViewController::addMovie(const std::shared_ptr<Movie> &movie)
{
    if (!movie)
        return;
    m_movies.append(movie);
    tableView()->reloadData();
}

int MovieListViewController::numberOfSectionsInTableView()
{
    return 1;
}

int MovieListViewController::numberOfRowsInSection(int section)
{
    Q_UNUSED(section);
    return int(m_movies.size());
}

TableViewCell *MovieListViewController::cellForRowAtIndexPath(const IndexPath &indexPath)
{
    // value() gives a null pointer for a row outside the list, where at() would assert; such a row
    // gets empty texts.
    const std::shared_ptr<Movie> movie = m_movies.value(indexPath.row);
    const QString title = movie ? movie->title().value_or(QString()) : QString();
    if (ConnectionStatus::connectionStatus()->isEnigma2()) {
        MyEventCellView *cell = MyEventCellView::dequeueOrLoad(tableView());
        cell->titleLabel().font = Font::boldSystemFontOfSize(13);
        for (Label *grey : {&cell->startLabel(), &cell->endLabel()}) {
            grey->textColor = DetailColor;
            grey->highlightedTextColor = Qt::white;
        }
        cell->startLabel().font = Font::boldSystemFontOfSize(11);
        cell->endLabel().font = Font::systemFontOfSize(11);
        cell->titleLabel().text = title;
        // Set even when there is no description, because a reused cell would otherwise keep the
        // text of its former row.
        cell->endLabel().text = movie ? movie->sdescription().value_or(QString()) : QString();
        cell->startLabel().text = QStringLiteral("REC:");
        // The row's accessible name is its title; what the other two labels show is its description.
        cell->textLabel().text = title;
        // Reads the label filled above, so it must follow that assignment: "Evening news" becomes
        // "REC: Evening news".
        cell->setValue(QStringLiteral("accessibleDescription"),
                       QStringLiteral("REC: ") + cell->endLabel().text);
        return cell;
    }
    TableViewCell *cell = tableView()->dequeueReusableCellWithIdentifier(CellIdentifier);
    if (!cell)
        cell = new TableViewCell(CellIdentifier);
    cell->setAccessoryType(TableViewCell::DetailDisclosureButton);
    cell->textLabel().text = title;
    return cell;
}

double MovieListViewController::heightForRowAtIndexPath(const IndexPath &indexPath)
{
    Q_UNUSED(indexPath);
    return 48;
}

void MovieListViewController::didSelectRowAtIndexPath(const IndexPath &indexPath)
{
    // The list may have been emptied by a new fetch since the row was drawn: a tap on row 3 of 0
    // movies does nothing.
    if (indexPath.row < 0 || indexPath.row >= m_movies.size())
        return;
    NavigationController *navigation = navigationController();
    // Tested before the detail screen is made, since without a stack nothing would own it.
    if (!navigation)
        return;
    auto *detail = new CurrentMovieViewController; // parentless: the stack owns it once pushed
    // Given before the push so that viewDidLoad finds the movie. The pointer is shared, so the
    // detail keeps its recording when this list is emptied.
    detail->showResult(m_movies.at(indexPath.row));
    navigation->pushViewController(detail, true);
}

void MovieListViewController::accessoryButtonTappedForRowWithIndexPath(const IndexPath &indexPath)
{
    didSelectRowAtIndexPath(indexPath);
}
