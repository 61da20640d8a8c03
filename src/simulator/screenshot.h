#pragma once

#include <QByteArray>
#include <QString>

namespace sim {

// The "TV picture" as a JPEG: a test card in the channel's colours with its name and the time.
// Text needs fonts, and fonts need a QGuiApplication; without one the picture has no lettering.
QByteArray screenshotJpeg(const QString &channelName, bool inStandby, quint64 seed);

} // namespace sim
