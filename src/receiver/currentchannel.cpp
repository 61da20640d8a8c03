#include "currentchannel.h"

#include "answers.h"
#include "log.h"
#include "requests.h"

namespace CurrentChannel {

Result query(const QString &base, bool isEnigma2, int timeoutMs)
{
    Result result;
    const QString url = Requests::currentChannel(base, isEnigma2);
    if (isEnigma2) {
        const std::optional<QString> answer = Http::readC(url, timeoutMs, Http::MaxBytesCurrentChannel);
        if (!answer)
            return result;
        Log::line(*answer);
        QString rest;
        const std::optional<QString> name = Answers::enigma2ChannelName(*answer, &rest);
        if (answer->contains(QLatin1String("<e2servicename>")))
            Log::line(rest);
        if (name) {
            result.connected = true;
            result.name = name;
        }
        return result;
    }
    // An error page (a 401 for a wrong password, a 500) is no channel name: taking it for one
    // would show its HTML as the title and call the receiver connected.
    const Http::StatusAndBody answer = Http::sendAWithStatus(url, timeoutMs, Http::MaxBytesCurrentChannel);
    if (answer.status != 0 && answer.status < 400) {
        result.connected = true;
        result.name = Answers::enigma1ChannelName(answer.body);
    }
    return result;
}

} // namespace CurrentChannel
