/*
 * Reads the number at the start of a text and ignores what follows it. leadingDouble() copies the
 * accepted characters into a plain string and has from_chars convert them, which does not depend
 * on the locale. leadingInteger64() builds the value digit by digit, and leadingInteger32()
 * narrows that result.
 */
#include "numbertext.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

bool isAsciiDigit(QChar c)
{
    // QChar::isDigit() would also accept digits of other scripts, which the casts to char and the
    // subtraction of '0' further down cannot handle.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

qsizetype skipSpace(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i;
}

} // namespace

namespace NumberText {

double leadingDouble(const std::optional<QString> &text)
{
    if (!text)
        return 0.0;
    const QString &s = *text;
    qsizetype i = skipSpace(s);
    std::string number;
    if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-'))) {
        // from_chars takes a minus but no plus, so a plus is skipped without being copied.
        if (s.at(i) == QLatin1Char('-'))
            number += '-';
        ++i;
    }
    qsizetype digits = 0;
    while (i < s.size() && isAsciiDigit(s.at(i))) {
        number += char(s.at(i).unicode());
        ++i;
        ++digits;
    }
    if (i < s.size() && s.at(i) == QLatin1Char('.')) {
        std::string fraction = ".";
        qsizetype j = i + 1;
        while (j < s.size() && isAsciiDigit(s.at(j))) {
            fraction += char(s.at(j).unicode());
            ++j;
            ++digits;
        }
        // One digit on either side of the point is enough: "5." and ".5" are numbers, a lone "."
        // is not.
        if (digits > 0) {
            number += fraction;
            i = j;
        }
    }
    if (digits == 0)
        return 0.0;
    // An exponent counts only when at least one digit follows the "e" and its sign.
    if (i < s.size() && (s.at(i) == QLatin1Char('e') || s.at(i) == QLatin1Char('E'))) {
        std::string exponent = "e";
        qsizetype j = i + 1;
        if (j < s.size() && (s.at(j) == QLatin1Char('+') || s.at(j) == QLatin1Char('-'))) {
            exponent += char(s.at(j).unicode());
            ++j;
        }
        const qsizetype firstDigit = j;
        while (j < s.size() && isAsciiDigit(s.at(j))) {
            exponent += char(s.at(j).unicode());
            ++j;
        }
        if (j > firstDigit)
            number += exponent;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    Q_UNUSED(end);
    // from_chars leaves value untouched on a range error, so the sign of the exponent decides:
    // "1e999" becomes infinity, "-1e-999" becomes -0.0.
    if (error == std::errc::result_out_of_range) {
        // Too large reads as infinity, too small as zero, as strtod has it.
        const bool negative = number.front() == '-';
        const auto e = number.find('e');
        const bool tiny = e != std::string::npos && e + 1 < number.size() && number[e + 1] == '-';
        if (tiny)
            return negative ? -0.0 : 0.0;
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    return value;
}

qint64 leadingInteger64(const std::optional<QString> &text)
{
    if (!text)
        return 0;
    const QString &s = *text;
    qsizetype i = skipSpace(s);
    bool negative = false;
    if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-'))) {
        negative = s.at(i) == QLatin1Char('-');
        ++i;
    }
    // Accumulated as a negative number, whose range reaches one further than the positive one.
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    bool saturated = false;
    for (; i < s.size() && isAsciiDigit(s.at(i)); ++i) {
        const int digit = s.at(i).unicode() - '0';
        // The remaining digits are passed over, as the result is already at the limit.
        if (saturated)
            continue;
        // Tests for overflow before it happens; the division truncates toward zero, which makes
        // the bound exact. With value at -922337203685477580, a digit 8 passes and lands exactly
        // on min, while a 9 saturates.
        if (value < (min + digit) / 10) {
            saturated = true;
            value = min;
            continue;
        }
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // The minimum has no positive counterpart, so negating it would overflow; 9223372036854775808
    // and above end here.
    if (value == min)
        return std::numeric_limits<qint64>::max();
    return -value;
}

qint32 leadingInteger32(const std::optional<QString> &text)
{
    const qint64 value = leadingInteger64(text);
    // Clamped before the cast, which would otherwise keep just the low 32 bits: 4294967296 gives
    // 2147483647, not 0.
    if (value > std::numeric_limits<qint32>::max())
        return std::numeric_limits<qint32>::max();
    if (value < std::numeric_limits<qint32>::min())
        return std::numeric_limits<qint32>::min();
    return qint32(value);
}

} // namespace NumberText
