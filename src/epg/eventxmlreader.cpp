/*
 * Builds one Event at a time from the parser's callbacks. An event element's start makes the
 * record, each field's end writes the collected text into it, and the event's end queues it for
 * the action. Both callbacks classify the element name afresh, so the open flag and the current
 * text are the state that links them.
 */
#include "eventxmlreader.h"

#include "eventfields.h"

using EventFields::Element;

std::unique_ptr<EnigmaEventXMLReader> EnigmaEventXMLReader::initWithTarget(QObject *target, Action action)
{
    std::unique_ptr<EnigmaEventXMLReader> reader(new EnigmaEventXMLReader);
    reader->setTarget(target);
    reader->m_addObject = std::move(action);
    return reader;
}

void EnigmaEventXMLReader::parserDidStartDocument(QXmlStreamReader &)
{
    m_parsedEventsCounter = 0;
    m_eventOpen = false;
}

void EnigmaEventXMLReader::didStartElement(QXmlStreamReader &parser, QStringView, QStringView, QStringView qualifiedName,
                         const QXmlStreamAttributes &)
{
    const Element element = EventFields::element(qualifiedName, m_readsService);
    if (element == Element::Event) {
        ++m_parsedEventsCounter;
        // The count is raised before this test, so event 99 passes and event 100 stops the parse;
        // dropping the record leaves nothing half-read to deliver.
        if (m_parsedEventsCounter > 99) {
            m_currentEventObject.reset();
            m_eventOpen = false;
            setContentOfCurrentProperty(std::nullopt);
            abortParsing(parser);
        } else {
            m_currentEventObject = std::make_shared<Event>();
            m_eventOpen = true;
        }
    } else if (EventFields::isField(element)) {
        // A present but empty text starts the collecting, so an element without characters yields
        // "" and not an absent value.
        setContentOfCurrentProperty(QString());
    } else {
        setContentOfCurrentProperty(std::nullopt);
    }
}

void EnigmaEventXMLReader::didEndElement(QXmlStreamReader &, QStringView, QStringView, QStringView qualifiedName)
{
    const Element element = EventFields::element(qualifiedName, m_readsService);
    if (element == Element::Event) {
        if (m_currentEventObject && m_eventOpen)
            deliver(m_addObject, m_currentEventObject);
        m_eventOpen = false;
    } else if (EventFields::isField(element) && m_currentEventObject && m_eventOpen) {
        // Only inside an event: a field that stands between two events would change the one
        // already handed over.
        EventFields::apply(*m_currentEventObject, element, contentOfCurrentProperty());
    }
    // Keeps the white space between two elements from being collected.
    setContentOfCurrentProperty(std::nullopt);
}

void EnigmaEventXMLReader::sendErroneousObject()
{
    auto event = std::make_shared<Event>();
    event->setTitle(errorTitle());
    deliver(m_addObject, event);
}
