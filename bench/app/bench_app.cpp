// The app against its baselines.
// - Start: `kelvaro --demo --exit-after-first-frame` and the minimal Qt Quick window, each spawned
//   per iteration, timed from spawn to its "first frame" line; peak RSS from the child's rusage.
//   Arg 1 gives every start an empty cache folder (the first start after install), arg 0 shares one.
// - Key: the main screen's up key (log line, a worker thread, form A) until the simulator has the
//   request, against a GET on one long-lived QNetworkAccessManager on the GUI thread.
// - StartAgainstMinimal: the two starts interleaved (the order swapped every iteration), with the
//   median and spread of the per-iteration ratios of time to first frame and of peak RSS.
//   KELVARO_START_PROGRAM names another kelvaro build to time in place of this one.
// - StartKeyringAgainstNoBus: under scripts/with-keyring.sh, the app's start on the session bus
//   with its live Secret Service against the same start with no session bus (no credential store),
//   interleaved the same way: what the credential store adds before the first frame.
// Run: build/bench/bench_app (QT_QPA_PLATFORM=offscreen is set for the children when unset).
#include "connectionstatus.h"
#include "credentialstore.h"
#include "profilestore.h"
#include "rootviewcontroller.h"
#include "kelvarotest.h"
#include "navigationcontroller.h"
#include "simulatedreceiver.h"

#include "benchstats.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct StartResult
{
    bool ok = false;
    double toFirstFrameMs = 0; // spawn to the "first frame" line
    double selfReportedMs = 0; // the child's own count from main() to its first frame
    double peakRssMb = 0;
};

