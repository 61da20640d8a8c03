#include "xmltoobjectparser.h"

#include "http.h"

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
    m_depth = 0;
    m_progress = XmlTokenProgress();
    m_afterRoot = XmlAfterRoot();
    m_names.clear();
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
    if (m_afterRoot.isRootClosed() && !m_broken) {
        // Comments and processing instructions may follow the root; anything else is an error.
        if (!m_afterRoot.holdsNothingMore())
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

// What follows the root is kept as text, not parsed, so the verdict on it is the same however the
// answer was cut into pieces.
void XMLToObjectParser::feed(const QByteArray &utf8)
{
    if (m_afterRoot.isRootClosed()) {
        keepAfterRoot(utf8);
        return;
    }
    m_afterRoot.added(utf8);
    m_reader->addData(utf8);
    readTokens();
}

void XMLToObjectParser::keepAfterRoot(const QByteArray &utf8)
{
    if (!m_afterRoot.keep(utf8)) {
        m_reader->raiseError(QStringLiteral("Extra content at end of document."));
        m_broken = true;
    }
}

void XMLToObjectParser::readTokens()
{
    QXmlStreamReader &reader = *m_reader;
    bool read = false; // a token came out of this piece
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
                m_afterRoot.rootClosed(reader.characterOffset());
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
            if (reader.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
                m_broken = true;
                return;
            }
            break; // premature end: the next piece resumes where this one stopped
        }
        read = true;
    }
    if (!m_progress.withinBound(reader.characterOffset(), read, MaxFieldCharacters)) {
        reader.raiseError(QStringLiteral("The answer holds a text longer than %1 characters.").arg(MaxFieldCharacters));
        m_broken = true;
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
    if (m_currentNodeContent->size() + text.size() > MaxFieldCharacters) {
        m_currentNodeContent.reset();
        m_reader->raiseError(QStringLiteral("The answer holds a field longer than %1 characters.").arg(MaxFieldCharacters));
        return;
    }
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
