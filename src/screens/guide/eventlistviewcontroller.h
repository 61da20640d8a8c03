#pragma once

#include "currenteventviewcontroller.h"
#include "epgnownextxmlreader.h"
#include "event.h"
#include "tableviewcontroller.h"

#include <QList>
#include <QPointer>
#include <memory>

class FuzzyDateFormatter;
class NowAndNextViewControllCell;

// What the now/next and the search screens share: one section of guide events of many services
// in delivery order, fetched on the GUI thread (the screen waits for the answer) and delivered
// through the GUI thread's queue after the fetch has returned, one table reload per event. A tap
// opens the event's detail with the event's own service reference.
class EventListViewController : public TableViewController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
public:
    using EventList = QList<std::shared_ptr<Event>>;

    ~EventListViewController() override;

    // fetchEvents — fetchEventlist with this screen as target and addEvent as its action.
    void fetchEvents();
    // fetchEventlist:action: — sends the screen's request (Enigma2 only; on Enigma1 nothing is
    // sent and nothing delivered) and hands each event to `action` while `target` lives.
    virtual void fetchEventlist(QObject *target, EpgNowNextXMLReader::Action action) = 0;
    // addEvent: — appends a delivered event and reloads the table; an absent one is ignored.
    void addEvent(const std::shared_ptr<Event> &event);

    const EventList &_events() const { return m_events; }
    FuzzyDateFormatter *formatter() const { return _formatter.get(); }
    // The detail screen opened last (nullptr once the stack has let it go).
    CurrentEventViewController *currentEventViewController() const { return m_currentEventViewController; }

    int numberOfSectionsInTableView() override;
    int numberOfRowsInSection(int section) override;
    double heightForRowAtIndexPath(const IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(const IndexPath &indexPath) override;

protected:
    EventListViewController(const QString &nibName, const QUrl &interfaceUrl, double rowHeight, QObject *parent);

    // What the table says when the receiver sent no event at all.
    virtual QString emptyListSentence() const = 0;
    // Sends `url` (none: nothing to send) through a now/next reader.
    void fetchWith(const std::optional<QString> &url, QObject *target, EpgNowNextXMLReader::Action action);
    // The fonts, colours and texts both cells share, the start-stop text aside; `startStopBold`
    // differs between the two layouts. Also the two log lines of the row.
    void fillCell(NowAndNextViewControllCell *cell, const Event &event, bool startStopBold,
                  const QString &startStop);
    std::shared_ptr<Event> eventAt(const IndexPath &indexPath) const;

    EventList m_events;
    std::unique_ptr<FuzzyDateFormatter> _formatter;

private:
    double m_rowHeight;
    QPointer<CurrentEventViewController> m_currentEventViewController;
};
