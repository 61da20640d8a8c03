// Reading service lists: the XML-to-record reader against a bare token loop over the same bytes,
// the memory a 10,000-service list takes, and (with the simulated receiver) fetching lists.
#include "connectionstatus.h"
#include "servicelists.h"
#include "xmltoobjectparser.h"

#include "benchstats.h"

#ifdef KELVARO_HAVE_SIMULATOR
#include "simulatedreceiver.h"
#endif

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>
#include <malloc.h>
#include <sys/resource.h>

namespace {

constexpr int ServiceCount = 10000;

// An Enigma2 channel list as the receiver sends it: tab-indented, "&" escaped.
QByteArray enigma2List(int count)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<e2servicelist>\n";
    for (int i = 0; i < count; ++i) {
        xml += "\t<e2service>\n\t\t<e2servicereference>1:0:19:" + QByteArray::number(0x1000 + i, 16).toUpper()
               + ":3FB:1:C00000:0:0:0:</e2servicereference>\n\t\t<e2servicename>"
               + (i % 7 == 0 ? QByteArray("Musik &amp; Clips ") : QByteArray("Astra Kanal "))
               + QByteArray::number(i) + "</e2servicename>\n\t</e2service>\n";
    }
    xml += "</e2servicelist>\n";
    return xml;
}

const QByteArray &document()
{
    static const QByteArray xml = enigma2List(ServiceCount);
    return xml;
}

double maxRssKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss); // kilobytes on Linux
}

double heapInUseBytes()
{
    return double(mallinfo2().uordblks);
}

void BM_TokenLoop(benchmark::State &state)
{
    const QByteArray &xml = document();
    qsizetype characters = 0;
    for (auto _ : state) {
        QXmlStreamReader reader(xml);
        reader.setNamespaceProcessing(false);
        int elements = 0;
        bench::readTokens(reader, elements, characters);
        benchmark::DoNotOptimize(elements);
    }
    benchmark::DoNotOptimize(characters);
    state.SetBytesProcessed(int64_t(state.iterations()) * xml.size());
    state.counters["services"] = ServiceCount;
    state.counters["max_rss_KiB"] = maxRssKiB();
}

