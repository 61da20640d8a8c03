#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// Forming request URLs: the base URL, the two escapes, and the test of whether a text forms a URL.
namespace Url {

// "http://" + user + ":" + password + "@" + host. The user name and password are percent-encoded
// in the user-information part, so that "@", "/", "?", "#" or a blank in a password cannot move
// the request (and the credentials) to another host; the host stays exactly as entered.
QString baseUrl(const QString &user, const QString &password, const QString &host);

// The whole-URL escape: every character outside RFC 2396's URL characters (letters, digits, the
// nine marks -_.!~*'() and the ten reserved ;/?:@&=+$,) becomes %XX per UTF-8 byte. "%" itself is
// escaped too, so an already escaped text is escaped again.
QString escapeUrl(const QString &text);

// The query-value escape: every UTF-8 byte other than letters, digits, "-", ".", "_" and "~"
// becomes %XX, so the text comes back unchanged when the receiver decodes the parameter.
QString escapeQueryValue(const QString &text);

// The query-value escape for a service reference: as escapeQueryValue, except that ":" and "/"
// stay, so a plain reference (1:0:19:283D:3FB:1:C00000:0:0:0:) goes out exactly as listed while
// "&", "?", "+", "#", "%", ";", blanks and double quotes inside an IPTV URL or a name cannot end
// the value or change it. Receivers split the query at "&" (and ";") before decoding.
QString escapeReferenceValue(const QString &text);

// Fills "%@" and "%d" placeholders in order with the given texts (a "%d" argument is given as its
// decimal text by the caller). Missing arguments are inserted as empty texts.
QString fill(const QString &format, const QStringList &arguments);

// The URL a text forms, or none when it is not a valid URL (an unescaped blank or double quote).
std::optional<QUrl> toUrl(const QString &text);

// Whether a typed host is only a host: a host name (letters, digits, "-" and "_" in dot-separated
// labels, international names allowed), an IPv4 address or a bracketed IPv6 address, each with an
// optional ":port" (1 to 65535). Anything else (a path, query or fragment, user information,
// white space or a control character anywhere, an empty text) is refused, since the base URL
// appends it unescaped and it would move every request, login included, elsewhere or break it.
bool isValidHost(const QString &host);

// The URL text without its user-information part, for log lines.
QString withoutUserInfo(const QString &text);

} // namespace Url
