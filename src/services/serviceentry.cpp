/*
 * Classifies a bouquet entry by the number between the first two colons of its reference, falling
 * back to a channel when none can be read.
 */
#include "serviceentry.h"

#include <QStringView>

namespace ServiceEntry {

namespace {

constexpr unsigned MarkerFlag = 64;
constexpr unsigned InvisibleFlag = 512;

} // namespace

Kind kindOf(const std::optional<QString> &reference)
{
    if (!reference)
        return Kind::Channel;
    const QStringView text(*reference);
    const qsizetype first = text.indexOf(QLatin1Char(':'));
    if (first < 0)
        return Kind::Channel;
    const qsizetype second = text.indexOf(QLatin1Char(':'), first + 1);
    bool ok = false;
    // For "1:64:0", first is 1 and second is 4, so the two characters from index 2 give 64.
    const unsigned flags = text.sliced(first + 1, (second < 0 ? text.size() : second) - first - 1).toUInt(&ok);
    if (!ok)
        return Kind::Channel;
    if (flags & InvisibleFlag)
        return Kind::Hidden;
    if (flags & MarkerFlag)
        return Kind::Separator;
    return Kind::Channel;
}

} // namespace ServiceEntry
