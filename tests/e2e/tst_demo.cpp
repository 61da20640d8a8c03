// The demo as ./run starts it: `kelvaro --demo` with its simulated receiver in a process of its
// own. The receiver answers on the address the app gave the demo's profile, and it never outlives
// the app, however the app ends.
#include "http.h"
#include "requests.h"
#include "url.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

// The processes whose parent is `parent`, read from /proc.
QList<qint64> childrenOf(qint64 parent)
{
    QList<qint64> found;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        bool isPid = false;
        const qint64 pid = it.fileName().toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile stat(it.filePath() + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, so read after its last ')'.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == parent)
            found << pid;
    }
    return found;
}

bool alive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}

// The host the demo wrote into its preferences once its window had drawn.
QString demoHost(const QString &configHome)
{
    QDirIterator it(configHome, {QStringLiteral("*.conf")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString host = QSettings(it.next(), QSettings::IniFormat).value(QStringLiteral("host_preference")).toString();
        if (!host.isEmpty())
            return host;
    }
    return QString();
}

} // namespace

class TestDemo : public QObject
{
    Q_OBJECT
private slots:
    void receiverAnswersAndEndsWithTheApp_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("terminated") << int(SIGTERM);
        QTest::newRow("killed") << int(SIGKILL);
    }

    void receiverAnswersAndEndsWithTheApp()
    {
        QFETCH(int, signal);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        QProcess app;
        app.setProgram(QStringLiteral(KELVARO_BIN_DIR "/kelvaro"));
        app.setArguments({QStringLiteral("--demo")});
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QList<qint64> receivers;
        const auto end = qScopeGuard([&] {
            if (app.state() != QProcess::NotRunning) {
                app.kill(); // by its PID
                app.waitForFinished(5000);
            }
            for (qint64 pid : receivers)
                if (alive(pid))
                    ::kill(pid_t(pid), SIGKILL);
        });
        app.start();
        QVERIFY(app.waitForStarted());

        QString host;
        QTRY_VERIFY_WITH_TIMEOUT(!(host = demoHost(home.filePath(QStringLiteral("config")))).isEmpty(), 20000);
        QVERIFY(host.startsWith(QStringLiteral("127.0.0.1:")));
        receivers = childrenOf(app.processId());
        QCOMPARE(receivers.size(), 1);
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(receivers.first()));
        QVERIFY(cmdline.open(QIODevice::ReadOnly));
        QVERIFY(cmdline.readAll().contains("kelvaro-receiver"));

        // The receiver answers there, as the demo's Enigma2 receiver.
        const std::optional<QByteArray> answer =
            Http::sendA(Requests::currentChannel(Url::baseUrl({}, {}, host), true), 10000);
        QVERIFY(answer);
        QVERIFY2(answer->contains("<e2servicename>"), answer->constData());

        ::kill(pid_t(app.processId()), signal);
        QVERIFY(app.waitForFinished(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!alive(receivers.first()), 10000);
        // Nothing listens on the demo's address any more.
        QVERIFY(!Http::sendA(Requests::currentChannel(Url::baseUrl({}, {}, host), true), 5000));
    }
};

QTEST_GUILESS_MAIN(TestDemo)
#include "tst_demo.moc"
