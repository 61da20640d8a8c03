#pragma once

// For tests of the XML readers (they link kelvaro_threads through the readers' libraries).
#include "threads.h"

#include <QCoreApplication>
#include <QString>
#include <optional>

namespace KelvaroTest {

// A text as a record description shows it: quoted, or "-" when absent (so absent and empty differ).
inline QString quoted(const std::optional<QString> &v)
{
    return v ? QStringLiteral("'%1'").arg(*v) : QStringLiteral("-");
}

// Runs what the readers queued for the main thread until nothing is queued.
inline void drainMainQueue()
{
    while (MainQueue::pending() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace KelvaroTest
