#include "platform/runtime/VariantText.h"
#include "platform/runtime/Errors.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace platform::runtime::text {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == QChar(0x00A0) || c == QChar(0x202F);
}

bool isSpaceLike(QStringView s)
{
    return s.size() == 1 && (s[0] == u' ' || s[0] == QChar(0x00A0) || s[0] == QChar(0x202F));
}

QString plainSpaces(QString s)
{
    s.replace(QChar(0x202F), u' ');
    s.replace(QChar(0x00A0), u' ');
    return s;
}

int digitValue(QChar c, int base)
{
    int d = -1;
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') d = u - u'0';
    else if (u >= u'a' && u <= u'f') d = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F') d = u - u'A' + 10;
    return d < base ? d : -1;
}

} // namespace

double roundHalfEven(double v) { return std::nearbyint(v); }

int expandYear(int year)
{
    if (year >= 0 && year < 30)
        return 2000 + year;
    if (year >= 30 && year < 100)
        return 1900 + year;
    return year;
}

// ---------------------------------------------------------------------------------------------
// Numbers

double ParsedNumber::toDouble() const
{
    if (literal)
        return *literal;
    if (digits.isEmpty())
        return 0.0;
    const int len = int(digits.size());
    // Far outside the double's range: the exponent alone decides.
    if (exponent > 400)
        return negative ? -HUGE_VAL : HUGE_VAL;
    if (exponent < -400)
        return 0.0;
    QByteArray s = digits + 'e' + QByteArray::number(exponent - len);
    double v = 0.0;
    auto [ptr, ec] = std::from_chars(s.constData(), s.constData() + s.size(), v);
    if (ec == std::errc::result_out_of_range)
        v = exponent > 0 ? HUGE_VAL : 0.0;
    return negative ? -v : v;
}

std::optional<Currency> ParsedNumber::toCurrency() const
{
    if (literal) {
        try {
            return Currency(*literal);
        } catch (...) {
            return std::nullopt;
        }
    }
    if (digits.isEmpty())
        return Currency();
    const int len = int(digits.size());
    const int shift = exponent - len + 4;   // value * 10^4 = digits * 10^shift
    if (len + shift > 20)
        return std::nullopt;
    __int128 whole = 0;
    const int keep = std::min(len, len + shift);
    for (int i = 0; i < keep; ++i)
        whole = whole * 10 + (digits[i] - '0');
    for (int i = 0; i < shift; ++i)
        whole *= 10;
    if (keep < len) {
        // Dropped digits decide the rounding: above a half rounds up, exactly a half to even.
        const int first = keep >= 0 ? digits[keep] - '0' : 0;
        bool restNonZero = false;
        for (int i = std::max(keep + 1, 0); i < len; ++i)
            if (digits[i] != '0')
                restNonZero = true;
        if (keep < 0) {
            // Every digit lies below the half of the last place.
            restNonZero = false;
        } else if (first > 5 || (first == 5 && (restNonZero || (whole % 2) != 0))) {
            whole += 1;
        }
    }
    if (negative)
        whole = -whole;
    if (whole > __int128(INT64_MAX) || whole < __int128(INT64_MIN))
        return std::nullopt;
    return Currency::fromRaw(static_cast<int64_t>(whole));
}

