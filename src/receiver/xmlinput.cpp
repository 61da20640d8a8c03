#include "xmlinput.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <utility>
#include <cstring>

namespace {

constexpr qsizetype MaxDeclarationBytes = 1024;
const QByteArray Replacement = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

} // namespace

namespace {

// The XML declaration's encoding attribute, given as "UTF-8" instead.
QString declaredUtf8(QString text)
{
    static const QRegularExpression encoding(QStringLiteral("^(\\x{FEFF}?\\s*<\\?xml[^>]*?encoding\\s*=\\s*[\"'])([^\"']*)"));
    return text.replace(encoding, QStringLiteral("\\1UTF-8"));
}

} // namespace

qsizetype XmlInput::asciiRunEnd(const char *data, qsizetype from, qsizetype size)
{
    qsizetype i = from;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, sizeof word);
        if (word & 0x8080808080808080ULL)
            break;
    }
    while (i < size && uchar(data[i]) < 0x80)
        ++i;
    return i;
}

QByteArray XmlInput::take(const QByteArray &piece)
{
    if (m_decided)
        return handOn(piece);
    m_head += piece;
    if (!decide(false))
        return QByteArray();
    return handOn(std::exchange(m_head, QByteArray()));
}

QByteArray XmlInput::finish()
{
    QByteArray out;
    if (!m_decided) {
        decide(true);
        out = handOn(std::exchange(m_head, QByteArray()));
    }
    if (!m_pending.isEmpty()) {
        m_pending.clear();
        m_need = 0;
        out += m_renameEncoding ? renamed(QString(QChar(0xFFFD)), false) : Replacement;
    }
    if (m_renameEncoding)
        out += renamed(QString(), true);
    return out;
}

QByteArray XmlInput::handOn(const QByteArray &data)
{
    if (m_decoder) {
        const QString text = m_decoder->decode(data);
        return m_renameEncoding ? renamed(text, false) : text.toUtf8();
    }
    QByteArray out = repair(data);
    if (!std::exchange(m_started, true) && out.startsWith("\xEF\xBB\xBF"))
        out.remove(0, 3); // the reader would skip it; without it every character counts the same
    return m_renameEncoding ? renamed(QString::fromUtf8(out), false) : out;
}

// Holds the decoded start until the declaration is complete, then names UTF-8 in it. Only a
// declaration closed within the first MaxDeclarationBytes characters counts, however it arrived.
QByteArray XmlInput::renamed(const QString &text, bool atEnd)
{
    m_declaration += text;
    const qsizetype close = m_declaration.indexOf(QLatin1String("?>"));
    if (close < 0 && m_declaration.size() < MaxDeclarationBytes && !atEnd)
        return QByteArray();
    QString out = std::exchange(m_declaration, QString());
    m_renameEncoding = false;
    if (close >= 0 && close < MaxDeclarationBytes)
        out = declaredUtf8(out.left(close)) + out.mid(close);
    return out.toUtf8();
}

