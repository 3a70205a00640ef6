#include "platform/runtime/Format.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/Locale.h"
#include "platform/runtime/VariantText.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace platform::runtime {

namespace {

// ---------------------------------------------------------------------------------------------
// A decimal view of a number: value = 0.digits * 10^exp, digits without leading or trailing zeros.
// Format rounds on this decimal form, halves away from zero, as the runtime does.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exp = 0;

    bool isZero() const { return digits.empty(); }

    void normalize()
    {
        size_t lead = 0;
        while (lead < digits.size() && digits[lead] == '0') {
            ++lead;
            --exp;
        }
        digits.erase(0, lead);
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        if (digits.empty())
            exp = 0;
    }

    static Decimal fromInteger(long long v)
    {
        Decimal d;
        d.negative = v < 0;
        const unsigned long long a = v < 0 ? 0ull - (unsigned long long)v : (unsigned long long)v;
        d.digits = std::to_string(a);
        d.exp = int(d.digits.size());
        d.normalize();
        return d;
    }

    static Decimal fromCurrency(Currency c)
    {
        Decimal d;
        const int64_t raw = c.raw();
        d.negative = raw < 0;
        const uint64_t a = raw < 0 ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
        d.digits = std::to_string(a);
        d.exp = int(d.digits.size()) - 4;
        d.normalize();
        return d;
    }

    static Decimal fromReal(double v, int significantDigits)
    {
        Decimal d;
        if (v == 0.0 || !std::isfinite(v))
            return d;
        d.negative = v < 0;
        char buf[64];
        auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific,
                                 significantDigits - 1);
        const std::string_view sv(buf, res.ptr - buf);
        const auto e = sv.find('e');
        for (char c : sv.substr(0, e))
            if (c != '.')
                d.digits += c;
        d.exp = std::stoi(std::string(sv.substr(e + 1))) + 1;
        d.normalize();
        return d;
    }

    // Keeps `count` digits from the start of the digit string (count may be <= 0).
    void roundAt(int count)
    {
        if (count >= int(digits.size()))
            return;
        if (count < 0) {
            digits.clear();
            exp = 0;
            return;
        }
        const bool up = digits[size_t(count)] >= '5';
        digits.resize(size_t(count));
        if (up) {
            int i = count - 1;
            while (i >= 0 && digits[size_t(i)] == '9') {
                digits[size_t(i)] = '0';
                --i;
            }
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++exp;
            } else {
                ++digits[size_t(i)];
            }
        }
        normalize();
    }

    void roundToDecimals(int decimals) { roundAt(exp + decimals); }

    std::string wholeDigits() const
    {
        if (exp <= 0)
            return {};
        std::string w = digits.substr(0, std::min<size_t>(digits.size(), size_t(exp)));
        while (int(w.size()) < exp)
            w += '0';
        return w;
    }

    char fractionDigit(int j) const
    {
        const int idx = exp + j;
        return idx >= 0 && idx < int(digits.size()) ? digits[size_t(idx)] : '0';
    }
};

QString plainSpaces(QString s)
{
    s.replace(QChar(0x202F), u' ');
    s.replace(QChar(0x00A0), u' ');
    return s;
}

// ---------------------------------------------------------------------------------------------
// Pattern tokens

struct Tok {
    enum Kind { Literal, Digit0, DigitHash, Point, Comma, Percent, Exponent, At, Amp, Bang, Lower, Upper,
                DateTok } kind;
    QString text;            // literal text, or the date token (lower case) / exponent form ("E+")
    int expDigits = 0;       // zeros after E+/E-
};

bool isDateLetter(QChar c)
{
    const char16_t u = c.toLower().unicode();
    return u == u'd' || u == u'm' || u == u'y' || u == u'h' || u == u'n' || u == u's' || u == u'w'
        || u == u'q' || u == u'c' || u == u't';
}

