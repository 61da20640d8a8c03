#pragma once

#include "answer.h"
#include "dataset.h"
#include "pages.h"
#include "simulatedreceiver.h"

#include <vector>

// The lists of the Oversized fault: made-up bouquets, channels, recordings and guides of any
// length, each written as its pages are asked for.
namespace sim {

// Rows [from, to) of the oversized lists: bouquets, or else channels.
QList<pages::ServiceRow> extraServices(bool bouquets, int from, int to);
QList<SimulatedReceiver::Movie> extraMovies(qint64 now, int from, int to);

// A long guide computed as its pages are asked for, so a paged answer's first records leave before
// the rest exist: a reader that stops at its record limit never waits for 10,000 entries.
class LazyGuide
{
public:
    LazyGuide(const data::DataSet &data, const data::ChannelMeta *meta, qint64 now, int count);
    QList<SimulatedReceiver::Event> events(int from, int to);

private:
    // At least the first `to` entries. The guide is computed from its start each time, so it grows
    // in doubling steps: all of it then costs at most about twice what it costs at once.
    void grow(int to);

    const data::DataSet &m_data;
    const data::ChannelMeta *m_meta;
    qint64 m_now;
    int m_count;
    std::vector<data::GuideEntry> m_entries;
    bool m_complete = false;
};

// A timer list as `write` writes it: the receiver's own `timers` (with their service names), then
// `extra` made-up ones on `channel`, one an hour from `now`, written as its pages are asked for.
// `eventIds`: the made-up timers carry event ids, as an Enigma2 list's do.
using TimerListWriter = QByteArray (*)(const QList<SimulatedReceiver::Timer> &timers, const QStringList &serviceNames,
                                       qint64 now);
Answer pagedTimerList(const QList<SimulatedReceiver::Timer> &timers, const QStringList &names, const QString &channel,
                      const QString &channelName, qint64 now, int extra, bool eventIds, TimerListWriter write,
                      const char *type);

// One channel's oversized guide as Enigma2 event rows.
Answer pagedEventList(const data::DataSet &data, const data::ChannelMeta *meta, const QString &reference, qint64 now,
                      int count);

} // namespace sim
