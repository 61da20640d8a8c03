// The service guide reader over HTTP: a 10,000-event answer against a 100-event one. The reader
// stops (and stops the transfer) at its record limit, so the two should cost about the same.
// Both answers come from a local server in the receivers' own shape, sent as they do (no
// compression, with a Content-Length).
#include "event.h"
#include "eventxmlreader.h"
#include "threads.h"

#include <QCoreApplication>
#include <QDateTime>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <thread>

namespace {

std::string guide(int count)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<e2eventlist>\n";
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        out += "\t<e2event>\n\t\t<e2eventid>" + std::to_string(40000 + i) + "</e2eventid>\n";
        out += "\t\t<e2eventstart>" + std::to_string(now + i * 1800) + "</e2eventstart>\n";
        out += "\t\t<e2eventduration>1800</e2eventduration>\n";
        out += "\t\t<e2eventcurrenttime>" + std::to_string(now) + "</e2eventcurrenttime>\n";
        out += "\t\t<e2eventtitle>Tagesschau &amp; Wetter " + n + "</e2eventtitle>\n";
        out += "\t\t<e2eventdescription>Nachrichten</e2eventdescription>\n";
        out += "\t\t<e2eventdescriptionextended>Die wichtigsten Meldungen des Tages, mit Berichten aus dem In- und "
               "Ausland, dem Sport und dem Wetter f\xc3\xbcr morgen.</e2eventdescriptionextended>\n";
        out += "\t\t<e2eventservicereference>1:0:19:283D:3FB:1:C00000:0:0:0:</e2eventservicereference>\n";
        out += "\t\t<e2eventservicename>Das Erste HD</e2eventservicename>\n";
        out += "\t\t<e2eventgenre id=\"32\">Nachrichten</e2eventgenre>\n\t</e2event>\n";
    }
    return out + "</e2eventlist>\n";
}

class GuideServer
{
public:
    GuideServer()
    {
        for (int count : {100, 10000}) {
            const std::string body = guide(count);
            m_server.Get("/web/epgservice" + std::to_string(count), [body](const httplib::Request &, httplib::Response &res) {
                res.set_content_provider(body.size(), "text/xml", [&body](size_t offset, size_t length, httplib::DataSink &sink) {
                    return sink.write(body.data() + offset, std::min<size_t>(length, 64 * 1024));
                });
            });
        }
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~GuideServer()
    {
        m_server.stop();
        m_thread.join();
    }
    QString url(int count) const
    {
        return QStringLiteral("http://127.0.0.1:%1/web/epgservice%2").arg(m_port).arg(count);
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

GuideServer &server()
{
    static GuideServer instance;
    return instance;
}

class Sink : public QObject
{
public:
    void add(std::shared_ptr<Event> event) { events += event ? 1 : 0; }
    int events = 0;
};

// From the call to the last delivered event, as the guide screen sees it.
void BM_ServiceGuideReader(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString url = server().url(count);
    for (auto _ : state) {
        Sink sink;
        QString error;
        auto reader = EnigmaEventXMLReader::initWithTarget(&sink, &Sink::add);
        reader->parseXMLFileAtURL(url, &error);
        while (MainQueue::pending() > 0)
            QCoreApplication::processEvents();
        if (sink.events != 100) // 99 events and the error row, in both cases
            state.SkipWithError("unexpected number of rows");
    }
}
BENCHMARK(BM_ServiceGuideReader)->ArgName("events")->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
