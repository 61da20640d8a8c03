// Peak memory on an endless answer, per kind of answer: one request of the kind, sent as the app
// sends it, to a simulated receiver whose answer never ends (the `endless` fault, at loopback
// speed), until the kind's size limit ends it (or the reader gives up earlier). The lists read
// while they arrive are read by the reader each screen uses (channels, guide, now/next, search,
// movies, timers), with references from the healthy receiver's own lists. Each kind runs in a
// child process of its own, which first sends the same request to a healthy receiver (so code,
// threads and connections are there), takes its resident size as the idle figure, then sends the
// request that never ends and reads its peak resident size (VmHWM). Figures: the kind's limit,
// idle and peak in MiB, the growth over idle in KiB (growth_KiB: the first endless answer, its
// failure path used for the first time; again_KiB: the same answer once more, after the peak is
// reset through /proc/self/clear_refs). BM_PaddedAnswerPeak does the same with an answer padded
// with blanks to exactly the kind's limit (the most it may send).
// Run: build/bench/bench_answer_memory
#include "currentchannel.h"
#include "epgnownextxmlreader.h"
#include "eventxmlreader.h"
#include "http.h"
#include "moviexmlreader.h"
#include "requests.h"
#include "servicecaches.h"
#include "servicelists.h"
#include "simulatedreceiver.h"
#include "timeractions.h"
#include "url.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

enum Kind {
    Key,
    Power,
    Zap,
    Timer,
    Session,
    CurrentChannelE2,
    CurrentChannelE1,
    ServiceListE1,
    BouquetListE2,
    // The lists read while they arrive (form D), each by the reader its screen uses.
    ChannelListE2,
    GuideE2,
    GuideE1,
    NowE2,
    SearchE2,
    MoviesE2,
    MoviesE1,
    TimersE2,
    TimersE1,
    KindCount
};

const char *const KindNames[KindCount] = {"key", "power", "zap", "timer", "session", "current_channel_e2",
                                          "current_channel_e1", "service_list_e1", "bouquet_list_e2",
                                          "channel_list_e2", "guide_e2", "guide_e1", "now_e2", "search_e2",
                                          "movies_e2", "movies_e1", "timers_e2", "timers_e1"};

const qsizetype Limits[KindCount] = {Http::MaxBytesCommand, Http::MaxBytesCommand, Http::MaxBytesCommand,
                                     Http::MaxBytesCommand, Http::MaxBytesCommand, Http::MaxBytesCurrentChannel,
                                     Http::MaxBytesCurrentChannel, Http::MaxBytesServiceList, Http::MaxBytesD,
                                     Http::MaxBytesD, Http::MaxBytesD, Http::MaxBytesD, Http::MaxBytesD,
                                     Http::MaxBytesD, Http::MaxBytesD, Http::MaxBytesD, Http::MaxBytesD,
                                     Http::MaxBytesD};

bool isEnigma1(int kind)
{
    return kind == CurrentChannelE1 || kind == ServiceListE1 || kind == GuideE1 || kind == MoviesE1
        || kind == TimersE1;
}

// References the list requests are sent with, taken from the healthy receiver's own lists.
struct References
{
    QString bouquet;
    QString channel;
};

References references(const QString &host, bool isEnigma2)
{
    const QString base = Url::baseUrl(QString(), QString(), host);
    References out;
    const ServiceLists::BouquetList bouquets = ServiceLists::fetchBouquetList(base, isEnigma2);
    if (bouquets.count() == 0)
        return out;
    const ServiceLists::Bouquet bouquet = bouquets.at(0);
    if (isEnigma2)
        out.bouquet = std::get<0>(bouquet)->e2servicereference().value_or(QString());
    const ServiceLists::ChannelList channels = ServiceLists::loadChannels(base, bouquet);
    for (qsizetype row = 0; row < channels.count() && out.channel.isEmpty(); ++row) {
        if (!channels.isSeparator(row))
            out.channel = channels.reference(row).value_or(QString());
    }
    return out;
}

