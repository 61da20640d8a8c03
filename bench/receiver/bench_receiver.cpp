// Request forming, what the synchronous sending form costs over a bare asynchronous GET, and keys
// sent from background workers as the remote screens send them.
#include "http.h"
#include "requests.h"
#include "simulatedreceiver.h"
#include "threads.h"
#include "url.h"

#include "benchstats.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

namespace {

sim::SimulatedReceiver &receiver()
{
    static sim::SimulatedReceiver instance;
    if (!instance.isRunning())
        instance.start();
    return instance;
}

void BM_FormTimerRequest(benchmark::State &state)
{
    const QString base = Url::baseUrl("root", "dreambox", "192.168.1.10");
    Requests::TimerRequest timer;
    timer.serviceReference = "1:0:19:283D:3FB:1:C00000:0:0:0:";
    timer.begin = 1797000000.5;
    timer.end = 1797003600.25;
    timer.name = "Tom & Jerry: Die große Show?";
    timer.description = "Zeichentrick = Spaß / für alle #1";
    timer.eventId = "41234";
    const bool isEnigma2 = state.range(0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Requests::timer(base, isEnigma2, timer));
}
BENCHMARK(BM_FormTimerRequest)->ArgName("enigma2")->Arg(1)->Arg(0);

void BM_EscapeBouquetReference(benchmark::State &state)
{
    const QString reference = "1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.favourites.tv\" ORDER BY bouquet";
    for (auto _ : state)
        benchmark::DoNotOptimize(Url::escapeUrl(reference));
}
BENCHMARK(BM_EscapeBouquetReference);

void BM_FormARoundTrip(benchmark::State &state)
{
    const QString url = Requests::remoteControl(Url::baseUrl({}, {}, receiver().hostAndPort()), true, "352");
    for (auto _ : state) {
        std::optional<QByteArray> body = Http::sendA(url);
        if (!body)
            state.SkipWithError("no answer");
        benchmark::DoNotOptimize(body);
    }
}
BENCHMARK(BM_FormARoundTrip)->Unit(benchmark::kMicrosecond);

// The same GET with one long-lived manager and no wrapping: the floor for form A.
void BM_BareManagerGet(benchmark::State &state)
{
    QNetworkAccessManager manager;
    const QUrl url(Requests::remoteControl(Url::baseUrl({}, {}, receiver().hostAndPort()), true, "352"));
    for (auto _ : state) {
        QNetworkReply *reply = manager.get(QNetworkRequest(url));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        benchmark::DoNotOptimize(reply->readAll());
        delete reply;
    }
}
BENCHMARK(BM_BareManagerGet)->Unit(benchmark::kMicrosecond);

// `keys` key presses at once, each on a background worker of its own, until all have answered.
void BM_KeysOnWorkers(benchmark::State &state)
{
    const QString url = Requests::remoteControl(Url::baseUrl({}, {}, receiver().hostAndPort()), true, "352");
    const int keys = int(state.range(0));
    std::atomic<int> failed = 0;
    for (auto _ : state) {
        for (int i = 0; i < keys; ++i)
            Background::start([&] {
                if (!Http::sendA(url))
                    ++failed;
            });
        Background::waitForAll();
    }
    if (failed)
        state.SkipWithError("no answer");
    state.SetItemsProcessed(state.iterations() * keys);
}
BENCHMARK(BM_KeysOnWorkers)->ArgName("keys")->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

// Microseconds from `sent` until the simulator logged its request number `count`, or -1. The
// calling thread sleeps meanwhile, as the app's GUI thread does after a key press: a GUI thread
// spinning on the log kept a core busy, and the worker woken for a key then came up later and
// ran slower, which the bare GET (issued before the spinning) did not pay.
double usUntilArrival(std::chrono::steady_clock::time_point sent, qsizetype count)
{
    if (!receiver().waitForRequests(int(count), 10000))
        return -1;
    const auto elapsed = receiver().arrivalTime(count - 1) - sent;
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) / 1e3;
}

// A key press as the remote screens send it (a Background key press, form A) against a GET on one
// long-lived QNetworkAccessManager on the GUI thread, each timed until the receiver has the
// request (by the receiver's clock of arrival). Interleaved, the order swapped every iteration;
// the figure is the median of the per-iteration ratios, so one slow iteration does not decide it.
void BM_KeyPressAgainstBareGet(benchmark::State &state)
{
    const QString base = Url::baseUrl({}, {}, receiver().hostAndPort());
    const QString key = Requests::remoteControl(base, true, "352");
    const QUrl bare(key);
    QNetworkAccessManager manager;
    std::vector<double> keyUs, bareUs, ratios;
    auto pressKey = [&]() -> double {
        const qsizetype n = receiver().requestLog().size() + 1;
        const auto sent = std::chrono::steady_clock::now();
        Background::start(Background::Work::KeyPress, base, [key] { Http::sendA(key); });
        const double us = usUntilArrival(sent, n);
        Background::waitForAll(); // the key's answer is in before the next request
        return us;
    };
    auto bareGet = [&]() -> double {
        const qsizetype n = receiver().requestLog().size() + 1;
        const auto sent = std::chrono::steady_clock::now();
        // Qt's network thread sends it; the GUI thread need not turn its events meanwhile.
        QNetworkReply *reply = manager.get(QNetworkRequest(bare));
        const double us = usUntilArrival(sent, n);
        while (!reply->isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        delete reply;
        return us;
    };
    // Both have their connection and their worker before the first timed iteration.
    pressKey();
    bareGet();
    bool keyFirst = true;
    for (auto _ : state) {
        double k, b;
        if (keyFirst) {
            k = pressKey();
            b = bareGet();
        } else {
            b = bareGet();
            k = pressKey();
        }
        keyFirst = !keyFirst;
        if (k < 0 || b < 0) {
            state.SkipWithError("a request did not arrive");
            break;
        }
        state.SetIterationTime(k / 1e6);
        keyUs.push_back(k);
        bareUs.push_back(b);
        ratios.push_back(k / b);
    }
    if (ratios.empty())
        return;
    state.counters["key_median_us"] = bench::quantile(keyUs, 0.5);
    state.counters["bare_median_us"] = bench::quantile(bareUs, 0.5);
    bench::reportSpread(state, "ratio", ratios);
    state.counters["ratio_of_means"] = bench::mean(keyUs) / bench::mean(bareUs);
}
BENCHMARK(BM_KeyPressAgainstBareGet)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The request log grows with every round trip; keep it out of the figures but free it here.
    receiver().stop();
    return 0;
}
