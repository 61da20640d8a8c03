#pragma once

#include "eventlistviewcontroller.h"

#include <QString>

// The receiver's EPG search results for one text, opened from the bouquet screen's search field:
// one row per event found, in the receiver's order, with the day-worded start. It fetches once,
// while it loads; a new search makes a new screen.
class SearchEPGViewController : public EventListViewController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
public:
    explicit SearchEPGViewController(QObject *parent = nullptr);

    // set_currentSearchString: — the search text, set by the opener before the screen loads.
    void set_currentSearchString(const QString &text) { m_currentSearchString = text; }
    QString _currentSearchString() const { return m_currentSearchString; }

    void viewDidLoad() override;

    void fetchEventlist(QObject *target, EpgNowNextXMLReader::Action action) override;
    QString emptyListSentence() const override { return tr("No programme matches this search."); }
    TableViewCell *cellForRowAtIndexPath(const IndexPath &indexPath) override;

private:
    QString m_currentSearchString;
};