std::optional<ParsedNumber> parseNumber(QStringView s, const QLocale& locale)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    s = s.mid(b, e - b);
    if (s.isEmpty())
        return std::nullopt;

    ParsedNumber n;
    if (s[0] == u'&' && s.size() >= 3) {
        int base = 0;
        const QChar k = s[1].toUpper();
        if (k == u'H') base = 16;
        else if (k == u'O') base = 8;
        if (!base)
            return std::nullopt;
        uint64_t v = 0;
        for (qsizetype i = 2; i < s.size(); ++i) {
            const int d = digitValue(s[i], base);
            if (d < 0)
                return std::nullopt;
            v = v * base + uint64_t(d);
            if (v > 0xFFFFFFFFull)
                return std::nullopt;
        }
        // The literal is 16-bit when it fits there, else 32-bit, both signed.
        double value = v <= 0xFFFF ? double(int16_t(uint16_t(v))) : double(int32_t(uint32_t(v)));
        n.literal = value;
        n.negative = value < 0;
        return n;
    }

    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    const bool groupIsSpace = isSpaceLike(group);
    const QString symbol = locale.currencySymbol();
    const QString minus = locale.negativeSign();
    const QString plus = locale.positiveSign();

    qsizetype i = 0;
    bool paren = false, sawSign = false, sawSymbol = false;
    auto skipBlanks = [&] { while (i < s.size() && isBlank(s[i])) ++i; };
    auto takeSign = [&]() -> bool {
        if (sawSign)
            return false;
        if (s.mid(i).startsWith(minus) || s[i] == u'-') {
            i += s.mid(i).startsWith(minus) ? minus.size() : 1;
            n.negative = !n.negative;
            sawSign = true;
            return true;
        }
        if (s.mid(i).startsWith(plus) || s[i] == u'+') {
            i += s.mid(i).startsWith(plus) ? plus.size() : 1;
            sawSign = true;
            return true;
        }
        return false;
    };
    auto takeSymbol = [&]() -> bool {
        if (sawSymbol || symbol.isEmpty() || !s.mid(i).startsWith(symbol))
            return false;
        i += symbol.size();
        sawSymbol = true;
        return true;
    };

    // Prefix: parenthesis, sign, currency symbol in any order.
    for (;;) {
        skipBlanks();
        if (i >= s.size())
            return std::nullopt;
        if (!paren && s[i] == u'(' && !sawSign) { paren = true; ++i; continue; }
        if (takeSign() || takeSymbol())
            continue;
        break;
    }

    QByteArray intDigits, fracDigits;
    bool anyDigit = false;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c.isDigit() && c.unicode() < 128) {
            intDigits += char(c.unicode());
            anyDigit = true;
            ++i;
        } else if (anyDigit && !group.isEmpty()
                   && (groupIsSpace ? isSpaceLike(s.mid(i, 1)) && i + 1 < s.size() && s[i + 1].isDigit()
                                    : s.mid(i).startsWith(group))
                   && !s.mid(i).startsWith(decimal)) {
            i += groupIsSpace ? 1 : group.size();
        } else {
            break;
        }
    }
    if (i < s.size() && s.mid(i).startsWith(decimal)) {
        i += decimal.size();
        while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
            fracDigits += char(s[i].unicode());
            anyDigit = true;
            ++i;
        }
    }
    if (!anyDigit)
        return std::nullopt;

    int exp10 = 0;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        qsizetype j = i + 1;
        bool negExp = false;
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-')) {
            negExp = s[j] == u'-';
            ++j;
        }
        if (j >= s.size() || !s[j].isDigit())
            return std::nullopt;
        long long ev = 0;
        while (j < s.size() && s[j].isDigit() && s[j].unicode() < 128) {
            ev = std::min<long long>(ev * 10 + (s[j].unicode() - u'0'), 100000);
            ++j;
        }
        exp10 = int(negExp ? -ev : ev);
        i = j;
    }

    // Suffix: currency symbol, trailing sign, closing parenthesis.
    bool closed = !paren;
    for (;;) {
        skipBlanks();
        if (i >= s.size())
            break;
        if (!closed && s[i] == u')') { closed = true; ++i; continue; }
        if (takeSign() || takeSymbol())
            continue;
        return std::nullopt;
    }
    if (!closed)
        return std::nullopt;
    if (paren)
        n.negative = !n.negative;

    QByteArray all = intDigits + fracDigits;
    int exponent = int(intDigits.size()) + exp10;
    qsizetype lead = 0;
    while (lead < all.size() && all[lead] == '0') {
        ++lead;
        --exponent;
    }
    all = all.mid(lead);
    while (!all.isEmpty() && all.endsWith('0'))
        all.chop(1);
    n.digits = all;
    n.exponent = all.isEmpty() ? 0 : exponent;
    return n;
}