// The records a reader hands over go nowhere; the reader still queues each to the GUI thread.
QObject &sink()
{
    static QObject target;
    return target;
}

template<typename Reader>
void readList(const std::optional<QString> &url)
{
    if (!url)
        return;
    std::unique_ptr<Reader> reader = Reader::initWithTarget(&sink(), [](const auto &) {});
    QString error;
    reader->parseXMLFileAtURL(*url, &error);
}

// What the app sends for the kind, by the same calls its screens make.
void send(int kind, const QString &host, const References &refs)
{
    const QString base = Url::baseUrl(QString(), QString(), host);
    switch (kind) {
    case Key: Http::sendA(Requests::remoteControl(base, true, QStringLiteral("352"))); break;
    case Power: Http::sendA(Requests::standby(base, true)); break;
    case Zap: Http::sendB(Requests::zap(base, true, QStringLiteral("1:0:19:283D:3FB:1:C00000:0:0:0:"))); break;
    case Timer: {
        Requests::TimerRequest timer;
        timer.serviceReference = QStringLiteral("1:0:19:283D:3FB:1:C00000:0:0:0:");
        timer.begin = 1797000000;
        timer.end = 1797003600;
        timer.name = QStringLiteral("Tagesschau");
        Http::sendB(Requests::timer(base, true, timer));
        break;
    }
    case Session: Http::probeSession(base); break;
    case CurrentChannelE2: CurrentChannel::query(base, true); break;
    case CurrentChannelE1: CurrentChannel::query(base, false); break;
    case ServiceListE1: ServiceLists::fetchBouquetList(base, false); break;
    case BouquetListE2: ServiceLists::fetchBouquetList(base, true); break;
    case ChannelListE2: {
        auto bouquet = std::make_shared<e2service>();
        bouquet->setE2servicereference(refs.bouquet);
        ServiceLists::loadChannels(base, ServiceLists::Bouquet(bouquet));
        break;
    }
    case GuideE2: readList<EnigmaEventXMLReader>(Requests::serviceEPG(base, true, refs.channel)); break;
    case GuideE1: readList<EnigmaEventXMLReader>(Requests::serviceEPG(base, false, refs.channel)); break;
    case NowE2:
        readList<EpgNowNextXMLReader>(Requests::nowNext(base, true, QStringLiteral("now"), refs.bouquet));
        break;
    case SearchE2: readList<EpgNowNextXMLReader>(Requests::epgSearch(base, true, QStringLiteral("Tagesschau"))); break;
    case MoviesE2: readList<MovieXMLReader>(Requests::movieList(base, true)); break;
    case MoviesE1: readList<MovieXMLReader>(Requests::movieList(base, false)); break;
    case TimersE2: TimerActions::fetchTimerlist(base, true, &sink(), [](const auto &) {}); break;
    case TimersE1: TimerActions::fetchTimerlist(base, false, &sink(), [](const auto &) {}); break;
    default: break;
    }
    // The records queued to the GUI thread are handed over (and dropped) before anything is measured.
    QCoreApplication::sendPostedEvents();
}

// A figure of /proc/self/status, in KiB.
long statusKiB(const char *field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

int child(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int kind = QByteArray(argv[2]).toInt();
    const References refs = kind >= ChannelListE2 ? references(QString::fromLatin1(argv[3]), !isEnigma1(kind)) : References();
    send(kind, QString::fromLatin1(argv[3]), refs); // the healthy receiver
    ServiceCaches::instance()->clear(); // the list is fetched again, not taken from the cache
    const long idle = statusKiB("VmRSS:");
    send(kind, QString::fromLatin1(argv[4]), refs); // the endless one
    const long peak = statusKiB("VmHWM:");
    // Once more, after the peak is reset: the same answer again, without the first use of its code.
    const long idleAgain = statusKiB("VmRSS:");
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly) && clear.write("5") == 1) {
        clear.close();
        send(kind, QString::fromLatin1(argv[4]), refs);
        std::printf("%ld %ld %ld %ld\n", idle, peak, idleAgain, statusKiB("VmHWM:"));
    } else {
        std::printf("%ld %ld\n", idle, peak);
    }
    return 0;
}

