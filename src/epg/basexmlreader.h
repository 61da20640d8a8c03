#pragma once

#include "http.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringView>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <functional>
#include <memory>
#include <optional>

// The common base of the readers that turn a receiver's XML answer into records. One reader
// serves one request: made with a target and an action, it fetches and parses one answer in a
// single blocking call and is then dropped.
//
// The answer is parsed piece by piece while it arrives (QXmlStreamReader, namespace processing
// off); a reader that stops early (its record limit) also stops the transfer. Records are handed
// to the target's action through MainQueue, one queued call each, in document order, and only
// after the fetch is over, so none runs before the call that started the parse has returned. A
// call whose target has been deleted in the meantime is dropped.
//
// A UTF-8 answer with a mis-encoded byte is read whole, the byte as U+FFFD (XmlInput).
// A failed, cut-off, malformed or over-long answer, or one with a field past MaxFieldCharacters,
// ends in an error: with an error place given, the subclass's error record follows the records
// read before it.
class BaseXMLReader
{
    Q_DECLARE_TR_FUNCTIONS(BaseXMLReader)

public:
    // Past this many bytes an answer counts as failed, so memory stays bounded: form D's limit,
    // also for answers handed over in memory.
    static constexpr qsizetype MaxAnswerBytes = Http::MaxBytesD;
    // Past this many characters one field's text makes the answer a failed read, and so does
    // anything else the stream reader would have to hold whole (a text still arriving, a comment,
    // a tag) once that many characters of it, as written, have come: otherwise one endless text
    // would cost twice the answer's limit, held as UTF-16. Real fields (names, references, a
    // description, a timer's log) run to a few KiB; 1 Mi characters is 2 MiB held.
    static constexpr qsizetype MaxFieldCharacters = 1024 * 1024;

    virtual ~BaseXMLReader();
    BaseXMLReader(const BaseXMLReader &) = delete;
    BaseXMLReader &operator=(const BaseXMLReader &) = delete;

    // Fetches `url` (form D) and parses it. A text that forms no URL fetches and delivers nothing.
    void parseXMLFileAtURL(const QString &url, QString *parseError);
    // Parses an answer already at hand, handed over in these pieces: the same path as a fetch
    // whose transfer delivered exactly these pieces and ended well.
    void parseXMLData(const QList<QByteArray> &pieces, QString *parseError);

    QObject *target() const { return m_target; }
    void setTarget(QObject *target) { m_target = target; }
    const std::optional<QString> &contentOfCurrentProperty() const { return m_contentOfCurrentProperty; }
    void setContentOfCurrentProperty(const std::optional<QString> &value) { m_contentOfCurrentProperty = value; }

    // The parser's events, in document order.
    virtual void parserDidStartDocument(QXmlStreamReader &parser);
    virtual void didStartElement(QXmlStreamReader &parser, QStringView elementName, QStringView namespaceURI,
                                 QStringView qualifiedName, const QXmlStreamAttributes &attributes);
    // Appends to contentOfCurrentProperty while an element of interest is open; a text that would
    // grow past MaxFieldCharacters ends the parse with an error instead.
    void foundCharacters(QXmlStreamReader &parser, QStringView text);
    virtual void didEndElement(QXmlStreamReader &parser, QStringView elementName, QStringView namespaceURI,
                               QStringView qualifiedName);
    virtual void parserDidEndDocument(QXmlStreamReader &parser);
    // Delivers the subclass's error record; the base has none.
    virtual void sendErroneousObject();

    // "Error retrieving Data" from the string table.
    static QString errorTitle();

protected:
    BaseXMLReader() = default;

    // Ends the parse with an error at the next token: the record limit.
    void abortParsing(QXmlStreamReader &parser);

    // Queues action(record) for delivery once the fetch is over. The target is checked when the
    // call runs; a reader without a target delivers nothing.
    template<typename Record>
    void deliver(const std::function<void(const std::shared_ptr<Record> &)> &action,
                 const std::shared_ptr<Record> &record)
    {
        if (!action)
            return;
        QPointer<QObject> target = m_target;
        if (!target)
            return;
        m_deliveries.append([target, action, record] {
            if (target)
                action(record);
        });
    }

private:
    class Session;
    void parseWith(const std::function<void(Session &)> &transfer, QString *parseError);

    QPointer<QObject> m_target;
    std::optional<QString> m_contentOfCurrentProperty;
    QList<std::function<void()>> m_deliveries;
};
