/*
 * Shows one bouquet's channels as table rows and zaps the receiver to the row that is tapped.
 * showResult keeps the list without its hidden entries, and m_rows maps each table row to an index
 * in that list; cells, taps and marks go from row to entry through entryAt and back through
 * rowOfEntry. The checkmark follows the channel name until the first tap and the entry index
 * afterwards. Reading the current channel and reading a failed list again run on background
 * workers that hold the screen through a QPointer, while the zap runs inside the tap handler.
 */
#include "channelzapviewcontroller.h"

#include "channellogos.h"
#include "connectionstatus.h"
#include "currentchannel.h"
#include "log.h"
#include "tabbarcontroller.h"
#include "streamrequests.h"
#include "threads.h"
#include "watching.h"
#include "zap.h"

namespace {

const QString CellIdentifier = QStringLiteral("Cell");
const QString HeadingIdentifier = QStringLiteral("Heading");
const QString DefaultTitle = QStringLiteral("Kelvaro");

} // namespace

ChannelZapViewController::ChannelZapViewController(QObject *parent)
    : TableViewController(QStringLiteral("ChannelZapViewController"), parent)
{
    setInterfaceUrl(QUrl(QStringLiteral("qrc:/Kelvaro/Zap/ChannelZapView.qml")));
}

void ChannelZapViewController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    connect(ChannelLogos::instance(), &ChannelLogos::logoArrived, this, [this](const QString &reference) {
        QList<IndexPath> rows;
        for (qsizetype row = 0; row < m_resultArray.count(); ++row)
            if (m_resultArray.reference(row) == reference)
                rows << IndexPath::indexPathForRow(int(row), 0);
        if (!rows.isEmpty())
            tableView()->reloadRowsAtIndexPaths(rows);
    });
    // There may be no tab bar controller. UniqueConnection turns a repeated connect into a no-op,
    // so didSelectItem runs once for each signal.
    if (TabBarController *tabs = tabBarController())
        connect(tabs, &TabBarController::didSelectItem, this, &ChannelZapViewController::didSelectItem,
                Qt::UniqueConnection);
}

void ChannelZapViewController::viewWillAppear(bool animated)
{
    TableViewController::viewWillAppear(animated);
    // The query gets a guarded pointer because it may outlive the screen. Its title comes back
    // through the main queue, so it replaces the provisional title set below even when the worker
    // finishes first.
    Background::start(Background::Work::CurrentChannel, [screen = QPointer<ChannelZapViewController>(this)] {
        getCurrentChannel(screen, QStringLiteral("getcurrent"));
    });
    setTitle(m_currentChannel.value_or(QString()));
    // Switched on at the first appearance, so the signal is emitted once. While it is off, a tap
    // neither moves the mark nor zaps.
    if (!m_zapMode) {
        m_zapMode = true;
        emit zapModeChanged();
    }
}

void ChannelZapViewController::showResult(const ServiceLists::ChannelList &list)
{
    // The list is replaced first because the rows and the empty text are worked out from it. Marks
    // are indices into the old list and mean nothing in the new one, so they are dropped before
    // the reload draws cells. A filter already typed stays in force.
    m_resultArray = list.withoutHidden();
    m_rows = ServiceLists::filteredRows(m_resultArray, m_filterText);
    m_lastEntry.reset();
    m_markedEntries.clear();
    m_marksByName = true;
    updateListState();
    tableView()->reloadData();
    emit listChanged();
}

void ChannelZapViewController::updateListState()
{
    // Failure is tested first, or a failed list under a filter would read as "no match" and offer
    // no retry. A filter of blanks counts as none, as in filteredRows.
    if (m_resultArray.readFailed())
        showFailedList(tr("The channel list could not be read."), [this] { showChannelsAgain(); });
    else if (!m_filterText.trimmed().isEmpty())
        showEmptyList(tr("No channel name holds “%1”.").arg(m_filterText.trimmed()));
    else
        showEmptyList(tr("This bouquet has no channels."));
}

