// A whole key press through the app's window against a bare GET: the real window (offscreen),
// its key item pressed with the mouse, through the key's QML handler, the screen's controller and
// a background worker, until the simulated receiver has the request (by its clock of arrival);
// against a GET of the same URL on one long-lived QNetworkAccessManager on the GUI thread.
// Beside them, the same GET sent from a background worker as a key is, its URL already formed
// (Background::start, Http::sendA): the thread hop every key press takes, so key/worker is what the
// window and the screen add on top of it. Interleaved, the order rotated every iteration; the
// figures are medians of the per-iteration ratios with their p10 and p90.
// - screen 0: the main remote screen's up key (log line "UP", the menu state, the connected check);
//   screen 1: the keypad's up key.
// - from 0: timed from the mouse release, which is what clicks the key (the press, while the
//   finger is down, is not part of the wait); from 1: timed from the mouse press.
// Run: build-bench/bench/bench_keywindow (--iterations N for fewer than 2,000). Where the time
// goes, counted in instructions: `valgrind --tool=callgrind --collect-atstart=no
// build-bench/bench/bench_keywindow --iterations 200 --collect key` (or bare, or worker) collects
// only that side's timed stretch, on the thread that starts it.
#include "appwindow.h"
#include "credentialstore.h"
#include "http.h"
#include "kelvaroappdelegate.h"
#include "kelvarotest.h"
#include "profilestore.h"
#include "rootviewcontroller.h"
#include "simulatedreceiver.h"
#include "tabbarcontroller.h"
#include "threads.h"

#include "benchstats.h"

#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

KELVARO_IMPORT_QML_PLUGINS

namespace {

// The side whose timed stretches callgrind collects (--collect), or none.
enum class Side { None, Key, Bare, Worker };
Side g_collect = Side::None;

// Switches callgrind's collection on and off around one side's timed stretch.
struct Collect
{
    explicit Collect(Side side) : on(side == g_collect) { if (on) CALLGRIND_TOGGLE_COLLECT; }
    ~Collect() { if (on) CALLGRIND_TOGGLE_COLLECT; }
    Collect(const Collect &) = delete;
    Collect &operator=(const Collect &) = delete;
    const bool on;
};

sim::SimulatedReceiver &receiver()
{
    static sim::SimulatedReceiver instance;
    if (!instance.isRunning())
        instance.start();
    return instance;
}

// Microseconds from `sent` until the simulator logged its request number `count`, or -1. The
// GUI thread sleeps meanwhile, as it does in the app once the key's handler has returned.
double usUntilArrival(std::chrono::steady_clock::time_point sent, qsizetype count)
{
    if (!receiver().waitForRequests(int(count), 10000))
        return -1;
    const auto elapsed = receiver().arrivalTime(count - 1) - sent;
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) / 1e3;
}

// The app on the simulator: the remote's receiver and the keypad's endpoint are its host.
struct App
{
    QTemporaryDir prefs;
    std::unique_ptr<ProfileStore> store;
    std::unique_ptr<KelvaroAppDelegate> app;

    bool start(int tab)
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, prefs.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, prefs.path());
        receiver().setFirmware(sim::Firmware::Enigma2);
        store = std::make_unique<ProfileStore>(QStringLiteral("Kelvaro-bench-keywindow"),
                                               std::make_shared<MemoryCredentialStore>());
        ProfileStore::setShared(store.get());
        store->loadList();
        store->writeActiveProfile(receiver().hostAndPort(), QString(), QString(), true);
        store->setKeypadEndpoint({receiver().hostAndPort(), QString(), QString()});
        app = std::make_unique<KelvaroAppDelegate>();
        if (!app->applicationDidFinishLaunching())
            return false;
        AppWindow &w = *app->window();
        w.setAnimated(false);
        if (!KelvaroTest::settle(w))
            return false;
        if (!QTest::qWaitFor([this] { return app->rootViewController()->isConnected(); }, 10000))
            return false;
        app->tabBarController()->setSelectedIndex(tab);
        return KelvaroTest::settle(w);
    }

    ~App()
    {
        KelvaroTest::waitForIdle();
        app.reset();
        ProfileStore::setShared(nullptr);
    }
};

