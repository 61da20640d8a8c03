/*
 * Formats a date with ICU and puts a day word in place of the date part when the date lies near a
 * remembered midnight. stringForObjectValue() fixes that midnight once, measures the date against
 * it, and returns either the plain text or the word joined with a time-only text. plainText()
 * takes its styles from the members and caches one ICU formatter per pair of styles; a new zone or
 * locale empties that cache.
 */
#include "fuzzydateformatter.h"

#include <QDateTime>
#include <cmath>
#include <map>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace {

icu::DateFormat::EStyle icuStyle(FuzzyDateFormatter::Style style)
{
    switch (style) {
    case FuzzyDateFormatter::ShortStyle: return icu::DateFormat::kShort;
    case FuzzyDateFormatter::MediumStyle: return icu::DateFormat::kMedium;
    case FuzzyDateFormatter::LongStyle: return icu::DateFormat::kLong;
    case FuzzyDateFormatter::FullStyle: return icu::DateFormat::kFull;
    case FuzzyDateFormatter::NoStyle: break;
    }
    return icu::DateFormat::kNone;
}

QString toQString(const icu::UnicodeString &text)
{
    // The length is passed along because getBuffer() does not promise a terminating zero.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

icu::UnicodeString toIcu(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

double systemClock()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// Seconds from 1970-01-01 to 2001-01-01, both UTC midnights.
constexpr double ReferenceEpoch = 978307200.0;

} // namespace

struct FuzzyDateFormatter::Icu
{
    std::unique_ptr<icu::TimeZone> zone{icu::TimeZone::createDefault()};
    // One ICU formatter per pair of styles, made when first needed.
    std::map<std::pair<int, int>, std::unique_ptr<icu::DateFormat>> formats;
};

FuzzyDateFormatter::FuzzyDateFormatter() : m_clock(systemClock), m_icu(std::make_unique<Icu>()) {}

// Defined here, where Icu is a complete type, as the unique_ptr needs that to delete it.
FuzzyDateFormatter::~FuzzyDateFormatter() = default;

QString FuzzyDateFormatter::timeZone() const
{
    icu::UnicodeString id;
    m_icu->zone->getID(id);
    return toQString(id);
}

void FuzzyDateFormatter::setTimeZone(const QString &id)
{
    m_icu->zone.reset(icu::TimeZone::createTimeZone(toIcu(id)));
    // Cached formatters carry their own copy of the old zone. The remembered midnight is left
    // alone and follows the new zone only after resetReferenceDate().
    m_icu->formats.clear();
}

void FuzzyDateFormatter::setLocale(const QLocale &locale)
{
    m_locale = locale;
    m_icu->formats.clear();
}

void FuzzyDateFormatter::setClock(std::function<double()> clock)
{
    // An empty function brings the system clock back, so m_clock can be called without a check.
    m_clock = clock ? std::move(clock) : std::function<double()>(systemClock);
}

void FuzzyDateFormatter::resetReferenceDate()
{
    m_thisNight.reset();
}

QString FuzzyDateFormatter::plainText(double date)
{
    if (m_dateStyle == NoStyle && m_timeStyle == NoStyle)
        return QString();
    // A new pair of styles inserts a null entry here; if ICU fails to make the formatter, the
    // entry stays null and the next call tries again.
    auto &format = m_icu->formats[{m_dateStyle, m_timeStyle}];
    if (!format) {
        const icu::Locale locale(m_locale.name().toLatin1().constData());
        format.reset(icu::DateFormat::createDateTimeInstance(icuStyle(m_dateStyle), icuStyle(m_timeStyle), locale));
        if (!format)
            return QString();
        format->setTimeZone(*m_icu->zone);
    }
    icu::UnicodeString text;
    format->format(UDate(date * 1000.0), text);
    return toQString(text);
}

std::optional<QString> FuzzyDateFormatter::stringForObjectValue(std::optional<double> date)
{
    if (!date)
        return std::nullopt;
    const Style style = m_dateStyle;
    // No date part means nothing to replace by a word, and the midnight is not fixed either.
    if (style == NoStyle)
        return plainText(*date);

    if (!m_thisNight) {
        const double now = m_clock();
        const qint64 n = qint64(std::trunc(now - ReferenceEpoch));
        int32_t raw = 0;
        int32_t dst = 0;
        UErrorCode status = U_ZERO_ERROR;
        // The false says that the time is given in UTC, not local time; the offsets come back in
        // milliseconds.
        m_icu->zone->getOffset(UDate(now * 1000.0), false, raw, dst, status);
        const qint64 g = U_SUCCESS(status) ? qint64(raw + dst) / 1000 : 0;
        // Minus the local seconds since midnight; this works because the reference epoch is itself
        // a midnight. With n + g = 90000, r is -3600: today began an hour ago.
        const qint64 r = -(n + g) % 86400; // C++ remainder: the quotient truncates toward zero
        m_thisNight = m_clock() + double(r);
    }

    const double d = *date - *m_thisNight;
    // The stored midnight keeps the clock's fraction of a second. If that is 0.7, a date at
    // exactly midnight gives d = -0.7; adding 0.9 and truncating makes it 0, which is still today.
    const double k = std::trunc(d + 0.9);
    const char *word = nullptr;
    if (k >= 0 && k <= 86399)
        word = QT_TR_NOOP("Today");
    else if (k >= 86400 && k <= 172799)
        word = QT_TR_NOOP("Tomorrow");
    else if (k >= -86400 && k <= -1)
        word = QT_TR_NOOP("Yesterday");
    if (!word)
        return plainText(*date);

    const QString looked = tr(word);
    if (m_timeStyle == NoStyle)
        return looked;
    // plainText() reads the style from the member, so it is switched off for the time part and
    // must be put back before returning.
    m_dateStyle = NoStyle;
    const QString time = plainText(*date);
    m_dateStyle = style;
    return QStringLiteral("%1, %2").arg(looked, time);
}
