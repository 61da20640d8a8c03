/*
 * Shows one bouquet's channels, with separators as heading rows, and opens a channel's programme
 * guide, a player or the bouquet's now/next guide. showResult keeps the entries that are not
 * hidden in m_resultArray; m_rows holds the indexes of those that pass the filter and is rebuilt
 * when the list or the filter text changes. Cells, taps and row actions turn a table row into a
 * list entry through entryAt, so they agree on the channel meant. After a failed read,
 * showChannelsAgain fetches on a worker thread and ends in showResult again.
 */
#include "channelviewcontroller.h"

#include "barbuttonitem.h"
#include "channellogos.h"
#include "connectionstatus.h"
#include "epgnowandnextviewcontroller.h"
#include "eventviewcontroller.h"
#include "log.h"
#include "navigationcontroller.h"
#include "navigationitem.h"
#include "streamrequests.h"
#include "tabbarcontroller.h"
#include "threads.h"
#include "watching.h"

namespace {

// Two identifiers keep two reuse pools: a heading cell is made in its own style and must not come
// back for a channel row.
const QString CellIdentifier = QStringLiteral("Cell");
const QString HeadingIdentifier = QStringLiteral("Heading");

} // namespace

ChannelViewController::ChannelViewController(QObject *parent)
    : TableViewController(QStringLiteral("ChannelViewController"), parent)
{
    setInterfaceUrl(QUrl(QStringLiteral("qrc:/Kelvaro/Browse/ChannelView.qml")));
}

void ChannelViewController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    // A logo that arrives redraws only its channel's rows, so the list keeps its place.
    connect(ChannelLogos::instance(), &ChannelLogos::logoArrived, this, [this](const QString &reference) {
        QList<IndexPath> rows;
        for (qsizetype row = 0; row < m_resultArray.count(); ++row)
            if (m_resultArray.reference(row) == reference)
                rows << IndexPath::indexPathForRow(int(row), 0);
        if (!rows.isEmpty())
            tableView()->reloadRowsAtIndexPaths(rows);
    });
    // UniqueConnection keeps a second run of viewDidLoad from logging each tab change twice.
    if (TabBarController *tabs = tabBarController())
        connect(tabs, &TabBarController::didSelectItem, this, &ChannelViewController::didSelectItem,
                Qt::UniqueConnection);
}

void ChannelViewController::viewWillAppear(bool animated)
{
    TableViewController::viewWillAppear(animated);
    setTitle(QStringLiteral("Channels"));
    m_zapMode = false;
    if (ConnectionStatus::connectionStatus()->isEnigma2()) {
        auto *now = new BarButtonItem(QStringLiteral("EPG Now"), BarButtonItem::Plain, this,
                                      &ChannelViewController::showEpgNowAndNext);
        now->setObjectName(QStringLiteral("showEpgNowAndNext"));
        navigationItem()->setRightBarButtonItem(now);
    } else {
        navigationItem()->setRightBarButtonItem(nullptr);
    }
}

void ChannelViewController::showResult(const ServiceLists::ChannelList &list)
{
    // m_rows indexes the list without its hidden entries, so it is computed after m_resultArray is
    // replaced and before the reload asks for the row count. A filter typed earlier still applies
    // to the new list.
    m_resultArray = list.withoutHidden();
    m_rows = ServiceLists::filteredRows(m_resultArray, m_filterText);
    updateListState();
    tableView()->reloadData();
    emit listChanged();
}

void ChannelViewController::updateListState()
{
    // A failed read comes first: with a filter set, it would otherwise be reported as a filter
    // without a match. A filter of blanks alone counts as none here.
    if (m_resultArray.readFailed())
        showFailedList(tr("The channel list could not be read."), [this] { showChannelsAgain(); });
    else if (!m_filterText.trimmed().isEmpty())
        showEmptyList(tr("No channel name holds “%1”.").arg(m_filterText.trimmed()));
    else
        showEmptyList(tr("This bouquet has no channels."));
}

void ChannelViewController::setFilterText(const QString &text)
{
    // An unchanged text costs no reload and emits no signal, so a field bound to the property both
    // ways does not loop.
    if (text == m_filterText)
        return;
    m_filterText = text;
    m_rows = ServiceLists::filteredRows(m_resultArray, m_filterText);
    updateListState();
    tableView()->reloadData();
    emit filterTextChanged();
}

