#pragma once
// Money to the cent. Amounts of money are rounded to two decimals with ties to the even cent, in every
// sum a plan computes and in every money text it shows, whatever rule a named format applies on its
// own (Format rounds halves away from zero for all its other callers).
#include "platform/runtime/Currency.h"
#include "platform/runtime/Variant.h"

#include <QString>
#include <cstdint>

namespace platform::runtime {

// n / d for d > 0, rounded to the nearest whole number with ties to even: with raw money values
// (the value times 10,000) it rounds exactly, without passing through binary fractions. The monthly
// interest balance x rate / 1200 to the cent is divideHalfEven(raw product, 1200 x 100) x 100.
constexpr int64_t divideHalfEven(int64_t n, int64_t d)
{
    int64_t q = n / d;
    const int64_t r = n % d;
    const int64_t ar = r < 0 ? -r : r;
    if (ar > d - ar || (ar != 0 && ar == d - ar && q % 2 != 0))
        q += n < 0 ? -1 : 1;
    return q;
}

// The money text of a value in a named format or pattern: the value as money (a text is read by the
// user's locale), rounded to the cent with ties to even, then formatted. A value that is no number,
// or lies beyond the range of money, is formatted as it is.
QString FormatMoney(Currency value, const QString& format);
QString FormatMoney(const Variant& value, const QString& format);

} // namespace platform::runtime
