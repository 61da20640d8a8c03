#include "movielistviewcontroller.h"

#include "connectionstatus.h"
#include "currentmovieviewcontroller.h"
#include "navigationcontroller.h"
#include "networkactivity.h"
#include "requests.h"

namespace {

const QString CellIdentifier = QStringLiteral("Cell");
const QString EventCellIdentifier = QStringLiteral("MyEventCellView");
// The grey of the cell's second line: red 0.416, green 0.451, blue 0.49.
const QColor DetailColor = QColor::fromRgbF(0.416f, 0.451f, 0.49f, 1.0f);

// Stand-in until the guide's event cell lands.
namespace MyEventCellView {
TableViewCell *fromInterfaceFile()
{
    auto *cell = new TableViewCell(EventCellIdentifier);
    cell->setInterfaceFile(QUrl(QStringLiteral("qrc:/Kelvaro/Guide/EventsCellView.qml")));
    return cell;
}
void describe(TableViewCell &cell)
{
    cell.textLabel().text = cell.label(QStringLiteral("titleLabel")).text;
}
} // namespace MyEventCellView

} // namespace

MovieListViewController::MovieListViewController(QObject *parent)
    : TableViewController(QStringLiteral("MovieListViewController"), parent)
{
    setInterfaceUrl(QUrl(QStringLiteral("qrc:/Kelvaro/Recordings/MovieListView.qml")));
}

void MovieListViewController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    setTitle(QStringLiteral("Recordings"));
}

void MovieListViewController::viewDidAppear(bool animated)
{
    TableViewController::viewDidAppear(animated);
    m_movies = {};
    fetchMovies();
    tableView()->reloadData();
}

void MovieListViewController::fetchMovies()
{
    fetchMovielist(this, [this](const std::shared_ptr<Movie> &movie) { addMovie(movie); });
}

void MovieListViewController::fetchMovielist(QObject *target, const MovieXMLReader::Action &action)
{
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    const QString url = Requests::movieList(status->hostNameDNS().value_or(QString()), status->isEnigma2());
    NetworkActivity::Scope activity;
    std::unique_ptr<MovieXMLReader> reader = MovieXMLReader::initWithTarget(target, action);
    QString parseError;
    reader->parseXMLFileAtURL(url, &parseError);
}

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
    const std::shared_ptr<Movie> movie = m_movies.value(indexPath.row);
    const QString title = movie ? movie->title().value_or(QString()) : QString();
    if (ConnectionStatus::connectionStatus()->isEnigma2()) {
        TableViewCell *cell = tableView()->dequeueReusableCellWithIdentifier(EventCellIdentifier);
        if (!cell)
            cell = MyEventCellView::fromInterfaceFile();
        Label &titleLabel = cell->label(QStringLiteral("titleLabel"));
        Label &startLabel = cell->label(QStringLiteral("startLabel"));
        Label &endLabel = cell->label(QStringLiteral("endLabel"));
        titleLabel.font = Font::boldSystemFontOfSize(13);
        startLabel.textColor = DetailColor;
        startLabel.highlightedTextColor = Qt::white;
        startLabel.font = Font::boldSystemFontOfSize(11);
        endLabel.textColor = DetailColor;
        endLabel.highlightedTextColor = Qt::white;
        endLabel.font = Font::systemFontOfSize(11);
        titleLabel.text = title;
        endLabel.text = movie ? movie->sdescription().value_or(QString()) : QString();
        startLabel.text = QStringLiteral("REC:");
        MyEventCellView::describe(*cell);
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
    if (indexPath.row < 0 || indexPath.row >= m_movies.size())
        return;
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    auto *detail = new CurrentMovieViewController; // parentless: the stack owns it once pushed
    detail->showResult(m_movies.at(indexPath.row));
    navigation->pushViewController(detail, true);
}

void MovieListViewController::accessoryButtonTappedForRowWithIndexPath(const IndexPath &indexPath)
{
    didSelectRowAtIndexPath(indexPath);
}
