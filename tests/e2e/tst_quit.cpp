// Quitting while the receiver hangs: the app's window, run as a child process against a receiver
// that sends one byte a second, is closed while its requests wait; the process must end at once,
// not when the requests' deadlines run out.
#include "appwindow.h"
#include "credentialstore.h"
#include "http.h"
#include "kelvaroappdelegate.h"
#include "profilestore.h"
#include "requests.h"
#include "simulatedreceiver.h"
#include "threads.h"
#include "url.h"
#include "windowtestmain.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSettings>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

KELVARO_IMPORT_QML_PLUGINS

namespace {

// The child: the app's window on the given receiver, as main() runs it. A line "close" on stdin
// closes the window; "close-while-waiting" first starts a zap on the GUI thread, which then
// waits for the receiver while the window is closed.
int child(int argc, char **argv, const QString &host)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    QTemporaryDir prefs;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, prefs.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, prefs.path());
    ProfileStore store(QStringLiteral("Kelvaro-quit"), std::make_shared<MemoryCredentialStore>());
    ProfileStore::setShared(&store);
    store.writeActiveProfile(host, QStringLiteral("root"), QString(), true);

    int rc = 3;
    {
        KelvaroAppDelegate delegate;
        if (!delegate.applicationDidFinishLaunching())
            return 4;
        QQuickWindow *window = delegate.window()->window();
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
            char line[64] = {};
            const ssize_t n = ::read(STDIN_FILENO, line, sizeof line - 1);
            input.setEnabled(false);
            const bool whileWaiting = n > 0 && QByteArray(line).startsWith("close-while-waiting");
            QTimer::singleShot(whileWaiting ? 200 : 0, window, [window] {
                std::puts("closing");
                std::fflush(stdout);
                window->close();
            });
            if (whileWaiting)
                Http::sendB(Requests::zap(Url::baseUrl(QStringLiteral("root"), QString(), host), true,
                                          QStringLiteral("1:0:19:283D:3FB:1:C00000:0:0:0:")));
        });
        rc = app.exec();
        // As main() does: workers end before what they use.
        Background::waitForAll();
    }
    ProfileStore::setShared(nullptr);
    return rc;
}

} // namespace

class TestQuit : public QObject
{
    Q_OBJECT
private slots:
    void closingEndsTheProcessPromptly_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::newRow("workers waiting") << QByteArray("close\n");
        QTest::newRow("the GUI thread waiting too") << QByteArray("close-while-waiting\n");
    }

    void closingEndsTheProcessPromptly()
    {
        QFETCH(QByteArray, command);
        sim::SimulatedReceiver receiver;
        receiver.setDripMs(1000);
        receiver.setFault(QStringLiteral("/"), sim::FaultKind::Drip);
        QVERIFY(receiver.start());

        QProcess app;
        app.setProgram(QCoreApplication::applicationFilePath());
        app.setArguments({QStringLiteral("--child"), receiver.hostAndPort()});
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const auto end = qScopeGuard([&] {
            if (app.state() != QProcess::NotRunning) {
                app.kill(); // by its PID
                app.waitForFinished(5000);
            }
        });
        app.start();
        QVERIFY(app.waitForStarted());
        // The main screen asks for the current channel as it appears: that request now hangs.
        QVERIFY(receiver.waitForRequests(1, 20000));
        QTRY_VERIFY_WITH_TIMEOUT(!receiver.commandLog().isEmpty(), 20000);
        QTest::qWait(300);
        app.write(command);

        QByteArray out;
        while (!out.contains("closing") && app.waitForReadyRead(20000))
            out += app.readAllStandardOutput();
        QVERIFY2(out.contains("closing"), out.constData());
        QElapsedTimer sinceClose;
        sinceClose.start();
        QVERIFY(app.waitForFinished(20000));
        const qint64 took = sinceClose.elapsed();
        qInfo("closing the window to the end of the process: %lld ms", took);
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        // Well under the 5 s of a zap and the 60 s of the channel query the receiver still holds.
        QVERIFY2(took < 2500, QByteArray::number(took));
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--child")
        return child(argc, argv, QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestQuit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quit.moc"