// `withoutBus`: the child gets no session bus address, so it has no credential store to reach.
StartResult spawnUntilFirstFrame(const std::string &program, const std::vector<std::string> &args,
                                 const QString &configDir, const QString &cacheDir, bool withoutBus = false)
{
    StartResult result;
    int out[2];
    if (pipe(out) != 0)
        return result;
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        // The programs' diagnostic lines are not part of what is measured.
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0)
            dup2(devNull, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        if (!getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("XDG_CONFIG_HOME", configDir.toLocal8Bit().constData(), 1);
        setenv("XDG_CACHE_HOME", cacheDir.toLocal8Bit().constData(), 1);
        if (withoutBus)
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        std::vector<char *> argv{const_cast<char *>(program.c_str())};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    FILE *in = fdopen(out[0], "r");
    char line[256];
    while (in && fgets(line, sizeof line, in)) {
        double ms = 0;
        if (std::sscanf(line, "first frame %lf", &ms) == 1) {
            result.toFirstFrameMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            result.selfReportedMs = ms;
            result.ok = true;
        }
    }
    if (in)
        fclose(in);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    result.peakRssMb = double(usage.ru_maxrss) / 1024.0;
    result.ok = result.ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

void runStarts(benchmark::State &state, const std::string &program, const std::vector<std::string> &args)
{
    QTemporaryDir home;
    const bool freshCache = state.range(0) != 0;
    double rss = 0, self = 0;
    int n = 0;
    for (auto _ : state) {
        const QString cache = freshCache ? home.filePath(QStringLiteral("cache-%1").arg(n)) : home.filePath("cache");
        const StartResult r = spawnUntilFirstFrame(program, args, home.filePath("config"), cache);
        if (!r.ok) {
            state.SkipWithError("the program did not draw a first frame");
            break;
        }
        state.SetIterationTime(r.toFirstFrameMs / 1000.0);
        rss += r.peakRssMb;
        self += r.selfReportedMs;
        ++n;
    }
    if (n > 0) {
        state.counters["peak_rss_MB"] = rss / n;
        state.counters["main_to_frame_ms"] = self / n;
    }
}

void BM_StartKelvaroDemo(benchmark::State &state)
{
    runStarts(state, KELVARO_BIN_DIR "/kelvaro", {"--demo", "--exit-after-first-frame"});
}
BENCHMARK(BM_StartKelvaroDemo)->ArgName("fresh_cache")->Arg(0)->Arg(1)->UseManualTime()->Iterations(10)
    ->Unit(benchmark::kMillisecond);

void BM_StartMinimalWindow(benchmark::State &state)
{
    runStarts(state, KELVARO_BENCH_DIR "/bench_minimal_window", {});
}
BENCHMARK(BM_StartMinimalWindow)->ArgName("fresh_cache")->Arg(0)->Arg(1)->UseManualTime()->Iterations(10)
    ->Unit(benchmark::kMillisecond);

void BM_StartAgainstMinimal(benchmark::State &state)
{
    QTemporaryDir home;
    const QByteArray other = qgetenv("KELVARO_START_PROGRAM");
    const std::string kelvaro = other.isEmpty() ? std::string(KELVARO_BIN_DIR "/kelvaro") : other.toStdString();
    const std::string minimal = KELVARO_BENCH_DIR "/bench_minimal_window";
    const std::vector<std::string> kelvaroArgs{"--demo", "--exit-after-first-frame"};
    // One start of each before timing: the page cache holds both programs and their libraries.
    spawnUntilFirstFrame(kelvaro, kelvaroArgs, home.filePath("config"), home.filePath("cache"));
    spawnUntilFirstFrame(minimal, {}, home.filePath("config"), home.filePath("cache"));
    std::vector<double> frameRatios, rssRatios, kelvaroMs, minimalMs, kelvaroMb, minimalMb;
    bool kelvaroFirst = true;
    for (auto _ : state) {
        StartResult k, m;
        if (kelvaroFirst) {
            k = spawnUntilFirstFrame(kelvaro, kelvaroArgs, home.filePath("config"), home.filePath("cache"));
            m = spawnUntilFirstFrame(minimal, {}, home.filePath("config"), home.filePath("cache"));
        } else {
            m = spawnUntilFirstFrame(minimal, {}, home.filePath("config"), home.filePath("cache"));
            k = spawnUntilFirstFrame(kelvaro, kelvaroArgs, home.filePath("config"), home.filePath("cache"));
        }
        kelvaroFirst = !kelvaroFirst;
        if (!k.ok || !m.ok) {
            state.SkipWithError("a program did not draw a first frame");
            return;
        }
        state.SetIterationTime(k.toFirstFrameMs / 1000.0);
        kelvaroMs.push_back(k.toFirstFrameMs);
        minimalMs.push_back(m.toFirstFrameMs);
        kelvaroMb.push_back(k.peakRssMb);
        minimalMb.push_back(m.peakRssMb);
        frameRatios.push_back(k.toFirstFrameMs / m.toFirstFrameMs);
        rssRatios.push_back(k.peakRssMb / m.peakRssMb);
    }
    if (frameRatios.empty())
        return;
    bench::reportSpread(state, "frame_ratio", frameRatios);
    state.counters["kelvaro_ms_median"] = bench::quantile(kelvaroMs, 0.5);
    state.counters["minimal_ms_median"] = bench::quantile(minimalMs, 0.5);
    state.counters["rss_ratio_median"] = bench::quantile(rssRatios, 0.5);
    state.counters["kelvaro_MB_median"] = bench::quantile(kelvaroMb, 0.5);
    state.counters["minimal_MB_median"] = bench::quantile(minimalMb, 0.5);
}
BENCHMARK(BM_StartAgainstMinimal)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_StartKeyringAgainstNoBus(benchmark::State &state)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        state.SkipWithError("no session bus: run it under scripts/with-keyring.sh");
        return;
    }
    QTemporaryDir home;
    const QByteArray other = qgetenv("KELVARO_START_PROGRAM");
    const std::string kelvaro = other.isEmpty() ? std::string(KELVARO_BIN_DIR "/kelvaro") : other.toStdString();
    const std::vector<std::string> args{"--demo", "--exit-after-first-frame"};
    // Each side keeps preferences of its own: with the store they name passwords it holds, without
    // it they are what a run that could not reach it leaves.
    const QString busConfig = home.filePath("config-bus"), noBusConfig = home.filePath("config-nobus");
    const QString cache = home.filePath("cache");
    auto start = [&](bool withoutBus) {
        return spawnUntilFirstFrame(kelvaro, args, withoutBus ? noBusConfig : busConfig, cache, withoutBus);
    };
    start(false);
    start(true);
    std::vector<double> ratios, busMs, noBusMs, busSelf, noBusSelf;
    bool busFirst = true;
    for (auto _ : state) {
        StartResult b, n;
        if (busFirst) {
            b = start(false);
            n = start(true);
        } else {
            n = start(true);
            b = start(false);
        }
        busFirst = !busFirst;
        if (!b.ok || !n.ok) {
            state.SkipWithError("a start did not draw a first frame");
            return;
        }
        state.SetIterationTime(b.toFirstFrameMs / 1000.0);
        busMs.push_back(b.toFirstFrameMs);
        noBusMs.push_back(n.toFirstFrameMs);
        busSelf.push_back(b.selfReportedMs);
        noBusSelf.push_back(n.selfReportedMs);
        ratios.push_back(b.toFirstFrameMs / n.toFirstFrameMs);
    }
    if (ratios.empty())
        return;
    bench::reportSpread(state, "ratio", ratios);
    state.counters["keyring_ms_median"] = bench::quantile(busMs, 0.5);
    state.counters["nobus_ms_median"] = bench::quantile(noBusMs, 0.5);
    state.counters["keyring_main_to_frame_ms"] = bench::quantile(busSelf, 0.5);
    state.counters["nobus_main_to_frame_ms"] = bench::quantile(noBusSelf, 0.5);
}
BENCHMARK(BM_StartKeyringAgainstNoBus)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

