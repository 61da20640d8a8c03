#pragma once

#include "listedtimer.h"
#include "timerlistxmlreader.h"

#include <QObject>
#include <QString>

// What the timer list asks of the receiver, and how its answers are read: the list, deleting a
// timer, switching one off or on. `base` is the receiver's base URL (Url::baseUrl). The changes
// are sent as form B (five seconds, never from a cache) with the network activity flag on, and
// wait as the forms do; call them from any thread. Nothing here shows anything: the caller
// decides what the user is told.
//
// Enigma2 answers every change with e2simplexmlresult, 200 even when it refuses and in its own
// language, so a change is judged by e2state alone. Enigma1 answers a delete in a sentence of its
// own; only the list read again tells whether the timer went.
namespace TimerActions {

struct Result
{
    enum Outcome {
        Done,        // e2state True
        Refused,     // e2state False; `text` holds the receiver's words (maybe none)
        NoAnswer,    // nothing to judge by: no answer, an error page, no e2simplexmlresult
        AsksToForce, // Enigma1, a running timer: `text` holds the receiver's question; send the
                     // delete again with force to go on
        Said,        // Enigma1: `text` holds its sentence; the list read again tells the outcome
    };
    Outcome outcome = NoAnswer;
    QString text;
};

// Reads the receiver's timer list and hands each timer to `action`
// while `target` lives, queued to the main thread after this returns, the error record last when
// the answer failed.
void fetchTimerlist(const QString &base, bool isEnigma2, QObject *target, const TimerListXMLReader::Action &action);

// Deletes the timer. Enigma2 names it by reference, start and end as listed; Enigma1 by reference,
// start and type number, and asks first for a running one unless `force` is set.
Result deleteTimer(const QString &base, bool isEnigma2, const ListedTimer &timer, bool force);

// Enigma2: switches the timer off when it is on, on when it is off. Sends timertogglestatus while
// the receiver may have it; a 404 to it means this receiver has none, which is remembered for
// the rest of the run, and then (and from then on) timerchange does it, with every field of the
// timer sent back as listed (the receiver resets whatever is left out) and only `disabled`
// turned over.
Result toggleTimer(const QString &base, const ListedTimer &timer);

// False once the receiver at `base` answered timertogglestatus with 404.
bool hasToggleStatus(const QString &base);

// Whether two listed timers are one timer on the receiver: the same reference, start as listed
// and type number (Enigma1's; absent on Enigma2).
bool sameTimer(const ListedTimer &a, const ListedTimer &b);

} // namespace TimerActions
