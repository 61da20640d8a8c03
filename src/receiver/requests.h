#pragma once

#include <QString>
#include <optional>

// The catalogue of every request the app sends, one function per request, each in its Enigma2
// and Enigma1 form. They return the URL text; whether it forms a URL is decided when it is sent.
// `base` is the active receiver's base URL (Url::baseUrl), already percent-encoded. Every service
// reference goes out escaped as a query value (Url::escapeReferenceValue) in both firmware forms,
// recordings' references and free text with Url::escapeQueryValue, so the receiver decodes
// exactly the text it listed or the user typed.
namespace Requests {

QString remoteControl(const QString &base, bool isEnigma2, const QString &keyCode);
// Enigma1 only; the media keys are not offered for Enigma2.
QString videoControl(const QString &base, const QString &command);
QString currentChannel(const QString &base, bool isEnigma2);

QString standby(const QString &base, bool isEnigma2);
QString reboot(const QString &base, bool isEnigma2);
QString wakeup(const QString &base, bool isEnigma2);

QString screenshotPage(const QString &base, bool isEnigma2);
QString satFinderPage(const QString &base);

// Enigma2: the bouquet list; Enigma1: the whole service list, every bouquet with its channels.
QString bouquetList(const QString &base, bool isEnigma2);
// Enigma2 only: Enigma1 channels are cut from the service list already fetched.
QString channelList(const QString &base, const QString &bouquetReference);
// Channel logos, Enigma2 web interfaces that have them: a bouquet's services with each one's picon
// path (JSON), and a logo file by its path on the receiver ("/picon/NAME.png"). A path that does
// not start with "/" gives no URL (an empty text), so an answer cannot point the request elsewhere.
QString logoServices(const QString &base, const QString &bouquetReference);
QString logoFile(const QString &base, const QString &path);

QString zap(const QString &base, bool isEnigma2, const QString &serviceReference);
QString zapRecording(const QString &base, bool isEnigma2, const QString &movieReference);

QString serviceEPG(const QString &base, bool isEnigma2, const QString &serviceReference);
// Enigma2 only; none for Enigma1, whose list stays empty. `which` is "now" or "next".
std::optional<QString> nowNext(const QString &base, bool isEnigma2, const QString &which,
                               const QString &bouquetReference);
std::optional<QString> epgSearch(const QString &base, bool isEnigma2, const QString &searchText);

struct TimerRequest
{
    QString serviceReference;
    double begin = 0;   // seconds since 1970
    double end = 0;
    QString name;        // the title
    QString description; // the short description
    QString eventId;
    bool disabled = false;
    bool justplay = false;
    int afterEvent = 0;        // Enigma2 after-event number
    int enigma1AfterEvent = 0; // Enigma1 after-event number
};
QString timer(const QString &base, bool isEnigma2, const TimerRequest &timer);

QString movieList(const QString &base, bool isEnigma2);
QString movieDelete(const QString &base, bool isEnigma2, const QString &movieReference);

// The full keypad always speaks the Enigma1 form, to its own endpoint.
QString keypad(const QString &endpoint, const QString &keyCode);

// The timer list and the changes to one timer. Every value goes out escaped as a query value, so
// the receiver decodes exactly the reference, name and texts it listed.
QString timerList(const QString &base, bool isEnigma2);

// A timer as the receiver names it: its service reference and its start and end as listed.
struct TimerKey
{
    QString serviceReference;
    QString begin; // seconds since 1970, as listed
    QString end;
};
// Enigma2 only.
QString timerDelete(const QString &base, const TimerKey &key);
// Enigma1: names the timer by reference, start and its type number; `force` deletes a running one.
QString enigma1TimerDelete(const QString &base, const QString &reference, const QString &start,
                           const QString &type, bool force);
// Enigma2, on the interfaces that have it: switches the timer on or off.
QString timerToggleStatus(const QString &base, const TimerKey &key);

// Every field of a changed timer: the receiver resets what is left out, so all of it is sent.
struct TimerChange
{
    TimerKey old;
    QString serviceReference;
    QString begin;
    QString end;
    QString name;
    QString description;
    QString eventId;
    bool disabled = false;
    bool justplay = false;
    int afterEvent = 0;
    int repeated = 0;
    std::optional<QString> location; // absent: none set
    QString tags;
    std::optional<QString> alwaysZap; // sent only where the receiver listed them
    std::optional<QString> pipZap;
};
// Enigma2 only; deleteOldOnSave=1 so that every interface changes the timer rather than adding one.
QString timerChange(const QString &base, const TimerChange &change);

// What a request of this catalogue asks the receiver for, in a few words ("the bouquet list"),
// for a screen that waits for it; "an answer" for a URL it does not know.
QString whatIsAsked(const QString &url);

} // namespace Requests
