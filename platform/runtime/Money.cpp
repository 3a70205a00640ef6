#include "platform/runtime/Money.h"

#include "platform/runtime/Errors.h"
#include "platform/runtime/Format.h"

namespace platform::runtime {

Currency roundedQuotient(Currency dividend, int64_t divisor, int decimals)
{
    if (divisor == 0)
        raiseError(errDivisionByZero);
    if (decimals < 0)
        raiseError(errInvalidCall);
    using i128 = __int128;
    i128 unit = 1;
    for (int i = decimals; i < 4; ++i)
        unit *= 10;
    // The quotient in units of the last kept decimal, rounded to the nearest, ties to even.
    const i128 n = dividend.raw();
    const i128 d = i128(divisor) * unit;
    i128 q = n / d;
    const i128 r = n % d;
    if (r != 0) {
        const i128 twice = (r < 0 ? -r : r) * 2;
        const i128 ad = d < 0 ? -d : d;
        if (twice > ad || (twice == ad && q % 2 != 0))
            q += ((n < 0) != (d < 0)) ? -1 : 1;
    }
    const i128 raw = q * unit;
    if (raw > INT64_MAX || raw < INT64_MIN)
        raiseError(errOverflow);
    return Currency::fromRaw(int64_t(raw));
}

QString FormatMoney(Currency value, const QString& format)
{
    return Format(Variant(value.rounded(2)), format);
}

QString FormatMoney(const Variant& value, const QString& format)
{
    Currency money;
    try {
        money = value.toCurrency();
    } catch (const RuntimeError&) {
        return Format(value, format);
    }
    return FormatMoney(money, format);
}

} // namespace platform::runtime
