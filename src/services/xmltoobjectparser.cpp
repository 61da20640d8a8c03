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
    m_broken = false;
    m_input = XmlInput();
    m_reader = std::make_unique<QXmlStreamReader>();
    m_reader->setNamespaceProcessing(false);
}

bool XMLToObjectParser::addData(const QByteArray &piece)
{
    if (!m_reader || m_broken)
        return false;
    // Once the root element has closed, what follows (usually the answer's last line break, which
    // may arrive in a piece of its own) can add nothing; fed on, the reader would call it an error.
    if (m_reader->tokenType() == QXmlStreamReader::EndDocument)
        return true;
    m_reader->addData(m_input.take(piece));
    readTokens();
    return !m_broken;
}

void XMLToObjectParser::endParse(bool complete, const QString &fetchError, QString *parseError)
{
    if (m_reader && !m_broken && m_reader->tokenType() != QXmlStreamReader::EndDocument) {
        m_reader->addData(m_input.finish());
        readTokens();
    }
    QString error;
    if (m_reader && m_reader->hasError()) {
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
}

void XMLToObjectParser::readTokens()
{
    QXmlStreamReader &reader = *m_reader;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            didStartElement(reader.qualifiedName().toString(), QString(), QString(), reader.attributes());
            break;
        case QXmlStreamReader::EndElement:
            didEndElement(reader.qualifiedName().toString());
            break;
        case QXmlStreamReader::Characters:
            // Blanks between elements are character data too; where they land is the events' rule.
            foundCharacters(reader.text().toString());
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
            m_item->setValueForKey(elementName, m_currentNodeContent);
        m_currentNodeName.reset();
        m_currentNodeContent.reset();
    }
}

void XMLToObjectParser::foundCharacters(const QString &string)
{
    if (m_currentNodeContent)
        m_currentNodeContent->append(string);
}
