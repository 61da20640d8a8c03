#pragma once

#include "simulatedreceiver.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The answer texts of both web interfaces, built from plain data. Enigma2 XML escapes "&", "<" and
// ">" and leaves double quotes raw; Enigma1 XML escapes only "&". Both are tab-indented.
namespace sim::pages {

QString escapeEnigma2(const QString &text);
QString escapeEnigma1(const QString &text);

struct ServiceRow
{
    QString reference;
    QString name;
};
struct EventRow
{
    SimulatedReceiver::Event event;
    QString reference; // of the service that broadcasts it
    QString name;
};

// Enigma2
QByteArray e2ServiceList(const QList<ServiceRow> &services);
QByteArray e2EventList(const QList<EventRow> &events, qint64 now);
QByteArray e2MovieList(const QList<SimulatedReceiver::Movie> &movies);
// The receiver's state number of a timer at `now`: 0 waiting, 1 preparing (the 20 seconds before
// its start), 2 running, 3 ended; a switched-off timer waits until its end has passed.
int timerState(const SimulatedReceiver::Timer &timer, qint64 now);
// The timer list as the receiver sends it, timers in the order given, with the state at `now`.
QByteArray e2TimerList(const QList<SimulatedReceiver::Timer> &timers, const QStringList &serviceNames, qint64 now);
QByteArray e2SimpleResult(bool state, const QString &text);
QByteArray e2RemoteControl(bool result, const QString &text);
QByteArray e2PowerState(bool inStandby);

// Enigma1
QByteArray e1Services(const QList<SimulatedReceiver::Bouquet> &bouquets);
QByteArray e1Recordings(const QList<SimulatedReceiver::Movie> &movies);
// The timer list (/xml/timers), timers in the order given, the status word at `now`.
QByteArray e1TimerList(const QList<SimulatedReceiver::Timer> &timers, const QStringList &serviceNames, qint64 now);
// The number Enigma1 lists as a timer's typedata and takes back as the delete request's type.
QString e1TypeData(const SimulatedReceiver::Timer &timer);
// The question Enigma1 answers a delete of a running timer with; its link confirms with force=yes.
QByteArray e1DeleteRunningQuestion(const QString &reference, qint64 start, const QString &type);
QByteArray e1ServiceEpg(const QString &reference, const QString &name, const QList<SimulatedReceiver::Event> &events);

// HTML pages
QByteArray htmlPage(const QString &title, const QString &bodyHtml);
QByteArray notFound(const QString &path);
QByteArray serverError();
QByteArray unauthorized();
QByteArray satFinder(const QString &serviceName, quint64 seed);
QByteArray e1ScreenshotPage(qint64 now);
QByteArray index(bool isEnigma2);

} // namespace sim::pages
