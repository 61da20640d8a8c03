#pragma once

// For tests against the simulated receiver (they link kelvaro_simulator).
#include "simulatedreceiver.h"

#include <QStringList>

namespace KelvaroTest {

// A base URL that nobody answers: a port that was free a moment ago.
inline QString refusingBase()
{
    sim::SimulatedReceiver probe;
    if (!probe.start())
        return QStringLiteral("http://127.0.0.1:1");
    const QString base = probe.baseUrl();
    probe.stop();
    return base;
}

// Every entry's name in the bouquet's order, separators and hidden entries included.
inline QStringList namesOf(const sim::SimulatedReceiver::Bouquet &bouquet)
{
    QStringList names;
    for (const sim::SimulatedReceiver::Channel &channel : bouquet.channels)
        names << channel.name;
    return names;
}

// The rows a channel screen shows for the bouquet: every entry in order, headings included, but
// not those the user hid (flags field 512).
inline QStringList shownNamesOf(const sim::SimulatedReceiver::Bouquet &bouquet)
{
    QStringList names;
    for (const sim::SimulatedReceiver::Channel &channel : bouquet.channels)
        if (channel.reference.section(QLatin1Char(':'), 1, 1) != QLatin1String("512"))
            names << channel.name;
    return names;
}

// The bouquet's channel of that name; one with an empty reference when it has none.
inline sim::SimulatedReceiver::Channel channelNamed(const sim::SimulatedReceiver::Bouquet &bouquet, const QString &name)
{
    for (const sim::SimulatedReceiver::Channel &channel : bouquet.channels)
        if (channel.name == name)
            return channel;
    return {};
}

// The references of the first bouquet's channels, separators (type 64) left out.
inline QStringList channelReferences(const sim::SimulatedReceiver &receiver)
{
    QStringList references;
    for (const sim::SimulatedReceiver::Channel &channel : receiver.bouquets().constFirst().channels)
        if (!channel.reference.startsWith(QLatin1String("1:64:")))
            references << channel.reference;
    return references;
}

// The titles of the receiver's recordings, in its order.
inline QStringList titlesOf(const QList<sim::SimulatedReceiver::Movie> &movies)
{
    QStringList titles;
    for (const sim::SimulatedReceiver::Movie &movie : movies)
        titles << movie.title;
    return titles;
}

// A timer on the channel `reference` named `name`, with a short description and an event id.
inline sim::SimulatedReceiver::Timer timerOn(const QString &reference, const QString &name, qint64 begin, qint64 end)
{
    sim::SimulatedReceiver::Timer t;
    t.reference = reference;
    t.name = name;
    t.description = name + QStringLiteral(" (short)");
    t.eit = QStringLiteral("77");
    t.begin = begin;
    t.end = end;
    return t;
}

} // namespace KelvaroTest
