#pragma once

#include "eventviewcontroller.h"
#include "servicelists.h"
#include "tableviewcontroller.h"

#include <QPointer>
#include <optional>

class TabBarItem;

// The channels of one bouquet in the bouquet browser. A tap opens the channel's programme guide;
// on Enigma2 the "EPG Now" button opens the now/next guide of the whole bouquet. This browser
// never switches the receiver. Rows show the channels' logos as the zap browser's do.
class ChannelViewController : public TableViewController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    // A long list gets a filter field; typing narrows the rows to the channels whose names hold
    // the text (headings hidden meanwhile); a tap opens the guide of the channel tapped.
    Q_PROPERTY(bool filterable READ filterable NOTIFY listChanged)
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filterTextChanged)
public:
    explicit ChannelViewController(QObject *parent = nullptr);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // showResult: — replaces the list and reloads the table, so a list handed over while the
    // screen is already shown (a cache miss) appears at once. Entries the user hid are left out;
    // headings stay in place as heading rows that open nothing. An empty list says so; one that
    // could not be read says so with "Try again" (showChannelsAgain).
    void showResult(const ServiceLists::ChannelList &list);
    const ServiceLists::ChannelList &resultArray() const { return m_resultArray; }

    // The bouquet the list is of, for its "Try again" when the list could not be read.
    void setBouquet(const ServiceLists::Bouquet &bouquet) { m_bouquet = bouquet; }
    // Reads the bouquet's channels again on a worker thread (the cache first) and shows them.
    void showChannelsAgain();

    // set_currentBoquet: — the bouquet's reference (Enigma2), handed on to the now/next guide.
    void set_currentBoquet(const std::optional<QString> &reference) { m_currentBoquet = reference; }
    std::optional<QString> _currentBoquet() const { return m_currentBoquet; }

    // Cleared each time the screen is about to appear; while clear, rows carry a disclosure
    // indicator.
    bool zapMode() const { return m_zapMode; }

    int numberOfSectionsInTableView() override;
    int numberOfRowsInSection(int section) override;
    TableViewCell *cellForRowAtIndexPath(const IndexPath &indexPath) override;
    // Opens the channel's programme guide in a new EventViewController.
    void didSelectRowAtIndexPath(const IndexPath &indexPath) override;
    // The row's "Watch": the channel in a player on this device (Watching::watchChannel).
    void rowActionTappedForRowWithIndexPath(const IndexPath &indexPath) override;
    // The programme guide opened last (nullptr once the stack has let it go).
    EventViewController *eventViewController() const { return m_eventViewController; }

    // The now/next guide of the bouquet in a new EpgNowAndNextViewController (the "EPG Now"
    // button, Enigma2 only).
    Q_INVOKABLE void showEpgNowAndNext();

    // tabBar:didSelectItem:
    void didSelectItem(TabBarItem *item);

    bool filterable() const { return m_resultArray.count() > ServiceLists::FilterableLength; }
    QString filterText() const { return m_filterText; }
    void setFilterText(const QString &text);

signals:
    void listChanged();
    void filterTextChanged();

private:
    // The list entry a table row shows (the filter leaves some), -1 for none.
    qsizetype entryAt(const IndexPath &indexPath) const;
    void updateListState();

    QList<qsizetype> m_rows;
    QString m_filterText;
    ServiceLists::ChannelList m_resultArray;
    std::optional<QString> m_currentBoquet;
    std::optional<ServiceLists::Bouquet> m_bouquet;
    QPointer<EventViewController> m_eventViewController;
    bool m_zapMode = false;
};
