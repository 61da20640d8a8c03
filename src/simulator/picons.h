#pragma once

#include "simulatedreceiver.h"

#include <QByteArray>
#include <QString>

// The channel logos the simulated receiver holds in its picon folder: a fixed set of files, each
// stored under the name a picon pack would give it (the reference form, a fallback of it, or the
// name form), so a client has to walk the fallbacks to find some of them.
namespace sim::picons {

// The picon file (without ".png") stored for a channel, or an empty text when it has none.
QString fileFor(const QString &reference);
// The PNG of a stored file, drawn on request; empty when no such file is stored.
QByteArray png(const QString &fileName);
// The answer of /api/getservices?sRef=BOUQUET: every service of the bouquet; with picon=1 each also
// names its picon path, or the interface's default image for one without a picon.
QByteArray servicesJson(const QList<SimulatedReceiver::Channel> &channels, bool withPicons);

} // namespace sim::picons
