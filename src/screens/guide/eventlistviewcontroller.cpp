/*
 * Reads guide events into one list, serves that list to the table and opens the detail of a tapped
 * row. fetchEvents calls the subclass's fetchEventlist, which can pass its address to fetchWith;
 * the reader's events come back through addEvent, and a last queued task deals with an empty
 * result. The subclass also creates _formatter and supplies the cells, using fillCell for the
 * common part. Rows are looked up through eventAt, which answers null for a position that does not
 * exist.
 */
#include "eventlistviewcontroller.h"

#include "currenteventviewcontroller.h"
#include "fuzzydateformatter.h"
#include "http.h"
#include "log.h"
#include "navigationcontroller.h"
#include "networkactivity.h"
#include "nowandnextviewcontrollcell.h"
#include "threads.h"

#include <QDateTime>

namespace {

// The time, title and description labels' grey.
const QColor LabelGrey = QColor::fromRgbF(0.416f, 0.451f, 0.49f, 1.0f);

// An instant as a full date and time (UTC), for the diagnostic log.
QString fullDateAndTime(const std::optional<double> &instant)
{
    if (!instant)
        return QStringLiteral("(null)");
    // Instants are seconds since 1970, turned into whole milliseconds: 1.5 becomes 1500 and prints
    // as 1970-01-01 00:00:01. The "+0000" is fixed text, right only because the time is rendered
    // in UTC.
    return QDateTime::fromMSecsSinceEpoch(qint64(*instant * 1000.0), Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
}

} // namespace

EventListViewController::EventListViewController(const QString &nibName, const QUrl &interfaceUrl,
                                                 double rowHeight, QObject *parent)
    : TableViewController(nibName, interfaceUrl, parent)
    , m_rowHeight(rowHeight)
{
}

// Defined here, where FuzzyDateFormatter is a complete type, as deleting it through the unique_ptr
// requires.
EventListViewController::~EventListViewController() = default;

void EventListViewController::fetchEvents()
{
    // m_events is not emptied here: a caller that reads again must clear it first, or the new
    // events follow the old.
    clearListState();
    // The plain `this` in the action relies on the target being the same screen, since the action
    // runs only while the target lives.
    fetchEventlist(this, [this](const std::shared_ptr<Event> &event) { addEvent(event); });
    // Queued behind the events of this reading: only then is an empty table an empty answer (a
    // failed read brings its error row).
    MainQueue::post([screen = QPointer<EventListViewController>(this)] {
        // The screen may be destroyed while the task waits; the QPointer is null then.
        if (screen)
            screen->showEmptyList(screen->emptyListSentence());
    });
}

void EventListViewController::fetchWith(const std::optional<QString> &url, QObject *target,
                                        EpgNowNextXMLReader::Action action)
{
    // Nothing is delivered in this case, yet the task queued by fetchEvents still runs and can
    // show the empty-list sentence.
    if (!url)
        return;
    NetworkActivity::Scope activity;
    std::unique_ptr<EpgNowNextXMLReader> reader = EpgNowNextXMLReader::initWithTarget(target, std::move(action));
    // Required by the call but not read: a failed reading shows itself as a row in the list.
    QString error;
    reader->parseXMLFileAtURL(*url, &error);
}

void EventListViewController::addEvent(const std::shared_ptr<Event> &event)
{
    // Keeps null entries out, so that each appended row has an event to draw.
    if (!event)
        return;
    m_events.append(event);
    tableView()->reloadData();
}

std::shared_ptr<Event> EventListViewController::eventAt(const IndexPath &indexPath) const
{
    // With three events, rows 0 to 2 are valid and row 3 gives null, which callers must test for.
    if (indexPath.section != 0 || indexPath.row < 0 || indexPath.row >= m_events.size())
        return {};
    return m_events.at(indexPath.row);
}

int EventListViewController::numberOfSectionsInTableView()
{
    return 1;
}

int EventListViewController::numberOfRowsInSection(int section)
{
    Q_UNUSED(section);
    return int(m_events.size());
}

double EventListViewController::heightForRowAtIndexPath(const IndexPath &indexPath)
{
    Q_UNUSED(indexPath);
    return m_rowHeight;
}

void EventListViewController::fillCell(NowAndNextViewControllCell *cell, const Event &event, bool startStopBold,
                                       const QString &startStop)
{
    cell->channelName().font = Font::boldSystemFontOfSize(13);
    for (Label *label : {&cell->startStop(), &cell->description(), &cell->title()}) {
        label->textColor = LabelGrey;
        label->highlightedTextColor = Qt::white;
    }
    cell->startStop().font = startStopBold ? Font::boldSystemFontOfSize(11) : Font::systemFontOfSize(11);
    cell->description().font = Font::systemFontOfSize(11);
    cell->title().font = Font::boldSystemFontOfSize(11);

    cell->channelName().text = event.sname().value_or(QString());
    cell->description().text = event.sdescription().value_or(QString());
    cell->title().text = event.title().value_or(QString());
    cell->startStop().text = startStop;

    // A screen reader hears the title first, then the channel, the time and the description.
    cell->textLabel().text = cell->title().text;
    // Empty parts are left out so that no stray comma is spoken: channel "One", time "20:15-21:00"
    // and no description give "One, 20:15-21:00".
    QStringList said;
    for (const QString &part : {cell->channelName().text, startStop, cell->description().text})
        if (!part.isEmpty())
            said << part;
    cell->setValue(QStringLiteral("accessibleDescription"), said.join(QStringLiteral(", ")));

    Log::line(fullDateAndTime(event.begin()));
    // This class never creates the formatter, so it may still be null here; an empty line is
    // logged then.
    Log::line(_formatter ? _formatter->stringFromDate(event.begin()).value_or(QString()) : QString());
}

void EventListViewController::didSelectRowAtIndexPath(const IndexPath &indexPath)
{
    const std::shared_ptr<Event> event = eventAt(indexPath);
    if (!event)
        return;
    auto *detail = new CurrentEventViewController; // parentless: the stack owns it once pushed
    // A QPointer, so it does not own the detail and turns null once that is deleted.
    m_currentEventViewController = detail;
    detail->showResult(event);
    // The event's own service, not the bouquet's; the error row has none.
    detail->setServiceReference(event->sref());
    // Event and service are set by now, ahead of the push. Without a navigation controller nothing
    // would take ownership of the parentless detail, so it is deleted.
    if (NavigationController *navigation = navigationController())
        navigation->pushViewController(detail, true);
    else
        detail->deleteLater();
}