void BM_KeyInWindowAgainstBareGet(benchmark::State &state)
{
    const bool keypad = state.range(0) != 0;
    const bool fromPress = state.range(1) != 0;
    App app;
    if (!app.start(keypad ? 3 : 0)) {
        state.SkipWithError("the window did not come up connected to the simulator");
        return;
    }
    AppWindow &w = *app.app->window();
    QQuickWindow *window = w.window();
    QQuickItem *key = w.findItem(QStringLiteral("btn103up"));
    if (!key || !key->isVisible()) {
        state.SkipWithError("no up key shown");
        return;
    }
    const QPoint at = key->mapToScene(QPointF(key->width() / 2, key->height() / 2)).toPoint();
    // The URL the key sends: the remote's Enigma2 command, or the keypad's.
    const QString base = QStringLiteral("http://:@") + receiver().hostAndPort();
    const QUrl bare(keypad ? base + QStringLiteral("/cgi-bin/rc?103") : base + QStringLiteral("/web/remotecontrol?command=103"));
    QNetworkAccessManager manager;

    // Until the request arrived; then until the key's work and what it queued are over, and the
    // window has drawn the key up again, before the next request.
    auto pressKey = [&]() -> double {
        const qsizetype n = receiver().requestLog().size() + 1;
        auto sent = std::chrono::steady_clock::now();
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        if (!fromPress) {
            QCoreApplication::processEvents(); // the key drawn down, as while the finger rests
            sent = std::chrono::steady_clock::now();
        }
        double us;
        {
            const Collect collect(Side::Key);
            QTest::mouseRelease(window, Qt::LeftButton, {}, at);
            us = usUntilArrival(sent, n);
        }
        Background::waitForAll();
        QCoreApplication::processEvents();
        return us;
    };
    const QString formed = bare.toString();
    auto workerGet = [&]() -> double {
        const qsizetype n = receiver().requestLog().size() + 1;
        const auto sent = std::chrono::steady_clock::now();
        double us;
        {
            const Collect collect(Side::Worker);
            Background::start(Background::Work::KeyPress, base, [formed] { Http::sendA(formed); });
            us = usUntilArrival(sent, n);
        }
        Background::waitForAll();
        QCoreApplication::processEvents();
        return us;
    };
    auto bareGet = [&]() -> double {
        const qsizetype n = receiver().requestLog().size() + 1;
        const auto sent = std::chrono::steady_clock::now();
        QNetworkReply *reply;
        double us;
        {
            const Collect collect(Side::Bare);
            reply = manager.get(QNetworkRequest(bare));
            us = usUntilArrival(sent, n);
        }
        while (!reply->isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        delete reply;
        QCoreApplication::processEvents();
        return us;
    };
    // Both have their connection and their worker before the first timed iteration.
    for (int i = 0; i < 20; ++i) {
        pressKey();
        bareGet();
        workerGet();
    }
    if (receiver().requestLog().isEmpty() || !receiver().requestLog().last().contains(QStringLiteral("103"))) {
        state.SkipWithError("the key press did not reach the receiver");
        return;
    }

    std::vector<double> keyUs, bareUs, workerUs, ratios, workerRatios;
    int first = 0;
    for (auto _ : state) {
        double k = 0, b = 0, h = 0;
        for (int i = 0; i < 3; ++i) {
            switch ((first + i) % 3) {
            case 0: k = pressKey(); break;
            case 1: b = bareGet(); break;
            default: h = workerGet(); break;
            }
        }
        first = (first + 1) % 3;
        if (k < 0 || b < 0 || h < 0) {
            state.SkipWithError("a request did not arrive");
            break;
        }
        state.SetIterationTime(k / 1e6);
        keyUs.push_back(k);
        bareUs.push_back(b);
        workerUs.push_back(h);
        ratios.push_back(k / b);
        workerRatios.push_back(k / h);
    }
    if (ratios.empty())
        return;
    state.counters["key_median_us"] = bench::quantile(keyUs, 0.5);
    state.counters["bare_median_us"] = bench::quantile(bareUs, 0.5);
    bench::reportSpread(state, "ratio", ratios);
    state.counters["ratio_of_means"] = bench::mean(keyUs) / bench::mean(bareUs);
    state.counters["worker_median_us"] = bench::quantile(workerUs, 0.5);
    state.counters["over_worker_median"] = bench::quantile(workerRatios, 0.5);
    receiver().clearRequestLog();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::printWarningsOnly(); // the screens' log lines are made but not printed
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    // --iterations N and --collect SIDE, ahead of Google Benchmark's own flags.
    int iterations = 2000;
    for (int i = 1; i + 1 < argc;) {
        const char *value = argv[i + 1];
        if (std::strcmp(argv[i], "--iterations") == 0) {
            iterations = std::max(1, std::atoi(value));
        } else if (std::strcmp(argv[i], "--collect") == 0) {
            g_collect = std::strcmp(value, "key") == 0 ? Side::Key
                        : std::strcmp(value, "bare") == 0 ? Side::Bare
                        : std::strcmp(value, "worker") == 0 ? Side::Worker : Side::None;
        } else {
            ++i;
            continue;
        }
        for (int j = i; j + 2 <= argc; ++j)
            argv[j] = argv[j + 2];
        argc -= 2;
    }
    benchmark::RegisterBenchmark("BM_KeyInWindowAgainstBareGet", BM_KeyInWindowAgainstBareGet)
        ->ArgNames({"screen", "from_press"})
        ->Args({0, 0})
        ->Args({1, 0})
        ->Args({0, 1})
        ->UseManualTime()
        ->Iterations(iterations)
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    receiver().stop();
    return 0;
}
