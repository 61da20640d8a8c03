/*
 * Builds a ListedTimer from each timer element, in the Enigma2 or the Enigma1 vocabulary, and
 * hands it to the action. m_open holds the names of the open elements and m_recordDepth the index
 * of the current record among them; comparing the two tells the record's own end from that of a
 * field inside it. didEndElement() finds the name of the enclosing element, and apply() uses it
 * with the field's name to pick a setter. The start of a document clears all of this state.
 */
#include "timerlistxmlreader.h"

#include "numbertext.h"

namespace {

// Python's printed None: the receiver has no value for the field.
std::optional<QString> unlessNone(const std::optional<QString> &text)
{
    // The whole trimmed text must be "None"; a folder whose name merely contains the word is kept.
    if (text && text->trimmed() == QLatin1String("None"))
        return std::nullopt;
    return text;
}

bool isBlank(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

// Enigma1's status word as the receiver's state number; the flag says it is switched off.
void applyEnigma1Status(ListedTimer &timer, const QString &word)
{
    const QString w = word.trimmed().toUpper();
    // The first match wins. "DISABLED" sets the flag and leaves the state number alone, and an
    // unknown word changes nothing, so a new timer stays at 0, waiting.
    if (w.contains(QLatin1String("DISABLED"))) {
        timer.setDisabled(true);
    } else if (w.contains(QLatin1String("RUNNING"))) {
        timer.setState(2);
    } else if (w.contains(QLatin1String("FINISHED")) || w.contains(QLatin1String("DONE"))
               || w.contains(QLatin1String("ERROR"))) {
        // A timer that failed has ended as well, so status() reports it as Done.
        timer.setState(3);
    }
}

} // namespace

std::unique_ptr<TimerListXMLReader> TimerListXMLReader::initWithTarget(QObject *target, Action action)
{
    std::unique_ptr<TimerListXMLReader> reader(new TimerListXMLReader);
    reader->setTarget(target);
    reader->m_addObject = std::move(action);
    return reader;
}

void TimerListXMLReader::parserDidStartDocument(QXmlStreamReader &)
{
    m_current.reset();
    m_open.clear();
    m_recordDepth = -1;
}

void TimerListXMLReader::didStartElement(QXmlStreamReader &, QStringView, QStringView, QStringView qualifiedName,
                                         const QXmlStreamAttributes &)
{
    // Every element is pushed, outside a timer too, because the end tags pop one name each and
    // depths are read from the size of the list.
    m_open << qualifiedName.toString();
    // While a record is open, a nested element of the same name is treated as a field and cannot
    // replace the record.
    if (!m_current && (qualifiedName == u"e2timer" || qualifiedName == u"timer")) {
        m_current = std::make_shared<ListedTimer>();
        m_current->setIsEnigma1(qualifiedName == u"timer");
        // The index of the record's own name. Below a single root element the timer is at 1, its
        // direct children at 2, and the children of a service or event element at 3.
        m_recordDepth = m_open.size() - 1;
        setContentOfCurrentProperty(std::nullopt);
        return;
    }
    // Inside a timer every element collects its text; the enclosing ones (Enigma1's service and
    // event) start afresh at each child, so only leaves keep what they held.
    setContentOfCurrentProperty(m_current ? std::optional<QString>(QString()) : std::nullopt);
}

void TimerListXMLReader::didEndElement(QXmlStreamReader &, QStringView, QStringView, QStringView qualifiedName)
{
    // The closing element is still on the list, so this is its own index.
    const qsizetype depth = m_open.size() - 1;
    // The depth decides, not the name, so a nested element of the same name does not end the
    // record early.
    if (m_current && depth == m_recordDepth) {
        deliver(m_addObject, m_current);
        m_current.reset();
        m_recordDepth = -1;
    } else if (m_current && depth > m_recordDepth) {
        // An empty parent stands for a direct child of the record. With the record at 1, a "start"
        // closing at depth 3 finds "event" at index 2, while the "event" element itself, at depth
        // 2, gets an empty parent.
        const QString parent = depth - 1 > m_recordDepth ? m_open.at(depth - 1) : QString();
        apply(parent, qualifiedName, contentOfCurrentProperty());
    }
    if (!m_open.isEmpty())
        m_open.removeLast();
    setContentOfCurrentProperty(std::nullopt);
}

void TimerListXMLReader::apply(QStringView parent, QStringView name, const std::optional<QString> &text)
{
    ListedTimer &t = *m_current;
    if (!t.isEnigma1()) {
        // Enigma2's fields are direct children of the timer, so anything nested deeper is ignored.
        if (!parent.isEmpty())
            return;
        if (name == u"e2servicereference") t.setServiceReference(text);
        else if (name == u"e2servicename") t.setServiceName(text);
        else if (name == u"e2eit") t.setEit(unlessNone(text));
        else if (name == u"e2name") t.setTitle(text);
        else if (name == u"e2description") t.setTdescription(text);
        else if (name == u"e2descriptionextended") t.setDescriptionExtended(text);
        else if (name == u"e2disabled") t.setDisabled(NumberText::leadingInteger32(text) != 0);
        else if (name == u"e2timebegin") {
            // The listed text is stored even when blank, but the time is not: leadingDouble()
            // would read a blank as 0, a start in 1970, where leaving it absent shows that none
            // was given.
            t.setListedBegin(text.value_or(QString()).trimmed());
            if (!isBlank(text))
                t.setBegin(NumberText::leadingDouble(text));
        } else if (name == u"e2timeend") {
            t.setListedEnd(text.value_or(QString()).trimmed());
            if (!isBlank(text))
                t.setEndFromString(text);
        }
        else if (name == u"e2justplay") t.setJustplay(NumberText::leadingInteger32(text) != 0);
        else if (name == u"e2afterevent") t.setAfterevent(NumberText::leadingInteger32(text));
        else if (name == u"e2location") t.setLocation(unlessNone(text));
        else if (name == u"e2tags") t.setTags(text);
        else if (name == u"e2logentries") t.setLogEntries(text);
        else if (name == u"e2filename") t.setFileName(unlessNone(text));
        else if (name == u"e2state") t.setState(NumberText::leadingInteger32(text));
        else if (name == u"e2repeated") t.setRepeated(NumberText::leadingInteger32(text));
        else if (name == u"e2alwayszap") t.setAlwaysZap(text);
        else if (name == u"e2pipzap") t.setPipZap(text);
        return;
    }
    // Enigma1 spreads its fields over nested elements with plain names, so the parent has to be
    // checked before the name means anything.
    if (parent.isEmpty()) {
        if (name == u"type") {
            // Nothing to keep: the number in typedata is what the receiver needs back.
        } else if (name == u"days") {
            // Kept twice: as text the way it was listed, and as a number whose bits repeatDays()
            // reads. A value of 3 gives Monday and Tuesday.
            t.setDays(text);
            t.setRepeated(NumberText::leadingInteger32(text));
        } else if (name == u"action") {
            // Any other action, or an absent text, leaves the timer a recording.
            t.setJustplay(text && text->trimmed().compare(QLatin1String("ZAP"), Qt::CaseInsensitive) == 0);
        } else if (name == u"status") {
            t.setStatusText(text);
            applyEnigma1Status(t, text.value_or(QString()));
        } else if (name == u"typedata") {
            t.setTypeData(text ? std::optional<QString>(text->trimmed()) : std::nullopt);
        }
    } else if (parent == u"service") {
        if (name == u"reference") t.setServiceReference(text);
        else if (name == u"name") t.setServiceName(text);
    } else if (parent == u"event") {
        if (name == u"start") {
            // Start and duration may come in either order, as Timer holds a duration back until
            // the start is known. This vocabulary has no end element, so listedEnd stays empty.
            t.setListedBegin(text.value_or(QString()).trimmed());
            if (!isBlank(text))
                t.setBeginFromString(text);
        } else if (name == u"duration") {
            if (!isBlank(text))
                t.setEndFromDurationString(text);
        } else if (name == u"description") {
            // Enigma1 carries the title under this name.
            t.setTitle(text);
        }
    }
}

void TimerListXMLReader::sendErroneousObject()
{
    auto timer = std::make_shared<ListedTimer>();
    timer->setTitle(errorTitle());
    // Timers are valid by default, so clearing the flag lets the target tell this record from a
    // real timer.
    timer->setValid(false);
    deliver(m_addObject, timer);
}
