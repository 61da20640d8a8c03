#include "zap.h"

#include "answers.h"
#include "connectionstatus.h"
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
    return Answers::zapSucceeded(isEnigma2, Http::sendB(url).status);
}

bool zapTo(const QString &serviceReference)
{
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    return zapTo(status->hostNameDNS().value_or(QString()), status->isEnigma2(), serviceReference);
}

} // namespace Zap
