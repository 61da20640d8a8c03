/*
 * Turns the raw answers of Enigma1 and Enigma2 receivers into verdicts and channel names. The
 * functions keep no state between calls; zapSucceeded() builds on enigma2State(), and
 * enigma2ChannelName() passes its text through decodeXmlCharacterReferences(). Where an optional
 * is returned, none means that the answer held no usable value, which is distinct from false or an
 * empty name.
 */
#include "answers.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

namespace Answers {

bool zapSucceeded(bool isEnigma2, int status, const QByteArray &body)
{
    if (status != (isEnigma2 ? 200 : 204))
        return false;
    // For Enigma1 the status alone decides. For Enigma2 a 200 with "False" in e2state fails, while
    // a 200 with an empty body has no state and counts as success.
    return !isEnigma2 || enigma2State(body).value_or(true);
}

std::optional<bool> enigma2State(const QByteArray &body)
{
    QXmlStreamReader reader(body);
    while (!reader.atEnd()) { // an error ends the loop as well
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"e2state") {
            // Text of nested elements is joined in; without this flag a child element would be a
            // reader error.
            const QString state = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            if (reader.hasError())
                return std::nullopt; // cut off inside the element: no state was given
            return state.trimmed() == QLatin1String("True");
        }
    }
    return std::nullopt;
}

bool timerSucceeded(bool isEnigma2, const QByteArray &body)
{
    // Invalid UTF-8 becomes replacement characters rather than failing, and the search below is
    // literal, down to case and white space.
    const QString text = QString::fromUtf8(body);
    return text.contains(isEnigma2 ? QLatin1String("<e2state>True</e2state>")
                                   : QLatin1String("Timer event was created successfully."));
}

QString decodeXmlCharacterReferences(const QString &text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        // -1 for any character but "&", and for an "&" with no ";" after it. A ";" more than 12
        // places on is not taken as the end of a reference.
        const qsizetype semicolon = c == QLatin1Char('&') ? text.indexOf(QLatin1Char(';'), i + 1) : -1;
        if (semicolon < 0 || semicolon - i > 12) {
            out.append(c);
            ++i;
            continue;
        }
        const QStringView name = QStringView(text).mid(i + 1, semicolon - i - 1);
        QString replacement;
        if (name == u"amp")
            replacement = QStringLiteral("&");
        else if (name == u"lt")
            replacement = QStringLiteral("<");
        else if (name == u"gt")
            replacement = QStringLiteral(">");
        else if (name == u"quot")
            replacement = QStringLiteral("\"");
        else if (name == u"apos")
            replacement = QStringLiteral("'");
        else if (name.size() > 1 && name.at(0) == u'#') {
            bool ok = false;
            const uint code = (name.at(1) == u'x' || name.at(1) == u'X') ? name.mid(2).toUInt(&ok, 16)
                                                                           : name.mid(1).toUInt(&ok, 10);
            // Zero, surrogate halves and values above the Unicode range are refused, so such a
            // reference stays as text. "&#x26;" gives 0x26, that is 38, and becomes "&".
            if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                const char32_t ch = code;
                replacement = QString::fromUcs4(&ch, 1);
            }
        }
        // Only the "&" is copied, and the scan goes on right behind it, so "&x&amp;" still yields
        // "&x&".
        if (replacement.isNull()) {
            out.append(c);
            ++i;
        } else {
            out.append(replacement);
            // Decoded text is not scanned again: "&amp;lt;" becomes "&lt;", not "<".
            i = semicolon + 1;
        }
    }
    return out;
}

std::optional<QString> enigma2ChannelName(const QString &answer, QString *rest)
{
    static const QString startTag = QStringLiteral("<e2servicename>");
    static const QString endTag = QStringLiteral("</e2servicename>");
    const qsizetype start = answer.indexOf(startTag);
    if (start < 0)
        return std::nullopt;
    const QString after = answer.mid(start + startTag.size());
    // Set before the end tag is looked for, so it is filled even when none is returned for a
    // missing end tag; without a start tag it is left untouched.
    if (rest)
        *rest = after;
    const qsizetype end = after.indexOf(endTag);
    if (end < 0)
        return std::nullopt;
    return decodeXmlCharacterReferences(after.left(end));
}

std::optional<QString> enigma1ChannelName(const QByteArray &body)
{
    // Stateless: a cut-off sequence at the end is an error, not a start to wait on.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    // The decoding happens in the conversion to QString, so the type must stay explicit: with
    // auto, hasError() would be asked before anything was decoded.
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace Answers
