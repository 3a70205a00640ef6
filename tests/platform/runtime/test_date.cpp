#include "platform/runtime/OleDate.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/Format.h"
#include "test_variant_support.h"

#include <limits>

using namespace platform::runtime;
using runtimetest::errorOf;

class OleDates : public runtimetest::LocaleTest {
protected:
    void TearDown() override
    {
        setTodayForTests(std::nullopt);
        LocaleTest::TearDown();
    }
};

TEST_F(OleDates, DaysSinceTheEpochWithTheTimeAsFraction)
{
    struct Case { double v; QDateTime dt; };
    for (const Case& c : {Case{0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
                          {1.5, QDateTime(QDate(1899, 12, 31), QTime(12, 0))},
                          {-1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0))},
                          {-0.5, QDateTime(QDate(1899, 12, 30), QTime(12, 0))},
                          {45306.0, QDateTime(QDate(2024, 1, 15), QTime(0, 0))},
                          {2.99999999, QDateTime(QDate(1900, 1, 2), QTime(0, 0))}}) {
        EXPECT_EQ(OleDate(c.v).toDateTime(), c.dt) << c.v;
    }
    EXPECT_EQ(OleDate::fromDateTime(QDate(1899, 12, 29), QTime(6, 0)).value(), -1.25);
    EXPECT_EQ(OleDate::fromDateTime(QDate(2024, 1, 15), QTime(18, 0)).value(), 45306.75);
    EXPECT_EQ(errorOf([] { OleDate::fromDateTime(QDate(99, 12, 31)); }), errOverflow);
}

TEST_F(OleDates, SerialsCarryIntoTheNextUnit)
{
    EXPECT_EQ(DateSerial(2024, 13, 1).date(), QDate(2025, 1, 1));
    EXPECT_EQ(DateSerial(2024, 3, 0).date(), QDate(2024, 2, 29));
    EXPECT_EQ(DateSerial(2024, 0, 1).date(), QDate(2023, 12, 1));
    EXPECT_EQ(DateSerial(2024, 1, 32).date(), QDate(2024, 2, 1));
    EXPECT_EQ(DateSerial(24, 1, 1).date(), QDate(2024, 1, 1));
    EXPECT_EQ(DateSerial(45, 1, 1).date(), QDate(1945, 1, 1));
    EXPECT_EQ(TimeSerial(14, 30, 0).value(), 14.5 / 24);
    EXPECT_EQ(TimeSerial(25, 0, 0).toDateTime(), QDateTime(QDate(1899, 12, 31), QTime(1, 0)));
    EXPECT_EQ(errorOf([] { DateSerial(10000, 1, 1); }), errInvalidCall);
}

TEST_F(OleDates, PartsOfADate)
{
    const OleDate d = OleDate::fromDateTime(QDate(2024, 1, 15), QTime(14, 5, 9));   // a Monday
    EXPECT_EQ(Year(d), 2024);
    EXPECT_EQ(Month(d), 1);
    EXPECT_EQ(Day(d), 15);
    EXPECT_EQ(Hour(d), 14);
    EXPECT_EQ(Minute(d), 5);
    EXPECT_EQ(Second(d), 9);
    EXPECT_EQ(Weekday(d), 2);
    EXPECT_EQ(Weekday(d, 2), 1);
    EXPECT_EQ(Weekday(OleDate::fromDateTime(QDate(2024, 1, 14))), 1);
    use("en_US");
    EXPECT_EQ(Month(Variant("3/4/2024")), 3);
    EXPECT_EQ(errorOf([] { Year(Variant("abc")); }), errTypeMismatch);
    EXPECT_EQ(errorOf([] { Year(Variant::null()); }), errInvalidUseOfNull);
}

TEST_F(OleDates, TodayCanBeFixed)
{
    setTodayForTests(QDate(2024, 2, 29));
    EXPECT_EQ(Date().date(), QDate(2024, 2, 29));
    EXPECT_FALSE(Date().hasTime());
    EXPECT_EQ(Now().date(), QDate(2024, 2, 29));
    use("en_US");
    EXPECT_EQ(CDate("3/4").date(), QDate(2024, 3, 4));   // the year defaults to this year
    setTodayForTests(std::nullopt);
    EXPECT_EQ(Date().date(), QDate::currentDate());
}

