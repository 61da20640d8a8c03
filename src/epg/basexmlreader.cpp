#include "basexmlreader.h"

#include "http.h"
#include "threads.h"
#include "url.h"
#include "xmlinput.h"

#include <algorithm>

// The state of one parse: the stream reader and what it has been fed.
class BaseXMLReader::Session
{
public:
    explicit Session(BaseXMLReader &owner) : m_owner(owner) { parser.setNamespaceProcessing(false); }

    // Hands one piece of the answer over; false once reading on is of no use. What follows the
    // root element is read on as well: it may still make the answer a failed one.
    bool feed(const QByteArray &piece)
    {
        if (broken)
            return false;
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

    // The transfer is over: hands over what the input still holds, and judges what followed the
    // root (blanks, comments and processing instructions only), however it was cut into pieces.
    void finish()
    {
        if (broken)
            return;
        add(m_input.finish());
        if (complete && !m_afterRoot.holdsNothingMore())
            fail(tr("The answer goes on after its document has ended."));
    }

    bool take(const QByteArray &piece) { return add(m_input.take(piece)); }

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
    // A large piece is handed over in slices, so that a parse that stops early (the record limit)
    // neither checks nor copies the rest of it. What follows the root is kept aside, not parsed.
    bool add(const QByteArray &data)
    {
        constexpr qsizetype Slice = 16 * 1024;
        for (qsizetype at = 0; at < data.size() && !broken;) {
            if (complete) {
                keepAfterRoot(at == 0 ? data : data.mid(at));
                break;
            }
            // A slice ends between two characters: the root's end is found by counting them.
            qsizetype end = std::min(data.size(), at + Slice);
            while (end < data.size() && (uchar(data.at(end)) & 0xC0) == 0x80)
                ++end;
            const QByteArray slice = at == 0 && end == data.size() ? data : data.mid(at, end - at);
            m_afterRoot.added(slice);
            parser.addData(slice);
            pump();
            at = end;
        }
        return !broken;
    }

    // What follows the root waits for its verdict once the input is over.
    void keepAfterRoot(const QByteArray &data)
    {
        if (!m_afterRoot.keep(data))
            fail(tr("The answer goes on after its document has ended."));
    }

    void pump()
    {
        bool read = false; // a token came out of this slice
        while (!complete && !parser.atEnd()) {
            const QXmlStreamReader::TokenType token = parser.readNext();
            read = read || token != QXmlStreamReader::Invalid;
            switch (token) {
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
                ++m_depth;
                m_owner.didStartElement(parser, parser.name(), parser.namespaceUri(), parser.qualifiedName(),
                                        parser.attributes());
                break;
            case QXmlStreamReader::Characters:
                if (!parser.isCDATA())
                    m_owner.foundCharacters(parser, parser.text());
                break;
            case QXmlStreamReader::EndElement:
                m_owner.didEndElement(parser, parser.name(), parser.namespaceUri(), parser.qualifiedName());
                if (--m_depth == 0 && !parser.hasError()) {
                    // The document ends with its root; the reader is given nothing after it.
                    m_afterRoot.rootClosed(parser.characterOffset());
                    complete = true;
                    m_owner.parserDidEndDocument(parser);
                }
                break;
            default:
                break; // comments, processing instructions, unresolved entity references
            }
        }
        if (parser.hasError() && parser.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
            fail(parser.errorString());
        } else if (!complete && !m_progress.withinBound(parser.characterOffset(), read, MaxFieldCharacters)) {
            fail(tr("The answer holds a text longer than %1 characters.").arg(MaxFieldCharacters));
        }
    }

    BaseXMLReader &m_owner;
    XmlInput m_input;
    XmlAfterRoot m_afterRoot;
    qsizetype m_total = 0;
    int m_depth = 0; // elements open
    XmlTokenProgress m_progress;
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

void BaseXMLReader::foundCharacters(QXmlStreamReader &parser, QStringView text)
{
    if (!m_contentOfCurrentProperty)
        return;
    if (m_contentOfCurrentProperty->size() + text.size() > MaxFieldCharacters) {
        m_contentOfCurrentProperty.reset();
        parser.raiseError(tr("The answer holds a field longer than %1 characters.").arg(MaxFieldCharacters));
        return;
    }
    m_contentOfCurrentProperty->append(text);
}

void BaseXMLReader::didEndElement(QXmlStreamReader &, QStringView, QStringView, QStringView) {}

void BaseXMLReader::parserDidEndDocument(QXmlStreamReader &) {}

void BaseXMLReader::sendErroneousObject() {}

void BaseXMLReader::abortParsing(QXmlStreamReader &parser)
{
    parser.raiseError(tr("The reader stopped at its record limit."));
}
