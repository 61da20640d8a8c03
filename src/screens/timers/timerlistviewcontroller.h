#pragma once

#include "alerts.h"
#include "listedtimer.h"
#include "tableviewcontroller.h"
#include "timeractions.h"

#include <QList>
#include <QPointer>
#include <memory>

class FuzzyDateFormatter;

// The timers set on the active receiver, read anew each time the screen appears and after every
// change: pending ones under "Scheduled", ended ones under "Finished", each in the receiver's own
// order. A row shows the name, channel, day and time span, repeat days and the state, and tells a
// screen reader the same. A tap offers to delete the timer (after a confirmation; Enigma1 asks
// once more for a running one) or, on Enigma2, to switch it off or on. A refusal shows the
// receiver's own words. What is sent and how the answers are judged is TimerActions' (src/epg):
// this screen decides what to show and asks.
class TimerListViewController : public TableViewController, public ActionSheetDelegate, public AlertViewDelegate
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString footerText READ footerText NOTIFY footerTextChanged)
public:
    explicit TimerListViewController(QObject *parent = nullptr);
    ~TimerListViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // An empty list, then the fetch on a worker; the timers arrive through the main queue once
    // this has returned, and the rows show once the last of them is in.
    void fetchTimers();
    // One timer more, shown at once.
    void addTimer(const std::shared_ptr<ListedTimer> &timer);

    const QList<std::shared_ptr<ListedTimer>> &pendingTimers() const { return m_pending; }
    const QList<std::shared_ptr<ListedTimer>> &finishedTimers() const { return m_finished; }
    std::shared_ptr<ListedTimer> timerAt(const IndexPath &indexPath) const;

    // The three steps a row's menu leads to; each reads the list again when it is done.
    void confirmDeleteTimer(const std::shared_ptr<ListedTimer> &timer);
    void deleteTimer(const std::shared_ptr<ListedTimer> &timer, bool force);
    void toggleTimer(const std::shared_ptr<ListedTimer> &timer);

    // What a row says in words: channel, day and times, repeat days, state.
    QString accessibleDescriptionOf(const ListedTimer &timer);
    static QString statusText(ListedTimer::Status status);
    // "Mon Wed Fri" in the user's locale; empty for a single timer.
    static QString repeatText(const ListedTimer &timer);
    QString timeSpanText(const ListedTimer &timer);

    QString footerText() const { return m_footerText; }

    int numberOfSectionsInTableView() override;
    int numberOfRowsInSection(int section) override;
    std::optional<QString> titleForHeaderInSection(int section) override;
    TableViewCell *cellForRowAtIndexPath(const IndexPath &indexPath) override;
    double heightForRowAtIndexPath(const IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(const IndexPath &indexPath) override;

    void clickedButtonAtIndex(ActionSheet *actionSheet, int buttonIndex) override;
    void clickedButtonAtIndex(AlertView *alertView, int buttonIndex) override;

signals:
    void footerTextChanged();

private:
    void updateFooter();
    void showRefusal(const QString &title, const QString &text);
    // Reads the list again, then runs `check` once every timer of the new list has arrived.
    void refetchThen(std::function<void()> check);
    void fetchTimersThen(std::function<void()> done);
    // Files a delivered timer under its section, without touching the table; false for none.
    bool collect(const std::shared_ptr<ListedTimer> &timer);
    bool isListed(const ListedTimer &timer) const;
    // The receiver's words, or that it gave none to judge by.
    static QString refusalText(const TimerActions::Result &result);

    QList<std::shared_ptr<ListedTimer>> m_pending;
    QList<std::shared_ptr<ListedTimer>> m_finished;
    bool m_fetched = false;
    int m_reading = 0; // the newest reading of the list; older ones' timers are dropped
    QString m_footerText;
    std::shared_ptr<ListedTimer> m_chosen;
    QPointer<ActionSheet> m_menu;
    QPointer<AlertView> m_confirmDelete;
    QPointer<AlertView> m_confirmForce;
    std::unique_ptr<FuzzyDateFormatter> m_dayFormatter;
    std::unique_ptr<FuzzyDateFormatter> m_timeFormatter;
};
