/*
 * Builds a zap URL, sends it and judges the reply by firmware, status and body; the shorter
 * overload takes base and firmware from the active receiver.
 */
#include "zap.h"

#include "answers.h"
#include "activereceiver.h"
#include "http.h"
#include "log.h"
#include "requests.h"
#include "url.h"

namespace Zap {

bool zapTo(const QString &base, bool isEnigma2, const QString &serviceReference)
{
    const QString url = Requests::zap(base, isEnigma2, serviceReference);
    if (!isEnigma2)
        Log::line(Url::withoutUserInfo(url));
    const Http::StatusAndBody answer = Http::sendB(url);
    return Answers::zapSucceeded(isEnigma2, answer.status, answer.body);
}

bool zapTo(const QString &serviceReference)
{
    const ActiveReceiver *receiver = ActiveReceiver::instance();
    // Without a host name the base is a null string; the call is still made.
    return zapTo(receiver->hostNameDNS().value_or(QString()), receiver->isEnigma2(), serviceReference);
}

} // namespace Zap
