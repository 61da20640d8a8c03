// Guide records, the lenient number reading and the day-worded date formatter.
#include "event.h"
#include "fuzzydateformatter.h"
#include "numbertext.h"
#include "timer.h"

#include <QDateTime>
#include <QTimeZone>
#include <QTranslator>
#include <QtTest>
#include <limits>

namespace {

// Keeps an absent value apart from 0.0: nullopt becomes an invalid QVariant, which is what the
// table rows write as QVariant(), while a time of zero stays a valid double.
QVariant opt(const std::optional<double> &v)
{
    return v ? QVariant(*v) : QVariant();
}

// Runs steps such as "start:500", "duration:60", "begin=10" (plain setter), "end=5".
void runSteps(Event &event, const QStringList &steps)
{
    // Steps run strictly in list order, because the tests depend on whether a duration arrives
    // before or after the start.
    for (const QString &step : steps) {
        const qsizetype colon = step.indexOf(QLatin1Char(':'));
        const qsizetype equals = step.indexOf(QLatin1Char('='));
        // indexOf() gives -1 when the mark is missing, and a position of 0 would mean a step
        // without a name. A step with neither mark is passed over silently, so a typing slip in a
        // row shows only as a wrong result.
        if (colon > 0) {
            const QString kind = step.left(colon);
            const QString text = step.mid(colon + 1);
            // Only "start" is matched by name. Whatever else stands before a colon is run as a
            // duration.
            if (kind == QLatin1String("start"))
                event.setBeginFromString(text);
            else
                event.setEndFromDurationString(text);
        } else if (equals > 0) {
            const double value = step.mid(equals + 1).toDouble();
            if (step.startsWith(QLatin1String("begin")))
                event.setBegin(value);
            else
                event.setEnd(value);
        }
    }
}

// Answers the string table's lookups with words of its own, as a translation would.
class WordTable : public QTranslator
{
public:
    // Matches on the source text alone and ignores context, disambiguation and plural count. The
    // null string for other texts tells Qt that there is no translation here, so the lookup goes
    // on and ends at the source text.
    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        const QString source = QString::fromUtf8(sourceText);
        if (source == QLatin1String("Today"))
            return QStringLiteral("Heute");
        if (source == QLatin1String("Tomorrow"))
            return QStringLiteral("Morgen");
        if (source == QLatin1String("Yesterday"))
            return QStringLiteral("Gestern");
        return QString();
    }
    // A QTranslator without a loaded file reports itself as empty, and installTranslator() then
    // returns false and announces no language change. This table has its words in code, so it has
    // to answer otherwise.
    bool isEmpty() const override { return false; }
};

