#pragma once

#include <QCoreApplication>
#include <QLocale>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// A date formatter (ICU date and time styles, in the user's locale) that names the dates of
// yesterday, today and tomorrow by a word ("Today, 20:15"). The guide sorts events into day
// sections by that first word, so a plain calendar text never begins with one of the words.
//
// The reference midnight is fixed at the first day-worded formatting and kept until
// resetReferenceDate(). The clock and the time zone can be replaced, for tests. GUI thread only.
class FuzzyDateFormatter
{
    Q_DECLARE_TR_FUNCTIONS(FuzzyDateFormatter)

public:
    enum Style { NoStyle = 0, ShortStyle = 1, MediumStyle = 2, LongStyle = 3, FullStyle = 4 };

    FuzzyDateFormatter();
    ~FuzzyDateFormatter();
    FuzzyDateFormatter(const FuzzyDateFormatter &) = delete;
    FuzzyDateFormatter &operator=(const FuzzyDateFormatter &) = delete;

    // `date`: seconds since 1970-01-01 00:00:00 UTC. Absent date, absent text.
    std::optional<QString> stringForObjectValue(std::optional<double> date);
    std::optional<QString> stringFromDate(std::optional<double> date) { return stringForObjectValue(date); }
    void resetReferenceDate();
    // The local midnight at which today began, as computed at the first day-worded formatting.
    std::optional<double> thisNight() const { return m_thisNight; }

    Style dateStyle() const { return m_dateStyle; }
    void setDateStyle(Style style) { m_dateStyle = style; }
    Style timeStyle() const { return m_timeStyle; }
    void setTimeStyle(Style style) { m_timeStyle = style; }
    // An IANA time zone id; the system's time zone until set.
    QString timeZone() const;
    void setTimeZone(const QString &id);
    // The user's locale (QLocale::system()) until set.
    QLocale locale() const { return m_locale; }
    void setLocale(const QLocale &locale);
    // Seconds since 1970 UTC, fractions included; the system clock until set.
    void setClock(std::function<double()> clock);

private:
    QString plainText(double date);

    Style m_dateStyle = NoStyle;
    Style m_timeStyle = NoStyle;
    std::optional<double> m_thisNight;
    QLocale m_locale = QLocale::system();
    std::function<double()> m_clock;
    struct Icu;
    std::unique_ptr<Icu> m_icu;
};