QString realToText(double v, int significantDigits, const QLocale& locale)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v < 0 ? QStringLiteral("-1.#INF") : QStringLiteral("1.#INF");
    if (v == 0.0)
        return QStringLiteral("0");
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific,
                             significantDigits - 1);
    const std::string_view sv(buf, res.ptr - buf);
    const auto ePos = sv.find('e');
    std::string digits;
    for (char c : sv.substr(0, ePos))
        if (c != '.')
            digits += c;
    int x = std::stoi(std::string(sv.substr(ePos + 1)));
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    const QString dec = locale.decimalPoint();
    QString out = v < 0 ? QStringLiteral("-") : QString();
    if (x < -4 || x >= significantDigits) {
        out += QChar(digits[0]);
        if (digits.size() > 1)
            out += dec + QString::fromLatin1(digits.substr(1));
        out += QLatin1String(x < 0 ? "E-" : "E+");
        out += QString::number(std::abs(x)).rightJustified(2, u'0');
    } else if (x >= 0) {
        std::string whole = digits.substr(0, std::min<size_t>(digits.size(), size_t(x) + 1));
        while (int(whole.size()) < x + 1)
            whole += '0';
        out += QString::fromLatin1(whole);
        if (digits.size() > size_t(x) + 1)
            out += dec + QString::fromLatin1(digits.substr(size_t(x) + 1));
    } else {
        out += QLatin1Char('0') + dec + QString(-x - 1, u'0') + QString::fromLatin1(digits);
    }
    return out;
}

QString currencyToText(Currency c, const QLocale& locale)
{
    const int64_t raw = c.raw();
    const uint64_t a = raw < 0 ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
    QString out = raw < 0 ? QStringLiteral("-") : QString();
    out += QString::number(a / 10000);
    QString frac = QString::number(a % 10000).rightJustified(4, u'0');
    while (frac.endsWith(u'0'))
        frac.chop(1);
    if (!frac.isEmpty())
        out += locale.decimalPoint() + frac;
    return out;
}

// ---------------------------------------------------------------------------------------------
// Dates

QString shortDatePattern(const QLocale& locale)
{
    QString p = plainSpaces(locale.dateFormat(QLocale::ShortFormat));
    if (!p.contains(QLatin1String("yyyy")))
        p.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return p;
}

QString longDatePattern(const QLocale& locale) { return plainSpaces(locale.dateFormat(QLocale::LongFormat)); }

QString longTimePattern(const QLocale& locale)
{
    QString p = plainSpaces(locale.timeFormat(QLocale::ShortFormat));
    if (!p.contains(u's')) {
        const qsizetype m = p.indexOf(QLatin1String("mm"));
        if (m >= 0)
            p.insert(m + 2, QLatin1String(":ss"));
    }
    return p.trimmed();
}

QString shortTimePattern(const QLocale&) { return QStringLiteral("HH:mm"); }

QString dateToText(OleDate d, const QLocale& locale)
{
    const bool withDate = d.hasDate();
    const bool withTime = d.hasTime();
    QString out;
    if (withDate || !withTime)
        out = locale.toString(d.date(), shortDatePattern(locale));
    if (withTime) {
        if (!out.isEmpty())
            out += u' ';
        out += plainSpaces(locale.toString(d.time(), longTimePattern(locale)));
    }
    return out;
}

