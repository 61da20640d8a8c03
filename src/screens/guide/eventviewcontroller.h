#pragma once

#include "currenteventviewcontroller.h"
#include "event.h"
#include "eventxmlreader.h"
#include "listedtimer.h"
#include "tableviewcontroller.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class FuzzyDateFormatter;
Q_MOC_INCLUDE("currenteventviewcontroller.h")

// The programme guide of one channel, in four day sections: Yesterday, Today, Tomorrow and Later
// (every event not worded as one of those days). The opener sets the channel's reference and
// name before the screen loads; loading fetches the guide (the GUI thread waits for the answer),
// and the events arrive through the GUI thread's queue after the fetch has returned. Each
// section keeps the receiver's order. A tap opens the event in a CurrentEventViewController.
class EventViewController : public TableViewController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    // The channel's logo beside its name above the guide: the file URL once on hand (else empty),
    // and the initials shown until then or where the receiver has none.
    Q_PROPERTY(QString logo READ logo NOTIFY logoChanged)
    Q_PROPERTY(QString logoInitials READ logoInitials NOTIFY logoChanged)
    Q_PROPERTY(bool logoShown READ logoShown NOTIFY logoChanged)
public:
    using EventList = QList<std::shared_ptr<Event>>;

    explicit EventViewController(QObject *parent = nullptr);
    ~EventViewController() override;

    std::optional<QString> serviceReference() const { return m_serviceReference; }
    void setServiceReference(const std::optional<QString> &value) { m_serviceReference = value; }
    std::optional<QString> serviceName() const { return m_serviceName; }
    void setServiceName(const std::optional<QString> &value) { m_serviceName = value; }

    void viewDidLoad() override;

    // fetchEPG:action:service: — fetches the guide of `service` and hands each event (and, after
    // a failed or over-long answer, the error record) to `action` while `target` lives, each
    // through the GUI thread's queue once this call has returned.
    void fetchEPG(QObject *target, EnigmaEventXMLReader::Action action, const QString &service);
    // addEvent: — sorts one delivered event into its day section by its start's day word.
    void addEvent(const std::shared_ptr<Event> &event);
    // Reads the receiver's timer list and marks the rows of events that a timer on this channel
    // is set for (hasTimer); the marks arrive through the GUI thread's queue. A list that cannot
    // be read marks nothing and says nothing.
    void fetchTimerMarks();
    // Whether a listed timer on this channel is set for the event: the same event id where both
    // carry one, else a span that overlaps the event's.
    bool hasTimer(const Event &event) const;

    const EventList &eventsYesterday() const { return _eventsYesterday; }
    const EventList &eventsToday() const { return _eventsToday; }
    const EventList &eventsTomorrow() const { return _eventsTomorrow; }
    // The Later section.
    const EventList &events() const { return _events; }
    // The section's list (0 Yesterday, 1 Today, 2 Tomorrow, any other Later).
    const EventList &eventsInSection(int section) const;

    // The detail screen opened last (nullptr once the stack has let it go).
    CurrentEventViewController *currentEventViewController() const { return m_currentEventViewController; }
    // The formatter of the start times (none before the screen has loaded).
    FuzzyDateFormatter *formatter() const { return _formatter.get(); }
    // The clock (seconds since 1970 UTC) of the day words and of the running-now mark; the system
    // clock until set. Set it before the screen loads.
    void setClock(std::function<double()> clock) { m_clock = std::move(clock); }

    QString logo() const { return m_logo.value(QStringLiteral("logo")).toString(); }
    QString logoInitials() const { return m_logo.value(QStringLiteral("logoInitials")).toString(); }
    bool logoShown() const { return m_logo.value(QStringLiteral("logoShown")).toBool(); }

    int numberOfSectionsInTableView() override;
    std::optional<QString> titleForHeaderInSection(int section) override;
    int numberOfRowsInSection(int section) override;
    TableViewCell *cellForRowAtIndexPath(const IndexPath &indexPath) override;
    double heightForRowAtIndexPath(const IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(const IndexPath &indexPath) override;

signals:
    void logoChanged();

private:
    double now() const;
    void updateLogo();
    void logoArrived(const QString &reference);

    std::optional<QString> m_serviceReference;
    std::optional<QString> m_serviceName;
    std::unique_ptr<FuzzyDateFormatter> _formatter;
    EventList _eventsYesterday;
    EventList _eventsToday;
    EventList _eventsTomorrow;
    EventList _events;
    QList<std::shared_ptr<ListedTimer>> m_timers; // this channel's listed timers
    QPointer<CurrentEventViewController> m_currentEventViewController;
    std::function<double()> m_clock;
    QVariantMap m_logo;
};
