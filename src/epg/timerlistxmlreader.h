#pragma once

#include "basexmlreader.h"
#include "listedtimer.h"

#include <QStringList>
#include <functional>
#include <memory>

// Reads the receiver's timer list into ListedTimer records, both firmware vocabularies at once:
// Enigma2's e2timerlist of e2timer, Enigma1's timers of timer (with its service and event parts).
// Records come in the order the receiver lists them. A failed or broken answer ends with the error
// record: a timer titled "Error retrieving Data" that is not valid.
class TimerListXMLReader : public BaseXMLReader
{
public:
    using Action = std::function<void(const std::shared_ptr<ListedTimer> &)>;

    // A new reader handing each timer to `action` while `target` lives; the caller owns it.
    static std::unique_ptr<TimerListXMLReader> initWithTarget(QObject *target, Action action);

    void parserDidStartDocument(QXmlStreamReader &parser) override;
    void didStartElement(QXmlStreamReader &parser, QStringView elementName, QStringView namespaceURI,
                         QStringView qualifiedName, const QXmlStreamAttributes &attributes) override;
    void didEndElement(QXmlStreamReader &parser, QStringView elementName, QStringView namespaceURI,
                       QStringView qualifiedName) override;
    void sendErroneousObject() override;

private:
    TimerListXMLReader() = default;
    void apply(QStringView parent, QStringView name, const std::optional<QString> &text);

    Action m_addObject;
    std::shared_ptr<ListedTimer> m_current;
    QStringList m_open; // the elements open from the root down
    qsizetype m_recordDepth = -1; // where the current timer element sits in m_open
};