sim::SimulatedReceiver &receiver()
{
    static sim::SimulatedReceiver instance;
    if (!instance.isRunning())
        instance.start();
    return instance;
}

// Spins the GUI thread's events until the simulator has logged `count` requests.
bool arrived(qsizetype count)
{
    QElapsedTimer guard;
    guard.start();
    while (receiver().requestLog().size() < count) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (guard.elapsed() > 10000)
            return false;
    }
    return true;
}

void BM_KeyPressToArrival(benchmark::State &state)
{
    QTemporaryDir prefs;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, prefs.path());
    ProfileStore store(QStringLiteral("bench"), std::make_shared<MemoryCredentialStore>());
    ProfileStore::setShared(&store);
    receiver().setFirmware(sim::Firmware::Enigma2);
    store.writeActiveProfile(receiver().hostAndPort(), QStringLiteral("root"), QString(), true);
    auto *root = new RootViewController;
    NavigationController nav(root);
    KelvaroTest::appear(&nav);
    KelvaroTest::waitForIdle();
    if (!root->isConnected()) {
        state.SkipWithError("not connected to the simulator");
        return;
    }
    for (auto _ : state) {
        const qsizetype n = receiver().requestLog().size() + 1;
        QElapsedTimer t;
        t.start();
        root->btn103up(); // sends, and asks no channel afterwards
        if (!arrived(n)) {
            state.SkipWithError("the key did not arrive");
            break;
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        KelvaroTest::waitForIdle(); // the key's thread ends before the next press
    }
    ProfileStore::setShared(nullptr);
}
BENCHMARK(BM_KeyPressToArrival)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BareManagerGetToArrival(benchmark::State &state)
{
    QNetworkAccessManager manager;
    const QUrl url(receiver().baseUrl() + QStringLiteral("/web/remotecontrol?command=103"));
    for (auto _ : state) {
        const qsizetype n = receiver().requestLog().size() + 1;
        QElapsedTimer t;
        t.start();
        QNetworkReply *reply = manager.get(QNetworkRequest(url));
        if (!arrived(n)) {
            state.SkipWithError("the GET did not arrive");
            break;
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        while (!reply->isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        reply->deleteLater();
    }
}
BENCHMARK(BM_BareManagerGetToArrival)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::printWarningsOnly(); // the screens' log lines are made but not printed
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
