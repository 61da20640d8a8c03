#include "basexmlreader.h"

#include "http.h"
#include "threads.h"
#include "url.h"

#include <QRegularExpression>

namespace {

// Checks UTF-8 as it arrives, byte by byte, so the point where an answer stops being UTF-8 does
// not depend on how the transfer cut it into pieces. QXmlStreamReader rejects a whole added piece
// that holds one bad sequence, records before it included; fed only what is valid, it reads
// everything up to the bad byte and no further.
class Utf8Check
{
public:
    // The length of the longest valid start of `data`, a sequence left open at its end included
    // (it may close in the next piece); data.size() when all of it is valid.
    qsizetype validPrefix(const QByteArray &data)
    {
        for (qsizetype i = 0; i < data.size(); ++i) {
            const uchar b = uchar(data.at(i));
            if (m_need == 0) {
                if (b < 0x80)
                    continue;
                if (b >= 0xC2 && b <= 0xDF)
                    expect(1, 0x80, 0xBF);
                else if (b == 0xE0)
                    expect(2, 0xA0, 0xBF); // no overlong forms
                else if (b == 0xED)
                    expect(2, 0x80, 0x9F); // no surrogates
                else if (b >= 0xE1 && b <= 0xEF)
                    expect(2, 0x80, 0xBF);
                else if (b == 0xF0)
                    expect(3, 0x90, 0xBF);
                else if (b >= 0xF1 && b <= 0xF3)
                    expect(3, 0x80, 0xBF);
                else if (b == 0xF4)
                    expect(3, 0x80, 0x8F); // nothing past U+10FFFF
                else
                    return i;
            } else {
                if (b < m_lo || b > m_hi)
                    return i;
                expect(m_need - 1, 0x80, 0xBF);
            }
        }
        return data.size();
    }

private:
    void expect(int need, uchar lo, uchar hi)
    {
        m_need = need;
        m_lo = lo;
        m_hi = hi;
    }
    int m_need = 0;
    uchar m_lo = 0x80;
    uchar m_hi = 0xBF;
};

constexpr qsizetype MaxDeclarationBytes = 1024;

} // namespace

// The state of one parse: the stream reader and what it has been fed.
class BaseXMLReader::Session
{
public:
    explicit Session(BaseXMLReader &owner) : m_owner(owner) { parser.setNamespaceProcessing(false); }

    // Hands one piece of the answer over; false once reading on is of no use.
    bool feed(const QByteArray &piece)
    {
        if (broken)
            return false;
        if (complete)
            return true; // what follows the root element (a line break) adds nothing
        // What lies within the limit is read all the same, so the cut does not depend on the pieces.
        const qsizetype room = MaxAnswerBytes - m_total;
        const bool tooLong = piece.size() > room;
        m_total += std::min(piece.size(), room);
        const bool goOn = take(tooLong ? piece.left(room) : piece);
        if (tooLong) {
            finish();
            fail(tr("The answer is longer than %1 bytes.").arg(MaxAnswerBytes));
            return false;
        }
        return goOn;
    }

    // The transfer is over: hands over what still waits for the encoding to be known.
    void finish()
    {
        if (!m_decided && !broken && !complete) {
            decide(true);
            const QByteArray head = std::move(m_head);
            m_head.clear();
            add(head);
        }
    }

    bool take(const QByteArray &piece)
    {
        if (!m_decided) {
            m_head += piece;
            if (!decide(false))
                return true;
            const QByteArray head = std::move(m_head);
            m_head.clear();
            return add(head);
        }
        return add(piece);
    }

    void fail(const QString &text)
    {
        if (broken)
            return;
        broken = true;
        error = text;
    }

    QXmlStreamReader parser;
    bool complete = false; // the root element has closed
    bool broken = false;
    QString error;

private:
    // Whether the answer is to be read as UTF-8 is known once its XML declaration has been seen
    // (or there is none); true when decided.
    bool decide(bool atEnd)
    {
        const QByteArray &h = m_head;
        if (h.startsWith("\xFE\xFF") || h.startsWith("\xFF\xFE")) {
            m_checkUtf8 = false; // UTF-16: QXmlStreamReader's own business
        } else {
            const QByteArray body = h.startsWith("\xEF\xBB\xBF") ? h.mid(3) : h;
            const QByteArray opening = "<?xml";
            if (body.size() < opening.size() && opening.startsWith(body) && !atEnd)
                return false;
            if (body.startsWith(opening)) {
                const qsizetype close = body.indexOf("?>");
                if (close < 0 && body.size() < MaxDeclarationBytes && !atEnd)
                    return false;
                static const QRegularExpression encoding(
                    QStringLiteral("encoding\\s*=\\s*[\"']([A-Za-z0-9._-]+)[\"']"));
                const QString declaration = QString::fromLatin1(close < 0 ? body : body.left(close));
                const QRegularExpressionMatch match = encoding.match(declaration);
                if (match.hasMatch()) {
                    const QString name = match.captured(1).toLower();
                    m_checkUtf8 = name == QLatin1String("utf-8") || name == QLatin1String("utf8");
                }
            }
        }
        m_decided = true;
        return true;
    }