void BM_XMLToObjectParser(benchmark::State &state)
{
    const QByteArray &xml = document();
    for (auto _ : state) {
        const E2ServiceList items =
            XMLToObjectParser().parseXMLAtData(xml, QStringLiteral("e2service")).itemsAs<e2service>();
        if (items.size() != ServiceCount)
            state.SkipWithError("wrong record count");
        benchmark::DoNotOptimize(items.constData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * xml.size());
    state.counters["services"] = ServiceCount;
    state.counters["max_rss_KiB"] = maxRssKiB();

    // What one parsed list holds on to once the reader is gone (outside the timed loop).
    const double before = heapInUseBytes();
    {
        const E2ServiceList held =
            XMLToObjectParser().parseXMLAtData(xml, QStringLiteral("e2service")).itemsAs<e2service>();
        state.counters["list_heap_KiB"] = (heapInUseBytes() - before) / 1024.0;
        state.counters["bytes_per_service"] = (heapInUseBytes() - before) / held.size();
    }
    state.counters["document_KiB"] = xml.size() / 1024.0;
}

// The order matters for max_rss_KiB (a process-wide peak): the bare loop runs first.
BENCHMARK(BM_TokenLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XMLToObjectParser)->Unit(benchmark::kMillisecond);

// One token loop over the list's bytes (the floor).
int tokenLoop(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    int elements = 0;
    qsizetype characters = 0;
    bench::readTokens(reader, elements, characters);
    benchmark::DoNotOptimize(characters);
    return elements;
}

// The reader and the bare token loop on the same bytes, interleaved (order swapped each
// iteration); the figure is the median of the per-iteration ratios, with its 10th and 90th
// percentiles as the spread.
void BM_ParseAgainstTokenLoop(benchmark::State &state)
{
    const QByteArray &xml = document();
    std::vector<double> parseMs, loopMs, ratios;
    auto parse = [&] {
        QElapsedTimer t;
        t.start();
        const E2ServiceList items =
            XMLToObjectParser().parseXMLAtData(xml, QStringLiteral("e2service")).itemsAs<e2service>();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        return items.size() == ServiceCount ? ms : -1.0;
    };
    auto loop = [&] {
        QElapsedTimer t;
        t.start();
        const int elements = tokenLoop(xml);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        return elements > ServiceCount ? ms : -1.0;
    };
    bool parseFirst = true;
    for (auto _ : state) {
        double p, b;
        if (parseFirst) {
            p = parse();
            b = loop();
        } else {
            b = loop();
            p = parse();
        }
        parseFirst = !parseFirst;
        if (p < 0 || b < 0) {
            state.SkipWithError("wrong record count");
            break;
        }
        state.SetIterationTime(p / 1e3);
        parseMs.push_back(p);
        loopMs.push_back(b);
        ratios.push_back(p / b);
    }
    if (ratios.empty())
        return;
    state.counters["parse_median_ms"] = bench::quantile(parseMs, 0.5);
    state.counters["loop_median_ms"] = bench::quantile(loopMs, 0.5);
    bench::reportSpread(state, "ratio", ratios);
}
BENCHMARK(BM_ParseAgainstTokenLoop)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_CutEnigma1Bouquet(benchmark::State &state)
{
    QString chunk = QStringLiteral("<reference>4097:7:0:1:0:0:0:0:0:0:</reference><name>Astra</name>");
    for (int i = 0; i < 1000; ++i)
        chunk += QStringLiteral("<service><reference>1:0:1:%1:3fb:1:c00000:0:0:0:</reference><name>Kanal %1 &amp; mehr</name>"
                                "<provider>SES</provider><orbital_position>192</orbital_position></service>")
                     .arg(i);
    chunk += QStringLiteral("</bouquet>");
    for (auto _ : state) {
        const ServiceList channels = ServiceLists::cutEnigma1Channels(chunk);
        if (channels.size() != 1000)
            state.SkipWithError("wrong channel count");
        benchmark::DoNotOptimize(channels.constData());
    }
    state.counters["channels"] = 1000;
}
BENCHMARK(BM_CutEnigma1Bouquet)->Unit(benchmark::kMillisecond);

#ifdef KELVARO_HAVE_SIMULATOR
// The services' share of a tap on the 1,000-channel bouquet: the channel-list request and its
// parse (form D) on a worker, against a receiver on this machine, the cache emptied each time.
void BM_FetchLargeBouquet(benchmark::State &state)
{
    sim::SimulatedReceiver receiver;
    if (!receiver.start()) {
        state.SkipWithError("simulated receiver did not start");
        return;
    }
    std::shared_ptr<e2service> largest;
    qsizetype expected = 0;
    for (const auto &bouquet : receiver.bouquets()) {
        if (bouquet.channels.size() > expected) {
            expected = bouquet.channels.size();
            largest = std::make_shared<e2service>();
            largest->setE2servicereference(bouquet.reference);
        }
    }
    for (auto _ : state) {
        ConnectionStatus::connectionStatus()->setEnigma2Channels(QHash<QString, E2ServiceList>());
        const ServiceLists::ChannelList channels = ServiceLists::channels(receiver.baseUrl(), largest);
        if (channels.count() != expected)
            state.SkipWithError("wrong channel count");
    }
    state.counters["channels"] = double(expected);
}
BENCHMARK(BM_FetchLargeBouquet)->Unit(benchmark::kMillisecond);

// Parsing while the answer arrives: a 10,000-service list from the receiver.
void BM_FetchOversizedList(benchmark::State &state)
{
    sim::SimulatedReceiver receiver;
    if (!receiver.start()) {
        state.SkipWithError("simulated receiver did not start");
        return;
    }
    receiver.setFault(QStringLiteral("/web/getservices"), sim::FaultKind::Oversized);
    qsizetype count = 0;
    for (auto _ : state) {
        ConnectionStatus::clearCache();
        count = ServiceLists::fetchBouquetList(receiver.baseUrl(), true).count();
    }
    state.counters["services"] = double(count);
    state.counters["max_rss_KiB"] = maxRssKiB();
}
BENCHMARK(BM_FetchOversizedList)->Unit(benchmark::kMillisecond);
#endif

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
