#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QNetworkReply>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;

// One request on the wire and its answer, as every sending form runs it: sent on the thread's
// own network manager, registered so that quitting aborts it, held to its deadline and its size
// limit, redirected only within the receiver, and waited for (on the GUI thread with the window's
// patience and Cancel). The forms (http.cpp) and the session probe (sessions.cpp) build on it.
namespace Transfers {

// What a request needs of its URL, worked out once.
struct Target
{
    QUrl url;
    QByteArray authorization; // the value of a preemptive Authorization header; empty without a user
    bool webCommand = false;  // an Enigma2 web-interface command, which session mode covers
};
Target targetFor(const QUrl &url);

int defaultPort(const QUrl &url);

// The terms of one exchange.
struct Terms
{
    QDeadlineTimer deadline;
    qsizetype maxBytes = 0;
    bool alwaysNetwork = false;
    const std::function<bool(const QByteArray &)> *onData = nullptr;
    bool statusOnly = false; // ends the transfer once the final status is known; reads no body
    QNetworkAccessManager *manager = nullptr; // none: the thread's own
};

struct Outcome
{
    bool sent = false;  // false: the text formed no URL, or the application is quitting
    bool stopped = false;
    bool whole = false; // the response arrived complete, within the deadline and the limit
    bool redirectRefused = false; // it led elsewhere than the receiver: not followed, a failure
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QByteArray allow; // the Allow header, which a 405 carries
    QString errorText;
};

// One request and its answer. `post` holds the form fields when it is sent as a POST.
Outcome exchange(const Target &target, const Terms &terms, const std::optional<QByteArray> &post);

} // namespace Transfers
