// The tap on the 1,000-channel bouquet in the Zap tab until its rows are in the channel screen's
// table model: through the bouquet screen's controller, its worker and the main-thread steps,
// against the simulated receiver; with the channel cache empty (Enigma2: the request and the
// parse; Enigma1: the cut from the service list) and filled (no request). Then a tap on a
// 10,000-channel (and a 100,000-channel) bouquet against a bare fetch and token loop of the same
// list, with the memory the list takes per channel.
#include "benchreceiver.h"
#include "boquetzapviewcontroller.h"
#include "channelzapviewcontroller.h"
#include "connectionstatus.h"
#include "kelvarotest.h"
#include "requests.h"
#include "simulatedreceiver.h"
#include "url.h"

#include "benchstats.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <malloc.h>
#include <vector>

namespace {

sim::SimulatedReceiver *receiver = nullptr;

void tapToRows(benchmark::State &state, bool isEnigma2, bool cached)
{
    receiver->setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    status->setActiveReceiver(receiver->hostAndPort(), QStringLiteral("root"), QStringLiteral("pw"), isEnigma2);
    ConnectionStatus::clearCache();
    status->setCurrentChannel(receiver->currentServiceName());

    auto *bouquets = new BoquetZapViewController;
    NavigationController nav(bouquets);
    KelvaroTest::appear(&nav);
    const int row = int(bouquets->tableView()->rowTexts().indexOf(QStringLiteral("Astra 19.2°E (all channels)")));
    if (row < 0) {
        state.SkipWithError("no 1,000-channel bouquet");
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!cached) {
            status->setEnigma2Channels(QHash<QString, E2ServiceList>());
            status->setEnigma1Channels(QHash<QString, ServiceList>());
        }
        state.ResumeTiming();

        bouquets->tableView()->tapRow(bouquets->tableView()->flatIndexOf(0, row));
        // The push and the hand-over run on this thread; wait until the rows are in the model.
        ChannelZapViewController *channels = nullptr;
        while (!(channels = KelvaroTest::top<ChannelZapViewController>(&nav))
               || channels->tableView()->numberOfRowsInSection(0) == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        rows = channels->tableView()->numberOfRowsInSection(0);
        benchmark::DoNotOptimize(channels->tableView()->textAt({0, rows - 1}));

        state.PauseTiming();
        KelvaroTest::waitForIdle(); // the screen's current-channel query
        nav.popViewControllerAnimated(false);
        KelvaroTest::waitForIdle();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}

void BM_TapToRows_Enigma2_CacheMiss(benchmark::State &s) { tapToRows(s, true, false); }
void BM_TapToRows_Enigma2_CacheHit(benchmark::State &s) { tapToRows(s, true, true); }
void BM_TapToRows_Enigma1_CacheMiss(benchmark::State &s) { tapToRows(s, false, false); }
void BM_TapToRows_Enigma1_CacheHit(benchmark::State &s) { tapToRows(s, false, true); }

BENCHMARK(BM_TapToRows_Enigma2_CacheMiss)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TapToRows_Enigma2_CacheHit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TapToRows_Enigma1_CacheMiss)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TapToRows_Enigma1_CacheHit)->Unit(benchmark::kMillisecond)->UseRealTime();

// A bare token loop over XML as it is handed over, counting start elements.
struct TokenLoop
{
    QXmlStreamReader reader;
    int elements = 0;
    qsizetype characters = 0;

    void add(const QByteArray &piece)
    {
        reader.addData(piece);
        bench::readTokens(reader, elements, characters);
    }
};

// The floor of a tap on a long bouquet: the same list fetched with a bare QNetworkAccessManager on
// this thread and a bare token loop over its bytes, run once the body is in (`asItArrives`
// false) or over each piece as it arrives. The start elements seen, -1 for a broken document.
int bareFetchAndLoop(QNetworkAccessManager &manager, const QUrl &url, bool asItArrives)
{
    QNetworkRequest request(url);
    request.setRawHeader("Accept-Encoding", "identity");
    QNetworkReply *reply = manager.get(request);
    TokenLoop tokens;
    tokens.reader.setNamespaceProcessing(false);
    QByteArray body;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (asItArrives)
            tokens.add(reply->readAll());
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    tokens.add(reply->readAll());
    delete reply;
    benchmark::DoNotOptimize(tokens.characters);
    return tokens.reader.hasError() ? -1 : tokens.elements;
}

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM"); 0 when it cannot be read.
double statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble();
    return 0;
}

// Starts a new peak: the kernel's high-water mark of the resident set falls back to what is
// resident now.
void resetPeakRss()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