qsizetype ChannelViewController::entryAt(const IndexPath &indexPath) const
{
    // If the filter leaves entries 4 and 9, m_rows is {4, 9}: row 1 gives 9 and row 2 gives -1.
    return indexPath.section == 0 && indexPath.row >= 0 && indexPath.row < m_rows.size() ? m_rows.at(indexPath.row) : -1;
}

void ChannelViewController::showChannelsAgain()
{
    if (!m_bouquet)
        return;
    showEmptyList(tr("Reading the channel list…"));
    // The lambda holds its own copy of the bouquet and a QPointer to the screen, so the work does
    // not need the screen to outlive it. The cast back holds because the QPointer was made from
    // this.
    Background::start(Background::Work::ChannelList, [screen = QPointer<QObject>(this), bouquet = *m_bouquet] {
        ServiceLists::showChannelsAgain(bouquet, screen, [](QObject *shown, const ServiceLists::ChannelList &list) {
            static_cast<ChannelViewController *>(shown)->showResult(list);
        });
    });
}

int ChannelViewController::numberOfSectionsInTableView()
{
    return 1;
}

int ChannelViewController::numberOfRowsInSection(int section)
{
    Q_UNUSED(section);
    return int(m_rows.size());
}

TableViewCell *ChannelViewController::cellForRowAtIndexPath(const IndexPath &indexPath)
{
    const qsizetype entry = entryAt(indexPath);
    const QString name = entry < 0 ? QString() : m_resultArray.name(entry).value_or(QString());
    if (entry >= 0 && m_resultArray.isSeparator(entry)) {
        TableViewCell *heading = tableView()->dequeueReusableCellWithIdentifier(HeadingIdentifier);
        if (!heading)
            heading = new TableViewCell(HeadingIdentifier, TableViewCell::Heading);
        heading->textLabel().text = name;
        heading->setAccessoryType(TableViewCell::None);
        heading->setSelectionStyle(TableViewCell::SelectionNone);
        return heading;
    }
    TableViewCell *cell = tableView()->dequeueReusableCellWithIdentifier(CellIdentifier);
    if (!cell)
        cell = new TableViewCell(CellIdentifier);
    cell->textLabel().text = name;
    const std::optional<QString> reference = m_resultArray.reference(entry);
    // Set on each channel cell, with an empty text where nothing can be streamed, so a reused cell
    // does not keep another row's Watch action.
    cell->setValue(QStringLiteral("rowAction"), StreamRequests::canStream(reference) ? tr("Watch") : QString());
    const QVariantMap logo = ChannelLogos::instance()->cellValues(
        {reference.value_or(QString()), m_resultArray.name(entry), m_currentBoquet});
    for (auto it = logo.constBegin(); it != logo.constEnd(); ++it)
        cell->setValue(it.key(), it.value());
    cell->setAccessoryType(m_zapMode ? TableViewCell::None : TableViewCell::DisclosureIndicator);
    return cell;
}

void ChannelViewController::didSelectRowAtIndexPath(const IndexPath &indexPath)
{
    const qsizetype entry = entryAt(indexPath);
    // A heading names the channels below it; it has no guide.
    if (entry < 0 || m_resultArray.isSeparator(entry))
        return;
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    auto *guide = new EventViewController; // parentless: the stack owns it once pushed
    m_eventViewController = guide;
    // Reference and name are set before the push, so the guide knows its channel when it loads.
    guide->setServiceReference(m_resultArray.reference(entry));
    guide->setServiceName(m_resultArray.name(entry));
    navigation->pushViewController(guide, true);
}

void ChannelViewController::rowActionTappedForRowWithIndexPath(const IndexPath &indexPath)
{
    // The row's own channel, whatever the filter shows above it.
    const qsizetype entry = entryAt(indexPath);
    if (entry < 0 || m_resultArray.isSeparator(entry))
        return;
    // The guide is given a missing reference or name as an unset optional; watchChannel gets an
    // empty string instead.
    Watching::watchChannel(m_resultArray.reference(entry).value_or(QString()),
                           m_resultArray.name(entry).value_or(QString()));
}

void ChannelViewController::showEpgNowAndNext()
{
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    auto *nowNext = new EpgNowAndNextViewController; // parentless: the stack owns it once pushed
    nowNext->set_currentBoquet(m_currentBoquet);
    navigation->pushViewController(nowNext, true);
}

void ChannelViewController::didSelectItem(TabBarItem *item)
{
    Q_UNUSED(item);
    // A tab change is only logged; the list and the filter stay as they are.
    Log::line(QStringLiteral("Tabbar changed"));
}
