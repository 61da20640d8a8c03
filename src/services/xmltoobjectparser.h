#pragma once

#include "record.h"
#include "textblocks.h"
#include "xmlinput.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QXmlStreamReader>
#include <memory>
#include <optional>
#include <typeinfo>

// Turns an XML list into records: every element named like the item type becomes a record of
// that type, and each leaf element inside it sets the record's field of the same name to its
// text, exactly as received. Make one reader per parse, read items(), discard the reader.
//
// Namespaces are not processed (names are compared as written, prefix included). Character and
// entity references are decoded before the text reaches the events; an external entity is never
// loaded (its reference yields no text), and the expansion of entities declared in the document
// is bounded by QXmlStreamReader's expansion limit, past which the parse ends in an error.
//
// A UTF-8 answer with a mis-encoded byte is read whole, the byte as U+FFFD in its one text
// (XmlInput), however the answer arrived in pieces. The records' texts share a few blocks
// (TextBlocks) rather than taking an allocation each.
//
// A field whose text passes MaxFieldCharacters makes the parse a failed one (the transfer stops),
// and so does anything else the stream reader would have to hold whole (a text still arriving, a
// comment, a tag) once that many characters of it, as written, have come.
//
// Records are collected while the answer arrives and handed out only through items(), after the
// parse has returned, so nothing of a parse reaches anyone during the wait.
class XMLToObjectParser
{
public:
    using Items = QList<std::shared_ptr<Record>>;

    // One endless text would otherwise cost twice the answer's limit, held as UTF-16. Real fields
    // (names, references) run to a few hundred characters; 1 Mi characters is 2 MiB held.
    static constexpr qsizetype MaxFieldCharacters = 1024 * 1024;

    // Fetches `url` with one GET and parses while the answer arrives. A fetch that fails ends the
    // parse like an error: the records completed until then are kept.
    XMLToObjectParser &parseXMLAtURL(const QString &url, const QString &className,
                                     QString *parseError = nullptr);
    // Parses bytes already in memory.
    XMLToObjectParser &parseXMLAtData(const QByteArray &data, const QString &className,
                                      QString *parseError = nullptr);

    // The records of the last parse in document order; empty, never absent, when nothing parsed.
    const Items &items() const { return m_items; }
    // The same records as their own type (the parse only makes records of the type it was given).
    template<typename T>
    QList<std::shared_ptr<T>> itemsAs() const
    {
        QList<std::shared_ptr<T>> out;
        out.reserve(m_items.size());
        for (const std::shared_ptr<Record> &record : m_items) {
            // Nearly always exactly T: then the type test is one comparison.
            if (const Record *raw = record.get(); raw && typeid(*raw) == typeid(T))
                out.append(std::static_pointer_cast<T>(record));
            else if (auto typed = std::dynamic_pointer_cast<T>(record))
                out.append(std::move(typed));
        }
        return out;
    }

    // Parsing piece by piece, as the URL entry point does: begin, add the pieces as they come
    // (false once the document is known to be broken, so the caller may stop reading), end.
    // `complete` says whether the whole document was handed over; `fetchError` is reported when
    // the parser itself saw no error.
    void beginParse(const QString &className);
    bool addData(const QByteArray &piece);
    void endParse(bool complete, const QString &fetchError, QString *parseError);

    // The three parser events. Only element names matter; namespaces and attributes play no part.
    void didStartElement(const QString &elementName, const QString &namespaceURI = {},
                         const QString &qualifiedName = {},
                         const QXmlStreamAttributes &attributes = {});
    void didEndElement(const QString &elementName, const QString &namespaceURI = {},
                       const QString &qualifiedName = {});
    void foundCharacters(const QString &string);

private:
    void feed(const QByteArray &utf8);
    void keepAfterRoot(const QByteArray &utf8);
    void readTokens();
    // foundCharacters for the reader's own text: a field's first text goes into m_texts; a field
    // that would grow past MaxFieldCharacters ends the parse.
    void foundText(QStringView text);
    // The element name as a shared QString: a list repeats a handful of names thousands of times.
    // Valid until the next call.
    const QString &nameOf(QStringView name);

    QString m_className;
    Items m_items;
    std::shared_ptr<Record> m_item;
    std::optional<QString> m_currentNodeName;
    std::optional<QString> m_currentNodeContent;
    TextBlocks m_texts; // the field texts of this parse

    std::unique_ptr<QXmlStreamReader> m_reader;
    XmlInput m_input;
    bool m_broken = false; // an error other than "more data needed"
    int m_depth = 0;
    XmlTokenProgress m_progress; // a text without end is not held in the reader unseen
    XmlAfterRoot m_afterRoot; // what came after the root element
    QList<QString> m_names;
    QString m_unlistedName; // a name past the first sixteen
};