void ChannelZapViewController::setFilterText(const QString &text)
{
    if (text == m_filterText)
        return;
    // m_lastEntry needs no change here: it is an index into m_resultArray, which the filter leaves
    // alone.
    m_filterText = text;
    m_rows = ServiceLists::filteredRows(m_resultArray, m_filterText);
    // Rows drawn anew are marked as before: by name until the first tap, then the tapped entry.
    m_markedEntries.clear();
    updateListState();
    tableView()->reloadData();
    emit filterTextChanged();
}

void ChannelZapViewController::showChannelsAgain()
{
    if (!m_bouquet)
        return;
    showEmptyList(tr("Reading the channel list…"));
    // The worker gets its own copy of the bouquet, so it does not read the member while the GUI
    // thread may replace it.
    Background::start(Background::Work::ChannelList, [screen = QPointer<QObject>(this), bouquet = *m_bouquet] {
        ServiceLists::showChannelsAgain(bouquet, screen, [](QObject *shown, const ServiceLists::ChannelList &list) {
            static_cast<ChannelZapViewController *>(shown)->showResult(list);
        });
    });
}

qsizetype ChannelZapViewController::entryAt(const IndexPath &indexPath) const
{
    // With m_rows holding 2 and 7, row 1 gives entry 7 and row 2 gives -1. Callers must test for a
    // negative result before indexing the list.
    return indexPath.section == 0 && indexPath.row >= 0 && indexPath.row < m_rows.size() ? m_rows.at(indexPath.row) : -1;
}

std::optional<IndexPath> ChannelZapViewController::rowOfEntry(qsizetype entry) const
{
    // The reverse of entryAt: with rows 2 and 7, entry 7 is row 1 and entry 3, filtered out, has
    // no row.
    const qsizetype row = m_rows.indexOf(entry);
    if (row < 0)
        return std::nullopt;
    return IndexPath{0, int(row)};
}

std::optional<IndexPath> ChannelZapViewController::lastIndexPath() const
{
    return m_lastEntry ? rowOfEntry(*m_lastEntry) : std::nullopt;
}

int ChannelZapViewController::numberOfSectionsInTableView()
{
    return 1;
}

int ChannelZapViewController::numberOfRowsInSection(int section)
{
    Q_UNUSED(section);
    return int(m_rows.size());
}

TableViewCell *ChannelZapViewController::cellForRowAtIndexPath(const IndexPath &indexPath)
{
    const qsizetype entry = entryAt(indexPath);
    const std::optional<QString> name = entry < 0 ? std::nullopt : m_resultArray.name(entry);
    if (entry >= 0 && m_resultArray.isSeparator(entry)) {
        TableViewCell *heading = tableView()->dequeueReusableCellWithIdentifier(HeadingIdentifier);
        if (!heading)
            heading = new TableViewCell(HeadingIdentifier, TableViewCell::Heading);
        heading->textLabel().text = name.value_or(QString());
        heading->setAccessoryType(TableViewCell::None);
        heading->setSelectionStyle(TableViewCell::SelectionNone);
        return heading;
    }
    TableViewCell *cell = tableView()->dequeueReusableCellWithIdentifier(CellIdentifier);
    if (!cell)
        cell = new TableViewCell(CellIdentifier);
    // A reused cell may still carry its former row's values, so each one is written even when it
    // is empty.
    cell->textLabel().text = name.value_or(QString());
    const std::optional<QString> reference = entry < 0 ? std::nullopt : m_resultArray.reference(entry);
    cell->setValue(QStringLiteral("rowAction"), StreamRequests::canStream(reference) ? tr("Watch") : QString());
    const QVariantMap logo = ChannelLogos::instance()->cellValues({reference.value_or(QString()), name, m_bouquetReference});
    for (auto it = logo.constBegin(); it != logo.constEnd(); ++it)
        cell->setValue(it.key(), it.value());
    bool marked = false;
    if (m_marksByName) {
        // The receiver's channel is known by its name only: exact, case-sensitive equality.
        const std::optional<QString> current = ConnectionStatus::connectionStatus()->currentChannel();
        marked = entry >= 0 && name && current && *name == *current;
        // Several rows can match by name, and the one drawn last wins: if entries 3 and 9 match
        // and are drawn in that order, both are marked and m_lastEntry is 9.
        if (marked)
            m_lastEntry = entry;
    } else {
        marked = entry >= 0 && m_lastEntry == entry;
    }
    // Remembered so that the first tap can find and redraw these rows; a row drawn twice is listed
    // once.
    if (marked && !m_markedEntries.contains(entry))
        m_markedEntries.append(entry);
    cell->setAccessoryType(marked ? TableViewCell::Checkmark : TableViewCell::None);
    return cell;
}

