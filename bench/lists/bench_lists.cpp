// The timer list and the movie list at 100, 1,000 and 10,000 records on the simulated Enigma2
// receiver: a reading started as the screen's refresh or appearance starts it, until its rows are
// in the table model and the first row's cell is built, against the floor, a bare GET of the same
// answer read through QXmlStreamReader's token loop. The two alternate within each iteration
// (which goes first alternates too); the figures are the medians of the per-pair ratios with
// p10 and p90, and the growth of the resident set over the run.
#include "benchreceiver.h"
#include "benchstats.h"
#include "connectionstatus.h"
#include "kelvarotest.h"
#include "movielistviewcontroller.h"
#include "requests.h"
#include "simulatedreceiver.h"
#include "timerlistviewcontroller.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

namespace {

// Each benchmark loads the shared simulated receiver with its records, opens the list screen once
// so that its first load is over, and then collects one pair of times per iteration. One half of
// the pair drives the screen and pumps GUI events until the table has settled; the other fetches
// the same address with a plain HTTP client and parses the answer. The pairs end up in three
// parallel vectors, which are turned into counters after the loop. Both benchmarks use this
// receiver pointer without a check, so it has to be set before they run.
sim::SimulatedReceiver *receiver = nullptr;

// Reads the second field of statm, the resident pages, and scales it by the page size: 25600 pages
// of 4096 bytes give 100. Returns 0 when the file can't be opened or has too few fields.
double residentMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// The floor: the answer over a plain client, read token by token as it arrives; with a record
// limit, the transfer stops at that many `record` elements, as the movie reader stops at its 100th.
double bareFetchAndParse(httplib::Client &client, const std::string &target, int limit = 0)
{
    // Returns milliseconds, or -1 when the transfer fails before the record limit is reached.
    QElapsedTimer clock;
    clock.start();
    QXmlStreamReader reader;
    int records = 0;
    const auto ok = client.Get(target, [&](const char *data, size_t length) {
        reader.addData(QByteArray(data, qsizetype(length)));
        // atEnd() also turns true when a piece ends in the middle of the document; the next
        // addData() lets the reader carry on from there, so pieces may be cut anywhere.
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            // The limit is tested before the increment, so without a limit nothing is counted.
            // With 100, the start tag of the 100th movie ends the transfer and its content is
            // never parsed.
            if (token == QXmlStreamReader::StartElement && reader.qualifiedName() == u"e2movie" && limit > 0
                && ++records >= limit)
                return false;
            if (token == QXmlStreamReader::Characters)
                benchmark::DoNotOptimize(reader.text().size());
        }
        return true;
    });
    // Stopping from the callback makes the client report a failure too, so a failed result counts
    // as an error only if the limit was not reached.
    if (!ok && (limit == 0 || records < limit))
        return -1;
    return double(clock.nsecsElapsed()) / 1e6;
}

