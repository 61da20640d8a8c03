/*
 * Shows one guide event and sends its record and zap requests. The event and the service reference
 * are only stored at first; viewDidLoad turns the event into the label texts, so both belong in
 * place before the screen loads. Recording runs from the event to a Timer, through addTimer to a
 * request address, and from the answer's body to a true or false that picks the alert. Both
 * controls take the service from m_serviceReference, not from the event.
 */
#include "currenteventviewcontroller.h"

#include "answers.h"
#include "connectionstatus.h"
#include "fuzzydateformatter.h"
#include "http.h"
#include "networkactivity.h"
#include "requests.h"
#include "zap.h"

CurrentEventViewController::CurrentEventViewController(QObject *parent)
    : ViewController(QStringLiteral("CurrentEventViewController"),
                     QUrl(QStringLiteral("qrc:/Kelvaro/Guide/CurrentEventView.qml")), parent)
{
}

// Defined here because the header only forward-declares FuzzyDateFormatter, and the unique_ptr
// needs the complete type to delete it.
CurrentEventViewController::~CurrentEventViewController() = default;

void CurrentEventViewController::showResult(const std::shared_ptr<Event> &event)
{
    _event = event;
    // Before loading, storing the event is enough: viewDidLoad builds the texts from it.
    if (isViewLoaded()) {
        m_textView = event ? event->edescription().value_or(QString()) : QString();
        emit contentChanged();
    }
}

void CurrentEventViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The grouped background is the interface file's (the theme's page background).
    m_recordTintColor = Qt::red;
    _formatter = std::make_unique<FuzzyDateFormatter>();
    _formatter->setTimeStyle(FuzzyDateFormatter::ShortStyle);

    // Without an event both instants are nullopt. A time that yields no text is left empty, but
    // the " - " between the two stays.
    const std::optional<double> begin = _event ? _event->begin() : std::nullopt;
    const std::optional<double> end = _event ? _event->end() : std::nullopt;
    m_eventStartEnd.text = QStringLiteral("%1 - %2").arg(_formatter->stringFromDate(begin).value_or(QString()),
                                                          _formatter->stringFromDate(end).value_or(QString()));
    m_eventTitle.text = _event ? _event->title().value_or(QString()) : QString();
    m_eventTitle.font = Font::boldSystemFontOfSize(16);
    std::optional<QString> description = _event ? _event->edescription() : std::nullopt;
    // An empty long description counts as a missing one, so the short description takes its place.
    if (!description || description->isEmpty())
        description = _event ? _event->sdescription() : std::nullopt;
    m_textView = description.value_or(QString());
    // The label properties share this one signal, so it is sent after the last of them is set.
    emit contentChanged();
}

void CurrentEventViewController::RecordEventClick()
{
    // The conditional yields a temporary Event: a copy of the stored one, or a blank one when none
    // was given.
    const std::shared_ptr<Timer> timer = Timer::withEvent(_event ? *_event : Event());
    const bool ok = ConnectionStatus::connectionStatus()->isEnigma2() ? addE2Timer(*timer) : addE1Timer(*timer);
    const QString title = _event ? _event->title().value_or(QString()) : QString();
    // Both texts are put in by a single arg call, so a "%2" inside a title is not replaced. The
    // title "News" gives "Event:News will be recorded".
    auto *alert = ok
        ? new AlertView(QStringLiteral("Timer Successfully added"),
                        QStringLiteral("Event:%1%2").arg(title, QStringLiteral(" will be recorded")), this,
                        std::nullopt, {QStringLiteral("OK")})
        : new AlertView(QStringLiteral("Error adding Timer"),
                        QStringLiteral("Event:%1%2").arg(title, QStringLiteral(" could not be recorded")), this,
                        std::nullopt, {QStringLiteral("OK")});
    // "OK" only closes the alert: the screen answers nothing.
    alert->show();
}

void CurrentEventViewController::ZapToClick()
{
    zapTo(m_serviceReference.value_or(QString()));
}

bool CurrentEventViewController::addE2Timer(const Timer &timer)
{
    return addTimer(timer, true);
}

bool CurrentEventViewController::addE1Timer(const Timer &timer)
{
    return addTimer(timer, false);
}

bool CurrentEventViewController::addTimer(const Timer &timer, bool isEnigma2)
{
    // Absent values go out as 0 or as empty text. Both after-event fields are filled whichever the
    // firmware; isEnigma2 goes to Requests::timer along with them.
    Requests::TimerRequest request;
    request.serviceReference = m_serviceReference.value_or(QString());
    request.begin = timer.begin().value_or(0);
    request.end = timer.end().value_or(0);
    request.name = timer.title().value_or(QString());
    request.description = timer.tdescription().value_or(QString());
    request.eventId = timer.eit().value_or(QString());
    request.disabled = timer.disabled();
    request.justplay = timer.justplay();
    request.afterEvent = timer.afterevent();
    request.enigma1AfterEvent = timer.getEnigmaAfterEvent();
    const QString url = Requests::timer(ConnectionStatus::connectionStatus()->hostNameDNS().value_or(QString()),
                                        isEnigma2, request);
    Http::StatusAndBody answer;
    {
        // The activity ends with this block, before the answer is judged; the answer is declared
        // outside so that it outlives the block.
        NetworkActivity::Scope activity;
        answer = Http::sendB(url);
    }
    // Only the body counts; the status is not looked at.
    return Answers::timerSucceeded(isEnigma2, answer.body);
}

bool CurrentEventViewController::zapTo(const QString &serviceReference)
{
    return Zap::zapTo(serviceReference);
}
