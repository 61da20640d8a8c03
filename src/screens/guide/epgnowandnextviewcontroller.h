#pragma once

#include "eventlistviewcontroller.h"

#include <optional>

// The now/next guide of one bouquet, opened from its channel screen: the event running now on
// each of the bouquet's services, one row each in the receiver's order. "EPG Next" in the top bar
// switches the list to the events that come next and is gone until the screen next appears. Each
// row carries its channel's logo (cell values "logo", "logoInitials").
class EpgNowAndNextViewController : public EventListViewController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
public:
    explicit EpgNowAndNextViewController(QObject *parent = nullptr);

    // set_currentBoquet: — the bouquet's reference, set by the opener before the screen loads.
    void set_currentBoquet(const std::optional<QString> &reference) { m_currentBoquet = reference; }
    std::optional<QString> _currentBoquet() const { return m_currentBoquet; }
    // "now" or "next": the word the now/next request carries.
    QString _type() const { return m_type; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The next events in place of the list; the button goes until the next showing.
    Q_INVOKABLE void showEPGNext();

    void fetchEventlist(QObject *target, EpgNowNextXMLReader::Action action) override;
    QString emptyListSentence() const override { return tr("The receiver has no programme guide for this bouquet."); }
    TableViewCell *cellForRowAtIndexPath(const IndexPath &indexPath) override;

private:
    void logoArrived(const QString &reference);
    std::optional<QString> m_currentBoquet;
    QString m_type = QStringLiteral("now");
};
