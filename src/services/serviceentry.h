#pragma once

#include "e2service.h"
#include "service.h"

#include <QString>
#include <optional>

// What a bouquet entry is, read from the second field of its reference, where the receiver keeps
// its flags as a decimal bit set: 64 marks a heading inside the bouquet (not a channel), 512 an
// entry the user hid. The same rule holds for both firmwares' records.
namespace ServiceEntry {

enum class Kind { Channel, Separator, Hidden };

// A reference without a readable second field (none, empty, not a number) is a channel. A hidden
// heading is hidden.
Kind kindOf(const std::optional<QString> &reference);

inline bool isSeparator(const std::optional<QString> &reference) { return kindOf(reference) == Kind::Separator; }
inline bool isHidden(const std::optional<QString> &reference) { return kindOf(reference) == Kind::Hidden; }

inline bool isSeparator(const e2service &entry) { return isSeparator(entry.e2servicereference()); }
inline bool isSeparator(const service &entry) { return isSeparator(entry.reference()); }
inline bool isHidden(const e2service &entry) { return isHidden(entry.e2servicereference()); }
inline bool isHidden(const service &entry) { return isHidden(entry.reference()); }

} // namespace ServiceEntry
