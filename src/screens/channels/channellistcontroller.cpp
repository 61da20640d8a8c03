/*
 * Turns a bouquet's list into table rows in two steps: showResult drops the hidden entries, then
 * filteredRows picks the indexes of the entries the filter text leaves. A row number is therefore
 * not an entry number, and the callbacks that take a row translate it through entryAt first. A new
 * list or a new filter rebuilds the indexes, tells the subclass through rowsReplaced and reloads
 * the table last. A logo that arrives redraws single rows instead, and a retry runs on a worker
 * thread and comes back through showResult.
 */
#include "channellistcontroller.h"

#include "channellogos.h"
#include "channelscreensteps.h"
#include "log.h"
#include "streamrequests.h"
#include "tabbarcontroller.h"
#include "threads.h"
#include "watching.h"

#include <QPointer>

namespace {

const QString CellIdentifier = QStringLiteral("Cell");
const QString HeadingIdentifier = QStringLiteral("Heading");

} // namespace

ChannelListController::ChannelListController(const QString &nibName, const QUrl &interfaceUrl, QObject *parent)
    : TableViewController(nibName, interfaceUrl, parent)
{
}

void ChannelListController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    // A logo that arrives redraws only its channel's rows, so the list keeps its place. The rows
    // are those the filter leaves, not the list's entries.
    connect(ChannelLogos::instance(), &ChannelLogos::logoArrived, this, [this](const QString &reference) {
        QList<IndexPath> rows;
        // The loop runs to the end because a reference may stand in several rows; an entry without
        // a reference compares unequal and is passed over.
        for (qsizetype row = 0; row < m_rows.size(); ++row)
            if (m_resultArray.reference(m_rows.at(row)) == reference)
                rows << IndexPath::indexPathForRow(int(row), 0);
        if (!rows.isEmpty())
            tableView()->reloadRowsAtIndexPaths(rows);
    });
    if (TabBarController *tabs = tabBarController())
        connect(tabs, &TabBarController::didSelectItem, this, &ChannelListController::didSelectItem,
                Qt::UniqueConnection);
}

void ChannelListController::showResult(const ServiceLists::ChannelList &list)
{
    m_resultArray = list.withoutHidden();
    m_rows = ServiceLists::filteredRows(m_resultArray, m_filterText);
    // Comes after m_rows is rebuilt and before the reload: the reload asks accessoryForEntry for
    // each row drawn, which may rely on marks the subclass resets here.
    rowsReplaced(true);
    updateListState();
    tableView()->reloadData();
    emit listChanged();
}

void ChannelListController::updateListState()
{
    // A failed read outranks the filter; otherwise text left in the field would report an unread
    // list as one without a matching name.
    if (m_resultArray.readFailed())
        showFailedList(tr("The channel list could not be read."), [this] { showChannelsAgain(); });
    else if (!m_filterText.trimmed().isEmpty())
        showEmptyList(tr("No channel name holds “%1”.").arg(m_filterText.trimmed()));
    else
        showEmptyList(tr("This bouquet has no channels."));
}

void ChannelListController::setFilterText(const QString &text)
{
    if (text == m_filterText)
        return;
    m_filterText = text;
    m_rows = ServiceLists::filteredRows(m_resultArray, m_filterText);
    // The list itself is unchanged, so entry numbers the subclass has kept still name the same
    // channels.
    rowsReplaced(false);
    updateListState();
    tableView()->reloadData();
    emit filterTextChanged();
}

void ChannelListController::showChannelsAgain()
{
    // Without a bouquet there is nothing to read again, so the message on screen stays.
    if (!m_bouquet)
        return;
    showEmptyList(tr("Reading the channel list…"));
    Background::start(Background::Work::ChannelList, [screen = QPointer<ChannelListController>(this), bouquet = *m_bouquet] {
        // The shown screen stands in for the one a choice would push.
        ChannelScreens::showChannels(bouquet, ChannelScreens::stepsOnMainThread(
            [screen](const std::optional<ServiceLists::ChannelList> &cached) -> ChannelListController * {
                // Only a cache hit is shown here. On a miss the returned screen is remembered by
                // the steps, and showLoaded hands it the list once that is loaded.
                if (screen && cached)
                    screen->showResult(*cached);
                return screen;
            }));
    });
}

void ChannelListController::setZapMode(bool zapMode)
{
    if (zapMode == m_zapMode)
        return;
    m_zapMode = zapMode;
    emit zapModeChanged();
}

// With m_rows holding 2, 5 and 7, row 1 gives entry 5, while row 3 or another section gives -1.
qsizetype ChannelListController::entryAt(const IndexPath &indexPath) const
{
    return indexPath.section == 0 && indexPath.row >= 0 && indexPath.row < m_rows.size() ? m_rows.at(indexPath.row) : -1;
}

// The reverse of entryAt: with m_rows holding 2, 5 and 7, entry 5 gives row 1 and entry 4 gives
// none.
std::optional<IndexPath> ChannelListController::rowOfEntry(qsizetype entry) const
{
    const qsizetype row = m_rows.indexOf(entry);
    if (row < 0)
        return std::nullopt;
    return IndexPath{0, int(row)};
}

int ChannelListController::numberOfSectionsInTableView()
{
    return 1;
}

int ChannelListController::numberOfRowsInSection(int section)
{
    Q_UNUSED(section);
    return int(m_rows.size());
}

TableViewCell *ChannelListController::cellForRowAtIndexPath(const IndexPath &indexPath)
{
    const qsizetype entry = entryAt(indexPath);
    const std::optional<QString> name = entry < 0 ? std::nullopt : m_resultArray.name(entry);
    // Headings have a reuse identifier of their own, so a heading cell, with its style and blocked
    // selection, is not handed out again for a channel.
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
    cell->textLabel().text = name.value_or(QString());
    const std::optional<QString> reference = entry < 0 ? std::nullopt : m_resultArray.reference(entry);
    // Written for every channel cell, as empty text too, so that a reused cell does not keep the
    // action of the row it showed before.
    cell->setValue(QStringLiteral("rowAction"), StreamRequests::canStream(reference) ? tr("Watch") : QString());
    const QVariantMap logo = ChannelLogos::instance()->cellValues({reference.value_or(QString()), name, m_bouquetReference});
    for (auto it = logo.constBegin(); it != logo.constEnd(); ++it)
        cell->setValue(it.key(), it.value());
    cell->setAccessoryType(accessoryForEntry(entry));
    return cell;
}

void ChannelListController::rowActionTappedForRowWithIndexPath(const IndexPath &indexPath)
{
    // The row's own channel, whatever the filter shows above it.
    const qsizetype entry = entryAt(indexPath);
    if (entry < 0 || m_resultArray.isSeparator(entry))
        return;
    Watching::watchChannel(m_resultArray.reference(entry).value_or(QString()),
                           m_resultArray.name(entry).value_or(QString()));
}

void ChannelListController::didSelectItem(TabBarItem *item)
{
    Q_UNUSED(item);
    Log::line(QStringLiteral("Tabbar changed"));
}
