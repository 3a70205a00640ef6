#include "platform/runtime/Currency.h"
#include "platform/runtime/Locale.h"
#include "platform/runtime/Money.h"

#include <tuple>

#include "test_variant_support.h"

using namespace platform::runtime;
using runtimetest::errorOf;

TEST(Currency, ConstructionRoundsToFourDecimalsHalfToEven)
{
    EXPECT_EQ(Currency(5).raw(), 50000);
    EXPECT_EQ(Currency(-3).raw(), -30000);
    EXPECT_EQ(Currency(1.23456).raw(), 12346);
    EXPECT_EQ(Currency(0.00005).raw(), 0);      // a half rounds to the even 0
    EXPECT_EQ(Currency(0.00035).raw(), 4);      // and to the even 4
    EXPECT_EQ(Currency(0.12345).raw(), 1234);
    EXPECT_EQ(Currency(0.12355).raw(), 1236);
    EXPECT_EQ(Currency(-0.00025).raw(), -2);
    EXPECT_DOUBLE_EQ(Currency(1234.5).toDouble(), 1234.5);
    EXPECT_EQ(Currency::fromRaw(12345).raw(), 12345);
}

TEST(Currency, RangeIsOverflow)
{
    EXPECT_EQ(errorOf([] { Currency(922337203685478LL); }), errOverflow);
    EXPECT_EQ(errorOf([] { Currency(1e15); }), errOverflow);
    EXPECT_EQ(errorOf([] { Currency(std::nan("")); }), errOverflow);
    EXPECT_EQ(errorOf([] { Currency(922337203685477LL); }), 0);
    EXPECT_EQ(errorOf([] { Currency::maxValue() + Currency::fromRaw(1); }), errOverflow);
    EXPECT_EQ(errorOf([] { Currency::minValue() - Currency::fromRaw(1); }), errOverflow);
    EXPECT_EQ(errorOf([] { -Currency::minValue(); }), errOverflow);
    EXPECT_EQ(errorOf([] { Currency(1000000000) * Currency(1000000); }), errOverflow);
}

TEST(Currency, ArithmeticRoundsProductsAndQuotientsHalfToEven)
{
    EXPECT_EQ((Currency(1.5) + Currency(2.25)).raw(), 37500);
    EXPECT_EQ((Currency(1.5) - Currency(2.25)).raw(), -7500);
    // 0.0015 * 0.5 = 0.00075 -> 0.0008 (7 is odd, rounds up to 8); 0.0025 * 0.5 = 0.00125 -> 0.0012
    EXPECT_EQ((Currency::fromRaw(15) * Currency(0.5)).raw(), 8);
    EXPECT_EQ((Currency::fromRaw(25) * Currency(0.5)).raw(), 12);
    EXPECT_EQ((Currency::fromRaw(-25) * Currency(0.5)).raw(), -12);
    // 1000 * 0.0167 monthly rate = 16.7 exactly
    EXPECT_EQ((Currency(1000) * Currency(0.0167)).raw(), 167000);
    EXPECT_EQ((Currency(10) / Currency(3)).raw(), 33333);
    EXPECT_EQ((Currency(2) / Currency(3)).raw(), 6667);
    EXPECT_EQ((Currency::fromRaw(1) / Currency(2)).raw(), 0);    // 0.00005 -> even 0
    EXPECT_EQ((Currency::fromRaw(3) / Currency(2)).raw(), 2);    // 0.00015 -> even 0.0002
    EXPECT_EQ(errorOf([] { Currency(1) / Currency(); }), errDivisionByZero);

    Currency c(10);
    c += Currency(5);
    c *= Currency(2);
    c -= Currency(1);
    c /= Currency(29);
    EXPECT_EQ(c, Currency(1));
}

TEST(Currency, ComparisonsAndRounding)
{
    EXPECT_LT(Currency(-1), Currency(0.0001));
    EXPECT_EQ(Currency(2.5), Currency::fromRaw(25000));
    EXPECT_GT(Currency::maxValue(), Currency(0));
    EXPECT_EQ(Currency(2.345).rounded(2), Currency(2.34));
    EXPECT_EQ(Currency(2.355).rounded(2), Currency(2.36));
    EXPECT_EQ(Currency(2.5).rounded(0), Currency(2));
    EXPECT_EQ(Currency(-3.5).rounded(0), Currency(-4));
    EXPECT_EQ(Currency(1.23456).rounded(4), Currency::fromRaw(12346));
}

// Money to the cent: exact quotients with ties to even, and money texts that round the same way
// whatever the format's own rule; a text that is no number is formatted as it is.
TEST(Money, TiesGoToTheEvenNeighbour)
{
    using platform::runtime::divideHalfEven;
    const std::tuple<int64_t, int64_t, int64_t> quotients[] = {
        {25, 10, 2}, {35, 10, 4}, {-25, 10, -2}, {-35, 10, -4}, {26, 10, 3}, {-26, 10, -3}, {24, 10, 2},
        {180000, 120000, 2}, {60000, 120000, 0}, {0, 7, 0}};
    for (const auto& [n, d, q] : quotients)
        EXPECT_EQ(divideHalfEven(n, d), q) << n << " / " << d;

    platform::runtime::setUserLocale(QLocale("en_US"));
    using platform::runtime::FormatMoney;
    EXPECT_EQ(FormatMoney(platform::runtime::Variant("0.125"), "Standard"), "0.12");
    EXPECT_EQ(FormatMoney(platform::runtime::Currency(-2.345), "Standard"), "-2.34");
    EXPECT_EQ(FormatMoney(platform::runtime::Variant("1234.565"), "currency"), "$1,234.56");
    EXPECT_EQ(FormatMoney(platform::runtime::Variant("fifty"), "currency"), "fifty");
    platform::runtime::resetUserLocale();
}
