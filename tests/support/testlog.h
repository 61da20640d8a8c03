#pragma once

// For tests that read the diagnostic log (they link kelvaro_receiver, where the log lives).
#include "log.h"

#include <QMutex>
#include <QStringList>
#include <QtGlobal>
#include <utility>

namespace KelvaroTest {

// Every message logged while it lives, from any thread, the diagnostic lines switched on; messages
// above debug level also go on to the handler before it (Qt Test's), so warnings still show.
// Make it in initTestCase or in a test, not earlier: Qt Test installs its own handler on start.
// One at a time.
class LogCapture
{
public:
    LogCapture()
    {
        clear();
        Log::setVerbose(true);
        state().previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        // Qt Test may have put its own handler back already (at the end of the run): keep that one.
        const QtMessageHandler current = qInstallMessageHandler(state().previous);
        if (current != &LogCapture::handle)
            qInstallMessageHandler(current);
        Log::setVerbose(false);
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // The lines so far, oldest first.
    QStringList lines() const
    {
        QMutexLocker lock(&state().mutex);
        return state().lines;
    }
    // The lines so far, forgotten here.
    QStringList take()
    {
        QMutexLocker lock(&state().mutex);
        return std::exchange(state().lines, {});
    }
    void clear()
    {
        QMutexLocker lock(&state().mutex);
        state().lines.clear();
    }

private:
    struct State
    {
        QMutex mutex;
        QStringList lines;
        QtMessageHandler previous = nullptr;
    };
    static State &state()
    {
        static State s;
        return s;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        {
            QMutexLocker lock(&state().mutex);
            state().lines << message;
        }
        // The receiver's answers, logged whole, would drown the report.
        if (type != QtDebugMsg && state().previous)
            state().previous(type, context, message);
    }
};

} // namespace KelvaroTest
