#include "platform/runtime/Currency.h"

#include "platform/runtime/Errors.h"

#include <cmath>

namespace platform::runtime {

namespace {

using i128 = __int128;

int64_t checked(i128 v)
{
    if (v > i128(INT64_MAX) || v < i128(INT64_MIN))
        raiseError(errOverflow);
    return static_cast<int64_t>(v);
}

// n / d rounded to the nearest integer, halves to even.
i128 divideRoundingHalfEven(i128 n, i128 d)
{
    if (d == 0)
        raiseError(errDivisionByZero);
    i128 q = n / d;
    i128 r = n % d;
    if (r != 0) {
        const i128 twice = (r < 0 ? -r : r) * 2;
        const i128 ad = d < 0 ? -d : d;
        const bool negative = (n < 0) != (d < 0);
        if (twice > ad || (twice == ad && (q % 2 != 0)))
            q += negative ? -1 : 1;
    }
    return q;
}

} // namespace

Currency::Currency(double value)
{
    if (std::isnan(value))
        raiseError(errOverflow);
    // The default rounding mode of the floating-point unit rounds halves to even.
    const double scaled = std::nearbyint(value * Scale);
    if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0))
        raiseError(errOverflow);
    m_raw = static_cast<int64_t>(scaled);
}

int64_t Currency::fromUnits(long double units)
{
    const long double scaled = units * Scale;
    if (!(scaled >= -9223372036854775808.0L && scaled < 9223372036854775808.0L))
        raiseError(errOverflow);
    return static_cast<int64_t>(scaled);
}

Currency Currency::operator-() const { return fromRaw(checked(-i128(m_raw))); }

Currency operator+(Currency a, Currency b) { return Currency::fromRaw(checked(i128(a.m_raw) + b.m_raw)); }

Currency operator-(Currency a, Currency b) { return Currency::fromRaw(checked(i128(a.m_raw) - b.m_raw)); }

Currency operator*(Currency a, Currency b)
{
    return Currency::fromRaw(checked(divideRoundingHalfEven(i128(a.m_raw) * b.m_raw, Currency::Scale)));
}

Currency operator/(Currency a, Currency b)
{
    return Currency::fromRaw(checked(divideRoundingHalfEven(i128(a.m_raw) * Currency::Scale, b.m_raw)));
}

Currency Currency::rounded(int decimals) const
{
    if (decimals < 0)
        raiseError(errInvalidCall);
    if (decimals >= 4)
        return *this;
    i128 unit = 1;
    for (int i = decimals; i < 4; ++i)
        unit *= 10;
    return fromRaw(checked(divideRoundingHalfEven(m_raw, unit) * unit));
}

} // namespace platform::runtime
