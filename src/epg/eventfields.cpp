/*
 * Maps the element names of a guide answer to field codes, and a field code with its collected
 * text to a setter of Event. A reader asks element() for the code at the start tag and again at
 * the end tag, lets isField() decide whether text is worth collecting, and calls apply() once the
 * text is complete. Nothing is kept between calls.
 */
#include "eventfields.h"

namespace EventFields {

Element element(QStringView name, bool withService)
{
    if (name == u"e2event" || name == u"event")
        return Element::Event;
    if (name == u"e2eventid")
        return Element::Eit;
    if (name == u"e2eventstart" || name == u"start")
        return Element::Start;
    if (name == u"e2eventduration" || name == u"duration")
        return Element::Duration;
    // Whole names are compared, so Enigma1's "description", a title, is not mixed up with
    // "e2eventdescription", the short text.
    if (name == u"e2eventtitle" || name == u"description")
        return Element::Title;
    if (name == u"e2eventdescription")
        return Element::Short;
    if (name == u"e2eventdescriptionextended" || name == u"details")
        return Element::Extended;
    // Without withService both service names end up as Other, so a reader neither collects nor
    // applies their text.
    if (withService && name == u"e2eventservicereference")
        return Element::ServiceRef;
    if (withService && name == u"e2eventservicename")
        return Element::ServiceName;
    return Element::Other;
}

bool isField(Element element)
{
    return element != Element::Other && element != Element::Event;
}

void apply(Event &event, Element element, const std::optional<QString> &text)
{
    switch (element) {
    case Element::Eit: event.setEit(text); break;
    case Element::Start: event.setBeginFromString(text); break;
    case Element::Duration: event.setEndFromDurationString(text); break;
    case Element::Title: event.setTitle(text); break;
    case Element::Short: event.setSdescription(text); break;
    case Element::Extended: event.setEdescription(text); break;
    case Element::ServiceRef: event.setSref(text); break;
    case Element::ServiceName: event.setSname(text); break;
    case Element::Other:
    case Element::Event: break;
    }
}

} // namespace EventFields
