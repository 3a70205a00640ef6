#include "platform/runtime/Conversions.h"

#include "test_variant_support.h"

#include <cmath>

using namespace platform::runtime;
using runtimetest::errorOf;

class Conversions : public runtimetest::LocaleTest {};

TEST_F(Conversions, CIntAndCLngRoundHalvesToEven)
{
    struct Case { double in; int16_t out; };
    for (const Case& c : {Case{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {2.4999, 2},
                          {2.5001, 3}, {32767.4, 32767}, {-32768.5, -32768}})
        EXPECT_EQ(CInt(c.in), c.out) << c.in;
    EXPECT_EQ(CLng(2.5), 2);
    EXPECT_EQ(CLng(-1234567.5), -1234568);
    EXPECT_EQ(CLng(2147483647.4), 2147483647);
    EXPECT_EQ(CLng(-2147483648.5), INT32_MIN);
    EXPECT_EQ(CInt(Currency(2.5)), 2);
    EXPECT_EQ(CInt(Currency(3.5)), 4);
    EXPECT_EQ(CInt(true), -1);
    EXPECT_EQ(CInt(false), 0);
    EXPECT_EQ(CInt(Variant()), 0);
    EXPECT_EQ(CByte(254.5), 254);
}

TEST_F(Conversions, OverflowIsErrorSix)
{
    EXPECT_EQ(errorOf([] { CInt(32767.5); }), errOverflow);
    EXPECT_EQ(errorOf([] { CInt(-32768.6); }), errOverflow);
    EXPECT_EQ(errorOf([] { CInt(40000); }), errOverflow);
    EXPECT_EQ(errorOf([] { CInt(Currency(32767.5)); }), errOverflow);
    EXPECT_EQ(errorOf([] { CLng(2147483647.5); }), errOverflow);
    EXPECT_EQ(errorOf([] { CLng(-2147483649.0); }), errOverflow);
    EXPECT_EQ(errorOf([] { CLng(1e300); }), errOverflow);
    EXPECT_EQ(errorOf([] { CByte(-1); }), errOverflow);
    EXPECT_EQ(errorOf([] { CByte(true); }), errOverflow);
    EXPECT_EQ(errorOf([] { CSng(1e39); }), errOverflow);
    EXPECT_EQ(errorOf([] { CCur(1e16); }), errOverflow);
    EXPECT_EQ(errorOf([] { CDbl("1e400"); }), errOverflow);
    EXPECT_EQ(errorOf([] { CDate(1e10); }), errOverflow);
}

TEST_F(Conversions, TextFollowsTheUserLocale)
{
    use("en_US");
    EXPECT_EQ(CDbl("1,234.5"), 1234.5);
    EXPECT_EQ(CInt("1,5"), 15);          // the comma groups digits here
    EXPECT_EQ(CInt(" 2.5 "), 2);
    EXPECT_EQ(CDbl("-1.5E-3"), -0.0015);
    EXPECT_EQ(CDbl("($1,234.50)"), -1234.5);
    EXPECT_EQ(CDbl("5-"), -5.0);
    EXPECT_EQ(CDbl(".5"), 0.5);
    EXPECT_EQ(CDbl("&HFF"), 255.0);
    EXPECT_EQ(CInt("&HFFFF"), -1);
    EXPECT_EQ(CStr(1234.5), "1234.5");

    use("de_DE");
    EXPECT_EQ(CInt("1,5"), 2);           // one and a half, rounded to even
    EXPECT_EQ(CDbl("1,5"), 1.5);
    EXPECT_EQ(CDbl("1.234,5"), 1234.5);
    EXPECT_EQ(CDbl("1.5"), 15.0);        // the dot groups digits here
    EXPECT_EQ(CDbl("12 €"), 12.0);
    EXPECT_EQ(CStr(1234.5), "1234,5");
    EXPECT_EQ(CStr(CSng(0.1)), "0,1");
    EXPECT_EQ(CStr(Currency(1.25)), "1,25");
    EXPECT_EQ(CCur("0,00005"), Currency());               // exact decimal, half to even
    EXPECT_EQ(CCur("1.234,56789"), Currency::fromRaw(12345679));

    use("fr_FR");
    EXPECT_EQ(CDbl(QString::fromUtf8("1\u202F234,5")), 1234.5);
    EXPECT_EQ(CDbl("1 234,5"), 1234.5);
}

TEST_F(Conversions, NoNumberIsTypeMismatchAndNullIsInvalidUse)
{
    for (const char* s : {"abc", "", "  ", "1.2.3x", "12abc", "--1", "1e", "(5", "$"})
        EXPECT_EQ(errorOf([&] { CDbl(s); }), errTypeMismatch) << s;
    EXPECT_EQ(errorOf([] { CInt("abc"); }), errTypeMismatch);
    EXPECT_EQ(errorOf([] { CCur("abc"); }), errTypeMismatch);
    EXPECT_EQ(errorOf([] { CLng(Variant::error(5)); }), errTypeMismatch);
    EXPECT_EQ(errorOf([] { CInt(Variant::null()); }), errInvalidUseOfNull);
    EXPECT_EQ(errorOf([] { CStr(Variant::null()); }), errInvalidUseOfNull);
    EXPECT_EQ(errorOf([] { CBool("maybe"); }), errTypeMismatch);
    EXPECT_EQ(errorOf([] { CDate("abc"); }), errTypeMismatch);
}

TEST_F(Conversions, RealsToTextWithSevenAndFifteenDigits)
{
    use("en_US");
    struct Case { double in; const char* out; };
    for (const Case& c : {Case{0.1, "0.1"}, {1e20, "1E+20"}, {-1.5e-7, "-1.5E-07"}, {1e15, "1E+15"},
                          {1e14, "100000000000000"}, {123456789012345678.0, "1.23456789012346E+17"},
                          {0.0001, "0.0001"}, {0.00001, "1E-05"}, {1.0 / 3, "0.333333333333333"},
                          {2.0 / 3, "0.666666666666667"}, {-42, "-42"}, {0, "0"}, {100, "100"},
                          {0.1 + 0.2, "0.3"}, {1.7976931348623157e308, "1.79769313486232E+308"}})
        EXPECT_EQ(CStr(c.in), c.out) << c.in;
    EXPECT_EQ(CStr(CSng(0.1)), "0.1");
    EXPECT_EQ(CStr(CSng(1.0 / 3)), "0.3333333");
    EXPECT_EQ(CStr(CSng(10000000)), "1E+07");
    EXPECT_EQ(CStr(CSng(1234567)), "1234567");
    EXPECT_EQ(CStr(CSng(8.25)), "8.25");
    EXPECT_EQ(CStr(CSng(16.66)), "16.66");
    EXPECT_EQ(CStr(true), "True");
    EXPECT_EQ(CStr(false), "False");
    EXPECT_EQ(CStr(int16_t(-5)), "-5");
    EXPECT_EQ(CStr(Currency(-0.5)), "-0.5");
    EXPECT_EQ(CStr(Currency::maxValue()), "922337203685477.5807");
    EXPECT_EQ(CStr(Currency::minValue()), "-922337203685477.5808");
}

TEST_F(Conversions, CBoolAndCSng)
{
    EXPECT_TRUE(CBool("true"));
    EXPECT_FALSE(CBool(" FALSE "));
    EXPECT_TRUE(CBool("2"));
    EXPECT_FALSE(CBool("0"));
    EXPECT_TRUE(CBool(0.1));
    EXPECT_FALSE(CBool(Variant()));
    EXPECT_TRUE(CBool(Currency::fromRaw(1)));
    EXPECT_FLOAT_EQ(CSng("2.5"), 2.5f);
    EXPECT_EQ(CSng(0.1), 0.1f);
}

TEST_F(Conversions, ValIsTheRuntimesLocaleFreeReading)
{
    use("de_DE");
    struct Case { const char* in; double out; };
    for (const Case& c : {Case{"  12abc", 12}, {"1,5", 1}, {"1.5", 1.5}, {"  -3.25e2x", -325}, {"&HFF", 255},
                          {"&H8000", -32768}, {"&H10000", 65536}, {"&O17", 15}, {"abc", 0}, {"", 0},
                          {"1 2 3", 123}, {"2e", 2}, {".5", 0.5}, {"-.5", -0.5}, {"1.2.3", 1.2}, {"+7", 7},
                          {"12e+1", 120}, {"5d2", 500}})
        EXPECT_DOUBLE_EQ(Val(c.in), c.out) << c.in;
}

TEST_F(Conversions, IsNumericAndIsDate)
{
    use("en_US");
    EXPECT_TRUE(IsNumeric("1,234.50"));
    EXPECT_TRUE(IsNumeric(" -5 "));
    EXPECT_TRUE(IsNumeric(Variant()));
    EXPECT_TRUE(IsNumeric(true));
    EXPECT_TRUE(IsNumeric(3.5));
    EXPECT_FALSE(IsNumeric("abc"));
    EXPECT_FALSE(IsNumeric(""));
    EXPECT_FALSE(IsNumeric(Variant::null()));
    EXPECT_FALSE(IsNumeric(OleDate(1)));
    use("de_DE");
    EXPECT_TRUE(IsNumeric("3,14"));
    EXPECT_FALSE(IsNumeric("3,14x"));

    use("en_US");
    EXPECT_TRUE(IsDate("1/15/2024"));
    EXPECT_TRUE(IsDate("2024/01/15"));
    EXPECT_TRUE(IsDate("January 15, 2024"));
    EXPECT_TRUE(IsDate("10:30 PM"));
    EXPECT_TRUE(IsDate(OleDate(45000)));
    EXPECT_FALSE(IsDate("abc"));
    EXPECT_FALSE(IsDate("2/30/2024"));
    EXPECT_FALSE(IsDate("12"));
    EXPECT_FALSE(IsDate(45000));
}

TEST_F(Conversions, CDateReadsTheLocalesDayOrder)
{
    use("en_US");
    EXPECT_EQ(CDate("1/15/2024").date(), QDate(2024, 1, 15));
    EXPECT_EQ(CDate("2/3/2024").date(), QDate(2024, 2, 3));
    EXPECT_EQ(CDate("15/1/2024").date(), QDate(2024, 1, 15));   // no month 15: read day first
    EXPECT_EQ(CDate("2024-03-04").date(), QDate(2024, 3, 4));
    EXPECT_EQ(CDate("Mar 4, 24").date(), QDate(2024, 3, 4));
    EXPECT_EQ(CDate("4 March 1950").date(), QDate(1950, 3, 4));
    const OleDate t = CDate("1/15/2024 2:05:09 PM");
    EXPECT_EQ(t.toDateTime(), QDateTime(QDate(2024, 1, 15), QTime(14, 5, 9)));
    EXPECT_EQ(CDate("12:00 AM").value(), 0.0);
    EXPECT_EQ(CDate(45306.5).toDateTime(), QDateTime(QDate(2024, 1, 15), QTime(12, 0)));

    use("de_DE");
    EXPECT_EQ(CDate("2.3.2024").date(), QDate(2024, 3, 2));
    EXPECT_EQ(CDate("15. Januar 2024").date(), QDate(2024, 1, 15));
    EXPECT_EQ(CDate("2.3.24 13:30").toDateTime(), QDateTime(QDate(2024, 3, 2), QTime(13, 30)));
}

TEST_F(Conversions, DatesToTextUseTheShortDateAndTheTimeWhenThereIsOne)
{
    use("en_US");
    EXPECT_EQ(CStr(OleDate::fromDateTime(QDate(2024, 1, 5))), "1/5/2024");
    EXPECT_EQ(CStr(OleDate::fromDateTime(QDate(2024, 1, 5), QTime(14, 30))), "1/5/2024 2:30:00 PM");
    EXPECT_EQ(CStr(OleDate(0.25)), "6:00:00 AM");
    EXPECT_EQ(CStr(OleDate(0)), "12/30/1899");
    use("de_DE");
    EXPECT_EQ(CStr(OleDate::fromDateTime(QDate(2024, 1, 5), QTime(14, 30))), "05.01.2024 14:30:00");
    use("fr_FR");
    EXPECT_EQ(CStr(OleDate::fromDateTime(QDate(2024, 1, 5))), "05/01/2024");
}

TEST_F(Conversions, IntFixAndRound)
{
    EXPECT_EQ(Int(2.7), 2.0);
    EXPECT_EQ(Int(-2.5), -3.0);
    EXPECT_EQ(Fix(-2.5), -2.0);
    EXPECT_EQ(Int(Variant(int16_t(7))).type(), vbInteger);
    EXPECT_EQ(Int(Variant(Currency(-1.5))).toCurrency(), Currency(-2));
    EXPECT_EQ(Fix(Variant(Currency(-1.5))).toCurrency(), Currency(-1));
    EXPECT_EQ(Int(Variant(float(2.5f))).type(), vbSingle);
    EXPECT_EQ(Int(Variant("3.9")).toDouble(), 3.0);
    EXPECT_TRUE(Int(Variant::null()).isNull());

    struct Case { double in; int decimals; double out; };
    for (const Case& c : {Case{2.5, 0, 2}, {3.5, 0, 4}, {-2.5, 0, -2}, {0.125, 2, 0.12}, {0.135, 2, 0.14},
                          {1.2345, 3, 1.234}, {19.99 / 12, 2, 1.67}, {16.665, 2, 16.66}, {1234.5, 0, 1234}})
        EXPECT_DOUBLE_EQ(Round(c.in, c.decimals), c.out) << c.in << " " << c.decimals;
    // Numbers too large to hold a fraction at that scale come back exactly as they were.
    for (const double big : {8.00555555555556e21, 4503599627370497.0 / 100, 1e300, -7.5e20})
        EXPECT_EQ(Round(big, 2), big) << big;
    EXPECT_EQ(Round(12345678901.23, 2), 12345678901.23);
    EXPECT_EQ(Round(Currency(2.345), 2), Currency(2.34));
    EXPECT_EQ(Round(Variant(Currency(0.125)), 2).type(), vbCurrency);
    EXPECT_EQ(Round(Variant(Currency(0.125)), 2).toCurrency(), Currency(0.12));
    EXPECT_EQ(errorOf([] { Round(1.5, -1); }), errInvalidCall);
}

TEST_F(Conversions, StrUsesThePointAndALeadingBlank)
{
    use("de_DE");
    EXPECT_EQ(Str(1.5), " 1.5");
    EXPECT_EQ(Str(-1.5), "-1.5");
    EXPECT_EQ(Str(int16_t(3)), " 3");
}
