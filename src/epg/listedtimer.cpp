/*
 * Derives the status word and the repeat days of a listed timer from the numbers and the flag
 * stored in Timer.
 */
#include "listedtimer.h"

ListedTimer::Status ListedTimer::status() const
{
    switch (state()) {
    case 3: return Status::Done;
    case 2: return disabled() ? Status::Disabled : Status::Recording;
    case 1: return disabled() ? Status::Disabled : Status::Preparing;
    // Unknown state numbers count as waiting.
    default: return disabled() ? Status::Disabled : Status::Waiting;
    }
}

QList<int> ListedTimer::repeatDays() const
{
    QList<int> days;
    for (int day = 1; day <= 7; ++day) {
        // Bit 0 is Monday, so a value of 5 gives days 1 and 3.
        if (repeated() & (1 << (day - 1)))
            days << day;
    }
    return days;
}
