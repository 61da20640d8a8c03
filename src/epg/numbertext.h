#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// Lenient reading of the figures receivers send as text. Nothing is reported for bad text; the
// decimal point is always ".", whatever the user's locale. An absent text reads as 0.
namespace NumberText {

// Leading white space skipped, then the longest prefix that forms a decimal floating-point number
// (sign, digits, fraction, exponent); 0 when there is none. "90.5" is 90.5, " 500xyz" is 500.
double leadingDouble(const std::optional<QString> &text);

// Leading white space skipped, then an optional sign and the decimal digits after it; 0 when the
// text does not begin so. Out of range saturates at the type's limits. "45:30" is 45.
qint64 leadingInteger64(const std::optional<QString> &text);
qint32 leadingInteger32(const std::optional<QString> &text);

} // namespace NumberText