// The row count alone is not enough: it can still match from the previous reading. The queue must
// also be empty and no background work running. Gives up with false after 60 seconds.
bool waitUntil(const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(60000);
    while (!(done() && MainQueue::pending() == 0 && Background::running() == 0) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return !deadline.hasExpired();
}

std::string targetOf(const QString &url)
{
    const QUrl u(url);
    // The client already has host and port, so only the encoded path and query remain; the "?" is
    // added only when there is a query.
    return u.path(QUrl::FullyEncoded).toStdString() + (u.hasQuery() ? "?" + u.query(QUrl::FullyEncoded).toStdString() : "");
}

void report(benchmark::State &state, const std::vector<double> &ratios, const std::vector<double> &floors,
            const std::vector<double> &taps, double rssBefore, int rows)
{
    state.counters["ratio_p50"] = bench::quantile(ratios, 0.5);
    state.counters["ratio_p10"] = bench::quantile(ratios, 0.1);
    state.counters["ratio_p90"] = bench::quantile(ratios, 0.9);
    state.counters["tap_ms"] = bench::quantile(taps, 0.5);
    state.counters["floor_ms"] = bench::quantile(floors, 0.5);
    // Measured at this call, so it must come before the receiver's state is reset. The caller's
    // starting value is taken after the screen's first load, which is therefore not part of the
    // growth.
    state.counters["rss_grow_MB"] = residentMB() - rssBefore;
    state.counters["rows"] = rows;
}

void timers(benchmark::State &state)
{
    const int n = int(state.range(0));
    receiver->clearFaults();
    receiver->resetState();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const auto &channels = receiver->bouquets().constFirst().channels;
    for (int i = 0; i < n; ++i) {
        sim::SimulatedReceiver::Timer t;
        // Cycles through the first bouquet's channels, which must not be empty.
        t.reference = channels.at(i % channels.size()).reference;
        t.name = QStringLiteral("Timer %1").arg(i);
        t.description = QStringLiteral("Timer %1 (short)").arg(i);
        // Timers start an hour ahead, 1800 s apart and 1500 s long, so none overlap: the first
        // ends at now + 5100, the second begins at now + 5400.
        t.begin = now + 3600 + qint64(i) * 1800;
        t.end = t.begin + 1500;
        receiver->addTimer(t);
    }
    ConnectionStatus::connectionStatus()->setActiveReceiver(receiver->hostAndPort(), QStringLiteral("root"),
                                                            QStringLiteral("pw"), true);
    auto *list = new TimerListViewController;
    NavigationController nav(list);
    KelvaroTest::appear(&nav);
    KelvaroTest::waitForIdle();
    httplib::Client client("127.0.0.1", receiver->port());
    const std::string target = targetOf(Requests::timerList(receiver->baseUrl(), true));
    const double rssBefore = residentMB();
    std::vector<double> ratios, floors, taps;
    int rows = 0;
    bool floorFirst = false;
    for (auto _ : state) {
        double floor = floorFirst ? bareFetchAndParse(client, target) : 0;
        // This clock covers the screen's reading alone, while the benchmark's own time also
        // includes the floor; tap_ms is the figure for the reading.
        QElapsedTimer clock;
        clock.start();
        list->fetchTimers();
        // The table counts one row more than there are timers: 101 for 100.
        if (!waitUntil([&] { return list->tableView()->count() == n + 1; })) {
            state.SkipWithError("the timers never reached the table");
            break;
        }
        benchmark::DoNotOptimize(list->tableView()->textAt({0, 0}));
        const double tap = double(clock.nsecsElapsed()) / 1e6;
        if (!floorFirst)
            floor = bareFetchAndParse(client, target);
        floorFirst = !floorFirst;
        rows = list->tableView()->numberOfRowsInSection(0);
        taps.push_back(tap);
        floors.push_back(floor);
        ratios.push_back(tap / floor);
    }
    report(state, ratios, floors, taps, rssBefore, rows);
    receiver->resetState();
}

void recordings(benchmark::State &state)
{
    const int n = int(state.range(0));
    receiver->resetState();
    receiver->clearFaults();
    receiver->setOversizedCount(n);
    receiver->setFault(QStringLiteral("/web/movielist"), sim::FaultKind::Oversized);
    ConnectionStatus::connectionStatus()->setActiveReceiver(receiver->hostAndPort(), QStringLiteral("root"),
                                                            QStringLiteral("pw"), true);
    auto *list = new MovieListViewController;
    NavigationController nav(list);
    KelvaroTest::appear(&nav);
    KelvaroTest::waitForIdle();
    httplib::Client client("127.0.0.1", receiver->port());
    const std::string target = targetOf(Requests::movieList(receiver->baseUrl(), true));
    const double rssBefore = residentMB();
    std::vector<double> ratios, floors, taps;
    // Up to 99 movies all appear; from 100 on there are 99 and one closing row. So 50 gives 50,
    // while 100, 1000 and 10000 all give 100.
    const int expected = std::min(n, 99) + (n > 99 ? 1 : 0);
    int rows = 0;
    bool floorFirst = false;
    for (auto _ : state) {
        double floor = floorFirst ? bareFetchAndParse(client, target, 100) : 0;
        state.PauseTiming();
        // The screen has to leave before it can appear again, and that part is kept out of the
        // benchmark's time.
        KelvaroTest::disappear(&nav);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        KelvaroTest::appear(&nav);
        if (!waitUntil([&] { return list->tableView()->count() == expected; })) {
            state.SkipWithError("the movies never reached the table");
            break;
        }
        // Building the first cell belongs to the reading, so it happens before the clock is read.
        benchmark::DoNotOptimize(list->tableView()->textAt({0, 0}));
        const double tap = double(clock.nsecsElapsed()) / 1e6;
        if (!floorFirst)
            floor = bareFetchAndParse(client, target, 100);
        floorFirst = !floorFirst;
        rows = list->tableView()->count();
        taps.push_back(tap);
        floors.push_back(floor);
        ratios.push_back(tap / floor);
    }
    report(state, ratios, floors, taps, rssBefore, rows);
    receiver->clearFaults();
}

// Even iteration counts give both orders the same share: 5 and 5 here, 10 and 10 for the movies.
BENCHMARK(timers)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(recordings)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAgainstSimulatedReceiver(argc, argv, receiver);
}