void ChannelZapViewController::didSelectRowAtIndexPath(const IndexPath &indexPath)
{
    const qsizetype entry = entryAt(indexPath);
    // A heading names the channels below it: nothing to zap to, no mark, no title.
    if (entry < 0 || m_resultArray.isSeparator(entry))
        return;
    const std::optional<QString> name = m_resultArray.name(entry);
    const std::optional<qsizetype> marked = m_lastEntry;
    // Decides whether the tapped row itself needs redrawing. With 3 and 9 marked by name and
    // m_lastEntry 9, tapping 3 redraws both, while tapping 9 redraws only 3, which loses its mark.
    const bool moveMark = m_zapMode && (!marked || *marked != entry);
    if (moveMark)
        setTitle(name.value_or(QString()));
    ConnectionStatus::connectionStatus()->setCurrentChannel(name);
    if (m_zapMode) {
        // From the first tap on, the mark is the tapped row alone, not every row of its name.
        // The table keeps each row as first drawn; redrawing the tapped row and every row marked
        // before moves the mark. The tapped row stays highlighted until the zap has been answered.
        m_lastEntry = entry;
        m_marksByName = false;
        QList<IndexPath> rows;
        if (moveMark)
            rows.append(indexPath);
        for (const qsizetype before : std::as_const(m_markedEntries))
            if (before != entry)
                if (const std::optional<IndexPath> row = rowOfEntry(before))
                    rows.append(*row);
        // All mark state must be settled before the reload, because cellForRowAtIndexPath reads it
        // and adds to this list.
        m_markedEntries = {entry};
        if (!rows.isEmpty())
            tableView()->reloadRowsAtIndexPaths(rows);
    }
    if (m_zapMode) {
        // The screen may be destroyed while zapTo waits for the answer, so no member may be
        // touched afterwards until this pointer has been tested.
        const QPointer<ChannelZapViewController> self(this);
        zapTo(m_resultArray.reference(entry).value_or(QString()));
        if (!self)
            return;
    }
    tableView()->deselectRowAtIndexPath(indexPath, true);
}

void ChannelZapViewController::rowActionTappedForRowWithIndexPath(const IndexPath &indexPath)
{
    // The row's own channel, whatever the filter shows above it.
    const qsizetype entry = entryAt(indexPath);
    if (entry < 0 || m_resultArray.isSeparator(entry))
        return;
    Watching::watchChannel(m_resultArray.reference(entry).value_or(QString()),
                           m_resultArray.name(entry).value_or(QString()));
}

bool ChannelZapViewController::zapTo(const QString &serviceReference)
{
    return Zap::zapTo(serviceReference);
}

void ChannelZapViewController::getCurrentChannel(const QPointer<ChannelZapViewController> &screen,
                                                 const QString &argument)
{
    Q_UNUSED(argument);
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    const CurrentChannel::Result result =
        CurrentChannel::query(status->hostNameDNS().value_or(QString()), status->isEnigma2());
    // A failed query leaves the last known channel name in place; only the connection flag
    // changes.
    if (result.connected)
        status->setCurrentChannel(result.name);
    status->setIsConnected(result.connected);
    // Only the title changes: the marks stay as each row was drawn.
    const QString title = result.connected ? result.name.value_or(QString()) : DefaultTitle;
    // The pointer is tested inside the posted step, on the thread that uses the screen. A
    // connected receiver without a channel name gives an empty title, an unreachable one
    // DefaultTitle.
    MainQueue::post([screen, title] {
        if (screen)
            screen->setTitle(title);
    });
}

void ChannelZapViewController::didSelectItem(TabBarItem *item)
{
    Q_UNUSED(item);
    Log::line(QStringLiteral("Tabbar changed"));
}