namespace {

struct Token {
    enum Kind { Number, Word, Separator } kind;
    QString text;
    int value = 0;
};

// The order of day, month and year in the locale's short date: "MDY", "DMY" or "YMD".
QString dayOrder(const QLocale& locale)
{
    const QString p = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype d = p.indexOf(u'd'), m = p.indexOf(u'M'), y = p.indexOf(u'y');
    if (y >= 0 && y < m && y < d)
        return QStringLiteral("YMD");
    if (d >= 0 && d < m)
        return QStringLiteral("DMY");
    return QStringLiteral("MDY");
}

int monthFromName(const QString& word, const QLocale& locale)
{
    const QString w = word.toLower();
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const QLocale* l : {&locale, &english}) {
        for (int m = 1; m <= 12; ++m) {
            for (const QString& name : {l->monthName(m, QLocale::LongFormat), l->monthName(m, QLocale::ShortFormat),
                                        l->standaloneMonthName(m, QLocale::LongFormat),
                                        l->standaloneMonthName(m, QLocale::ShortFormat)}) {
                QString n = name.toLower();
                if (n.endsWith(u'.'))
                    n.chop(1);
                if (!n.isEmpty() && (w == n || (w.size() >= 3 && n.startsWith(w))))
                    return m;
            }
        }
    }
    return 0;
}

bool isWeekdayName(const QString& word, const QLocale& locale)
{
    const QString w = word.toLower();
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const QLocale* l : {&locale, &english})
        for (int d = 1; d <= 7; ++d)
            for (const QString& name : {l->dayName(d, QLocale::LongFormat), l->dayName(d, QLocale::ShortFormat)}) {
                QString n = name.toLower();
                if (n.endsWith(u'.'))
                    n.chop(1);
                if (!n.isEmpty() && w == n)
                    return true;
            }
    return false;
}

// 1 for AM, 2 for PM, 0 otherwise.
int amPm(const QString& word, const QLocale& locale)
{
    const QString w = word.toLower();
    if (w == QLatin1String("am") || w == QLatin1String("a") || w == locale.amText().toLower())
        return 1;
    if (w == QLatin1String("pm") || w == QLatin1String("p") || w == locale.pmText().toLower())
        return 2;
    return 0;
}

} // namespace

