// Request forming, what the synchronous sending form costs over a bare asynchronous GET, and keys
// sent from background workers as the remote screens send them.
#include "http.h"
#include "requests.h"
#include "simulatedreceiver.h"
#include "threads.h"
#include "url.h"

#include <QCoreApplication>
#include <atomic>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <benchmark/benchmark.h>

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
