// Threads of this process while the main screen's down key is pressed into a receiver that does
// not answer (or answers slowly), and after the receiver answers again. The receiver is
// kelvaro-receiver in a process of its own, so its threads are not counted; "answers again" is
// that receiver ended and started anew without the fault, on the same port.
//
//   bench_threadcount [--presses N] [--delay-ms MS] [--after S]
//
// Without --delay-ms the key path gets no answer at all; with it every answer waits MS. Prints the
// Threads: line of /proc/self/status, and how many of them are background workers and network
// managers' threads, at rest, after the burst, and every five seconds after the recovery; then how
// many of the presses the receiver got once it answered again (slow: at all).
#include "credentialstore.h"
#include "kelvarotest.h"
#include "navigationcontroller.h"
#include "profilestore.h"
#include "rootviewcontroller.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

struct Count
{
    int threads = 0;  // the Threads: line
    int workers = 0;  // named "Background worker" (the name is cut to 15 bytes)
    int managers = 0; // a network manager's own thread
};

Count countThreads()
{
    Count c;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("Threads:"))
                c.threads = line.mid(8).trimmed().toInt();
    }
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QByteArray name = comm.readAll().trimmed();
        if (name.startsWith("Background work"))
            ++c.workers;
        else if (name.startsWith("QNetworkAccessM"))
            ++c.managers;
    }
    return c;
}

void print(const char *when, const Count &c)
{
    std::printf("%-34s Threads: %4d   workers %4d   manager threads %4d\n", when, c.threads, c.workers, c.managers);
    std::fflush(stdout);
}

void runEvents(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool startReceiver(QProcess &receiver, quint16 port, const QStringList &faultArgs)
{
    receiver.setProgram(QStringLiteral(KELVARO_RECEIVER_BIN));
    receiver.setArguments(QStringList{QStringLiteral("--port"), QString::number(port)} + faultArgs);
    receiver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    receiver.start();
    if (!receiver.waitForStarted(5000))
        return false;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (probe.waitForConnected(200))
            return true;
        QThread::msleep(50);
    }
    return false;
}

// Ends the receiver by its process id (SIGTERM: it closes the connections it holds unanswered).
void endReceiver(QProcess &receiver)
{
    if (receiver.state() == QProcess::NotRunning)
        return;
    receiver.terminate();
    if (!receiver.waitForFinished(5000)) {
        receiver.kill();
        receiver.waitForFinished(5000);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption presses(QStringLiteral("presses"), QStringLiteral("Key presses in the burst."),
                                     QStringLiteral("N"), QStringLiteral("100"));
    const QCommandLineOption delay(QStringLiteral("delay-ms"),
                                   QStringLiteral("A slow receiver (every answer waits MS) instead of none."),
                                   QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption after(QStringLiteral("after"), QStringLiteral("Seconds to watch after the recovery."),
                                   QStringLiteral("S"), QStringLiteral("60"));
    parser.addHelpOption();
    parser.addOptions({presses, delay, after});
    parser.process(app);
    const int pressCount = parser.value(presses).toInt();
    const int delayMs = parser.value(delay).toInt();
    const int afterS = parser.value(after).toInt();

    QTemporaryDir prefs;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, prefs.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, prefs.path());

    const quint16 port = freePort();
    QProcess receiver;
    if (!startReceiver(receiver, port, {})) {
        std::fprintf(stderr, "the receiver did not start\n");
        return 1;
    }
    const QString host = QStringLiteral("127.0.0.1:%1").arg(port);
    // What the receiver got once it answers again (or, slow, all along).
    const QString keysLog = prefs.filePath(QStringLiteral("requests.log"));
    ProfileStore store(QStringLiteral("Kelvaro-threadcount"), std::make_shared<MemoryCredentialStore>());
    ProfileStore::setShared(&store);
    store.writeActiveProfile(host, QStringLiteral("root"), QString(), true);

    int rc = 0;
    {
        auto *root = new RootViewController;
        NavigationController nav(root);
        KelvaroTest::appear(&nav);
        KelvaroTest::waitForIdle();
        if (!root->isConnected()) {
            std::fprintf(stderr, "the main screen did not connect\n");
            rc = 1;
        } else {
            runEvents(1000);
            print("at rest, connected", countThreads());

            // The same receiver, now with the fault: the screen still counts it as connected.
            endReceiver(receiver);
            const QStringList fault = delayMs > 0
                ? QStringList{QStringLiteral("--delay-ms"), QString::number(delayMs), QStringLiteral("--log"), keysLog}
                : QStringList{QStringLiteral("--fault"), QStringLiteral("/web/remotecontrol=no-answer")};
            if (!startReceiver(receiver, port, fault)) {
                std::fprintf(stderr, "the faulty receiver did not start\n");
                rc = 1;
            } else {
                for (int i = 0; i < pressCount; ++i) {
                    root->btn108down();
                    QCoreApplication::processEvents();
                }
                runEvents(3000);
                Count peak = countThreads();
                print(qPrintable(QStringLiteral("%1 presses, 3 s later").arg(pressCount)), peak);

                if (delayMs == 0) {
                    endReceiver(receiver);
                    if (!startReceiver(receiver, port, {QStringLiteral("--log"), keysLog})) {
                        std::fprintf(stderr, "the receiver did not start again\n");
                        rc = 1;
                    }
                    print("receiver answers again", countThreads());
                }
                for (int s = 5; s <= afterS; s += 5) {
                    runEvents(5000);
                    print(qPrintable(QStringLiteral("%1 s later").arg(s)), countThreads());
                }
            }
        }
        endReceiver(receiver);
        QFile log(keysLog);
        if (log.open(QIODevice::ReadOnly))
            std::printf("keys the receiver got: %lld\n",
                        qlonglong(log.readAll().count("/web/remotecontrol?command=108")));
        Background::waitForAll();
    }
    ProfileStore::setShared(nullptr);
    return rc;
}
