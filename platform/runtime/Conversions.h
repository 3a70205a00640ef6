#pragma once
// The runtime's conversion functions. Every one takes a Variant, so it accepts the plain C++ types
// too (bool is the runtime's Boolean: CInt(true) is -1). Text to number and back follows the user's
// locale (decimal and grouping separators, currency symbol); Val does not.
#include "platform/runtime/Variant.h"

namespace platform::runtime {

// Integer targets round halves to even (CInt(2.5) = 2, CInt(3.5) = 4); error 6 past the range,
// 13 for a text that is no number, 94 for Null.
int16_t CInt(const Variant& v);
int32_t CLng(const Variant& v);
uint8_t CByte(const Variant& v);
float CSng(const Variant& v);
double CDbl(const Variant& v);
Currency CCur(const Variant& v);
QString CStr(const Variant& v);
// Numbers: non-zero is True; texts: "True"/"False" (any case) or a number; else error 13.
bool CBool(const Variant& v);
// Numbers are OLE dates; texts are read in the user's date order, with month names and a time.
OleDate CDate(const Variant& v);
Variant CVar(const Variant& v);

// The runtime's Val: leading blanks, tabs and line feeds skipped (and blanks anywhere among the
// digits), an optional sign, digits with "." as the only decimal point, an exponent (E or D), or
// "&H"/"&O" for hexadecimal/octal (16-bit when they fit, else 32-bit); stops at the first character
// that is not part of a number; no number is 0. Independent of the locale.
double Val(const QString& text);

// True for a number, Boolean, Empty, or a text that converts to a number in the user's locale.
bool IsNumeric(const Variant& v);
// True for a Date or a text that converts to a date.
bool IsDate(const Variant& v);

// Int rounds down, Fix toward zero; both keep the type (Integer, Long, Currency, ...; a text becomes
// a Double); Null gives Null.
Variant Int(const Variant& v);
Variant Fix(const Variant& v);
double Int(double v);
double Fix(double v);
// Round to `decimals` places (0-22 for numbers), halves to even; error 5 for negative decimals.
Variant Round(const Variant& v, int decimals = 0);
double Round(double v, int decimals = 0);
Currency Round(Currency v, int decimals = 0);

// Str: a number in the invariant form ("." decimal point) with a leading blank for a positive one.
QString Str(const Variant& v);

// Helpers shared with Format: the runtime's text for a Double (15 digits) or a Single (7 digits),
// in the user's locale.
QString doubleToText(double v, int significantDigits = 15);

} // namespace platform::runtime
