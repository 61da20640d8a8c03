#pragma once

#include "basexmlreader.h"
#include "event.h"

#include <functional>
#include <memory>

// Reads the guide of one service (the service-EPG answer) into Event records.
// Both firmware vocabularies are recognised at once. At the 100th event element the reader stops
// (and stops the transfer): 99 events, then the error record.
class EnigmaEventXMLReader : public BaseXMLReader
{
public:
    using Action = std::function<void(const std::shared_ptr<Event> &)>;

    // A new reader handing each event to `action` while `target` lives; the caller owns it.
    static std::unique_ptr<EnigmaEventXMLReader> initWithTarget(QObject *target, Action action);
    template<typename T, typename Arg>
    static std::unique_ptr<EnigmaEventXMLReader> initWithTarget(T *target, void (T::*action)(Arg))
    {
        return initWithTarget(static_cast<QObject *>(target),
                              Action([target, action](const std::shared_ptr<Event> &event) { (target->*action)(event); }));
    }

    const Action &addObject() const { return m_addObject; }
    void setAddObject(Action action) { m_addObject = std::move(action); }
    // The event under construction; it stays after its delivery until the next event begins, but
    // field text reaches it only while its element is open.
    std::shared_ptr<Event> currentEventObject() const { return m_currentEventObject; }
    void setCurrentEventObject(std::shared_ptr<Event> event) { m_currentEventObject = std::move(event); }
    // Event elements begun in the current document. Each reader counts its own document, so a
    // parse that starts inside another one's wait cannot move the other's limit.
    int parsedEventsCounter() const { return m_parsedEventsCounter; }

    void parserDidStartDocument(QXmlStreamReader &parser) override;
    void didStartElement(QXmlStreamReader &parser, QStringView elementName, QStringView namespaceURI,
                         QStringView qualifiedName, const QXmlStreamAttributes &attributes) override;
    void didEndElement(QXmlStreamReader &parser, QStringView elementName, QStringView namespaceURI,
                       QStringView qualifiedName) override;
    void sendErroneousObject() override;

protected:
    // `readsService`: the answer names each event's service (now/next, search), read into sref
    // and sname; the service guide does not.
    explicit EnigmaEventXMLReader(bool readsService = false) : m_readsService(readsService) {}

private:
    const bool m_readsService;
    Action m_addObject;
    std::shared_ptr<Event> m_currentEventObject;
    bool m_eventOpen = false; // between an event element's start and its end
    int m_parsedEventsCounter = 0;
};