// The encoding is known once the XML declaration has been seen (or there is none).
bool XmlInput::decide(bool atEnd)
{
    const QByteArray &h = m_head;
    if (h.size() < 2 && !atEnd)
        return false;
    if (h.startsWith("\xFE\xFF") || h.startsWith("\xFF\xFE")) {
        m_utf8 = false;
        m_decoder.emplace(QStringDecoder::Utf16); // reads the byte-order mark
        m_renameEncoding = true;
        m_decided = true;
        return true;
    }
    const QByteArray body = h.startsWith("\xEF\xBB\xBF") ? h.mid(3) : h;
    const QByteArray opening = "<?xml";
    if (body.size() < opening.size() && opening.startsWith(body) && !atEnd)
        return false;
    if (body.startsWith(opening)) {
        const qsizetype close = body.indexOf("?>");
        if (close < 0 && body.size() < MaxDeclarationBytes && !atEnd)
            return false;
        static const QRegularExpression encoding(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
        const QString declaration = QString::fromLatin1(close < 0 ? body : body.left(close));
        const QRegularExpressionMatch match = encoding.match(declaration);
        if (match.hasMatch()) {
            const QString name = match.captured(1).toLower();
            if (name != QLatin1String("utf-8") && name != QLatin1String("utf8")) {
                m_renameEncoding = true;
                QStringDecoder decoder(name.toLatin1().constData());
                // UTF-8 by another spelling ("utf_8") is repaired here like any UTF-8: Qt's own
                // decoder drops the byte after a sequence left open at the end of a piece.
                if (decoder.isValid() && QLatin1String(decoder.name()) != QLatin1String("UTF-8")) {
                    m_utf8 = false;
                    m_decoder.emplace(std::move(decoder));
                }
            }
        }
    }
    m_decided = true;
    return true;
}

// Well-formed UTF-8 as Unicode defines it (no overlong forms, no surrogates, nothing past
// U+10FFFF). Each maximal start of a sequence that cannot be completed becomes one U+FFFD, and the
// byte that broke it is read again as a start, as QString::fromUtf8 does.
QByteArray XmlInput::repair(const QByteArray &data)
{
    QByteArray out;
    out.reserve(m_pending.size() + data.size());
    qsizetype validFrom = 0; // start of the run of input copied as it is
    const auto expect = [this](int need, uchar lo, uchar hi) {
        m_need = need;
        m_lo = lo;
        m_hi = hi;
    };
    // The sequence being read began in an earlier piece while m_pending holds its bytes.
    qsizetype sequenceStart = -1; // in data; -1: it began before data (or none is open)
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (m_need == 0) {
            i = asciiRunEnd(data.constData(), i, data.size());
            if (i == data.size())
                break;
        }
        const uchar b = uchar(data.at(i));
        if (m_need > 0) {
            if (b >= m_lo && b <= m_hi) {
                expect(m_need - 1, 0x80, 0xBF);
                if (m_need == 0 && sequenceStart < 0) {
                    // A sequence from the last piece completed here.
                    out += m_pending;
                    out += data.mid(validFrom, i + 1 - validFrom);
                    m_pending.clear();
                    validFrom = i + 1;
                }
                if (m_need == 0)
                    sequenceStart = -1;
                continue;
            }
            // Broken: what was read of it becomes one replacement; b is read again as a start.
            if (sequenceStart >= 0)
                out += data.mid(validFrom, sequenceStart - validFrom);
            m_pending.clear();
            out += Replacement;
            validFrom = i;
            expect(0, 0x80, 0xBF);
            sequenceStart = -1;
        }
        if (b < 0x80)
            continue;
        if (b >= 0xC2 && b <= 0xDF)
            expect(1, 0x80, 0xBF);
        else if (b == 0xE0)
            expect(2, 0xA0, 0xBF);
        else if (b == 0xED)
            expect(2, 0x80, 0x9F);
        else if (b >= 0xE1 && b <= 0xEF)
            expect(2, 0x80, 0xBF);
        else if (b == 0xF0)
            expect(3, 0x90, 0xBF);
        else if (b >= 0xF1 && b <= 0xF3)
            expect(3, 0x80, 0xBF);
        else if (b == 0xF4)
            expect(3, 0x80, 0x8F);
        else {
            // Never valid anywhere (0x80-0xC1, 0xF5-0xFF).
            out += data.mid(validFrom, i - validFrom);
            out += Replacement;
            validFrom = i + 1;
            continue;
        }
        sequenceStart = i;
    }
    if (m_need > 0) {
        // Open at the end: held until the next piece tells how it goes on.
        if (sequenceStart >= 0) {
            out += data.mid(validFrom, sequenceStart - validFrom);
            m_pending = data.mid(sequenceStart);
        } else {
            m_pending += data.mid(validFrom);
        }
    } else {
        // A piece that needed no repair is handed on as it is, shared rather than copied.
        if (validFrom == 0 && out.isEmpty())
            return data;
        out += data.mid(validFrom);
    }
    return out;
}

void XmlAfterRoot::added(const QByteArray &utf8)
{
    m_piece = utf8;
    m_pieceUnits = utf16Length(utf8);
    m_fed += m_pieceUnits;
}

void XmlAfterRoot::rootClosed(qint64 characterOffset)
{
    m_rootClosed = true;
    const qint64 pieceStart = m_fed - m_pieceUnits;
    const qint64 unit = std::max<qint64>(0, characterOffset - pieceStart);
    m_after = m_piece.mid(byteOfUnit(m_piece, unit));
    m_piece.clear();
}

bool XmlAfterRoot::keep(const QByteArray &utf8)
{
    const bool blank = std::all_of(utf8.cbegin(), utf8.cend(),
                                   [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
    if (blank) {
        if (utf8.isEmpty() || std::exchange(m_blankKept, true))
            return m_kept <= MaxKeptBytes;
        m_after += ' ';
        ++m_kept;
    } else {
        m_blankKept = false;
        m_after += utf8;
        m_kept += utf8.size();
    }
    return m_kept <= MaxKeptBytes;
}

bool XmlAfterRoot::holdsNothingMore() const
{
    static const QRegularExpression misc(QStringLiteral("<!--.*?-->|<\\?.*?\\?>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    return QString::fromUtf8(m_after).remove(misc).trimmed().isEmpty();
}

qint64 XmlAfterRoot::utf16Length(const QByteArray &utf8)
{
    const char *data = utf8.constData();
    const qsizetype size = utf8.size();
    qint64 units = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const qsizetype runEnd = XmlInput::asciiRunEnd(data, i, size);
        units += runEnd - i;
        if (runEnd == size)
            break;
        i = runEnd;
        const auto b = static_cast<unsigned char>(data[i]);
        if ((b & 0xC0) != 0x80)
            units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

qsizetype XmlAfterRoot::byteOfUnit(const QByteArray &utf8, qint64 unit)
{
    const char *data = utf8.constData();
    const qsizetype size = utf8.size();
    qsizetype i = 0;
    while (i < size && unit > 0) {
        const qsizetype runEnd = std::min(XmlInput::asciiRunEnd(data, i, size), i + qsizetype(unit));
        unit -= runEnd - i;
        i = runEnd;
        if (i == size || unit == 0)
            break;
        const auto b = static_cast<unsigned char>(data[i]);
        unit -= b >= 0xF0 ? 2 : 1;
        ++i;
        while (i < size && (static_cast<unsigned char>(data[i]) & 0xC0) == 0x80)
            ++i;
    }
    return i;
}
