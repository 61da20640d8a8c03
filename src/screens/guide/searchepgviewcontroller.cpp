/*
 * Turns the search text set by the opener into one EPG search request and fills a table row per
 * event found. Loading sets the title, creates the date formatter and starts the inherited fetch,
 * for which fetchEventlist supplies the request. The rows are then filled from the inherited event
 * list through the shared formatter, so the text has to be set before the screen loads.
 */
#include "searchepgviewcontroller.h"

#include "connectionstatus.h"
#include "fuzzydateformatter.h"
#include "nowandnextviewcontrollcell.h"
#include "requests.h"

namespace {

constexpr double RowHeight = 65;

} // namespace

SearchEPGViewController::SearchEPGViewController(QObject *parent)
    : EventListViewController(QStringLiteral("SearchEPGViewController"),
                              QUrl(QStringLiteral("qrc:/Kelvaro/Guide/SearchEPGView.qml")), RowHeight, parent)
{
}

void SearchEPGViewController::viewDidLoad()
{
    EventListViewController::viewDidLoad();
    setTitle(m_currentSearchString);
    _formatter = std::make_unique<FuzzyDateFormatter>();
    m_events.clear();
    fetchEvents();
    tableView()->reloadData();
}

void SearchEPGViewController::fetchEventlist(QObject *target, EpgNowNextXMLReader::Action action)
{
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    fetchWith(Requests::epgSearch(status->hostNameDNS().value_or(QString()), status->isEnigma2(),
                                  m_currentSearchString),
              target, std::move(action));
}

TableViewCell *SearchEPGViewController::cellForRowAtIndexPath(const IndexPath &indexPath)
{
    NowAndNextViewControllCell *cell =
        NowAndNextViewControllCell::dequeueOrLoad(tableView(), NowAndNextViewControllCell::searchInterfaceUrl());
    const std::shared_ptr<Event> event = eventAt(indexPath);
    // A row without an event, or asked for before viewDidLoad has made the formatter, still gets a
    // cell, only an unfilled one.
    if (!event || !_formatter)
        return cell;
    // The start alone, day-worded: "Today, 20:15", or the medium date with the time.
    _formatter->setDateStyle(FuzzyDateFormatter::MediumStyle);
    _formatter->setTimeStyle(FuzzyDateFormatter::ShortStyle);
    fillCell(cell, *event, false, _formatter->stringFromDate(event->begin()).value_or(QString()));
    return cell;
}
