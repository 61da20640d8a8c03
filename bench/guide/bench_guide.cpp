// The tap on a channel in the bouquet browser until its guide's rows are in the guide screen's
// table model: the push, the guide request (the GUI thread waits for it), the queued deliveries
// and the reload queued behind them, against the simulated receiver in both firmwares; with the
// channel's own guide and with a 10,000-event answer, which the reader cuts at its record limit.
// Beside them, the simulated receiver's own share: how long it takes to start the same answer.
#include "benchreceiver.h"
#include "boquetviewcontroller.h"
#include "channelviewcontroller.h"
#include "connectionstatus.h"
#include "eventviewcontroller.h"
#include "kelvarotest.h"
#include "requests.h"
#include "simulatedreceiver.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <httplib.h>

namespace {

sim::SimulatedReceiver *receiver = nullptr;

const QString Channel = QStringLiteral("Das Erste HD");

qsizetype eventCount(const EventViewController *guide)
{
    qsizetype count = 0;
    for (int section = 0; section < 4; ++section)
        count += guide->eventsInSection(section).size();
    return count;
}

void tapToGuideRows(benchmark::State &state, bool isEnigma2, bool oversized)
{
    receiver->setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
    receiver->clearFaults();
    if (oversized)
        receiver->setFault(isEnigma2 ? QStringLiteral("/web/epgservice") : QStringLiteral("/xml/serviceepg"),
                           sim::FaultKind::Oversized);
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    status->setActiveReceiver(receiver->hostAndPort(), QStringLiteral("root"), QStringLiteral("pw"), isEnigma2);
    ConnectionStatus::clearCache();
    status->setEnigma1Channels(std::nullopt);

    // The browser as a user reaches the channel: the bouquet list, then the first bouquet.
    auto *bouquets = new BoquetViewController;
    NavigationController nav(bouquets);
    KelvaroTest::appear(&nav);
    KelvaroTest::waitForIdle();
    bouquets->tableView()->tapRow(bouquets->tableView()->flatIndexOf(0, 0));
    KelvaroTest::waitForIdle();
    auto *channels = KelvaroTest::top<ChannelViewController>(&nav);
    const int row = channels ? int(channels->tableView()->rowTexts().indexOf(Channel)) : -1;
    if (row < 0) {
        state.SkipWithError("the channel is not in the first bouquet");
        return;
    }
    const int flat = channels->tableView()->flatIndexOf(0, row);

    qsizetype events = 0;
    QString lastTitle;
    for (auto _ : state) {
        channels->tableView()->tapRow(flat);
        // The push and the fetch run inside the tap, which queues the deliveries and the reload
        // behind them. Done once nothing is queued and the model holds every delivered event.
        EventViewController *guide = KelvaroTest::top<EventViewController>(&nav);
        if (!guide) {
            state.SkipWithError("the tap pushed no guide");
            break;
        }
        const QDeadlineTimer deadline(10000);
        while ((MainQueue::pending() > 0 || guide->tableView()->count() != 4 + eventCount(guide))
               && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (deadline.hasExpired()) {
            state.SkipWithError("the guide's rows never reached the table");
            break;
        }
        events = eventCount(guide);
        // The first event as the list would draw it (one cell built).
        for (int section = 0; section < 4; ++section) {
            if (!guide->eventsInSection(section).isEmpty()) {
                benchmark::DoNotOptimize(guide->tableView()->textAt({section, 0}));
                break;
            }
        }

        state.PauseTiming();
        const EventViewController::EventList &later = guide->events();
        lastTitle = later.isEmpty() ? QString() : later.last()->title().value_or(QString());
        nav.popViewControllerAnimated(false);
        KelvaroTest::waitForIdle();
        state.ResumeTiming();
    }
    // The oversized answer ends in 99 events and the error row.
    if (!state.error_occurred() && oversized && (events != 100 || lastTitle != BaseXMLReader::errorTitle()))
        state.SkipWithError("the oversized guide did not end at the record limit");
    state.counters["events"] = double(events);
    receiver->clearFaults();
}

// From sending the guide request to the answer's first bytes, with a plain client that stops
// there: the time the simulated receiver spends building the answer, which the tap waits for too.
void firstByte(benchmark::State &state, bool isEnigma2, bool oversized)
{
    receiver->setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
    receiver->clearFaults();
    if (oversized)
        receiver->setFault(isEnigma2 ? QStringLiteral("/web/epgservice") : QStringLiteral("/xml/serviceepg"),
                           sim::FaultKind::Oversized);
    QString reference;
    for (const auto &channel : receiver->bouquets().constFirst().channels)
        if (channel.name == Channel)
            reference = channel.reference;
    const QUrl url(Requests::serviceEPG(receiver->baseUrl(), isEnigma2, reference));
    const std::string target = url.path(QUrl::FullyEncoded).toStdString() + "?" + url.query(QUrl::FullyEncoded).toStdString();
    httplib::Client client("127.0.0.1", receiver->port());
    for (auto _ : state) {
        size_t received = 0;
        client.Get(target, [&received](const char *, size_t length) {
            received += length;
            return false; // the first piece is enough
        });
        if (received == 0) {
            state.SkipWithError("no answer");
            break;
        }
    }
    receiver->clearFaults();
}

void BM_TapToGuideRows_Enigma2(benchmark::State &s) { tapToGuideRows(s, true, false); }
void BM_TapToGuideRows_Enigma2_Oversized(benchmark::State &s) { tapToGuideRows(s, true, true); }
void BM_TapToGuideRows_Enigma1(benchmark::State &s) { tapToGuideRows(s, false, false); }
void BM_TapToGuideRows_Enigma1_Oversized(benchmark::State &s) { tapToGuideRows(s, false, true); }

BENCHMARK(BM_TapToGuideRows_Enigma2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TapToGuideRows_Enigma2_Oversized)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TapToGuideRows_Enigma1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TapToGuideRows_Enigma1_Oversized)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SimulatorFirstByte_Enigma2(benchmark::State &s) { firstByte(s, true, false); }
void BM_SimulatorFirstByte_Enigma2_Oversized(benchmark::State &s) { firstByte(s, true, true); }
void BM_SimulatorFirstByte_Enigma1(benchmark::State &s) { firstByte(s, false, false); }
void BM_SimulatorFirstByte_Enigma1_Oversized(benchmark::State &s) { firstByte(s, false, true); }

BENCHMARK(BM_SimulatorFirstByte_Enigma2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SimulatorFirstByte_Enigma2_Oversized)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SimulatorFirstByte_Enigma1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SimulatorFirstByte_Enigma1_Oversized)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return bench::runAgainstSimulatedReceiver(argc, argv, receiver);
}
