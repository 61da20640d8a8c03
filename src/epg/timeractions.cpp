/*
 * Sends a receiver's timer requests and turns the answers into a Result. Each request blocks its
 * caller, with a NetworkActivity::Scope held meanwhile. Enigma2 answers are judged by their XML
 * result, Enigma1 answers by the text of their page. Switching a timer on or off has two routes,
 * and the set of base URLs shared here decides which is tried first.
 */
#include "timeractions.h"

#include "http.h"
#include "networkactivity.h"
#include "requests.h"
#include "timeranswers.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace TimerActions {

namespace {

// Base URLs of the receivers that answered the toggle request with 404: they change a timer's
// state through the change request only. Read and written under the lock, never across a request.
QMutex withoutToggleMutex;
// Entries are added but never removed, so a receiver stays on the change request until the program
// ends.
QSet<QString> withoutToggleStatus;

Requests::TimerKey keyOf(const ListedTimer &timer)
{
    return {timer.serviceReference().value_or(QString()), timer.listedBegin(), timer.listedEnd()};
}

Http::StatusAndBody send(const QString &url)
{
    NetworkActivity::Scope activity;
    return Http::sendB(url);
}

Result judged(const Http::StatusAndBody &answer)
{
    const std::optional<TimerAnswers::SimpleResult> result = TimerAnswers::simpleXMLResult(answer.body);
    // A body without a readable result counts as no answer, whatever its HTTP status.
    if (!result)
        return {Result::NoAnswer, QString()};
    return {result->state ? Result::Done : Result::Refused, result->text};
}

void rememberWithoutToggle(const QString &base)
{
    QMutexLocker lock(&withoutToggleMutex);
    withoutToggleStatus.insert(base);
}

// The timer as listed, only switched the other way.
Requests::TimerChange switched(const ListedTimer &timer)
{
    Requests::TimerChange change;
    // The old key and the new values name the same service and times, so the change moves nothing.
    change.old = keyOf(timer);
    change.serviceReference = change.old.serviceReference;
    change.begin = change.old.begin;
    change.end = change.old.end;
    change.name = timer.title().value_or(QString());
    change.description = timer.tdescription().value_or(QString());
    change.eventId = timer.eit().value_or(QString());
    // Inverts the state as last listed, not the receiver's present one: a timer listed as disabled
    // is sent as enabled.
    change.disabled = !timer.disabled();
    change.justplay = timer.justplay();
    change.afterEvent = timer.afterevent();
    change.repeated = timer.repeated();
    change.location = timer.location();
    change.tags = timer.tags().value_or(QString());
    change.alwaysZap = timer.alwaysZap();
    change.pipZap = timer.pipZap();
    return change;
}

} // namespace

void fetchTimerlist(const QString &base, bool isEnigma2, QObject *target, const TimerListXMLReader::Action &action)
{
    const QString url = Requests::timerList(base, isEnigma2);
    NetworkActivity::Scope activity;
    std::unique_ptr<TimerListXMLReader> reader = TimerListXMLReader::initWithTarget(target, action);
    // The text is not read here, but handing over a place for it is what makes a failed read
    // deliver an error record.
    QString parseError;
    reader->parseXMLFileAtURL(url, &parseError);
}

Result deleteTimer(const QString &base, bool isEnigma2, const ListedTimer &timer, bool force)
{
    if (isEnigma2)
        return judged(send(Requests::timerDelete(base, keyOf(timer))));
    const Http::StatusAndBody answer = send(Requests::enigma1TimerDelete(
        base, timer.serviceReference().value_or(QString()), timer.listedBegin(),
        timer.typeData().value_or(QString()), force));
    // Asked only without force: once the caller forces the deletion, a page that still asks comes
    // back as Said.
    if (!force && TimerAnswers::asksToForce(answer.body))
        return {Result::AsksToForce, TimerAnswers::pageText(answer.body)};
    if (answer.status == 0)
        return {Result::NoAnswer, QString()};
    return {Result::Said, TimerAnswers::pageText(answer.body)};
}

Result toggleTimer(const QString &base, const ListedTimer &timer)
{
    if (hasToggleStatus(base)) {
        const Http::StatusAndBody answer = send(Requests::timerToggleStatus(base, keyOf(timer)));
        // Any other answer, none included, came from a receiver that has the request.
        if (answer.status != 404)
            return judged(answer);
        // A 404 falls through to the change request, so the first toggle costs two requests and
        // later ones a single request.
        rememberWithoutToggle(base);
    }
    return judged(send(Requests::timerChange(base, switched(timer))));
}

bool hasToggleStatus(const QString &base)
{
    QMutexLocker lock(&withoutToggleMutex);
    return !withoutToggleStatus.contains(base);
}

// The end time is not compared: a timer listed again with a later end is still the same one. Type
// data absent on both sides counts as equal.
bool sameTimer(const ListedTimer &a, const ListedTimer &b)
{
    return a.serviceReference() == b.serviceReference() && a.listedBegin() == b.listedBegin()
        && a.typeData() == b.typeData();
}

} // namespace TimerActions