TEST_F(OleDates, MonthAndWeekdayNamesFromTheLocale)
{
    use("en_US");
    EXPECT_EQ(MonthName(1), "January");
    EXPECT_EQ(MonthName(12, true), "Dec");
    EXPECT_EQ(WeekdayName(1), "Sunday");
    use("de_DE");
    EXPECT_EQ(MonthName(3), QString::fromUtf8("März"));
    use("fr_FR");
    EXPECT_EQ(MonthName(8), QString::fromUtf8("août"));
    EXPECT_EQ(errorOf([] { MonthName(13); }), errInvalidCall);
    EXPECT_EQ(errorOf([] { MonthName(0); }), errInvalidCall);
}

TEST_F(OleDates, QuestionsAboutTextsAnswerAndNeverRaise)
{
    // A time on the first day of year 100 lies before the first moment the date type holds.
    EXPECT_FALSE(IsDate(Variant(QStringLiteral("0100-01-01 05:02"))));
    EXPECT_EQ(Format(Variant(QStringLiteral("0100-01-01 05:02")), QStringLiteral("yyyy-mm-dd")),
              QStringLiteral("0100-01-01 05:02"));
    EXPECT_EQ(Format(Variant(QStringLiteral("0100-01-01 05:02"))), QStringLiteral("0100-01-01 05:02"));
    EXPECT_TRUE(IsDate(Variant(QStringLiteral("0100-01-01"))));
    EXPECT_TRUE(IsDate(Variant(QStringLiteral("9999-12-31 23:59:59"))));
    EXPECT_FALSE(IsDate(Variant(QStringLiteral("10000-01-01"))));

    // Odd texts of every kind: each question gets an answer.
    for (const char* text : {"0100-01-01 05:02", "1e400", "-1e400", "&HFFFFFFFFFFFF", "&O777777777777", "1e-400",
                             "99999999999999999999999", "12:99", "25:00", "0:0:0:0", "1/1/1/1", "Feb 30 2024",
                             "  ", "", "-", "+", ".", ",", "$", "(1)", "1,,2", "%", "\xC2\xA0" "1"}) {
        const Variant v(QString::fromUtf8(text));
        EXPECT_EQ(errorOf([&] { (void)IsDate(v); }), 0) << text;
        EXPECT_EQ(errorOf([&] { (void)IsNumeric(v); }), 0) << text;
        EXPECT_EQ(errorOf([&] { (void)Format(v); }), 0) << text;
        EXPECT_EQ(errorOf([&] { (void)Format(v, QStringLiteral("dd/mm/yyyy hh:nn")); }), 0) << text;
        EXPECT_EQ(errorOf([&] { (void)Format(v, QStringLiteral("0.00")); }), 0) << text;
    }
}

// A Date value from a host or a file may hold any double: one no Date can show overflows when it is
// read or shown, never anything undefined.
TEST_F(OleDates, AValueOutsideTheRangeOverflowsWhenRead)
{
    use("en_US");
    for (const double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), 1e300, -1e20, OleDate::MaxValue + 2}) {
        const OleDate d(v);
        EXPECT_EQ(errorOf([&] { (void)d.date(); }), errOverflow) << v;
        EXPECT_EQ(errorOf([&] { (void)Year(d); }), errOverflow) << v;
        EXPECT_EQ(errorOf([&] { (void)CStr(Variant(d)); }), errOverflow) << v;
        EXPECT_EQ(errorOf([&] { (void)Format(Variant(d), QStringLiteral("yyyy-mm-dd")); }), errOverflow) << v;
        EXPECT_FALSE(d.hasTime());
    }
    EXPECT_EQ(CStr(Variant(OleDate(OleDate::MaxValue))), QStringLiteral("12/31/9999 11:59:59 PM"));
}
