#pragma once
// Text forms shared by the Variant's coercions, the conversion functions and Format: reading
// numbers and dates in the user's locale and writing them as the runtime does.
#include "platform/runtime/Currency.h"
#include "platform/runtime/OleDate.h"

#include <QLocale>
#include <QString>
#include <QStringView>
#include <optional>

namespace platform::runtime::text {

// A number read from text: either a decimal mantissa with an exponent, or the value of a
// hexadecimal/octal literal.
struct ParsedNumber {
    bool negative = false;
    QByteArray digits;      // significant digits, no leading zeros ("" for zero)
    int exponent = 0;       // value = 0.digits * 10^exponent
    std::optional<double> literal;   // "&H" / "&O"

    double toDouble() const;
    // Exact to four decimals, halves to even; nullopt past the range.
    std::optional<Currency> toCurrency() const;
};

// The runtime's reading of a number in the locale: blanks around, sign before or after, parentheses
// for negative, the currency symbol, grouping separators in the whole part, the decimal separator,
// an exponent, "&H"/"&O" literals.
std::optional<ParsedNumber> parseNumber(QStringView s, const QLocale& locale);

// A date and/or time read in the locale's day order, with month names and AM/PM.
std::optional<OleDate> parseDate(QStringView s, const QLocale& locale);

// The runtime's text of a real number with `significantDigits` digits ("0.1", "1E+20", "-1.5E-07"),
// with the locale's decimal separator.
QString realToText(double v, int significantDigits, const QLocale& locale);
QString currencyToText(Currency c, const QLocale& locale);
// The short date, the long time, or both (time only when the day is 30 December 1899, date only at
// midnight).
QString dateToText(OleDate d, const QLocale& locale);

// The locale's patterns in the Qt pattern language, as the runtime's regional settings give them:
// four-digit years in the short date, seconds in the long time.
QString shortDatePattern(const QLocale& locale);
QString longDatePattern(const QLocale& locale);
QString longTimePattern(const QLocale& locale);
QString shortTimePattern(const QLocale& locale);   // 24-hour "HH:mm"

// The two-digit year window: 0-29 is 2000-2029, 30-99 is 1930-1999.
int expandYear(int year);

// Rounds to the nearest integer, halves to even.
double roundHalfEven(double v);

} // namespace platform::runtime::text
