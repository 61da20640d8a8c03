#pragma once

#include <QString>
#include <optional>

// A look at a stream before a player is given it: only the status line is wanted, and a live
// stream's body never ends, so none of the request forms fits (they read answers whole or until a
// reader stops). Waits like the forms do (Http::statusOnly): on the GUI thread in a nested event
// loop that holds user input back, aborted when the application quits.
namespace StreamProbe {

struct Login
{
    QString user;
    QString password;
};

// The HTTP status of the answer to a GET of `address` (0: no answer, or not a URL); the transfer
// ends as soon as the status is known. With `login` the request carries a preemptive Basic
// `Authorization` header (UTF-8), never the URL's user information, so a 401 stays a 401. A
// redirect is followed only on the same scheme, host and port; one elsewhere gives its 3xx status.
int status(const QString &address, const std::optional<Login> &login = std::nullopt, int timeoutMs = 5000);

} // namespace StreamProbe
