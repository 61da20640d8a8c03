#pragma once

#include "simulatedreceiver.h"

#include <QHash>
#include <vector>

// The simulated receiver's fixed data: bouquets, channels, recordings and the programme guide.
// Built once; read-only afterwards, so every server thread may read it without a lock.
namespace sim::data {

struct ChannelMeta
{
    QString name;
    QString provider;
    int orbitalPosition = 192;
    bool separator = false;
    bool hasGuide = true;
    quint64 seed = 0;
    // A programme that airs only here, every day in the slot running at that local hour.
    int dailyProgramme = -1;
    int dailyHour = 0;
};

struct Programme
{
    QString title;
    QString description;
    QString extended;
    QString genre;
};

// One guide entry; its texts are those of `programmes()[programme]`.
struct GuideEntry
{
    quint32 id = 0;
    qint64 start = 0;
    int duration = 0;
    int programme = 0;
};

class DataSet
{
public:
    static const DataSet &instance();

    const QList<SimulatedReceiver::Bouquet> &bouquets() const { return m_bouquets; }
    const SimulatedReceiver::Bouquet *bouquet(const QString &reference) const;
    const ChannelMeta *channel(const QString &reference) const;
    // Every distinct channel reference, in bouquet order.
    const QStringList &allChannels() const { return m_allChannels; }
    // The recordings on a fresh disk; times are relative to `now`.
    QList<SimulatedReceiver::Movie> movies(qint64 now) const;

    const std::vector<Programme> &programmes() const { return m_programmes; }
    // The guide of a channel around `now`: from this time yesterday to three days ahead, in
    // broadcast days from 05:00 to 05:00 local time, so one programme always runs across local
    // midnight. With `count` > 0 exactly that many consecutive entries from the same start instead.
    std::vector<GuideEntry> guide(const ChannelMeta &channel, qint64 now, int count = 0) const;
    // The entry running at `now` (offset 0) or the one after it (offset 1); none without a guide.
    std::optional<GuideEntry> nowNext(const ChannelMeta &channel, qint64 now, int offset) const;

    SimulatedReceiver::Event event(const GuideEntry &entry) const;

private:
    DataSet();

    QList<SimulatedReceiver::Bouquet> m_bouquets;
    QHash<QString, int> m_bouquetIndex;
    QHash<QString, ChannelMeta> m_channels;
    QStringList m_allChannels;
    std::vector<Programme> m_programmes;
    int m_commonProgrammes = 0; // the first ones, drawn at random; the rest air on one channel only
};

} // namespace sim::data