struct Receivers
{
    sim::SimulatedReceiver healthy[2];
    sim::SimulatedReceiver endless[2];
    sim::SimulatedReceiver padded[2]; // the answer, then blanks up to the kind's limit

    Receivers()
    {
        for (int e1 = 0; e1 < 2; ++e1) {
            const sim::Firmware firmware = e1 ? sim::Firmware::Enigma1 : sim::Firmware::Enigma2;
            healthy[e1].setFirmware(firmware);
            endless[e1].setFirmware(firmware);
            endless[e1].setFault(QStringLiteral("/"), sim::FaultKind::Endless);
            padded[e1].setFirmware(firmware);
            padded[e1].setFault(QStringLiteral("/"), sim::FaultKind::Padded);
            // A few timers, so the timer list has a middle for the endless text to start in.
            for (sim::SimulatedReceiver *receiver : {&healthy[e1], &endless[e1], &padded[e1]}) {
                for (int i = 0; i < 8; ++i) {
                    sim::SimulatedReceiver::Timer timer;
                    timer.reference = QStringLiteral("1:0:19:283D:3FB:1:C00000:0:0:0:");
                    timer.name = QStringLiteral("Tagesschau %1").arg(i);
                    timer.begin = QDateTime::currentSecsSinceEpoch() + 86400 + i * 7200;
                    timer.end = timer.begin + 900;
                    receiver->addTimer(timer);
                }
            }
            healthy[e1].start();
            endless[e1].start();
            padded[e1].start();
        }
    }
};

Receivers &receivers()
{
    static Receivers r;
    return r;
}

void measure(benchmark::State &state, bool padded)
{
    const int kind = int(state.range(0));
    state.SetLabel(KindNames[kind]);
    Receivers &r = receivers();
    const int e1 = isEnigma1(kind) ? 1 : 0;
    sim::SimulatedReceiver &faulty = padded ? r.padded[e1] : r.endless[e1];
    // The session probe is answered only by a receiver in session mode.
    r.healthy[e1].setSessionMode(kind == Session);
    faulty.setSessionMode(kind == Session);
    faulty.setPaddedBytes(Limits[kind]);
    long idle = 0, peak = 0, idleAgain = 0, peakAgain = 0;
    for (auto _ : state) {
        QProcess process;
        process.setProgram(QCoreApplication::applicationFilePath());
        process.setArguments({QStringLiteral("--child"), QString::number(kind), r.healthy[e1].hostAndPort(),
                              faulty.hostAndPort()});
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        if (!process.waitForFinished(120000) || process.exitCode() != 0) {
            state.SkipWithError("the child did not finish");
            return;
        }
        const QList<QByteArray> figures = process.readAllStandardOutput().trimmed().split(' ');
        idle = figures.value(0).toLong();
        peak = figures.value(1).toLong();
        idleAgain = figures.value(2).toLong();
        peakAgain = figures.value(3).toLong();
    }
    state.counters["limit_KiB"] = double(Limits[kind]) / 1024;
    state.counters["idle_MiB"] = double(idle) / 1024;
    state.counters["peak_MiB"] = double(peak) / 1024;
    state.counters["growth_KiB"] = double(peak - idle);
    if (peakAgain)
        state.counters["again_KiB"] = double(peakAgain - idleAgain);
}

void BM_EndlessAnswerPeak(benchmark::State &state)
{
    measure(state, false);
}
BENCHMARK(BM_EndlessAnswerPeak)->DenseRange(0, KindCount - 1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The answer padded with blanks after its end, to exactly the kind's limit: a whole answer, the
// most the kind may send.
void BM_PaddedAnswerPeak(benchmark::State &state)
{
    measure(state, true);
}
BENCHMARK(BM_PaddedAnswerPeak)->DenseRange(0, KindCount - 1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && QByteArray(argv[1]) == "--child")
        return child(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
