#include "xmltoobjectparser.h"

#include "http.h"

#include <QRegularExpression>

#include <algorithm>

XMLToObjectParser &XMLToObjectParser::parseXMLAtURL(const QString &url, const QString &className,
                                                    QString *parseError)
{
    beginParse(className);
    QString fetchError;
    const Http::StreamResult result = Http::fetchD(
        url, [this](const QByteArray &piece) { return addData(piece); }, Http::DefaultTimeoutMs,
        &fetchError);
    endParse(result == Http::StreamResult::Finished, fetchError, parseError);
    return *this;
}

XMLToObjectParser &XMLToObjectParser::parseXMLAtData(const QByteArray &data, const QString &className,
                                                     QString *parseError)
{
    beginParse(className);
    addData(data);
    endParse(true, QString(), parseError);
    return *this;
}

void XMLToObjectParser::beginParse(const QString &className)
{
    m_className = className;
    m_items = Items();
    m_item.reset();
    m_currentNodeName.reset();
    m_currentNodeContent.reset();
    m_texts = TextBlocks();
    m_broken = false;
    m_rootClosed = false;
    m_depth = 0;
    m_fed = 0;
    m_pieceUnits = 0;
    m_piece.clear();
    m_names.clear();
    m_afterRoot.clear();
    m_input = XmlInput();
    m_reader = std::make_unique<QXmlStreamReader>();
    m_reader->setNamespaceProcessing(false);
}

bool XMLToObjectParser::addData(const QByteArray &piece)
{
    if (!m_reader || m_broken)
        return false;
    // Once the root element has closed, what follows (usually the answer's last line break, which
    // may arrive in a piece of its own) can add nothing; fed on, the reader would call it an error,
    // or not, depending on where the transfer cut the answer.
    feed(m_input.take(piece));
    return !m_broken;
}

void XMLToObjectParser::endParse(bool complete, const QString &fetchError, QString *parseError)
{
    if (m_reader && !m_broken)
        feed(m_input.finish());
    QString error;
    if (m_rootClosed && !m_broken) {
        // Comments and processing instructions may follow the root; anything else is an error.
        static const QRegularExpression misc(QStringLiteral("<!--.*?-->|<\\?.*?\\?>"),
                                             QRegularExpression::DotMatchesEverythingOption);
        if (!QString(m_afterRoot).remove(misc).trimmed().isEmpty())
            error = QStringLiteral("Extra content at end of document.");
    } else if (m_reader && m_reader->hasError()) {
        // Still waiting for more data when the data ended: the document was cut off.
        error = m_reader->errorString();
    } else if (!complete) {
        error = fetchError.isEmpty() ? QStringLiteral("The document could not be read.") : fetchError;
    }
    if (parseError && !error.isNull())
        *parseError = error;
    m_reader.reset();
    m_item.reset();
    m_currentNodeName.reset();
    m_currentNodeContent.reset();
    m_texts = TextBlocks();
}

namespace {

// UTF-16 units in valid UTF-8: one per sequence, two for a four-byte one; what the reader counts
// its character offset in.
qint64 utf16Length(const QByteArray &utf8)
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

// Where in valid UTF-8 the character (UTF-16 unit) numbered `unit` begins.
qsizetype byteOfUnit(const QByteArray &utf8, qint64 unit)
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

} // namespace

// What follows the root is kept as text, not parsed, so the verdict on it is the same however the
// answer was cut into pieces.
void XMLToObjectParser::feed(const QByteArray &utf8)
{
    if (m_rootClosed) {
        m_afterRoot += QString::fromUtf8(utf8);
        return;
    }
    m_piece = utf8;
    m_pieceUnits = utf16Length(utf8);
    m_fed += m_pieceUnits;
    m_reader->addData(utf8);
    readTokens();
}

void XMLToObjectParser::readTokens()
{
    QXmlStreamReader &reader = *m_reader;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            ++m_depth;
            // No attribute plays a part: they are not copied out.
            didStartElement(nameOf(reader.qualifiedName()));
            break;
        case QXmlStreamReader::EndElement:
            didEndElement(nameOf(reader.qualifiedName()));
            if (--m_depth == 0) {
                m_rootClosed = true;
                // Only the rest of the last piece is decoded: in a list read whole that is all of it.
                const qint64 pieceStart = m_fed - m_pieceUnits;
                const qint64 unit = std::max<qint64>(0, reader.characterOffset() - pieceStart);
                m_afterRoot = QString::fromUtf8(m_piece.mid(byteOfUnit(m_piece, unit)));
                return;
            }
            break;
        case QXmlStreamReader::Characters:
            // Blanks between elements are character data too; where they land is the events' rule.
            // Text outside a field is dropped there, so it is not copied out either.
            if (m_currentNodeContent)
                foundText(reader.text());
            break;
        default:
            break;
        }
        if (reader.hasError()) {
            if (reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                m_broken = true;
            return; // premature end: the next piece resumes where this one stopped
        }
    }
}

const QString &XMLToObjectParser::nameOf(QStringView name)
{
    for (const QString &known : std::as_const(m_names)) {
        if (known == name)
            return known;
    }
    // A document of ever new names is not searched ever longer.
    if (m_names.size() < 16) {
        m_names.append(name.toString());
        return m_names.constLast();
    }
    m_unlistedName = name.toString();
    return m_unlistedName;
}

void XMLToObjectParser::didStartElement(const QString &elementName, const QString &, const QString &,
                                        const QXmlStreamAttributes &)
{
    if (elementName == m_className) {
        m_item = createRecord(elementName);
        return;
    }
    m_currentNodeName = elementName;
    m_currentNodeContent = QString(); // a text still being collected is dropped
}

void XMLToObjectParser::didEndElement(const QString &elementName, const QString &, const QString &)
{
    if (elementName == m_className) {
        // A type name that names no record makes no records, so there is nothing to keep.
        if (m_item)
            m_items.append(m_item);
        m_item.reset();
        return;
    }
    if (m_currentNodeName && elementName == *m_currentNodeName) {
        if (m_item)
            m_item->setValueForKey(elementName, std::move(m_currentNodeContent));
        m_currentNodeName.reset();
        m_currentNodeContent.reset();
    }
}

void XMLToObjectParser::foundText(QStringView text)
{
    if (m_currentNodeContent->isEmpty())
        *m_currentNodeContent = m_texts.add(text);
    else
        m_currentNodeContent->append(text);
}

void XMLToObjectParser::foundCharacters(const QString &string)
{
    if (m_currentNodeContent)
        m_currentNodeContent->append(string);
}
