#pragma once

#include "answer.h"
#include "dataset.h"
#include "simulatedreceiver.h"

#include <QFile>
#include <QHash>
#include <QMap>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace sim {

// The simulated receiver's settings, state, request log and servers; the route handlers
// (routes.cpp, enigma2routes.cpp, enigma1routes.cpp) read and change the state under `mutex`.
struct SimulatedReceiver::Private
{
    explicit Private(Options o) : options(std::move(o)) {}

    Options options;
    const data::DataSet &data = data::DataSet::instance();

    // Settings and receiver state.
    mutable std::mutex mutex;
    QMap<QString, FaultKind> faults;
    QString currentReference, currentName;
    bool standby = false;
    int reboots = 0;
    QList<Movie> movies;
    QList<Timer> timers;
    bool hasTimerToggleStatus = true;
    bool noFreeTuner = false;
    bool hasStreamPlaylist = true;
    PlaylistForm playlistForm = PlaylistForm::OwnAddress;
    QString iptvHost;
    QString streamUser, streamPassword;
    QStringList streamLog;
    std::optional<FaultKind> streamFault;
    bool hasLogoApi = true;
    bool hasPiconFolder = true;
    QStringList keys, videoCommands;
    QHash<QString, QString> sessions; // session id -> the client it was handed to

    // The request log.
    mutable std::mutex logMutex;
    mutable std::condition_variable logChanged;
    QStringList log;
    QStringList authorizations; // one per log entry
    std::vector<std::chrono::steady_clock::time_point> arrivals; // one per log entry
    int answering = 0;  // requests logged whose handler has not returned
    int mostAtOnce = 0; // the most of them at one time since the log was cleared
    QFile logFile;
    bool logOpened = false;

    // The server. `dropped` wakes the handlers that wait (delay, no answer) once their
    // connections are gone, so nothing is answered while stopping.
    std::mutex runMutex;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    std::unique_ptr<httplib::Server> streamServer;
    std::thread streamThread;
    std::atomic<quint16> streamPort {0};
    std::atomic<bool> running {false};
    std::atomic<quint16> boundPort {0};
    std::atomic<qint64> endlessSent {0}; // see endlessTextSent
    std::mutex waitMutex;
    std::condition_variable waitChanged;
    bool dropped = false;

    void resetState();
    void appendLog(const QString &target, const QString &authorization); // counts the request as being answered
    void answered();
    // The Redirect fault's answer to a request for `target` (as received).
    Answer redirect(const std::string &target);
    bool waitDropped(int ms); // true when the connection is gone; ms < 0: until then
    void handle(const httplib::Request &req, httplib::Response &res);
    // Session mode's answer to a /web/ request that it refuses or answers itself.
    std::optional<Answer> sessionGate(const httplib::Request &req, const QString &path);
    void send(httplib::Response &res, Answer a, std::optional<FaultKind> fault, int dripMs);
    // The page the path names, from the route tables. `oversized`: the record count of an
    // oversized list answer; 0 for the data set's own lists.
    Answer answer(const httplib::Request &req, const QString &path, Firmware firmware, int oversized);
    Answer screenshot(); // the "TV picture" of the current channel
    // The stream server's answers.
    void stream(const httplib::Request &req, httplib::Response &res);
    bool startStreamServer();
    void stopStreamServer();

    // Under `mutex`.
    bool zapLocked(const QString &reference);
    QString serviceNameLocked(const QString &reference) const;
    void powerLocked(int newState);
    QString addTimerLocked(Timer timer); // empty: added; else the reason it was refused
    // The timer that overlaps `timer` on its service among the enabled ones, skipping index `except`.
    const Timer *conflictLocked(const Timer &timer, qsizetype except) const;
    qsizetype findTimerLocked(const QString &reference, const QString &begin, const QString &end) const;
    // The timers as the lists show them: pending first, then ended ones, each by start time.
    QList<Timer> listedTimersLocked(qint64 now, QStringList *names) const;
    bool deleteMovieLocked(const QString &reference, QString *title);
    void keyLocked(const QString &code);
};

} // namespace sim
