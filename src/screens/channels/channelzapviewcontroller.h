#pragma once

#include "channellistcontroller.h"

#include <QPointer>
#include <optional>

// The channels of one bouquet in the Zap tab. The channel the receiver shows (the connection
// status's current channel, matched by exact name) carries a checkmark; a tap moves the mark,
// titles the screen with the channel and switches the receiver to it. Each showing asks the
// receiver for its current channel on a worker thread (no alert when it cannot be reached).
class ChannelZapViewController : public ChannelListController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
public:
    explicit ChannelZapViewController(QObject *parent = nullptr);

    void viewWillAppear(bool animated) override;

    // setCurrentChannel: — a channel name handed over by the bouquet screen; the first title.
    void setCurrentChannel(const std::optional<QString> &name) { m_currentChannel = name; }
    std::optional<QString> currentChannel() const { return m_currentChannel; }

    // The row that carries the checkmark, or none (also while the filter hides it).
    std::optional<IndexPath> lastIndexPath() const;

    // Moves the mark and the title to the row, makes it the current channel and zaps (waiting
    // for the receiver's answer, at most the short time-out). From then on only the tapped row
    // is marked: every row marked before is redrawn without it. A heading does nothing.
    void didSelectRowAtIndexPath(const IndexPath &indexPath) override;

    // zapTo: — switches the receiver to the channel; true when it accepted.
    bool zapTo(const QString &serviceReference);

    // getCurrentChannel: — the current-channel query on the calling thread with the active
    // receiver of the connection status. The title follows on the GUI thread; `screen` may be
    // gone by then. The request catalogue holds the Enigma1 path ("getcurrent"); the argument
    // only names it.
    static void getCurrentChannel(const QPointer<ChannelZapViewController> &screen,
                                  const QString &argument = QStringLiteral("getcurrent"));

protected:
    // Until the first tap on a new list every row named like the current channel is marked as it
    // is drawn; from then on the tapped entry alone. Headings never carry the mark.
    TableViewCell::AccessoryType accessoryForEntry(qsizetype entry) override;
    void rowsReplaced(bool newList) override;

private:
    // Marks are kept by entry (an index into the list), so they stay with their channels
    // whatever the filter shows.
    std::optional<qsizetype> m_lastEntry;
    // Entries drawn with the mark since the rows were drawn anew; marked by name until the first
    // tap.
    QList<qsizetype> m_markedEntries;
    bool m_marksByName = true;
    std::optional<QString> m_currentChannel;
};
