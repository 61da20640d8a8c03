#pragma once

#include "eventxmlreader.h"

#include <memory>

// Reads now/next and EPG search answers into Event records, each naming its service (sref, sname).
// The service guide's reader with the service fields added: the same limit of 99 events, then the
// error record.
class EpgNowNextXMLReader : public EnigmaEventXMLReader
{
public:
    // A new reader handing each event to `action` while `target` lives; the caller owns it.
    static std::unique_ptr<EpgNowNextXMLReader> initWithTarget(QObject *target, Action action);
    template<typename T, typename Arg>
    static std::unique_ptr<EpgNowNextXMLReader> initWithTarget(T *target, void (T::*action)(Arg))
    {
        return initWithTarget(static_cast<QObject *>(target),
                              Action([target, action](const std::shared_ptr<Event> &event) { (target->*action)(event); }));
    }

private:
    EpgNowNextXMLReader() : EnigmaEventXMLReader(true) {}
};
