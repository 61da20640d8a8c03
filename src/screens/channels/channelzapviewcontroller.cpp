#include "channelzapviewcontroller.h"

#include "connectionstatus.h"
#include "currentchannel.h"
#include "threads.h"
#include "zap.h"

namespace {

const QString DefaultTitle = QStringLiteral("Kelvaro");

} // namespace

ChannelZapViewController::ChannelZapViewController(QObject *parent)
    : ChannelListController(QStringLiteral("ChannelZapViewController"),
                            QUrl(QStringLiteral("qrc:/Kelvaro/Channels/ChannelListView.qml")), parent)
{
}

void ChannelZapViewController::viewWillAppear(bool animated)
{
    ChannelListController::viewWillAppear(animated);
    Background::start(Background::Work::CurrentChannel, [screen = QPointer<ChannelZapViewController>(this)] {
        getCurrentChannel(screen, QStringLiteral("getcurrent"));
    });
    setTitle(m_currentChannel.value_or(QString()));
    setZapMode(true);
}

void ChannelZapViewController::rowsReplaced(bool newList)
{
    // Rows drawn anew are marked as before: by name until the first tap, then the tapped entry.
    m_markedEntries.clear();
    if (newList) {
        m_lastEntry.reset();
        m_marksByName = true;
    }
}

std::optional<IndexPath> ChannelZapViewController::lastIndexPath() const
{
    return m_lastEntry ? rowOfEntry(*m_lastEntry) : std::nullopt;
}

TableViewCell::AccessoryType ChannelZapViewController::accessoryForEntry(qsizetype entry)
{
    bool marked = false;
    if (m_marksByName) {
        // The receiver's channel is known by its name only: exact, case-sensitive equality.
        const std::optional<QString> name = entry < 0 ? std::nullopt : resultArray().name(entry);
        const std::optional<QString> current = ConnectionStatus::connectionStatus()->currentChannel();
        marked = entry >= 0 && name && current && *name == *current;
        if (marked)
            m_lastEntry = entry;
    } else {
        marked = entry >= 0 && m_lastEntry == entry;
    }
    if (marked && !m_markedEntries.contains(entry))
        m_markedEntries.append(entry);
    return marked ? TableViewCell::Checkmark : TableViewCell::None;
}

void ChannelZapViewController::didSelectRowAtIndexPath(const IndexPath &indexPath)
{
    const qsizetype entry = entryAt(indexPath);
    // A heading names the channels below it: nothing to zap to, no mark, no title.
    if (entry < 0 || resultArray().isSeparator(entry))
        return;
    const std::optional<QString> name = resultArray().name(entry);
    const std::optional<qsizetype> marked = m_lastEntry;
    const bool moveMark = zapMode() && (!marked || *marked != entry);
    if (moveMark)
        setTitle(name.value_or(QString()));
    ConnectionStatus::connectionStatus()->setCurrentChannel(name);
    if (zapMode()) {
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
        m_markedEntries = {entry};
        if (!rows.isEmpty())
            tableView()->reloadRowsAtIndexPaths(rows);
    }
    if (zapMode()) {
        const QPointer<ChannelZapViewController> self(this);
        zapTo(resultArray().reference(entry).value_or(QString()));
        if (!self)
            return;
    }
    tableView()->deselectRowAtIndexPath(indexPath, true);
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
    if (result.connected)
        status->setCurrentChannel(result.name);
    status->setIsConnected(result.connected);
    // Only the title changes: the marks stay as each row was drawn.
    const QString title = result.connected ? result.name.value_or(QString()) : DefaultTitle;
    MainQueue::post([screen, title] {
        if (screen)
            screen->setTitle(title);
    });
}
