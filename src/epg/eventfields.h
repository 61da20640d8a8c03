#pragma once

#include "event.h"

#include <QStringView>
#include <optional>

// The element vocabulary of the receivers' guide answers, both firmware generations at once:
// which element is an event and which fills which field of it.
namespace EventFields {

enum class Element {
    Other,
    Event,        // "e2event", "event"
    Eit,          // "e2eventid"
    Start,        // "e2eventstart", "start"
    Duration,     // "e2eventduration", "duration"
    Title,        // "e2eventtitle", "description" (Enigma1 names its title so)
    Short,        // "e2eventdescription"
    Extended,     // "e2eventdescriptionextended", "details"
    ServiceRef,   // "e2eventservicereference", with the service elements only
    ServiceName,  // "e2eventservicename", with the service elements only
};

Element element(QStringView name, bool withService);
bool isField(Element element);
// Hands the collected text to the event as the element says.
void apply(Event &event, Element element, const std::optional<QString> &text);

} // namespace EventFields
