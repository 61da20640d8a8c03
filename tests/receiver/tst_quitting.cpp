// Quitting aborts every request in flight, whatever its kind and whichever thread waits for it, and
// sends none after it. A program of its own: once aborted, requests stay refused for the process.
#include "currentchannel.h"
#include "http.h"
#include "requests.h"
#include "simulatedreceiver.h"
#include "streamprobe.h"
#include "url.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

class TestQuitting : public QObject
{
    Q_OBJECT
private slots:
    void everyRequestInFlightIsAbortedAtQuit();
};

// Every kind waits on a receiver that never answers, with a deadline far beyond the test's own
// patience: the abort ends them, not their deadlines.
void TestQuitting::everyRequestInFlightIsAbortedAtQuit()
{
    constexpr int Deadline = 60000;
    sim::SimulatedReceiver receiver;
    receiver.setFault(QStringLiteral("/"), sim::FaultKind::NoAnswer);
    receiver.setStreamFault(sim::FaultKind::NoAnswer);
    QVERIFY(receiver.start());
    const QString base = Url::baseUrl(QStringLiteral("root"), QStringLiteral("dreambox"), receiver.hostAndPort());
    const QString stream = QStringLiteral("http://127.0.0.1:%1/1:0:19:283D:3FB:1:C00000:0:0:0:").arg(receiver.streamPort());
    const StreamProbe::Login login {QStringLiteral("root"), QStringLiteral("dreambox")};

    // Each returns true when it counted as answered.
    const std::vector<std::function<bool()>> kinds = {
        [&] { return Http::sendA(Requests::remoteControl(base, true, QStringLiteral("352")), Deadline).has_value(); },
        [&] { return Http::sendB(Requests::zap(base, true, QStringLiteral("1:0:19:283D:3FB:1:C00000:0:0:0:")), Deadline).status != 0; },
        [&] { return CurrentChannel::query(base, true, Deadline).connected; },
        [&] {
            return Http::fetchD(Requests::bouquetList(base, true), [](const QByteArray &) { return true; }, Deadline)
                == Http::StreamResult::Finished;
        },
        [&] { return Http::probeSession(base, Deadline).has_value(); },
        [&] { return StreamProbe::status(stream, login, Deadline) != 0; },
        [&] { return StreamProbe::status(stream, std::nullopt, Deadline) != 0; },
    };
    std::atomic<int> ended {0};
    std::atomic<int> answered {0};
    std::vector<std::thread> workers;
    const auto joinAll = qScopeGuard([&] {
        for (std::thread &worker : workers)
            if (worker.joinable())
                worker.join();
    });
    for (const auto &kind : kinds) {
        workers.emplace_back([&, kind] {
            if (kind())
                ++answered;
            ++ended;
        });
    }
    const qsizetype onServer = qsizetype(kinds.size()) - 2; // the two stream checks go to the stream server
    QTRY_VERIFY_WITH_TIMEOUT(receiver.requestLog().size() == onServer && receiver.streamRequestLog().size() == 2, 20000);

    // The GUI thread waits too, for a stream check; quitting comes while it waits.
    QTimer quit;
    QObject::connect(&quit, &QTimer::timeout, [&] {
        if (receiver.streamRequestLog().size() == 3) {
            quit.stop();
            Http::abortAll();
        }
    });
    quit.start(20);
    QElapsedTimer clock;
    clock.start();
    const int guiStatus = StreamProbe::status(stream, login, Deadline);
    const qint64 guiWaited = clock.elapsed();
    QCOMPARE(guiStatus, 0);
    QVERIFY2(guiWaited < Deadline / 2, QByteArray::number(guiWaited));
    QTRY_COMPARE_WITH_TIMEOUT(ended.load(), int(kinds.size()), 20000);
    QCOMPARE(answered.load(), 0);

    // Nothing is sent any more.
    receiver.clearRequestLog();
    QCOMPARE(StreamProbe::status(stream, login, Deadline), 0);
    QVERIFY(!Http::sendA(Requests::remoteControl(base, true, QStringLiteral("352")), Deadline));
    QTest::qWait(200);
    QCOMPARE(receiver.requestLog(), QStringList());
    QCOMPARE(receiver.streamRequestLog().size(), 3);
}

QTEST_GUILESS_MAIN(TestQuitting)
#include "tst_quitting.moc"
