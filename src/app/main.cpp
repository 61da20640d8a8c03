// kelvaro: the touch remote control. `--demo` runs it against the simulated receiver, started as a
// process of its own, with preferences and credential entries of its own, so the user's receivers
// are not touched until the user adds a receiver of their own there: that one goes to the user's
// own preferences, the app switches to them, and the next start is on that receiver.
#include "application.h"
#include "appwindow.h"
#include "channellogos.h"
#include "connectionstatus.h"
#include "demoreceiver.h"
#include "kelvaroappdelegate.h"
#include "log.h"
#include "profilestore.h"
#include "threads.h"
#include "watching.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <optional>

KELVARO_IMPORT_QML_PLUGINS

namespace {

const QString DemoName = QStringLiteral("Demo receiver");
const QString DemoUser = QStringLiteral("root");

int fail(const QString &message)
{
    std::fputs(qPrintable(QStringLiteral("kelvaro: ") + message + QLatin1Char('\n')), stderr);
    return 2;
}

// The simulated receiver listens on a new port each run, so the demo's active profile, its list
// entry and the keypad endpoint are pointed at it again at every start. Profiles the user added to
// the demo list stay.
void pointDemoAt(ProfileStore &store, const DemoReceiver &receiver)
{
    const QString host = receiver.hostAndPort();
    const bool isEnigma2 = receiver.isEnigma2();
    store.loadList();
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    QVariantList list;
    for (const QVariant &entry : status->myDreamBoxList().value_or(QVariantList())) {
        if (entry.toMap().value(ProfileKey::Name).toString() != DemoName)
            list.append(entry);
    }
    list.prepend(makeProfile(host, DemoUser, QString(), DemoName, isEnigma2));
    status->setMyDreamBoxList(list);
    store.writeList();
    store.writeActiveProfile(host, DemoUser, QString(), isEnigma2);
    store.setKeypadEndpoint({host, DemoUser, QString()});
}

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Kelvaro, a remote control for Dreambox receivers (Enigma2 and Enigma1) over their web interface."));
    const QCommandLineOption demo(
        QStringLiteral("demo"),
        QStringLiteral("Run against a simulated receiver (kelvaro-receiver, started with it), with preferences of its own "
                       "(\"Kelvaro-demo\"); a receiver you add as your own there goes to your own "
                       "preferences, and Kelvaro starts on it from then on."));
    const QCommandLineOption firmware(QStringLiteral("firmware"),
                                      QStringLiteral("With --demo: enigma2 (default) or enigma1."),
                                      QStringLiteral("NAME"), QStringLiteral("enigma2"));
    const QCommandLineOption exitAfterFirstFrame(
        QStringLiteral("exit-after-first-frame"),
        QStringLiteral("For benchmarks: print \"first frame <ms>\" once the window has drawn, then quit."));
    const QCommandLineOption verbose(
        QStringLiteral("verbose"),
        QStringLiteral("Write the diagnostic lines (the category kelvaro.diagnostic) to the terminal."));
    const QCommandLineOption help = parser.addHelpOption();
    parser.addOptions({demo, firmware, exitAfterFirstFrame, verbose});
    // The options are read before the window system is opened, so --help and a wrong option
    // answer without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (!parser.parse(arguments) || parser.isSet(help)) {
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("kelvaro"));
        parser.process(core); // prints the help or the error and ends the program
        return 2;
    }
    if (parser.isSet(firmware) && !parser.isSet(demo))
        return fail(QStringLiteral("--firmware goes with --demo; a receiver's firmware is set in its settings"));

    const bool isDemo = parser.isSet(demo);
    if (parser.value(firmware) != QLatin1String("enigma1") && parser.value(firmware) != QLatin1String("enigma2"))
        return fail(QStringLiteral("--firmware is enigma2 or enigma1"));
    // Started first, so that it builds its data set while this process sets itself up. Its end
    // comes after everything that may still send it a request.
    std::optional<DemoReceiver> receiver;
    if (isDemo) {
        QString error;
        receiver.emplace();
        if (!receiver->start(DemoReceiver::programBeside(), parser.value(firmware) == QLatin1String("enigma2"), &error))
            return fail(QStringLiteral("the demo receiver cannot start (%1)").arg(error));
    }

    // The screenshot and satfinder pages show in a web view on WebEngine, which shares its GL
    // contexts with the window. WebEngine itself loads when the first page is opened: set up at
    // start (QtWebView::initialize) it cost some 45 ms to the first frame and 20 MB of memory.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    // Watch falls back to the desktop's handler for playlists when no player is installed.
    Watching::useDesktopHandler();
    QCoreApplication::setApplicationName(QStringLiteral("kelvaro"));
    if (parser.isSet(verbose))
        Log::setVerbose(true);

    // The demo receiver listens on a new port each run, which would leave a logo folder behind
    // every time: its logos are kept for the run only.
    QTemporaryDir demoLogos;
    ChannelLogos::instance()->setEnabled(true);
    if (isDemo && demoLogos.isValid())
        ChannelLogos::instance()->setCacheFolder(demoLogos.path());

    // The user's own preferences; in the demo they wait behind the demo's until it is left.
    ProfileStore own(QStringLiteral("Kelvaro"));
    std::unique_ptr<ProfileStore> demoStore;
    if (isDemo) {
        demoStore = std::make_unique<ProfileStore>(QStringLiteral("Kelvaro-demo"));
        ProfileStore::setShared(demoStore.get());
        ProfileStore::setOwnStore(&own);
        // The main screen reads the host at once; the rest goes through the credential store,
        // which may keep the first frame waiting for tens of milliseconds. The file is written
        // after the first frame too, when the demo's profiles are pointed at the new port.
        Application::instance()->awaitFirstFrame();
        demoStore->writeActiveReceiver(receiver->hostAndPort(), DemoUser, receiver->isEnigma2(),
                                       ProfileStore::Write::Later);
        ProfileStore *demo = demoStore.get();
        const DemoReceiver *demoReceiver = &*receiver;
        Application::instance()->afterFirstFrame(demo, [demo, demoReceiver] { pointDemoAt(*demo, *demoReceiver); });
    } else {
        ProfileStore::setShared(&own);
    }

    int rc = 1;
    {
        KelvaroAppDelegate delegate;
        if (!delegate.applicationDidFinishLaunching())
            return 1;
        if (parser.isSet(exitAfterFirstFrame)) {
            QQuickWindow *window = delegate.window()->window();
            QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&sinceStart] {
                static bool done = false;
                if (std::exchange(done, true))
                    return;
                std::printf("first frame %.1f\n", double(sinceStart.nsecsElapsed()) / 1e6);
                std::fflush(stdout);
                QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
            }, Qt::DirectConnection); // as the frame is presented, not after the work queued behind it
        }
        rc = app.exec();
        // Key and channel threads may still wait on the receiver; they end before what they use.
        Background::waitForAll();
    }
    ProfileStore::setShared(nullptr);
    ProfileStore::setOwnStore(nullptr);
    return rc;
}
