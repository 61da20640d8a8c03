/*
 * Fills the shared event list with one bouquet's current or following programmes and draws their
 * rows with logos. m_type selects which of the two is requested: viewDidLoad reads "now", and
 * showEPGNext empties the list and reads "next". Each reading goes through the base class's
 * fetchEvents, which calls back into fetchEventlist here and appends what arrives. The type must
 * therefore be set, and the old events dropped, before fetchEvents is called.
 */
#include "epgnowandnextviewcontroller.h"

#include "barbuttonitem.h"
#include "channellogos.h"
#include "connectionstatus.h"
#include "fuzzydateformatter.h"
#include "navigationitem.h"
#include "nowandnextviewcontrollcell.h"
#include "requests.h"

namespace {

constexpr double RowHeight = 60;

} // namespace

EpgNowAndNextViewController::EpgNowAndNextViewController(QObject *parent)
    : EventListViewController(QStringLiteral("EpgNowAndNextViewController"),
                              QUrl(QStringLiteral("qrc:/Kelvaro/Guide/EpgNowAndNextView.qml")), RowHeight, parent)
{
}

void EpgNowAndNextViewController::logoArrived(const QString &reference)
{
    // Several rows may share a channel: with references A, B, A, a logo for A reloads rows 0 and
    // 2. An event without a reference matches nothing, not even an empty string.
    QList<IndexPath> rows;
    for (qsizetype row = 0; row < m_events.size(); ++row)
        if (m_events.at(row) && m_events.at(row)->sref() == reference)
            rows << IndexPath::indexPathForRow(int(row), 0);
    if (!rows.isEmpty())
        tableView()->reloadRowsAtIndexPaths(rows);
}

void EpgNowAndNextViewController::viewDidLoad()
{
    EventListViewController::viewDidLoad();
    setTitle(tr("Now"));
    // Made before the fetch, so the formatter is there when the first delivered event is drawn.
    _formatter = std::make_unique<FuzzyDateFormatter>();
    _formatter->setTimeStyle(FuzzyDateFormatter::ShortStyle);
    m_events.clear();
    m_type = QStringLiteral("now");
    // A logo that arrives redraws only the rows of its channel.
    // A member, not a lambda: a unique connection takes only those, and a lambda's was refused.
    connect(ChannelLogos::instance(), &ChannelLogos::logoArrived, this, &EpgNowAndNextViewController::logoArrived,
            Qt::UniqueConnection);
    fetchEvents();
    // Still empty here: the events come through the queue once this has returned.
    tableView()->reloadData();
}

void EpgNowAndNextViewController::viewWillAppear(bool animated)
{
    EventListViewController::viewWillAppear(animated);
    // Set at each appearance, not once at load, so the button returns even while m_type is still
    // "next"; pressing it then reads the next events again.
    auto *next = new BarButtonItem(QStringLiteral("EPG Next"), BarButtonItem::Plain, this,
                                   &EpgNowAndNextViewController::showEPGNext);
    next->setObjectName(QStringLiteral("showEPGNext"));
    navigationItem()->setRightBarButtonItem(next);
}

void EpgNowAndNextViewController::showEPGNext()
{
    // addEvent only appends, so without this the next events would land below the current ones.
    m_events = EventList();
    m_type = QStringLiteral("next");
    setTitle(tr("Next"));
    fetchEvents();
    // Shows the emptied table at once; the new events are still waiting in the queue and reload it
    // as they arrive.
    tableView()->reloadData();
    navigationItem()->setRightBarButtonItem(nullptr);
}

void EpgNowAndNextViewController::fetchEventlist(QObject *target, EpgNowNextXMLReader::Action action)
{
    // Host, firmware and m_type are read at the time of the call, so a later change affects only
    // the next fetch.
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    fetchWith(Requests::nowNext(status->hostNameDNS().value_or(QString()), status->isEnigma2(), m_type,
                                m_currentBoquet.value_or(QString())),
              target, std::move(action));
}

TableViewCell *EpgNowAndNextViewController::cellForRowAtIndexPath(const IndexPath &indexPath)
{
    NowAndNextViewControllCell *cell =
        NowAndNextViewControllCell::dequeueOrLoad(tableView(), NowAndNextViewControllCell::nowAndNextInterfaceUrl());
    // Null for a row outside the list; the cell then goes back without being filled.
    const std::shared_ptr<Event> event = eventAt(indexPath);
    if (!event)
        return cell;
    // Times alone, no blanks around the dash; an absent time is empty, so the error row shows "-".
    const QString startStop = QStringLiteral("%1-%2").arg(
        _formatter ? _formatter->stringFromDate(event->begin()).value_or(QString()) : QString(),
        _formatter ? _formatter->stringFromDate(event->end()).value_or(QString()) : QString());
    // The true asks for a bold time, such as "20:15-21:00".
    fillCell(cell, *event, true, startStop);
    const QVariantMap logo = ChannelLogos::instance()->cellValues(
        {event->sref().value_or(QString()), event->sname(), m_currentBoquet});
    // The logo values are copied under their own keys. A logo that comes later reaches the row
    // through logoArrived, whose reload builds the cell again.
    for (auto it = logo.constBegin(); it != logo.constEnd(); ++it)
        cell->setValue(it.key(), it.value());
    return cell;
}