// Gives whole seconds since the epoch for a UTC calendar time. Tests that need a fraction of a
// second add it to the result.
double utc(int y, int mo, int d, int h, int mi, int s = 0)
{
    return double(QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc()).toSecsSinceEpoch());
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs each test once per row of the
// slot with the same name plus "_data". Each run builds its own Event, Timer or formatter, so rows
// do not influence one another. The one setting they share is the default locale from
// initTestCase().
class TestEpgRecords : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all other slots. The German default stays in force for the whole run, so
    // tests that compare English date text have to set the formatter's locale themselves.
    void initTestCase()
    {
        // A decimal comma in the user's locale must not change how receiver figures read.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void leadingDouble_data()
    {
        // The column is a QVariant and not a QString so that a row can say "no text at all" with
        // QVariant(), separate from the empty string.
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("decimal point") << QVariant("90.5") << 90.5;
        QTest::newRow("comma stops") << QVariant("90,5") << 90.0;
        QTest::newRow("blank then trailing letters") << QVariant(" 500xyz") << 500.0;
        QTest::newRow("white space of all kinds") << QVariant("\t\n 42") << 42.0;
        QTest::newRow("empty") << QVariant("") << 0.0;
        QTest::newRow("letters") << QVariant("abc") << 0.0;
        QTest::newRow("absent") << QVariant() << 0.0;
        QTest::newRow("negative") << QVariant("-1") << -1.0;
        QTest::newRow("plus sign") << QVariant("+7") << 7.0;
        // The exponent is used with its sign, 1.5 times 10 to the power of 2, and reading ends at
        // the "x".
        QTest::newRow("exponent") << QVariant("1.5e+2x") << 150.0;
        // An exponent mark without digits is left out of the number; it does not spoil the 1
        // already read.
        QTest::newRow("exponent without digits") << QVariant("1e") << 1.0;
        QTest::newRow("leading point") << QVariant(".5") << 0.5;
        QTest::newRow("trailing point") << QVariant("5.") << 5.0;
        QTest::newRow("point alone") << QVariant(".") << 0.0;
        QTest::newRow("sign alone") << QVariant("-") << 0.0;
        // U+0665 is the Arabic-Indic digit five. Unicode counts it as a digit, but only ASCII
        // digits may be read as numbers here.
        QTest::newRow("non-ASCII digits") << QVariant(QStringLiteral("\u0665")) << 0.0;
        // Overflow must come out as infinity and not fall back to the 0.0 that unreadable text
        // gives.
        QTest::newRow("huge") << QVariant("1e999") << std::numeric_limits<double>::infinity();
    }
    void leadingDouble()
    {
        QFETCH(QVariant, text);
        QFETCH(double, expected);
        // Validity is checked first because toString() on an invalid QVariant returns an empty
        // string, which would turn the "absent" row into a second "empty" row.
        const std::optional<QString> value = text.isValid() ? std::optional<QString>(text.toString()) : std::nullopt;
        // For doubles QCOMPARE allows a tiny relative difference and treats infinities of equal
        // sign as equal, so the "huge" row can be compared like the others.
        QCOMPARE(NumberText::leadingDouble(value), expected);
    }

    // Each text is read at both widths. They agree as long as the number fits 32 bits; beyond that
    // the narrow reading stops at its own limit.
    void leadingInteger_data()
    {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<qint64>("expected64");
        QTest::addColumn<qint32>("expected32");
        // Qt Test checks each value against the type of its column, so the 64-bit figures need the
        // qint64() cast; a bare 45 is an int and fits only the last column.
        QTest::newRow("minutes and seconds") << QVariant("45:30") << qint64(45) << 45;
        QTest::newRow("question marks") << QVariant("?:??") << qint64(0) << 0;
        QTest::newRow("word") << QVariant("disabled") << qint64(0) << 0;
        QTest::newRow("sign and blank") << QVariant("  -12ab") << qint64(-12) << -12;
        QTest::newRow("plus") << QVariant("+3") << qint64(3) << 3;
        // White space is skipped before the sign but not after it, so no digit follows the minus
        // and the result is 0, not -3.
        QTest::newRow("blank after sign") << QVariant("- 3") << qint64(0) << 0;
        QTest::newRow("fraction cut") << QVariant("7.9") << qint64(7) << 7;
        // The number fits 64 bits but not 32. The narrow result is held at 2147483647; simply
        // dropping the upper bits would give 536870912.
        QTest::newRow("ten digits") << QVariant("4831838208") << qint64(4831838208LL) << std::numeric_limits<qint32>::max();
        QTest::newRow("64-bit max") << QVariant("9223372036854775807") << std::numeric_limits<qint64>::max()
                                    << std::numeric_limits<qint32>::max();
        QTest::newRow("64-bit min") << QVariant("-9223372036854775808") << std::numeric_limits<qint64>::min()
                                    << std::numeric_limits<qint32>::min();
        // Too many digits must hold at the limit of each width, here and with a minus sign in the
        // row below, and neither wrap round nor return 0.
        QTest::newRow("past 64 bits") << QVariant("99999999999999999999") << std::numeric_limits<qint64>::max()
                                      << std::numeric_limits<qint32>::max();
        QTest::newRow("below 64 bits") << QVariant("-99999999999999999999") << std::numeric_limits<qint64>::min()
                                       << std::numeric_limits<qint32>::min();
        QTest::newRow("absent") << QVariant() << qint64(0) << 0;
    }
    void leadingInteger()
    {
        QFETCH(QVariant, text);
        QFETCH(qint64, expected64);
        QFETCH(qint32, expected32);
        const std::optional<QString> value = text.isValid() ? std::optional<QString>(text.toString()) : std::nullopt;
        QCOMPARE(NumberText::leadingInteger64(value), expected64);
        QCOMPARE(NumberText::leadingInteger32(value), expected32);
    }

    void eventTimes_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QVariant>("begin");
        QTest::addColumn<QVariant>("end");
        QTest::newRow("start then duration") << QStringList {"start:500", "duration:60"} << QVariant(500.0) << QVariant(560.0);
        // A duration that arrives before any start is kept waiting and applied when the start
        // comes: 500 + 60 = 560, the same as in the other order.
        QTest::newRow("duration then start") << QStringList {"duration:60", "start:500"} << QVariant(500.0) << QVariant(560.0);
        QTest::newRow("fractional duration") << QStringList {"start:1000", "duration:90.5"} << QVariant(1000.0) << QVariant(1090.5);
        // With -1 nothing waits, so the end stays absent. Adding it blindly would give an end of
        // 499, before the start.
        QTest::newRow("duration -1 waits as none") << QStringList {"duration:-1", "start:500"} << QVariant(500.0) << QVariant();
        // Only one duration can wait and the last one wins: 500 + 120 = 620, not 500 + 180.
        QTest::newRow("second duration replaces first") << QStringList {"duration:60", "duration:120", "start:500"}
                                                        << QVariant(500.0) << QVariant(620.0);
        // The waiting duration is used up by the first start. The second start moves the begin
        // only, so the end stays 560, even though that is now before the begin; a duration still
        // waiting would give 960.
        QTest::newRow("applied duration waits no more") << QStringList {"duration:60", "start:500", "start:900"}
                                                        << QVariant(900.0) << QVariant(560.0);
        QTest::newRow("duration after start leaves nothing waiting")
            << QStringList {"start:500", "duration:60", "start:700"} << QVariant(700.0) << QVariant(560.0);
        // Text without a number still sets a start, namely 0.0, and does not leave it absent.
        QTest::newRow("empty start") << QStringList {"start:"} << QVariant(0.0) << QVariant();
        QTest::newRow("letters as start") << QStringList {"start:abc"} << QVariant(0.0) << QVariant();
        QTest::newRow("blank digits letters") << QStringList {"start: 500xyz"} << QVariant(500.0) << QVariant();
        QTest::newRow("no start: duration only waits") << QStringList {"duration:1800"} << QVariant() << QVariant();
        // A begin set through the plain setter also counts as a start for a later duration, which
        // is then applied at once: 100 + 50 = 150.
        QTest::newRow("plain begin then duration") << QStringList {"begin=100", "duration:50"} << QVariant(100.0) << QVariant(150.0);
    }
    void eventTimes()
    {
        QFETCH(QStringList, steps);
        QFETCH(QVariant, begin);
        QFETCH(QVariant, end);
        Event event;
        runSteps(event, steps);
        QCOMPARE(opt(event.begin()), begin);
        QCOMPARE(opt(event.end()), end);
    }

    // The setters that take text drop a stored time string, and the plain number setters leave it
    // alone. Code that sets both must therefore set the time string last when it uses the text
    // setters.
    void eventTimeStringClearing_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("kept");
        QTest::newRow("start text") << "start:10" << false;
        // The time string goes even though there is no start yet and the duration can only wait.
        QTest::newRow("duration text") << "duration:10" << false;
        QTest::newRow("plain begin") << "begin=10" << true;
        QTest::newRow("plain end") << "end=10" << true;
    }
    void eventTimeStringClearing()
    {
        QFETCH(QString, step);
        QFETCH(bool, kept);
        Event event;
        event.setTimeString(QStringLiteral("Today, 20:15"));
        runSteps(event, {step});
        QCOMPARE(event.timeString().has_value(), kept);
    }

    void newEventAndDescription()
    {
        Event event;
        // The negations test whether a value is present, not whether it is empty or zero.
        QVERIFY(!event.eit() && !event.title() && !event.begin() && !event.end() && !event.sname() && !event.sref());
        event.setTitle(QStringLiteral("News"));
        event.setEit(QStringLiteral("42"));
        // The text is compared whole, so the blank before "Eit" and the final newline are part of
        // the expected format.
        QCOMPARE(event.description(), QStringLiteral("<Event> Title: 'News'.\n Eit: '42'.\n"));
        event.setTitle(QString());
        QVERIFY(event.title().has_value()); // empty is not absent
    }

    void timerFromEvent()
    {
        Event event;
        event.setTitle(QStringLiteral("News"));
        // Both descriptions are filled with different texts, so the check below shows that the
        // timer takes the short one.
        event.setSdescription(QStringLiteral("Daily"));
        event.setEdescription(QStringLiteral("Long text"));
        event.setBegin(500);
        event.setEnd(2300);
        event.setEit(QStringLiteral("77"));
        event.setSref(QStringLiteral("1:0:1:"));
        const std::shared_ptr<Timer> timer = Timer::withEvent(event);
        QCOMPARE(timer->title(), std::optional<QString>("News"));
        QCOMPARE(timer->tdescription(), std::optional<QString>("Daily"));
        QCOMPARE(timer->begin(), std::optional<double>(500));
        QCOMPARE(timer->end(), std::optional<double>(2300));
        QCOMPARE(timer->eit(), std::optional<QString>("77"));
        QVERIFY(!timer->disabled() && !timer->justplay());
        QCOMPARE(timer->repeated() + timer->repeatcount() + timer->state() + timer->afterevent(), 0);
        QVERIFY(timer->valid());
        QVERIFY(!timer->sref()); // the event's service is not taken over

        // Without a short description the timer's description stays absent; it is not filled with
        // an empty string.
        Event bare;
        bare.setTitle(QStringLiteral("X"));
        QVERIFY(!Timer::withEvent(bare)->tdescription());
    }

    void oneHourTimer()
    {
        // Timer::timer() takes no clock from the test, so its start is enclosed between two
        // readings of the system clock. Fractions of a second are kept in both, and a start cut to
        // whole seconds could fall below the first.
        const double before = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
        const std::shared_ptr<Timer> timer = Timer::timer();
        const double after = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
        QVERIFY(timer->begin() && *timer->begin() >= before && *timer->begin() <= after);
        QCOMPARE(*timer->end(), *timer->begin() + 3600.0);
        QCOMPARE(timer->eit(), std::optional<QString>("-1"));
        // The title is present but empty, unlike that of a newly built Timer, which prints as
        // '(null)' in the description test further down.
        QCOMPARE(timer->title(), std::optional<QString>(QString()));
        QVERIFY(timer->title().has_value() && timer->tdescription().has_value());
        QCOMPARE(timer->afterevent(), 0);
    }

    void timerCopy()
    {
        Timer source;
        source.setTitle(QStringLiteral("Film"));
        source.setTdescription(QStringLiteral("Drama"));
        // The values from here to setValid() are chosen to differ from those of a timer made from
        // an event, so a field left out of the copy shows up.
        source.setAfterevent(2);
        source.setJustplay(true);
        source.setState(3);
        source.setRepeated(31);
        source.setValid(false);
        source.setTimeString(QStringLiteral("Today, 20:15"));
        source.setEndFromDurationString(QStringLiteral("60")); // waits: no start yet

        const std::shared_ptr<Timer> copy = source.copyWithZone();
        QCOMPARE(copy->afterevent(), 2);
        QVERIFY(copy->justplay());
        QCOMPARE(copy->state(), 3);
        QCOMPARE(copy->repeated(), 31);
        QVERIFY(!copy->valid());
        QVERIFY(!copy->timeString());
        // Changing the copy must not reach back into the source.
        copy->setTitle(QStringLiteral("Other"));
        QCOMPARE(source.title(), std::optional<QString>("Film"));

        // The copy has no waiting duration: its start leaves the end absent; the source applies it.
        copy->setBeginFromString(QStringLiteral("100"));
        // 100 + 60 = 160: taking the copy did not use up the duration waiting in the source.
        source.setBeginFromString(QStringLiteral("100"));
        QVERIFY(!copy->end());
        QCOMPARE(source.end(), std::optional<double>(160));
    }

    void enigmaAfterEvent_data()
    {
        QTest::addColumn<int>("afterevent");
        QTest::addColumn<int>("expected");
        // The results are single bits, 2 to the power of 27 for 1 and of 26 for 2, so the higher
        // setting has the lower bit. Other settings, negative ones included, give 0.
        QTest::newRow("1") << 1 << 134217728;
        QTest::newRow("2") << 2 << 67108864;
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("3") << 3 << 0;
        QTest::newRow("-1") << -1 << 0;
    }
    void enigmaAfterEvent()
    {
        QFETCH(int, afterevent);
        QFETCH(int, expected);
        Timer timer;
        timer.setAfterevent(afterevent);
        QCOMPARE(timer.getEnigmaAfterEvent(), expected);
    }

    // The state is written as a plain decimal number, with its minus sign and without a special
    // word for zero.
    void stateString_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("expected");
        QTest::newRow("2") << 2 << "2";
        QTest::newRow("-1") << -1 << "-1";
        QTest::newRow("0") << 0 << "0";
    }
    void stateString()
    {
        QFETCH(int, state);
        QFETCH(QString, expected);
        Timer timer;
        timer.setState(state);
        QCOMPARE(timer.getStateString(), expected);
    }

    void timerSettersThatKeepNothingAndEndFromString()
    {
        Timer timer;
        // Both setters accept a value and discard it, so the getters go on reporting absent. Code
        // that reads these back from a Timer cannot rely on having set them.
        timer.setSref(QStringLiteral("1:0:19:283D:3FB:1:C00000:0:0:0:"));
        timer.setSname(QStringLiteral("Das Erste"));
        QVERIFY(!timer.sref());
        QVERIFY(!timer.sname());

        timer.setBegin(100);
        timer.setTimeString(QStringLiteral("x"));
        // The text is an end time in itself and not a length: the end becomes 2300, not 100 +
        // 2300. The begin stays as it was, and the time string set just before is dropped.
        timer.setEndFromString(QStringLiteral("2300"));
        QCOMPARE(timer.end(), std::optional<double>(2300));
        QCOMPARE(timer.begin(), std::optional<double>(100));
        QVERIFY(!timer.timeString());

        Timer other;
        // A timer lets a duration wait for its start in the same way as an event: 500 + 60 = 560.
        other.setEndFromDurationString(QStringLiteral("60"));
        other.setBeginFromString(QStringLiteral("500"));
        QCOMPARE(other.end(), std::optional<double>(560));
        // Absent fields are printed as '(null)', and the type name in front is that of the timer.
        QCOMPARE(other.description(), QStringLiteral("<Timer> Title: '(null)'.\n Eit: '(null)'.\n"));
    }

    // Day words at the boundaries, as offsets from the reference midnight.
    void dayWords_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<QString>("word"); // empty: plain calendar text
        QTest::newRow("0") << 0.0 << "Today";
        // The ranges do not change exactly at whole days. Today still holds at -1.5 and has ended
        // by -2.0; on the other side it holds at 86399.0, one second short of a day, and has ended
        // by 86399.2.
        QTest::newRow("-1.5 still today") << -1.5 << "Today";
        QTest::newRow("-2.0 yesterday") << -2.0 << "Yesterday";
        QTest::newRow("86399.0 today") << 86399.0 << "Today";
        QTest::newRow("86399.2 tomorrow") << 86399.2 << "Tomorrow";
        QTest::newRow("172799.0 tomorrow") << 172799.0 << "Tomorrow";
        // Tomorrow ends just as today does, one second short of the full span: 2 * 86400 - 1 =
        // 172799.
        QTest::newRow("172799.2 plain") << 172799.2 << "";
        QTest::newRow("-86401.0 yesterday") << -86401.0 << "Yesterday";
        QTest::newRow("-86401.9 plain") << -86401.9 << "";
        QTest::newRow("a week ahead plain") << 7 * 86400.0 << "";
    }
    void dayWords()
    {
        QFETCH(double, offset);
        QFETCH(QString, word);
        FuzzyDateFormatter formatter;
        formatter.setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        formatter.setTimeZone(QStringLiteral("Europe/Berlin"));
        // 10:00:00.25 UTC is noon in Berlin. The quarter second is there to show that the fraction
        // is carried into the reference.
        formatter.setClock([] { return utc(2024, 5, 15, 10, 0) + 0.25; });
        formatter.setDateStyle(FuzzyDateFormatter::MediumStyle);
        formatter.setTimeStyle(FuzzyDateFormatter::ShortStyle);
        // The date passed in does not matter. With a date style set, the first call reads the
        // clock and stores the midnight that the offsets below are counted from.
        QVERIFY(formatter.stringFromDate(0.0)); // fixes the reference
        // Berlin is two hours ahead of UTC in May, so the midnight that begins 15 May is 22:00 UTC
        // on 14 May.
        QCOMPARE(formatter.thisNight(), std::optional<double>(utc(2024, 5, 14, 22, 0) + 0.25));

        const double date = *formatter.thisNight() + offset;
        const QString text = *formatter.stringFromDate(date);
        // A second formatter with the same locale and zone but no date style supplies the expected
        // time text, so the test does not depend on how the locale writes times.
        FuzzyDateFormatter timeOnly;
        timeOnly.setLocale(formatter.locale());
        timeOnly.setTimeZone(formatter.timeZone());
        timeOnly.setTimeStyle(FuzzyDateFormatter::ShortStyle);
        const QString time = *timeOnly.stringFromDate(date);
        if (word.isEmpty()) {
            for (const char *w : {"Today", "Tomorrow", "Yesterday"})
                QVERIFY2(!text.startsWith(QLatin1String(w)), qPrintable(text));
            // The unworded dates in the table all fall in May 2024, so the year must appear,
            // followed at the end by the same time text as in the worded case.
            QVERIFY2(text.contains(QLatin1String("2024")) && text.endsWith(time), qPrintable(text));
        } else {
            QCOMPARE(text, word + QStringLiteral(", ") + time);
        }
        // Putting a day word in place of the date must leave the configured style unchanged for
        // later calls.
        QCOMPARE(formatter.dateStyle(), FuzzyDateFormatter::MediumStyle);
    }

    // The reference midnight: the time zone's offset now, the clock's fraction of a second kept.
    void referenceMidnight_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<double>("now");
        QTest::addColumn<double>("expected");
        // The sign in the "Etc" names is reversed: "Etc/GMT-1" is one hour ahead of UTC. 22:30 UTC
        // is thus 23:30 local time, and that day began at 23:00 UTC the day before, hence the
        // minus 86400.
        QTest::newRow("+3600 at 23:30 local") << "Etc/GMT-1" << utc(2024, 1, 10, 22, 30) << utc(2024, 1, 10, 23, 0) - 86400;
        QTest::newRow("UTC with a fraction") << "UTC" << utc(2024, 1, 10, 5, 0) + 0.75 << utc(2024, 1, 10, 0, 0) + 0.75;
        // At four hours behind UTC, 03:00 UTC on 1 July is still 23:00 on 30 June, so the midnight
        // wanted is the one that began 30 June, 04:00 UTC.
        QTest::newRow("New York in summer") << "America/New_York" << utc(2024, 7, 1, 3, 0) << utc(2024, 6, 30, 4, 0);
        // An offset that is not a whole hour: 18:20 UTC is 00:05 local time on the next day, which
        // began five minutes earlier.
        QTest::newRow("Kathmandu +5:45") << "Asia/Kathmandu" << utc(2024, 3, 1, 18, 20) << utc(2024, 3, 1, 18, 15);
        // Local time is 0.4 seconds past midnight. Since the fraction is kept, the reference is
        // equal to the clock itself.
        QTest::newRow("just after local midnight") << "Europe/Berlin" << utc(2024, 1, 10, 23, 0) + 0.4
                                                   << utc(2024, 1, 10, 23, 0) + 0.4;
    }
    void referenceMidnight()
    {
        QFETCH(QString, zone);
        QFETCH(double, now);
        QFETCH(double, expected);
        FuzzyDateFormatter formatter;
        formatter.setTimeZone(zone);
        formatter.setClock([now] { return now; });
        // A date style is required here: with a time style alone the formatter stores no reference
        // and thisNight() stays absent.
        formatter.setDateStyle(FuzzyDateFormatter::ShortStyle);
        // Called only for its side effect of fixing the reference; the text is not used.
        formatter.stringFromDate(now);
        QVERIFY(formatter.thisNight());
        // The comparison of doubles is relative. At this size it allows less than two
        // milliseconds, so a lost fraction of a second would still be noticed.
        QCOMPARE(*formatter.thisNight(), expected);
    }

    // The offset is the one in force now: across a change of summer time the day ranges stay
    // 24 hours long and move against the local calendar.
    void summerTimeEvenings_data()
    {
        QTest::addColumn<double>("now");
        QTest::addColumn<double>("date");
        QTest::addColumn<QString>("expected");
        // 30 March 2024, 22:00 CET; summer time begins in the night.
        QTest::newRow("spring: 23:30 tomorrow") << utc(2024, 3, 30, 21, 0) << utc(2024, 3, 31, 21, 30) << "Tomorrow, 23:30";
        // The reference is 23:00 UTC on 29 March, so tomorrow runs until about 23:00 UTC on 31
        // March. 22:30 UTC lies inside, but the time is written with the new offset and reads
        // 00:30, already 1 April.
        QTest::newRow("spring: 00:30 the day after is still tomorrow")
            << utc(2024, 3, 30, 21, 0) << utc(2024, 3, 31, 22, 30) << "Tomorrow, 00:30";
        // 26 October 2024, 22:00 CEST; summer time ends in the night.
        QTest::newRow("autumn: 22:30 tomorrow") << utc(2024, 10, 26, 20, 0) << utc(2024, 10, 27, 21, 30) << "Tomorrow, 22:30";
        // The reference is 22:00 UTC on 25 October, so tomorrow ends about 22:00 UTC on 27
        // October. 22:30 UTC is past that, although the local calendar still shows 27 October.
        QTest::newRow("autumn: 23:30 tomorrow is no longer worded")
            << utc(2024, 10, 26, 20, 0) << utc(2024, 10, 27, 22, 30) << "";
    }
    void summerTimeEvenings()
    {
        QFETCH(double, now);
        QFETCH(double, date);
        QFETCH(QString, expected);
        FuzzyDateFormatter formatter;
        formatter.setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        formatter.setTimeZone(QStringLiteral("Europe/Berlin"));
        formatter.setClock([now] { return now; });
        formatter.setDateStyle(FuzzyDateFormatter::MediumStyle);
        formatter.setTimeStyle(FuzzyDateFormatter::ShortStyle);
        const QString text = *formatter.stringFromDate(date);
        // An empty expectation stands for plain calendar text. The fixed date in this check
        // belongs to the last autumn row, the only one that leaves the column empty.
        if (expected.isEmpty())
            QVERIFY2(!text.startsWith(QLatin1String("Tomorrow")) && text.contains(QLatin1String("27 Oct 2024")), qPrintable(text));
        else
            QCOMPARE(text, expected);
    }

    void stylesAndReference()
    {
        const double now = utc(2024, 5, 15, 10, 0);
        FuzzyDateFormatter formatter;
        formatter.setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        formatter.setTimeZone(QStringLiteral("UTC"));
        double clock = now;
        // The clock is captured by reference, so assigning to the variable later moves the
        // formatter's time without another setClock().
        formatter.setClock([&clock] { return clock; });

        // An absent date gives an absent text, whereas a date with both styles off gives a text
        // that is present and empty.
        QVERIFY(!formatter.stringFromDate(std::nullopt));
        // Both styles none: nothing; time style only: the time, today's date included.
        QCOMPARE(formatter.stringFromDate(now), std::optional<QString>(QString()));
        formatter.setTimeStyle(FuzzyDateFormatter::ShortStyle);
        QCOMPARE(formatter.stringFromDate(now), std::optional<QString>("10:00"));
        // Formatting the time alone never needs the day, so no reference has been stored by the
        // calls so far.
        QVERIFY(!formatter.thisNight());

        formatter.setDateStyle(FuzzyDateFormatter::MediumStyle);
        formatter.setTimeStyle(FuzzyDateFormatter::NoStyle);
        // With the time style off the result is the bare day word, without a comma. This call also
        // fixes the reference at midnight of 15 May, which the next steps rely on.
        QCOMPARE(formatter.stringFromDate(now + 86400), std::optional<QString>("Tomorrow"));

        // The reference is kept across midnight until reset.
        formatter.setTimeStyle(FuzzyDateFormatter::ShortStyle);
        // The clock now stands on 16 May, but the stored reference still belongs to 15 May, so the
        // same date goes on being called tomorrow.
        clock = now + 86400;
        QCOMPARE(formatter.stringFromDate(now + 86400), std::optional<QString>("Tomorrow, 10:00"));
        // Resetting only clears the reference. The next call with a date style reads the clock
        // again, and 16 May becomes today.
        formatter.resetReferenceDate();
        QVERIFY(!formatter.thisNight());
        QCOMPARE(formatter.stringFromDate(now + 86400), std::optional<QString>("Today, 10:00"));

        // The day words come from the string table.
        WordTable table;
        QCoreApplication::installTranslator(&table);
        // The reference is now 16 May, so the original time lies one day back. The locale is still
        // English, which shows that the word follows the installed translator and not the
        // formatter's locale.
        QCOMPARE(formatter.stringFromDate(now), std::optional<QString>("Gestern, 10:00"));
        // The table is a local object and the application holds only a pointer to it, so it is
        // taken out again as soon as the check is done.
        QCoreApplication::removeTranslator(&table);

        // A full calendar date in a locale whose weekday comes first still begins with no day word.
        formatter.setDateStyle(FuzzyDateFormatter::FullStyle);
        formatter.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        // Ten days after Wednesday 15 May is Saturday 25 May, well beyond the worded days, so the
        // full style must begin with the weekday name.
        const QString plain = *formatter.stringFromDate(now + 10 * 86400);
        QVERIFY2(plain.startsWith(QLatin1String("Saturday")), qPrintable(plain));
    }
};

// Creates a QCoreApplication without any GUI, which the translator calls need. The moc output is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestEpgRecords)
#include "tst_epgrecords.moc"