    // A large piece is handed over in slices, so that a parse that stops early (the record limit)
    // neither checks nor copies the rest of it.
    bool add(const QByteArray &data)
    {
        constexpr qsizetype Slice = 16 * 1024;
        for (qsizetype at = 0; at < data.size() && !broken && !complete; at += Slice) {
            const QByteArray slice = data.size() <= Slice ? data : data.mid(at, Slice);
            qsizetype valid = slice.size();
            if (m_checkUtf8)
                valid = m_utf8.validPrefix(slice);
            parser.addData(valid == slice.size() ? slice : slice.left(valid));
            pump();
            if (valid < slice.size())
                fail(tr("Encountered incorrectly encoded content."));
        }
        return !broken;
    }

    void pump()
    {
        while (!parser.atEnd()) {
            switch (parser.readNext()) {
            case QXmlStreamReader::StartDocument:
                m_owner.parserDidStartDocument(parser);
                break;
            case QXmlStreamReader::DTD:
                // Entities of the answer's own can expand a few bytes into gigabytes (the
                // "billion laughs"); QXmlStreamReader only limits each single expansion. No
                // receiver declares any.
                if (!parser.entityDeclarations().isEmpty())
                    parser.raiseError(tr("The answer declares entities of its own."));
                break;
            case QXmlStreamReader::StartElement:
                m_owner.didStartElement(parser, parser.name(), parser.namespaceUri(), parser.qualifiedName(),
                                        parser.attributes());
                break;
            case QXmlStreamReader::Characters:
                if (!parser.isCDATA())
                    m_owner.foundCharacters(parser, parser.text());
                break;
            case QXmlStreamReader::EndElement:
                m_owner.didEndElement(parser, parser.name(), parser.namespaceUri(), parser.qualifiedName());
                break;
            case QXmlStreamReader::EndDocument:
                m_owner.parserDidEndDocument(parser);
                complete = true;
                break;
            default:
                break; // comments, processing instructions, unresolved entity references
            }
        }
        if (parser.hasError() && parser.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            fail(parser.errorString());
    }

    BaseXMLReader &m_owner;
    bool m_decided = false;
    bool m_checkUtf8 = true;
    QByteArray m_head;
    Utf8Check m_utf8;
    qsizetype m_total = 0;
};

BaseXMLReader::~BaseXMLReader() = default;

QString BaseXMLReader::errorTitle()
{
    return tr("Error retrieving Data");
}

void BaseXMLReader::parseXMLFileAtURL(const QString &url, QString *parseError)
{
    if (!Url::toUrl(url))
        return; // no URL, no parser: nothing fetched, nothing delivered
    parseWith(
        [&url](Session &session) {
            QString fetchError;
            const Http::StreamResult result = Http::fetchD(
                url, [&session](const QByteArray &piece) { return session.feed(piece); }, Http::DefaultTimeoutMs,
                &fetchError);
            if (result == Http::StreamResult::Failed)
                session.fail(fetchError.isEmpty() ? tr("The answer could not be fetched.") : fetchError);
        },
        parseError);
}

void BaseXMLReader::parseXMLData(const QList<QByteArray> &pieces, QString *parseError)
{
    parseWith(
        [&pieces](Session &session) {
            for (const QByteArray &piece : pieces) {
                if (!session.feed(piece))
                    break;
            }
        },
        parseError);
}

void BaseXMLReader::parseWith(const std::function<void(Session &)> &transfer, QString *parseError)
{
    m_deliveries.clear();
    m_contentOfCurrentProperty.reset();
    {
        Session session(*this);
        transfer(session);
        session.finish();
        if (!session.complete && !session.broken) {
            // Empty, or cut off inside the document.
            session.fail(session.parser.hasError() ? session.parser.errorString()
                                                   : tr("The answer ended before the document did."));
        }
        if (session.broken && parseError) {
            *parseError = session.error;
            sendErroneousObject();
        }
    }
    m_contentOfCurrentProperty.reset();
    // Queued only now: the fetch's wait runs posted calls, and none of this parse may run in it.
    const QList<std::function<void()>> deliveries = std::move(m_deliveries);
    m_deliveries.clear();
    for (const std::function<void()> &call : deliveries)
        MainQueue::post(call);
}

void BaseXMLReader::parserDidStartDocument(QXmlStreamReader &) {}

void BaseXMLReader::didStartElement(QXmlStreamReader &, QStringView, QStringView, QStringView,
                                    const QXmlStreamAttributes &)
{
}

void BaseXMLReader::foundCharacters(QXmlStreamReader &, QStringView text)
{
    if (m_contentOfCurrentProperty)
        m_contentOfCurrentProperty->append(text);
}

void BaseXMLReader::didEndElement(QXmlStreamReader &, QStringView, QStringView, QStringView) {}

void BaseXMLReader::parserDidEndDocument(QXmlStreamReader &) {}

void BaseXMLReader::sendErroneousObject() {}

void BaseXMLReader::abortParsing(QXmlStreamReader &parser)
{
    parser.raiseError(tr("The reader stopped at its record limit."));
}
