#include "url.h"

#include <cstring>

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

bool isAlphaNumeric(uchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

template<typename Keep>
QString percentEncode(const QString &text, Keep keep)
{
    const QByteArray bytes = text.toUtf8();
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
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
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    return url;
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
