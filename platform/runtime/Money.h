#pragma once
// Money to the cent. Amounts of money are rounded to two decimals with ties to the even cent, in every
// sum a plan computes and in every money text it shows, whatever rule a named format applies on its
// own (Format rounds halves away from zero for all its other callers).
#include "platform/runtime/Currency.h"
#include "platform/runtime/Variant.h"

#include <QString>
#include <cstdint>

namespace platform::runtime {

// dividend / divisor, computed exactly and rounded to `decimals` (0-4) places with ties to even: a
// monthly interest of balance x rate / 1200 comes out to the nearest cent without passing through
// binary fractions. Error 11 for a divisor of 0, error 5 for decimals below 0.
Currency roundedQuotient(Currency dividend, int64_t divisor, int decimals);

// The money text of a value in a named format or pattern: the value as money (a text is read by the
// user's locale), rounded to the cent with ties to even, then formatted. A value that is no number,
// or lies beyond the range of money, is formatted as it is.
QString FormatMoney(Currency value, const QString& format);
QString FormatMoney(const Variant& value, const QString& format);

} // namespace platform::runtime