// Splits a format into sections at ";" outside literals.
QStringList sections(const QString& f)
{
    QStringList out;
    QString cur;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u'\\' && i + 1 < f.size()) {
            cur += c;
            cur += f[++i];
        } else if (c == u'"') {
            qsizetype j = f.indexOf(u'"', i + 1);
            if (j < 0) j = f.size() - 1;
            cur += f.mid(i, j - i + 1);
            i = j;
        } else if (c == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

enum class SectionKind { Number, Date, Text, Literal };

// Reads one section. Date tokens are recognised only when `dates` is set (a number section keeps
// letters as literals).
std::vector<Tok> tokenize(const QString& s, bool dates)
{
    std::vector<Tok> t;
    auto lit = [&](const QString& x) {
        if (!t.empty() && t.back().kind == Tok::Literal)
            t.back().text += x;
        else
            t.push_back({Tok::Literal, x});
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const QString rest = s.mid(i);
        if (c == u'\\') {
            if (i + 1 < s.size())
                lit(QString(s[++i]));
        } else if (c == u'"') {
            qsizetype j = s.indexOf(u'"', i + 1);
            if (j < 0) j = s.size();
            lit(s.mid(i + 1, j - i - 1));
            i = j;
        } else if (c == u'0') {
            t.push_back({Tok::Digit0, {}});
        } else if (c == u'#') {
            t.push_back({Tok::DigitHash, {}});
        } else if (c == u'.') {
            t.push_back({Tok::Point, {}});
        } else if (c == u',') {
            t.push_back({Tok::Comma, {}});
        } else if (c == u'%') {
            t.push_back({Tok::Percent, {}});
        } else if (c == u'@') {
            t.push_back({Tok::At, {}});
        } else if (c == u'&') {
            t.push_back({Tok::Amp, {}});
        } else if (c == u'!') {
            t.push_back({Tok::Bang, {}});
        } else if (c == u'<') {
            t.push_back({Tok::Lower, {}});
        } else if (c == u'>') {
            t.push_back({Tok::Upper, {}});
        } else if (!dates && (c == u'E' || c == u'e') && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-')) {
            Tok e{Tok::Exponent, QString(c) + s[i + 1]};
            i += 2;
            while (i < s.size() && (s[i] == u'0' || s[i] == u'#')) {
                if (s[i] == u'0')
                    ++e.expDigits;
                ++i;
            }
            --i;
            t.push_back(e);
        } else if (dates && (rest.startsWith(QLatin1String("AM/PM"), Qt::CaseInsensitive)
                             || rest.startsWith(QLatin1String("A/P"), Qt::CaseInsensitive))) {
            const qsizetype len = rest.startsWith(QLatin1String("A/P"), Qt::CaseInsensitive) ? 3 : 5;
            t.push_back({Tok::DateTok, s.mid(i, len)});
            i += len - 1;
        } else if (dates && rest.startsWith(QLatin1String("AMPM"), Qt::CaseInsensitive)) {
            t.push_back({Tok::DateTok, QStringLiteral("ampm")});
            i += 3;
        } else if (dates && (c == u'/' || c == u':')) {
            t.push_back({Tok::DateTok, QString(c)});
        } else if (dates && isDateLetter(c)) {
            qsizetype j = i;
            const QChar lc = c.toLower();
            while (j < s.size() && s[j].toLower() == lc) ++j;
            t.push_back({Tok::DateTok, QString(j - i, lc)});
            i = j - 1;
        } else {
            lit(QString(c));
        }
    }
    return t;
}

SectionKind classify(const QString& s)
{
    bool digits = false, text = false, date = false;
    for (const Tok& t : tokenize(s, false)) {
        if (t.kind == Tok::Digit0 || t.kind == Tok::DigitHash)
            digits = true;
        else if (t.kind == Tok::At || t.kind == Tok::Amp)
            text = true;
    }
    if (text)
        return SectionKind::Text;
    if (digits)
        return SectionKind::Number;
    for (const Tok& t : tokenize(s, true))
        if (t.kind == Tok::DateTok)
            date = true;
    return date ? SectionKind::Date : SectionKind::Literal;
}

// ---------------------------------------------------------------------------------------------
// Numbers

std::optional<Decimal> decimalOf(const Variant& v)
{
    switch (v.type()) {
    case vbEmpty: return Decimal{};
    case vbInteger: case vbLong: case vbByte: case vbBoolean: return Decimal::fromInteger(v.toLong());
    case vbCurrency: return Decimal::fromCurrency(v.toCurrency());
    case vbSingle: return Decimal::fromReal(v.toSingle(), 7);
    case vbDouble: case vbDate: return Decimal::fromReal(v.toDouble(), 15);
    case vbString: {
        if (const auto n = text::parseNumber(v.stringRef(), userLocale())) {
            const double d = n->toDouble();
            if (std::isfinite(d))
                return Decimal::fromReal(d, 15);
        }
        if (const auto d = text::parseDate(v.stringRef(), userLocale()))
            return Decimal::fromReal(d->value(), 15);
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

QString formatNumberSection(Decimal value, const QString& section, bool withSign, const QLocale& loc)
{
    const std::vector<Tok> toks = tokenize(section, false);
    // The layout: placeholders before the point, after it, and an exponent.
    int pointAt = -1, expAt = -1;
    bool percent = false;
    for (int i = 0; i < int(toks.size()); ++i) {
        if (toks[size_t(i)].kind == Tok::Point && pointAt < 0 && expAt < 0) pointAt = i;
        if (toks[size_t(i)].kind == Tok::Exponent && expAt < 0) expAt = i;
        if (toks[size_t(i)].kind == Tok::Percent) percent = true;
    }
    const int intEnd = pointAt >= 0 ? pointAt : (expAt >= 0 ? expAt : int(toks.size()));
    const int fracEnd = expAt >= 0 ? expAt : int(toks.size());

    auto isDigit = [&](int i) { return toks[size_t(i)].kind == Tok::Digit0 || toks[size_t(i)].kind == Tok::DigitHash; };
    std::vector<int> intPos, fracPos;
    for (int i = 0; i < intEnd; ++i)
        if (isDigit(i)) intPos.push_back(i);
    if (pointAt >= 0)
        for (int i = pointAt + 1; i < fracEnd; ++i)
            if (isDigit(i)) fracPos.push_back(i);

    // Commas: right after the last whole placeholder (before the point or at the end) they divide
    // by 1000 each; between placeholders they switch on grouping.
    bool grouping = false;
    int scaleCommas = 0;
    {
        const int lastDigit = intPos.empty() ? -1 : intPos.back();
        for (int i = 0; i < intEnd; ++i) {
            if (toks[size_t(i)].kind != Tok::Comma) continue;
            if (i > lastDigit) {
                if (!intPos.empty()) ++scaleCommas;
            } else if (!intPos.empty() && i > intPos.front()) {
                grouping = true;
            }
        }
    }
    if (percent)
        value.exp += 2;
    if (!value.isZero())
        value.exp -= 3 * scaleCommas;

    const int fracCount = int(fracPos.size());
    int exponent = 0;
    if (expAt >= 0) {
        const int n = int(intPos.size());
        if (!value.isZero()) {
            value.roundAt(n + fracCount);
            exponent = value.exp - n;
            value.exp = n;
        }
    } else {
        value.roundToDecimals(fracCount);
    }

    // Whole digits placed from the right; the leftmost placeholder takes any extra digits.
    const std::string whole = value.wholeDigits();
    const int n = int(intPos.size());
    std::vector<std::string> slot(static_cast<size_t>(n));
    int firstZero = n;
    for (int k = 0; k < n; ++k)
        if (toks[size_t(intPos[size_t(k)])].kind == Tok::Digit0) { firstZero = k; break; }
    const int wl = int(whole.size());
    for (int k = n - 1; k >= 0; --k) {
        const int idx = wl - (n - k);
        if (idx >= 0)
            slot[size_t(k)] = std::string(1, whole[size_t(idx)]);
        else if (k >= firstZero)
            slot[size_t(k)].assign(1, '0');
    }
    if (n > 0 && wl > n)
        slot[0] = whole.substr(0, size_t(wl - n)) + slot[0];
    int totalWhole = 0;
    for (const auto& s : slot) totalWhole += int(s.size());

    // The fraction: '#' places drop trailing zeros.
    std::vector<QString> fracOut(static_cast<size_t>(fracCount));
    {
        int lastShown = -1;
        for (int j = 0; j < fracCount; ++j)
            if (toks[size_t(fracPos[size_t(j)])].kind == Tok::Digit0 || value.fractionDigit(j) != '0')
                lastShown = j;
        for (int j = 0; j < fracCount; ++j)
            if (j <= lastShown)
                fracOut[size_t(j)] = QChar(value.fractionDigit(j));
    }

    const bool shownZero = value.isZero();
    QString out;
    if (withSign && value.negative && !shownZero)
        out += loc.negativeSign();
    const QString group = loc.groupSeparator();
    int emitted = 0;   // whole digits written so far, for the grouping
    auto emitWhole = [&](const std::string& digits) {
        for (char ch : digits) {
            out += QChar(ch);
            ++emitted;
            const int fromRight = totalWhole - emitted;
            if (grouping && fromRight > 0 && fromRight % 3 == 0)
                out += group;
        }
    };
    int k = 0, j = 0;
    for (int i = 0; i < int(toks.size()); ++i) {
        const Tok& t = toks[size_t(i)];
        switch (t.kind) {
        case Tok::Digit0:
        case Tok::DigitHash:
            if (i < intEnd)
                emitWhole(slot[size_t(k++)]);
            else if (i < fracEnd)
                out += fracOut[size_t(j++)];
            else
                out += t.kind == Tok::Digit0 ? QStringLiteral("0") : QString();
            break;
        case Tok::Point:
            if (i == pointAt) {
                if (n == 0 && !whole.empty())
                    emitWhole(whole);
                out += loc.decimalPoint();
            } else {
                out += u'.';
            }
            break;
        case Tok::Comma:
            break;
        case Tok::Percent:
            out += loc.percent();
            break;
        case Tok::Exponent: {
            if (i != expAt) break;
            if (n == 0 && pointAt < 0 && !whole.empty())
                emitWhole(whole);
            out += t.text[0];
            if (exponent < 0) out += u'-';
            else if (t.text[1] == u'+') out += u'+';
            out += QString::number(std::abs(exponent)).rightJustified(t.expDigits, u'0');
            break;
        }
        case Tok::Literal:
            out += t.text;
            break;
        default:
            break;
        }
        if (i == intEnd - 1 && pointAt < 0 && expAt < 0 && n == 0 && !whole.empty())
            emitWhole(whole);
    }
    if (toks.empty() || (n == 0 && pointAt < 0 && expAt < 0 && intEnd == 0 && !whole.empty()))
        emitWhole(whole);
    return out;
}

QString formatNumber(const Variant& v, const Decimal& d, const QStringList& secs, const QLocale& loc)
{
    // Sections: positive; negative; zero; null.
    auto section = [&](int i) -> std::optional<QString> {
        if (i < secs.size() && !secs[i].isEmpty())
            return secs[i];
        return std::nullopt;
    };
    Decimal value = d;
    if (value.isZero()) {
        if (auto z = section(2))
            return formatNumberSection(value, *z, false, loc);
        return formatNumberSection(value, secs[0], true, loc);
    }
    if (value.negative) {
        if (auto neg = section(1)) {
            value.negative = false;
            return formatNumberSection(value, *neg, false, loc);
        }
    }
    (void)v;
    return formatNumberSection(value, secs[0], true, loc);
}

// ---------------------------------------------------------------------------------------------
// Dates

QString dateSeparator(const QLocale& loc)
{
    for (QChar c : text::shortDatePattern(loc))
        if (!c.isLetter())
            return QString(c);
    return QStringLiteral("/");
}

QString timeSeparator(const QLocale& loc)
{
    for (QChar c : loc.timeFormat(QLocale::ShortFormat))
        if (!c.isLetter() && c != u' ' && c != QChar(0x202F))
            return QString(c);
    return QStringLiteral(":");
}

QString formatDate(OleDate d, const QString& section, const QLocale& loc)
{
    const std::vector<Tok> toks = tokenize(section, true);
    const QDate date = d.date();
    const QTime time = d.time();
    bool twelveHour = false;
    for (const Tok& t : toks)
        if (t.kind == Tok::DateTok && (t.text.size() >= 3 && (t.text[0].toLower() == u'a')))
            twelveHour = true;
    auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };

    QString out;
    for (size_t i = 0; i < toks.size(); ++i) {
        const Tok& t = toks[i];
        if (t.kind != Tok::DateTok) {
            if (t.kind == Tok::Literal) out += t.text;
            else if (t.kind == Tok::Point) out += u'.';
            else if (t.kind == Tok::Comma) out += u',';
            else if (t.kind == Tok::Percent) out += u'%';
            else if (t.kind == Tok::Digit0) out += u'0';
            else if (t.kind == Tok::DigitHash) out += u'#';
            continue;
        }
        const QString& k = t.text;
        const QChar c = k[0];
        const int len = int(k.size());
        // "m" is the minute right after an hour, or right before a second.
        auto minuteContext = [&]() {
            for (size_t j = i; j-- > 0;) {
                if (toks[j].kind != Tok::DateTok) continue;
                if (toks[j].text[0] == u'h') return true;
                if (toks[j].text != QLatin1String(":") && toks[j].text != QLatin1String("/")) break;
            }
            for (size_t j = i + 1; j < toks.size(); ++j) {
                if (toks[j].kind != Tok::DateTok) continue;
                if (toks[j].text[0] == u's') return true;
                if (toks[j].text != QLatin1String(":")) break;
            }
            return false;
        };
        if (k == QLatin1String("/")) {
            out += dateSeparator(loc);
        } else if (k == QLatin1String(":")) {
            out += timeSeparator(loc);
        } else if (c == u'a' || c == u'A') {
            const bool pm = time.hour() >= 12;
            if (k.compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
                out += pm ? loc.pmText() : loc.amText();
            } else if (len == 3) {   // A/P or a/p
                out += pm ? k[2] : k[0];
            } else {                 // AM/PM in its own case
                out += pm ? k.mid(3, 2) : k.mid(0, 2);
            }
        } else if (c == u'd') {
            if (len == 1) out += QString::number(date.day());
            else if (len == 2) out += two(date.day());
            else if (len == 3) out += loc.standaloneDayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (len == 4) out += loc.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (len == 5) out += loc.toString(date, text::shortDatePattern(loc));
            else out += plainSpaces(loc.toString(date, text::longDatePattern(loc)));
        } else if (c == u'm') {
            if (len <= 2 && minuteContext()) {
                out += len == 1 ? QString::number(time.minute()) : two(time.minute());
            } else if (len == 1) out += QString::number(date.month());
            else if (len == 2) out += two(date.month());
            else if (len == 3) out += loc.standaloneMonthName(date.month(), QLocale::ShortFormat);
            else out += loc.monthName(date.month(), QLocale::LongFormat);
        } else if (c == u'y') {
            if (len == 1) out += QString::number(date.dayOfYear());
            else if (len <= 3) out += two(date.year() % 100);
            else out += QString::number(date.year()).rightJustified(4, u'0');
        } else if (c == u'h') {
            int h = time.hour();
            if (twelveHour) { h %= 12; if (h == 0) h = 12; }
            out += len == 1 ? QString::number(h) : two(h);
        } else if (c == u'n') {
            out += len == 1 ? QString::number(time.minute()) : two(time.minute());
        } else if (c == u's') {
            out += len == 1 ? QString::number(time.second()) : two(time.second());
        } else if (c == u'w') {
            // Sunday first; the week holding 1 January is week 1.
            const int weekday = date.dayOfWeek() % 7;   // Sunday 0
            if (len == 1) {
                out += QString::number(weekday + 1);
            } else {
                const int jan1 = QDate(date.year(), 1, 1).dayOfWeek() % 7;
                out += QString::number((date.dayOfYear() - 1 + jan1) / 7 + 1);
            }
        } else if (c == u'q') {
            out += QString::number((date.month() - 1) / 3 + 1);
        } else if (c == u'c') {
            out += text::dateToText(d, loc);
        } else if (c == u't') {
            if (len == 5) out += plainSpaces(loc.toString(time, text::longTimePattern(loc)));
            else out += k;
        }
    }
    return out;
}

std::optional<OleDate> dateOf(const Variant& v)
{
    switch (v.type()) {
    case vbDate: return v.toDate();
    case vbString: {
        if (auto d = text::parseDate(v.stringRef(), userLocale()))
            return d;
        if (auto n = text::parseNumber(v.stringRef(), userLocale())) {
            const double x = n->toDouble();
            if (x >= OleDate::MinValue && x <= OleDate::MaxValue)
                return OleDate(x);
        }
        return std::nullopt;
    }
    case vbEmpty: case vbInteger: case vbLong: case vbSingle: case vbDouble: case vbCurrency: case vbByte:
    case vbBoolean: {
        const double x = v.toDouble();
        if (x >= OleDate::MinValue && x <= OleDate::MaxValue)
            return OleDate(x);
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

// ---------------------------------------------------------------------------------------------
// Text

QString formatText(const QString& value, const QString& section)
{
    const std::vector<Tok> toks = tokenize(section, false);
    bool leftToRight = false;
    int caseMode = 0;
    int n = 0;
    for (const Tok& t : toks) {
        if (t.kind == Tok::Bang) leftToRight = true;
        else if (t.kind == Tok::Lower) caseMode = -1;
        else if (t.kind == Tok::Upper) caseMode = 1;
        else if (t.kind == Tok::At || t.kind == Tok::Amp) ++n;
    }
    QString s = caseMode < 0 ? value.toLower() : caseMode > 0 ? value.toUpper() : value;
    const int len = int(s.size());
    std::vector<QString> slot(static_cast<size_t>(n));
    std::vector<bool> filled(static_cast<size_t>(n), false);
    if (leftToRight) {
        for (int k = 0; k < n && k < len; ++k) { slot[size_t(k)] = s[k]; filled[size_t(k)] = true; }
        if (n > 0 && len > n) slot[size_t(n - 1)] += s.mid(n);
    } else {
        for (int k = n - 1; k >= 0; --k) {
            const int idx = len - (n - k);
            if (idx >= 0) { slot[size_t(k)] = s[idx]; filled[size_t(k)] = true; }
        }
        if (n > 0 && len > n) slot[0] = s.left(len - n) + slot[0];
    }
    QString out;
    int k = 0;
    for (const Tok& t : toks) {
        switch (t.kind) {
        case Tok::At:
            out += filled[size_t(k)] ? slot[size_t(k)] : QStringLiteral(" ");
            ++k;
            break;
        case Tok::Amp:
            out += slot[size_t(k)];
            ++k;
            break;
        case Tok::Literal: out += t.text; break;
        case Tok::Digit0: out += u'0'; break;
        case Tok::DigitHash: out += u'#'; break;
        case Tok::Point: out += u'.'; break;
        case Tok::Comma: out += u','; break;
        case Tok::Percent: out += u'%'; break;
        case Tok::Exponent: out += t.text; break;
        default: break;
        }
    }
    if (n == 0)
        out += s;
    return out;
}

// ---------------------------------------------------------------------------------------------
// Named formats

QString formatCurrency(Decimal d, const QLocale& loc)
{
    d.roundToDecimals(2);
    const bool negative = d.negative && !d.isZero();
    d.negative = false;
    const QString number = formatNumberSection(d, QStringLiteral("#,##0.00"), false, loc);
    // The locale's arrangement of sign, symbol and number, read from a sample.
    QString sample = loc.toCurrencyString(negative ? -1.5 : 1.5, loc.currencySymbol(), 2);
    const QString sampleNumber = QStringLiteral("1") + loc.decimalPoint() + QStringLiteral("50");
    const qsizetype at = sample.indexOf(sampleNumber);
    if (at < 0)
        return (negative ? loc.negativeSign() : QString()) + loc.currencySymbol() + number;
    sample.replace(at, sampleNumber.size(), QStringLiteral("\x01"));
    sample = plainSpaces(sample);
    sample.replace(QStringLiteral("\x01"), number);
    return sample;
}

std::optional<QString> namedFormat(const Variant& value, const QString& name, const QLocale& loc)
{
    const QString key = name.trimmed().toLower();
    auto number = [&](const QString& pattern) -> QString {
        const auto d = decimalOf(value);
        if (!d)
            return value.toString();
        return formatNumberSection(*d, pattern, true, loc);
    };
    auto truth = [&](const char* yes, const char* no) -> QString {
        const auto d = decimalOf(value);
        if (!d)
            return value.toString();
        return QString::fromLatin1(d->isZero() ? no : yes);
    };
    auto date = [&](auto&& render) -> QString {
        const auto d = dateOf(value);
        if (!d)
            return value.toString();
        return render(*d);
    };
    if (key == QLatin1String("general number")) {
        if (value.isNumberType())
            return value.toString();
        const auto d = decimalOf(value);
        if (!d)
            return value.toString();
        // A text, date or truth value shows as the Double it stands for.
        QString digits = QString::fromLatin1(d->digits.empty() ? "0" : d->digits.c_str());
        const double x = QString(QStringLiteral("%1%2e%3"))
                             .arg(d->negative ? "-" : "", digits)
                             .arg(d->exp - qsizetype(d->digits.size()))
                             .toDouble();
        return text::realToText(x, 15, loc);
    }
    if (key == QLatin1String("currency")) {
        const auto d = decimalOf(value);
        return d ? formatCurrency(*d, loc) : value.toString();
    }
    if (key == QLatin1String("fixed")) return number(QStringLiteral("0.00"));
    if (key == QLatin1String("standard")) return number(QStringLiteral("#,##0.00"));
    if (key == QLatin1String("percent")) return number(QStringLiteral("0.00%"));
    if (key == QLatin1String("scientific")) return number(QStringLiteral("0.00E+00"));
    if (key == QLatin1String("yes/no")) return truth("Yes", "No");
    if (key == QLatin1String("true/false")) return truth("True", "False");
    if (key == QLatin1String("on/off")) return truth("On", "Off");
    if (key == QLatin1String("general date"))
        return date([&](OleDate d) { return text::dateToText(d, loc); });
    if (key == QLatin1String("long date"))
        return date([&](OleDate d) { return plainSpaces(loc.toString(d.date(), text::longDatePattern(loc))); });
    if (key == QLatin1String("medium date"))
        return date([&](OleDate d) { return formatDate(d, QStringLiteral("dd-mmm-yy"), loc); });
    if (key == QLatin1String("short date"))
        return date([&](OleDate d) { return loc.toString(d.date(), text::shortDatePattern(loc)); });
    if (key == QLatin1String("long time"))
        return date([&](OleDate d) { return plainSpaces(loc.toString(d.time(), text::longTimePattern(loc))); });
    if (key == QLatin1String("medium time"))
        return date([&](OleDate d) { return formatDate(d, QStringLiteral("hh:nn AMPM"), loc); });
    if (key == QLatin1String("short time"))
        return date([&](OleDate d) { return formatDate(d, QStringLiteral("hh:nn"), loc); });
    return std::nullopt;
}

} // namespace

QString Format(const Variant& value, const QString& format)
{
    const QLocale loc = userLocale();
    if (format.isEmpty())
        return value.isNull() ? QString() : value.toString();
    if (value.isError() || value.isObject())
        return value.toString();

    if (!value.isNull())
        if (auto named = namedFormat(value, format, loc))
            return *named;

    const QStringList secs = sections(format);
    if (value.isNull()) {
        // Null takes the fourth section of a number format, the second of a text format.
        if (classify(secs[0]) == SectionKind::Text)
            return secs.size() > 1 ? formatText(QString(), secs[1]) : QString();
        return secs.size() > 3 ? formatNumberSection(Decimal{}, secs[3], false, loc) : QString();
    }

    switch (classify(secs[0])) {
    case SectionKind::Text: {
        const QString s = value.toString();
        if (s.isEmpty() && secs.size() > 1)
            return formatText(s, secs[1]);
        return formatText(s, secs[0]);
    }
    case SectionKind::Date: {
        const auto d = dateOf(value);
        if (!d)
            return value.toString();
        return formatDate(*d, secs[0], loc);
    }
    case SectionKind::Number:
    case SectionKind::Literal: {
        const auto d = decimalOf(value);
        if (!d)
            return value.toString();
        return formatNumber(value, *d, secs, loc);
    }
    }
    return value.toString();
}

} // namespace platform::runtime
