#pragma once

#include "servicelists.h"
#include "tableviewcontroller.h"

#include <QPointer>
#include <optional>

class TabBarItem;

// The channels of one bouquet in the Zap tab. The channel the receiver shows (the connection
// status's current channel, matched by exact name) carries a checkmark; a tap moves the mark,
// titles the screen with the channel and switches the receiver to it. Each showing asks the
// receiver for its current channel on a worker thread (no alert when it cannot be reached).
// Each row shows the channel's logo, or its initials until the logo has arrived (only that row
// is drawn again then).
class ChannelZapViewController : public TableViewController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(bool zapMode READ zapMode NOTIFY zapModeChanged)
    // A long list gets a filter field; typing narrows the rows to the channels whose names hold
    // the text (headings hidden meanwhile). Marks and taps keep to their channels.
    Q_PROPERTY(bool filterable READ filterable NOTIFY listChanged)
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filterTextChanged)
public:
    explicit ChannelZapViewController(QObject *parent = nullptr);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // showResult: — replaces the list and reloads the table, so a list handed over while the
    // screen is already shown appears at once. Entries the user hid are left out; headings stay
    // in place as heading rows that never zap or carry the mark. Until the first tap on the new
    // list every row named like the current channel is marked as it is drawn. An empty list says
    // so; one that could not be read says so with "Try again" (showChannelsAgain).
    void showResult(const ServiceLists::ChannelList &list);
    const ServiceLists::ChannelList &resultArray() const { return m_resultArray; }

    // The bouquet the list is of, for its "Try again" when the list could not be read.
    void setBouquet(const ServiceLists::Bouquet &bouquet) { m_bouquet = bouquet; }
    // Reads the bouquet's channels again on a worker thread (the cache first) and shows them.
    void showChannelsAgain();

    // setCurrentChannel: — a channel name handed over by the bouquet screen; the first title.
    void setCurrentChannel(const std::optional<QString> &name) { m_currentChannel = name; }
    std::optional<QString> currentChannel() const { return m_currentChannel; }

    // The bouquet the channels were listed in (Enigma2), for the receiver's list of its logos.
    void setBouquetReference(const std::optional<QString> &reference) { m_bouquetReference = reference; }
    std::optional<QString> bouquetReference() const { return m_bouquetReference; }

    // The row that carries the checkmark, or none (also while the filter hides it).
    std::optional<IndexPath> lastIndexPath() const;
    bool filterable() const { return m_resultArray.count() > ServiceLists::FilterableLength; }
    QString filterText() const { return m_filterText; }
    void setFilterText(const QString &text);
    bool zapMode() const { return m_zapMode; }

    int numberOfSectionsInTableView() override;
    int numberOfRowsInSection(int section) override;
    TableViewCell *cellForRowAtIndexPath(const IndexPath &indexPath) override;
    // Moves the mark and the title to the row, makes it the current channel and zaps (waiting
    // for the receiver's answer, at most the short time-out). From then on only the tapped row
    // is marked: every row marked before is redrawn without it. A heading does nothing.
    void didSelectRowAtIndexPath(const IndexPath &indexPath) override;
    // The row's "Watch": the channel in a player on this device (Watching::watchChannel).
    void rowActionTappedForRowWithIndexPath(const IndexPath &indexPath) override;

    // zapTo: — switches the receiver to the channel; true when it accepted.
    bool zapTo(const QString &serviceReference);

    // getCurrentChannel: — the current-channel query on the calling thread with the active
    // receiver of the connection status. The title follows on the GUI thread; `screen` may be
    // gone by then. The request catalogue holds the Enigma1 path ("getcurrent"); the argument
    // only names it.
    static void getCurrentChannel(const QPointer<ChannelZapViewController> &screen,
                                  const QString &argument = QStringLiteral("getcurrent"));

    // tabBar:didSelectItem:
    void didSelectItem(TabBarItem *item);

signals:
    void zapModeChanged();
    void listChanged();
    void filterTextChanged();

private:
    // The table's rows are the entries the filter leaves; marks are kept by entry (an index into
    // the list), so they stay with their channels whatever the filter shows.
    qsizetype entryAt(const IndexPath &indexPath) const;
    std::optional<IndexPath> rowOfEntry(qsizetype entry) const;
    void updateListState();

    ServiceLists::ChannelList m_resultArray;
    QList<qsizetype> m_rows;
    QString m_filterText;
    std::optional<qsizetype> m_lastEntry;
    // Entries drawn with the mark since the list was shown; marked by name until the first tap.
    QList<qsizetype> m_markedEntries;
    bool m_marksByName = true;
    std::optional<QString> m_currentChannel;
    std::optional<ServiceLists::Bouquet> m_bouquet;
    std::optional<QString> m_bouquetReference;
    bool m_zapMode = false;
};
