#include "platform/runtime/Conversions.h"

#include "platform/runtime/Errors.h"
#include "platform/runtime/Locale.h"
#include "platform/runtime/VariantText.h"

#include <cmath>

namespace platform::runtime {

int16_t CInt(const Variant& v) { return v.toInteger(); }
int32_t CLng(const Variant& v) { return v.toLong(); }
uint8_t CByte(const Variant& v) { return v.toByte(); }
float CSng(const Variant& v) { return v.toSingle(); }
double CDbl(const Variant& v) { return v.toDouble(); }
Currency CCur(const Variant& v) { return v.toCurrency(); }
QString CStr(const Variant& v) { return v.toString(); }
bool CBool(const Variant& v) { return v.toBoolean(); }
OleDate CDate(const Variant& v) { return v.toDate(); }
Variant CVar(const Variant& v) { return v; }

QString doubleToText(double v, int significantDigits)
{
    return text::realToText(v, significantDigits, userLocale());
}

double Val(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto isSkip = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    while (i < n && isSkip(text[i]))
        ++i;
    if (i + 1 < n && text[i] == u'&') {
        const QChar k = text[i + 1].toUpper();
        const int base = k == u'H' ? 16 : k == u'O' ? 8 : 0;
        if (base) {
            uint64_t v = 0;
            bool any = false;
            for (qsizetype j = i + 2; j < n; ++j) {
                const char16_t c = text[j].unicode();
                int d = -1;
                if (c >= u'0' && c <= u'9') d = c - u'0';
                else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
                else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
                if (d < 0 || d >= base)
                    break;
                v = v * base + uint64_t(d);
                any = true;
                if (v > 0xFFFFFFFFull)
                    raiseError(errOverflow);
            }
            if (!any)
                return 0.0;
            return v <= 0xFFFF ? double(int16_t(uint16_t(v))) : double(int32_t(uint32_t(v)));
        }
    }
    // Collect the number, ignoring blanks among its characters.
    QString num;
    bool digits = false, point = false, exp = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (isSkip(c))
            continue;
        if (c.unicode() >= u'0' && c.unicode() <= u'9') {
            num += c;
            digits = true;
        } else if ((c == u'-' || c == u'+') && (num.isEmpty() || (exp && (num.endsWith(u'E'))))) {
            num += c;
        } else if (c == u'.' && !point && !exp) {
            num += c;
            point = true;
        } else if ((c == u'e' || c == u'E' || c == u'd' || c == u'D') && digits && !exp) {
            // An exponent counts only when digits follow.
            qsizetype j = i + 1;
            while (j < n && isSkip(text[j])) ++j;
            if (j < n && (text[j] == u'+' || text[j] == u'-')) {
                ++j;
                while (j < n && isSkip(text[j])) ++j;
            }
            if (j >= n || !text[j].isDigit())
                break;
            num += u'E';
            exp = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0.0;
    const auto parsed = text::parseNumber(num, QLocale::c());
    if (!parsed)
        return 0.0;
    const double d = parsed->toDouble();
    if (std::isinf(d))
        raiseError(errOverflow);
    return d;
}

bool IsNumeric(const Variant& v)
{
    switch (v.type()) {
    case vbEmpty: case vbBoolean: case vbInteger: case vbLong: case vbSingle: case vbDouble:
    case vbCurrency: case vbByte:
        return true;
    case vbString: {
        const auto n = text::parseNumber(v.stringRef(), userLocale());
        return n && std::isfinite(n->toDouble());
    }
    case vbObject:
        try {
            if (v.isNothing())
                return false;
            // Reading the default member; an object without one is not numeric.
            const double d = v.toDouble();
            (void)d;
            return true;
        } catch (const RuntimeError&) {
            return false;
        }
    default:
        return false;
    }
}

bool IsDate(const Variant& v)
{
    if (v.type() == vbDate)
        return true;
    if (v.type() == vbString)
        return text::parseDate(v.stringRef(), userLocale()).has_value();
    return false;
}

double Int(double v) { return std::floor(v); }
double Fix(double v) { return std::trunc(v); }

namespace {

Currency floorCurrency(Currency c, bool towardZero)
{
    int64_t raw = c.raw();
    int64_t r = raw % Currency::Scale;
    if (r == 0)
        return c;
    if (raw < 0 && !towardZero)
        return Currency::fromRaw(raw - r) - Currency(1);
    return Currency::fromRaw(raw - r);
}

Variant wholePart(const Variant& v, bool towardZero)
{
    auto cut = [&](double d) { return towardZero ? std::trunc(d) : std::floor(d); };
    switch (v.type()) {
    case vbNull: return Variant::null();
    case vbEmpty: return Variant(int16_t(0));
    case vbInteger: case vbLong: case vbByte: return v;
    case vbBoolean: return Variant(v.toInteger());
    case vbSingle: return Variant(float(cut(v.toSingle())));
    case vbCurrency: return Variant(floorCurrency(v.toCurrency(), towardZero));
    case vbDate: return Variant(OleDate(cut(v.toDouble())));
    default: return Variant(cut(v.toDouble()));
    }
}

} // namespace

Variant Int(const Variant& v) { return wholePart(v, false); }
Variant Fix(const Variant& v) { return wholePart(v, true); }

double Round(double v, int decimals)
{
    if (decimals < 0)
        raiseError(errInvalidCall);
    if (decimals > 22 || !std::isfinite(v))
        return v;
    const double scale = std::pow(10.0, decimals);
    const double x = v * scale;
    // From 2^52 up a scaled value has no fraction left to round: the number already has no more
    // decimals than a double can tell apart, and scaling back could only move it by a unit.
    if (!std::isfinite(x) || std::fabs(x) >= 4503599627370496.0)
        return v;
    return text::roundHalfEven(x) / scale;
}

Currency Round(Currency v, int decimals) { return v.rounded(decimals); }

Variant Round(const Variant& v, int decimals)
{
    if (decimals < 0)
        raiseError(errInvalidCall);
    switch (v.type()) {
    case vbNull: return Variant::null();
    case vbEmpty: return Variant(int16_t(0));
    case vbInteger: case vbLong: case vbByte: return v;
    case vbBoolean: return Variant(v.toInteger());
    case vbSingle: return Variant(float(Round(double(v.toSingle()), decimals)));
    case vbCurrency: return Variant(v.toCurrency().rounded(decimals));
    case vbDate: return Variant(OleDate(Round(v.toDouble(), decimals)));
    default: return Variant(Round(v.toDouble(), decimals));
    }
}

QString Str(const Variant& v)
{
    const QLocale c = QLocale::c();
    QString s;
    switch (v.type()) {
    case vbNull: raiseError(errInvalidUseOfNull);
    case vbSingle: s = text::realToText(v.toSingle(), 7, c); break;
    case vbCurrency: s = text::currencyToText(v.toCurrency(), c); break;
    case vbInteger: case vbLong: case vbByte: case vbBoolean: case vbEmpty:
        s = QString::number(v.toLong());
        break;
    case vbDate: return v.toString();
    default: s = text::realToText(v.toDouble(), 15, c); break;
    }
    return s.startsWith(u'-') ? s : u' ' + s;
}

} // namespace platform::runtime
