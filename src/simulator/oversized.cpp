/*
 * Generates very long lists one page at a time. Bouquets, channels and recordings are computed
 * from their position alone, so pages can be made separately and still join up. Guides come from
 * the data set through LazyGuide, which keeps the entries computed so far, while timer lists put
 * the receiver's own timers before the generated ones. The two paged functions hand paged() a
 * total and a callback that renders the half-open range [from, to).
 */
#include "oversized.h"

#include <algorithm>
#include <memory>

namespace sim {

// Rows [from, to) of the oversized lists.
QList<pages::ServiceRow> extraServices(bool bouquets, int from, int to)
{
    QList<pages::ServiceRow> rows;
    rows.reserve(to - from);
    // Numbers are one higher than positions: range [0, 2) gives rows 1 and 2. Channel 50 gets 8032
    // (0x8000 + 50) and 101 (0x100 + 50 / 50) in its reference.
    for (int i = from + 1; i <= to; ++i) {
        if (bouquets)
            rows << pages::ServiceRow {QStringLiteral("1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.extra%1.tv\" ORDER BY bouquet")
                                           .arg(i, 5, 10, QLatin1Char('0')),
                                       QStringLiteral("Extra bouquet %1").arg(i)};
        else
            rows << pages::ServiceRow {QStringLiteral("1:0:1:%1:%2:1:C00000:0:0:0:").arg(0x8000 + i, 0, 16).arg(0x100 + i / 50, 0, 16).toUpper(),
                                       QStringLiteral("Extra channel %1").arg(i, 5, 10, QLatin1Char('0'))};
    }
    return rows;
}

QList<SimulatedReceiver::Movie> extraMovies(qint64 now, int from, int to)
{
    QList<SimulatedReceiver::Movie> list;
    list.reserve(to - from);
    for (int i = from + 1; i <= to; ++i) {
        SimulatedReceiver::Movie m;
        m.title = QStringLiteral("Recording %1").arg(i, 5, 10, QLatin1Char('0'));
        m.fileName = QStringLiteral("/media/hdd/movie/extra/%1.ts").arg(i, 5, 10, QLatin1Char('0'));
        m.reference = QStringLiteral("1:0:0:0:0:0:0:0:0:0:") + m.fileName;
        m.channel = QStringLiteral("Das Erste HD");
        m.description = QStringLiteral("Generated");
        // Each recording is an hour older than the one before, so the list runs from newest to
        // oldest.
        m.time = now - qint64(i) * 3600;
        m.lengthSeconds = 1800 + i % 600;
        m.fileSize = 1000000000LL + i;
        list << m;
    }
    return list;
}

// Keeps a reference to data and the bare meta pointer, so both must outlive this object.
LazyGuide::LazyGuide(const data::DataSet &data, const data::ChannelMeta *meta, qint64 now, int count)
    : m_data(data), m_meta(meta), m_now(now), m_count(count)
{
}

QList<SimulatedReceiver::Event> LazyGuide::events(int from, int to)
{
    grow(to);
    QList<SimulatedReceiver::Event> out;
    // The guide may hold fewer entries than asked for, so a page can come out short or empty.
    for (int i = from; i < to && i < int(m_entries.size()); ++i)
        out << m_data.event(m_entries[size_t(i)]);
    return out;
}

void LazyGuide::grow(int to)
{
    if (m_complete || to <= int(m_entries.size()))
        return;
    // With a count of 10,000, a first page up to 100 computes 256 entries, and a later one up to
    // 300 computes 512.
    const int want = std::min(m_count, std::max({to, 2 * int(m_entries.size()), 256}));
    m_entries = m_data.guide(*m_meta, m_now, want);
    // Fewer entries than wanted means the guide has run out, so later calls do not compute it
    // again.
    m_complete = want == m_count || int(m_entries.size()) < want;
}

// One channel's oversized guide as Enigma2 event rows.
Answer pagedEventList(const data::DataSet &data, const data::ChannelMeta *meta, const QString &reference, qint64 now,
                      int count)
{
    // Shared, so copies of the callback use the same entries and each page builds on the earlier
    // ones.
    auto guide = std::make_shared<LazyGuide>(data, meta, now, count);
    const QString name = meta->name;
    return paged(count, [guide, reference, name, now](int from, int to) {
        QList<pages::EventRow> rows;
        for (const SimulatedReceiver::Event &e : guide->events(from, to))
            rows << pages::EventRow {e, reference, name};
        return pages::e2EventList(rows, now);
    });
}

Answer pagedTimerList(const QList<SimulatedReceiver::Timer> &timers, const QStringList &names, const QString &channel,
                      const QString &channelName, qint64 now, int extra, bool eventIds, TimerListWriter write,
                      const char *type)
{
    // Captures copies of the lists, since the callback can run after the caller's are gone.
    return paged(int(timers.size()) + extra, [=](int from, int to) {
        QList<SimulatedReceiver::Timer> page;
        QStringList pageNames;
        for (int i = from; i < to; ++i) {
            if (i < timers.size()) {
                page << timers.at(i);
                pageNames << names.at(i);
                continue;
            }
            // With 3 own timers, position 3 is made-up timer 0, which starts at now and lasts 1800
            // seconds.
            const int n = i - int(timers.size());
            page << SimulatedReceiver::Timer {channel, QStringLiteral("Timer %1").arg(n), QString(),
                                              eventIds ? QString::number(n) : QString(), now + n * 3600,
                                              now + n * 3600 + 1800};
            pageNames << channelName;
        }
        return write(page, pageNames, now);
    }, type);
}

} // namespace sim
