// The streaming readers (guide, now/next, movies, timers): the same bytes parsed whole and fed in
// two pieces (cut where the input's second byte says) give the same records and the same verdict.
// The first byte picks the reader.
#include "epgnownextxmlreader.h"
#include "eventxmlreader.h"
#include "moviexmlreader.h"
#include "threads.h"
#include "timerlistxmlreader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

namespace {

// An absent value gives "-" and a present one is bracketed, so an empty text ("[]") and a text
// that is itself a dash ("[-]") both stay distinct from absence.
QString text(const std::optional<QString> &v)
{
    return v ? QLatin1Char('[') + *v + QLatin1Char(']') : QStringLiteral("-");
}

// Seventeen significant digits tell any two different doubles apart, so a time that is off by its
// last bit still shows up in the comparison.
QString number(const std::optional<double> &v)
{
    return v ? QString::number(*v, 'g', 17) : QStringLiteral("-");
}

QString describe(const Event &e)
{
    return QStringList {text(e.eit()), number(e.begin()), number(e.end()), text(e.title()), text(e.sdescription()),
                        text(e.edescription()), text(e.sref()), text(e.sname())}
        .join(QLatin1Char('|'));
}

QString describe(const Movie &m)
{
    return QStringList {text(m.sref()), text(m.sname()), number(m.time()), text(m.title()), text(m.sdescription()),
                        text(m.edescription()), QString::number(m.length()), QString::number(m.size()),
                        m.tags() ? m.tags()->join(QLatin1Char(',')) : QStringLiteral("-")}
        .join(QLatin1Char('|'));
}

QString describe(const ListedTimer &t)
{
    return QStringList {text(t.title()), text(t.serviceReference()), text(t.eit()), number(t.begin()),
                        number(t.end()), QString::number(t.state()), t.valid() ? QStringLiteral("valid") : QString()}
        .join(QLatin1Char('|'));
}

// The readers post their records to the main queue only once a parse is over, so the handler runs
// here and not inside parseXMLData.
void drain()
{
    while (MainQueue::pending() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The records delivered for these pieces, then the verdict.
template<typename Reader, typename Record>
QStringList read(const QList<QByteArray> &pieces)
{
    QObject target;
    QStringList out;
    // The handler holds a reference to the local list, so the queue has to be drained before this
    // function returns.
    auto reader = Reader::initWithTarget(&target, [&out](const std::shared_ptr<Record> &record) {
        out << (record ? describe(*record) : QStringLiteral("null"));
    });
    QString error;
    reader->parseXMLData(pieces, &error);
    drain();
    // Only the verdict is compared, not the wording of the error; parseXMLData leaves the text
    // empty unless the parse failed.
    out << (error.isEmpty() ? QStringLiteral("read") : QStringLiteral("failed"));
    return out;
}

template<typename Reader, typename Record>
void compare(const QByteArray &xml, qsizetype cut)
{
    const QStringList whole = read<Reader, Record>({xml});
    const QStringList pieces = read<Reader, Record>({xml.left(cut), xml.mid(cut)});
    if (qEnvironmentVariableIsSet("FUZZ_SHOW"))
        qWarning() << whole << pieces;
    if (whole != pieces)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // QCoreApplication keeps references to argc and argv, so they are static like the one
    // application that serves every run.
    static int argc = 1;
    static char name[] = "fuzz_streamreaders";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    if (size < 2)
        return 0;
    const QByteArray xml(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    // Scales the byte to the whole length, both ends included: 0 leaves the first piece empty, 255
    // the second, and 128 cuts 1000 bytes at 501.
    const qsizetype cut = xml.isEmpty() ? 0 : qsizetype(data[1]) * xml.size() / 255;
    // Only the low two bits count, so every byte picks a reader: 7 gives 3, the timers.
    switch (data[0] & 3) {
    case 0: compare<EnigmaEventXMLReader, Event>(xml, cut); break;
    case 1: compare<EpgNowNextXMLReader, Event>(xml, cut); break;
    case 2: compare<MovieXMLReader, Movie>(xml, cut); break;
    default: compare<TimerListXMLReader, ListedTimer>(xml, cut); break;
    }
    return 0;
}