// A tap on a bouquet of state.range(0) channels (the receiver's oversized channel list), the
// channel cache empty, until all its rows are in the channel screen's model; against the bare
// fetch and token loop over the same list (the loop after the fetch, and the loop over each piece
// as it arrives), in the same run, the order rotated each iteration. The figures are the medians
// of the per-iteration ratios (p10, p90, means beside them). Memory: the heap the shown list
// holds per channel (cache, screen and model together) and the growth of the resident set during
// the tap, per channel.
void BM_TapToRowsAgainstFetchAndLoop(benchmark::State &state)
{
    const int count = int(state.range(0));
    receiver->clearFaults();
    receiver->setFirmware(sim::Firmware::Enigma2);
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    status->setActiveReceiver(receiver->hostAndPort(), QStringLiteral("root"), QStringLiteral("pw"), true);
    ConnectionStatus::clearCache();
    status->setCurrentChannel(receiver->currentServiceName());

    // The bouquet list as the data set has it; only the channel list asked for next is long.
    auto *bouquets = new BoquetZapViewController;
    NavigationController nav(bouquets);
    KelvaroTest::appear(&nav);
    const int row = int(bouquets->tableView()->rowTexts().indexOf(QStringLiteral("Astra 19.2°E (all channels)")));
    if (row < 0) {
        state.SkipWithError("no bouquet to tap");
        return;
    }
    const std::shared_ptr<e2service> bouquet = bouquets->resultArray().enigma2().at(row);
    receiver->setOversizedCount(count);
    receiver->setFault(QStringLiteral("/web/getservices"), sim::FaultKind::Oversized);
    const std::optional<QUrl> url =
        Url::toUrl(Requests::channelList(receiver->baseUrl(), bouquet->e2servicereference().value_or(QString())));
    QNetworkAccessManager manager;

    std::vector<double> heldBytes, peakBytes;
    auto tap = [&]() -> double {
        status->setEnigma2Channels(QHash<QString, E2ServiceList>());
        malloc_trim(0);
        const double heapBefore = double(mallinfo2().uordblks);
        const double rssBefore = statusKiB("VmRSS");
        resetPeakRss();
        QElapsedTimer timer;
        timer.start();
        bouquets->tableView()->tapRow(bouquets->tableView()->flatIndexOf(0, row));
        // The push and the hand-over run on this thread; wait until the rows are in the model,
        // idle in between as the application's own loop is (a spinning wait would take a core
        // from the worker that reads the list).
        ChannelZapViewController *channels = nullptr;
        while (!(channels = KelvaroTest::top<ChannelZapViewController>(&nav))
               || channels->tableView()->numberOfRowsInSection(0) == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const int rows = channels->tableView()->numberOfRowsInSection(0);
        benchmark::DoNotOptimize(channels->tableView()->textAt({0, rows - 1}));
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        peakBytes.push_back((statusKiB("VmHWM") - rssBefore) * 1024.0 / count);
        KelvaroTest::waitForIdle(); // the screen's current-channel query
        heldBytes.push_back((double(mallinfo2().uordblks) - heapBefore) / count);
        nav.popViewControllerAnimated(false);
        KelvaroTest::waitForIdle();
        return rows == count ? ms : -1;
    };
    auto bare = [&](bool asItArrives) -> double {
        QElapsedTimer timer;
        timer.start();
        const int elements = bareFetchAndLoop(manager, *url, asItArrives);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        return elements == 1 + 3 * count ? ms : -1; // the root, then three per channel
    };

    // 0: the tap, 1: fetch then loop, 2: loop as it arrives.
    std::vector<double> ms[3];
    std::vector<double> ratios, streamRatios;
    int first = 0;
    for (auto _ : state) {
        double t[3];
        for (int k = 0; k < 3; ++k) {
            const int which = (first + k) % 3;
            t[which] = which == 0 ? tap() : bare(which == 2);
        }
        first = (first + 1) % 3;
        if (t[0] < 0 || t[1] < 0 || t[2] < 0) {
            state.SkipWithError(t[0] < 0 ? "the tap did not show every channel" : "the bare fetch did not read the list");
            break;
        }
        state.SetIterationTime(t[0] / 1e3);
        for (int k = 0; k < 3; ++k)
            ms[k].push_back(t[k]);
        ratios.push_back(t[0] / t[1]);
        streamRatios.push_back(t[0] / t[2]);
    }
    receiver->clearFaults();
    receiver->setOversizedCount(10000);
    if (ratios.empty())
        return;
    state.counters["channels"] = count;
    state.counters["tap_median_ms"] = bench::quantile(ms[0], 0.5);
    state.counters["tap_mean_ms"] = bench::mean(ms[0]);
    state.counters["floor_median_ms"] = bench::quantile(ms[1], 0.5);
    state.counters["floor_mean_ms"] = bench::mean(ms[1]);
    bench::reportSpread(state, "ratio", ratios);
    state.counters["ratio_of_means"] = bench::mean(ms[0]) / bench::mean(ms[1]);
    state.counters["stream_floor_median_ms"] = bench::quantile(ms[2], 0.5);
    bench::reportSpread(state, "stream_ratio", streamRatios);
    state.counters["held_bytes_per_channel"] = bench::quantile(heldBytes, 0.5);
    state.counters["peak_rss_bytes_per_channel"] = bench::quantile(peakBytes, 0.5);
}
BENCHMARK(BM_TapToRowsAgainstFetchAndLoop)->Arg(10000)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TapToRowsAgainstFetchAndLoop)->Arg(100000)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);

// From sending the long channel-list request to the answer's first bytes, with a client that
// stops there: how long the simulated receiver takes to start the answer the tap above waits for.
void BM_SimulatorFirstByte_LongChannelList(benchmark::State &state)
{
    receiver->setFirmware(sim::Firmware::Enigma2);
    receiver->setOversizedCount(int(state.range(0)));
    receiver->setFault(QStringLiteral("/web/getservices"), sim::FaultKind::Oversized);
    QNetworkAccessManager manager;
    const QUrl url(receiver->baseUrl() + QStringLiteral("/web/getservices?sRef=1:7:1:0:0:0:0:0:0:0:"));
    for (auto _ : state) {
        QNetworkReply *reply = manager.get(QNetworkRequest(url));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::readyRead, &loop, &QEventLoop::quit);
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const bool answered = reply->bytesAvailable() > 0;
        reply->abort();
        delete reply;
        if (!answered) {
            state.SkipWithError("no answer");
            break;
        }
    }
    receiver->clearFaults();
    receiver->setOversizedCount(10000);
}
BENCHMARK(BM_SimulatorFirstByte_LongChannelList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return bench::runAgainstSimulatedReceiver(argc, argv, receiver);
}
