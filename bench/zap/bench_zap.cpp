// The tap on the 1,000-channel bouquet in the Zap tab until its rows are in the channel screen's
// table model: through the bouquet screen's controller, its worker and the main-thread steps,
// against the simulated receiver; with the channel cache empty (Enigma2: the request and the
// parse; Enigma1: the cut from the service list) and filled (no request).
#include "boquetzapviewcontroller.h"
#include "channelzapviewcontroller.h"
#include "connectionstatus.h"
#include "kelvarotest.h"
#include "simulatedreceiver.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg) // the diagnostic log would drown the figures
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    sim::SimulatedReceiver simulated;
    if (!simulated.start())
        return 1;
    receiver = &simulated;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Background::waitForAll();
    return 0;
}