std::optional<OleDate> parseDate(QStringView s, const QLocale& locale)
{
    std::vector<Token> tokens;
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s[i];
        if (c.isDigit()) {
            qsizetype j = i;
            while (j < s.size() && s[j].isDigit()) ++j;
            if (j - i > 9)
                return std::nullopt;
            Token t{Token::Number, s.mid(i, j - i).toString()};
            t.value = t.text.toInt();
            tokens.push_back(t);
            i = j;
        } else if (c.isLetter()) {
            qsizetype j = i;
            while (j < s.size() && (s[j].isLetter() || s[j] == u'.')) ++j;
            QString w = s.mid(i, j - i).toString();
            while (w.endsWith(u'.')) w.chop(1);
            tokens.push_back({Token::Word, w});
            i = j;
        } else if (isBlank(c)) {
            ++i;
        } else if (c == u'/' || c == u'-' || c == u'.' || c == u',' || c == u':') {
            tokens.push_back({Token::Separator, QString(c)});
            ++i;
        } else {
            return std::nullopt;
        }
    }
    if (tokens.empty())
        return std::nullopt;

    struct Num { int value; int width; };
    std::vector<Num> nums;
    int monthName = 0;
    size_t monthNamePos = 0;
    bool hasTime = false;
    int hour = 0, minute = 0, second = 0, ampm = 0;

    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == Token::Number) {
            const bool colonNext = i + 1 < tokens.size() && tokens[i + 1].kind == Token::Separator
                && tokens[i + 1].text == QLatin1String(":");
            const bool ampmNext = i + 1 < tokens.size() && tokens[i + 1].kind == Token::Word
                && amPm(tokens[i + 1].text, locale);
            if (colonNext || ampmNext) {
                if (hasTime)
                    return std::nullopt;
                hasTime = true;
                hour = t.value;
                if (colonNext) {
                    if (i + 2 >= tokens.size() || tokens[i + 2].kind != Token::Number)
                        return std::nullopt;
                    minute = tokens[i + 2].value;
                    i += 2;
                    if (i + 2 < tokens.size() && tokens[i + 1].kind == Token::Separator
                        && tokens[i + 1].text == QLatin1String(":") && tokens[i + 2].kind == Token::Number) {
                        second = tokens[i + 2].value;
                        i += 2;
                    }
                }
                if (i + 1 < tokens.size() && tokens[i + 1].kind == Token::Word && amPm(tokens[i + 1].text, locale)) {
                    ampm = amPm(tokens[i + 1].text, locale);
                    ++i;
                }
                continue;
            }
            nums.push_back({t.value, int(t.text.size())});
        } else if (t.kind == Token::Word) {
            if (const int m = monthFromName(t.text, locale)) {
                if (monthName)
                    return std::nullopt;
                monthName = m;
                monthNamePos = nums.size();
            } else if (!isWeekdayName(t.text, locale)) {
                return std::nullopt;
            }
        } else if (t.text == QLatin1String(":")) {
            return std::nullopt;
        }
    }

    if (hasTime) {
        if (ampm) {
            if (hour < 1 || hour > 12)
                return std::nullopt;
            hour = (hour % 12) + (ampm == 2 ? 12 : 0);
        }
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
    }

    QDate date(1899, 12, 30);
    const int thisYear = Date().date().year();
    auto year = [](const Num& n) { return n.width <= 2 ? expandYear(n.value) : n.value; };
    if (monthName) {
        if (nums.empty()) {
            return std::nullopt;
        } else if (nums.size() == 1) {
            // "January 15" is this year's; "January 2024" is its first day.
            if (nums[0].value > 31 || nums[0].width > 2)
                date = QDate(nums[0].value, monthName, 1);
            else
                date = QDate(thisYear, monthName, nums[0].value);
        } else if (nums.size() == 2) {
            if (monthNamePos == 1 && (nums[0].value > 31 || nums[0].width > 2))
                date = QDate(year(nums[0]), monthName, nums[1].value);
            else
                date = QDate(year(nums[1]), monthName, nums[0].value);
        } else {
            return std::nullopt;
        }
    } else if (!nums.empty()) {
        const QString order = dayOrder(locale);
        if (nums.size() == 3) {
            if (nums[0].width > 2 || nums[0].value > 31) {
                date = QDate(nums[0].value, nums[1].value, nums[2].value);
            } else {
                const int y = year(nums[2]);
                QDate mdy(y, nums[0].value, nums[1].value), dmy(y, nums[1].value, nums[0].value);
                if (order == QLatin1String("YMD"))
                    date = QDate(year(nums[0]), nums[1].value, nums[2].value);
                else if (order == QLatin1String("DMY"))
                    date = dmy.isValid() ? dmy : mdy;
                else
                    date = mdy.isValid() ? mdy : dmy;
            }
        } else if (nums.size() == 2) {
            if (nums[1].width > 2 || nums[1].value > 31) {
                date = QDate(nums[1].value, nums[0].value, 1);      // month and year
            } else if (nums[0].width > 2 || nums[0].value > 31) {
                date = QDate(nums[0].value, nums[1].value, 1);
            } else {
                QDate md(thisYear, nums[0].value, nums[1].value), dm(thisYear, nums[1].value, nums[0].value);
                if (order == QLatin1String("MDY"))
                    date = md.isValid() ? md : dm;
                else
                    date = dm.isValid() ? dm : md;
            }
        } else {
            return std::nullopt;
        }
    } else if (!hasTime) {
        return std::nullopt;
    }
    if (!date.isValid() || date.year() < 100 || date.year() > 9999)
        return std::nullopt;
    // A text that names a moment outside the date range (a time on the first day of year 100) is no
    // date: the question "is this a date" is answered, never raised.
    try {
        return OleDate::fromDateTime(date, QTime(hour, minute, second));
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

} // namespace platform::runtime::text
