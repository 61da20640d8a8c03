#include "url.h"

#include <QHostAddress>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

bool isAlphaNumeric(uchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Writes each UTF-8 byte that keep refuses as "%" and two upper-case hex digits: "ø" is the bytes
// C3 B8 and becomes "%C3%B8". The test must keep ASCII bytes only, since a kept byte is appended
// as one Latin-1 character.
template<typename Keep>
QString percentEncode(const QString &text, Keep keep)
{
    const QByteArray bytes = text.toUtf8();
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        // Where char is signed, a byte such as 0xC3 would be negative without the cast, and c >> 4
        // would index outside hexDigits.
        const auto c = static_cast<uchar>(ch);
        if (keep(c)) {
            out.append(QLatin1Char(static_cast<char>(c)));
        } else {
            out.append(QLatin1Char('%'));
            out.append(QLatin1Char(hexDigits[c >> 4]));
            out.append(QLatin1Char(hexDigits[c & 0x0F]));
        }
    }
    return out;
}

// RFC 3986 unreserved characters plus the sub-delimiters allowed in user information. ":" is
// allowed in the password only: in the user name it would end the name.
bool isUserInfoCharacter(uchar c)
{
    // strchr also finds the string's terminating zero, so without the first test a NUL byte would
    // count as allowed.
    return c != 0 && (isAlphaNumeric(c) || std::strchr("-._~!$&'()*+,;=", c) != nullptr);
}

} // namespace

namespace Url {

QString baseUrl(const QString &user, const QString &password, const QString &host)
{
    return QStringLiteral("http://") + percentEncode(user, isUserInfoCharacter) + QLatin1Char(':')
           + percentEncode(password, [](uchar c) { return c == ':' || isUserInfoCharacter(c); })
           + QLatin1Char('@') + host;
}

QString escapeUrl(const QString &text)
{
    return percentEncode(text, [](uchar c) {
        return c != 0 && (isAlphaNumeric(c) || std::strchr("-_.!~*'();/?:@&=+$,", c) != nullptr);
    });
}

QString escapeQueryValue(const QString &text)
{
    return percentEncode(text, [](uchar c) {
        return isAlphaNumeric(c) || c == '-' || c == '.' || c == '_' || c == '~';
    });
}

QString escapeReferenceValue(const QString &text)
{
    return percentEncode(text, [](uchar c) {
        return isAlphaNumeric(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == ':' || c == '/';
    });
}

// Walks the format once and does not scan the arguments, so a "%d" inside one stays text:
// "a=%@&b=%d" with "x%d" and "5" gives "a=x%d&b=5". Other "%" sequences such as "%20" pass
// through, and surplus arguments are dropped.
QString fill(const QString &format, const QStringList &arguments)
{
    QString out;
    out.reserve(format.size() + 64);
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('%') && i + 1 < format.size()
            && (format.at(i + 1) == QLatin1Char('@') || format.at(i + 1) == QLatin1Char('d'))) {
            if (next < arguments.size())
                out.append(arguments.at(next));
            ++next;
            ++i;
        } else {
            out.append(c);
        }
    }
    return out;
}

std::optional<QUrl> toUrl(const QString &text)
{
    QUrl url(text, QUrl::StrictMode);
    // A relative text such as "/web/zap" can parse as valid, so a scheme and a host are required
    // too.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

bool isValidHost(const QString &host)
{
    // A line end, tab or other control character or blank anywhere would go into the request line
    // as it stands; QHostAddress skips such characters and "$" matches before a final line end,
    // so the checks below would let some through.
    if (std::any_of(host.begin(), host.end(),
                    [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; }))
        return false;
    QStringView name(host);
    // An optional port after the last ":" outside brackets.
    const qsizetype bracketEnd = name.startsWith(u'[') ? name.indexOf(u']') : -1;
    const qsizetype colon = name.lastIndexOf(u':');
    if (colon >= 0 && colon > bracketEnd) {
        const QStringView port = name.mid(colon + 1);
        if (port.isEmpty() || port.size() > 5
            || !std::all_of(port.begin(), port.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return false;
        const int number = port.toInt();
        if (number < 1 || number > 65535)
            return false;
        name = name.left(colon);
    }
    if (name.isEmpty())
        return false;
    if (name.startsWith(u'[')) {
        if (!name.endsWith(u']') || name.size() < 3)
            return false;
        const QString inner = name.mid(1, name.size() - 2).toString();
        QHostAddress address;
        // Scope ids ("%eth0") would need escaping inside a URL; a typed host does without them.
        return !inner.contains(u'%') && address.setAddress(inner)
               && address.protocol() == QAbstractSocket::IPv6Protocol;
    }
    // A trailing dot names the same host (an absolute name).
    if (name.endsWith(u'.'))
        name.chop(1);
    const QList<QStringView> labels = name.split(u'.');
    static const QRegularExpression digitsOnly(QStringLiteral("^[0-9]+$"));
    if (digitsOnly.match(labels.last()).hasMatch()) {
        // Digits in the last place make it an IPv4 address: exactly four numbers 0-255, written
        // without leading zeros (which some resolvers read as octal).
        if (labels.size() != 4)
            return false;
        for (QStringView part : labels) {
            if (!digitsOnly.match(part).hasMatch() || part.size() > 3 || (part.size() > 1 && part.startsWith(u'0'))
                || part.toInt() > 255)
                return false;
        }
        return true;
    }
    const QByteArray ace = QUrl::toAce(name.toString());
    if (ace.isEmpty() || ace.size() > 253)
        return false;
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9_]([A-Za-z0-9_-]{0,61}[A-Za-z0-9_])?$"));
    for (const QByteArray &part : ace.split('.')) {
        if (!label.match(QString::fromLatin1(part)).hasMatch())
            return false;
    }
    return true;
}

QString withoutUserInfo(const QString &text)
{
    // Cut by hand rather than through QUrl: a text that does not form a URL is logged too.
    const qsizetype schemeEnd = text.indexOf(QLatin1String("://"));
    if (schemeEnd < 0)
        return text;
    const qsizetype authorityStart = schemeEnd + 3;
    qsizetype authorityEnd = text.size();
    for (const QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = text.indexOf(stop, authorityStart);
        if (at >= 0 && at < authorityEnd)
            authorityEnd = at;
    }
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'), authorityEnd - 1);
    if (at < authorityStart)
        return text;
    return text.left(authorityStart) + text.mid(at + 1);
}

} // namespace Url
