#pragma once

#include "servicelists.h"
#include "tableviewcontroller.h"

#include <QList>
#include <QString>
#include <optional>

class TabBarItem;

// The channels of one bouquet, as both browsers list them: the entries the user hid are left out,
// headings stay in place as heading rows, a long list gets a filter field, each channel row shows
// its logo (or its initials until the logo has arrived: only that channel's rows are drawn again
// then) and a "Watch" action where the channel can be streamed. A list that could not be read
// offers "Try again". What a tap on a row does, and its accessory, is the subclass's.
class ChannelListController : public TableViewController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(bool zapMode READ zapMode NOTIFY zapModeChanged)
    // A long list gets a filter field; typing narrows the rows to the channels whose names hold
    // the text (headings hidden meanwhile). Taps and row actions keep to the channel tapped.
    Q_PROPERTY(bool filterable READ filterable NOTIFY listChanged)
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filterTextChanged)
public:
    void viewDidLoad() override;

    // showResult: — replaces the list and reloads the table, so a list handed over while the
    // screen is already shown (a cache miss) appears at once. Entries the user hid are left out.
    // An empty list says so; one that could not be read says so with "Try again"
    // (showChannelsAgain).
    void showResult(const ServiceLists::ChannelList &list);
    const ServiceLists::ChannelList &resultArray() const { return m_resultArray; }

    // The bouquet the list is of, for its "Try again" when the list could not be read.
    void setBouquet(const ServiceLists::Bouquet &bouquet) { m_bouquet = bouquet; }
    // Reads the bouquet's channels again on a worker thread (the cache first) and shows them.
    void showChannelsAgain();

    // The bouquet the channels were listed in (Enigma2), for the receiver's list of its logos.
    void setBouquetReference(const std::optional<QString> &reference) { m_bouquetReference = reference; }
    std::optional<QString> bouquetReference() const { return m_bouquetReference; }

    // While set, a tap on a row zaps (the zap browser sets it each time its screen is about to
    // appear; the bouquet browser clears it).
    bool zapMode() const { return m_zapMode; }

    bool filterable() const { return m_resultArray.count() > ServiceLists::FilterableLength; }
    QString filterText() const { return m_filterText; }
    void setFilterText(const QString &text);

    int numberOfSectionsInTableView() override;
    int numberOfRowsInSection(int section) override;
    TableViewCell *cellForRowAtIndexPath(const IndexPath &indexPath) override;
    // The row's "Watch": the channel in a player on this device (Watching::watchChannel).
    void rowActionTappedForRowWithIndexPath(const IndexPath &indexPath) override;

    // A tab was tapped (the tab bar's didSelectItem signal).
    void didSelectItem(TabBarItem *item);

signals:
    void zapModeChanged();
    void listChanged();
    void filterTextChanged();

protected:
    // As every screen: its name and its page (both browsers' channel screens show
    // ChannelListView.qml).
    ChannelListController(const QString &nibName, const QUrl &interfaceUrl, QObject *parent = nullptr);

    // The table's rows are the entries the filter leaves: the list entry a row shows (-1 for
    // none), and the row that shows an entry (none while the filter hides it).
    qsizetype entryAt(const IndexPath &indexPath) const;
    std::optional<IndexPath> rowOfEntry(qsizetype entry) const;

    void setZapMode(bool zapMode);

    // The accessory of a channel row, asked as the row is drawn (a heading has none).
    virtual TableViewCell::AccessoryType accessoryForEntry(qsizetype entry) = 0;
    // The rows are about to be drawn anew: of a new list, or of the same list under a new filter.
    virtual void rowsReplaced(bool newList) { Q_UNUSED(newList); }

private:
    void updateListState();

    ServiceLists::ChannelList m_resultArray;
    QList<qsizetype> m_rows;
    QString m_filterText;
    std::optional<ServiceLists::Bouquet> m_bouquet;
    std::optional<QString> m_bouquetReference;
    bool m_zapMode = false;
};
