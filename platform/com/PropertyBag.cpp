#include "platform/com/PropertyBag.h"

#include "platform/runtime/Errors.h"

#include <charconv>
#include <cmath>

namespace platform::com {

using runtime::Currency;
using runtime::OleDate;
using runtime::Variant;
using runtime::VbVarType;

namespace {

bool isComparableNumber(const Variant& v)
{
    return v.isNumberType() || v.type() == runtime::vbBoolean || v.type() == runtime::vbDate;
}

double numberOf(const Variant& v)
{
    if (v.type() == runtime::vbDate)
        return v.toDate().value();
    if (v.type() == runtime::vbCurrency)
        return v.toCurrency().toDouble();
    return v.toDouble();
}

[[noreturn]] void badText() { runtime::raiseError(runtime::errInvalidPropertyValue); }

QString quoted(const QString& s)
{
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

QString unquoted(QStringView s)
{
    if (s.size() < 2 || !s.startsWith(QLatin1Char('"')) || !s.endsWith(QLatin1Char('"')))
        badText();
    QString out;
    for (qsizetype i = 1; i < s.size() - 1; ++i) {
        QChar c = s[i];
        if (c == QLatin1Char('"'))
            badText();
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (++i >= s.size() - 1)
            badText();
        switch (s[i].unicode()) {
        case '"': out += QLatin1Char('"'); break;
        case '\\': out += QLatin1Char('\\'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'u': {
            if (i + 4 >= s.size())
                badText();
            bool ok = false;
            const uint code = s.mid(i + 1, 4).toUInt(&ok, 16);
            if (!ok)
                badText();
            out += QChar(char16_t(code));
            i += 4;
            break;
        }
        default: badText();
        }
    }
    return out;
}

template <class T>
QString realText(T v)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, r.ptr - buf);
}

template <class T>
T parseReal(QStringView s)
{
    const QByteArray b = s.toLatin1();
    T v{};
    auto r = std::from_chars(b.constData(), b.constData() + b.size(), v);
    if (r.ec != std::errc() || r.ptr != b.constData() + b.size())
        badText();
    return v;
}

QString currencyText(Currency c)
{
    const int64_t raw = c.raw();
    const bool negative = raw < 0;
    const uint64_t mag = negative ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
    QString s = QString::number(mag / 10000);
    QString frac = QStringLiteral("%1").arg(mag % 10000, 4, 10, QLatin1Char('0'));
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (!frac.isEmpty())
        s += QLatin1Char('.') + frac;
    return negative ? QLatin1Char('-') + s : s;
}

Currency parseCurrency(QStringView s)
{
    bool negative = false;
    if (s.startsWith(QLatin1Char('-'))) {
        negative = true;
        s = s.mid(1);
    }
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    const QStringView whole = dot < 0 ? s : s.left(dot);
    QString frac = dot < 0 ? QString() : s.mid(dot + 1).toString();
    if (whole.isEmpty() || frac.size() > 4)
        badText();
    frac = frac.leftJustified(4, QLatin1Char('0'));
    bool ok1 = false, ok2 = false;
    const uint64_t w = whole.toULongLong(&ok1);
    const uint64_t f = frac.toULongLong(&ok2);
    if (!ok1 || !ok2 || w > uint64_t(INT64_MAX) / 10000)
        badText();
    const uint64_t mag = w * 10000 + f;
    if (mag > uint64_t(INT64_MAX) + (negative ? 1 : 0))
        badText();
    return Currency::fromRaw(negative ? int64_t(uint64_t(0) - mag) : int64_t(mag));
}

QString valueText(const Variant& v)
{
    switch (v.type()) {
    case runtime::vbEmpty: return QStringLiteral("Empty");
    case runtime::vbNull: return QStringLiteral("Null");
    case runtime::vbBoolean: return v.toBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    case runtime::vbByte:
    case runtime::vbInteger: return QString::number(v.toInteger()) + QLatin1Char('%');
    case runtime::vbLong: return QString::number(v.toLong()) + QLatin1Char('&');
    case runtime::vbSingle: return realText(v.toSingle()) + QLatin1Char('!');
    case runtime::vbDouble: return realText(v.toDouble()) + QLatin1Char('#');
    case runtime::vbCurrency: return currencyText(v.toCurrency()) + QLatin1Char('@');
    case runtime::vbDate: {
        const OleDate d = v.toDate();
        QString s = d.date().toString(QStringLiteral("yyyy-MM-dd"));
        if (d.hasTime())
            s += QLatin1Char(' ') + d.time().toString(QStringLiteral("HH:mm:ss"));
        return QLatin1Char('#') + s + QLatin1Char('#');
    }
    case runtime::vbString: return quoted(v.stringRef());
    case runtime::vbObject: return QStringLiteral("Nothing");   // fonts are written as blocks
    default: runtime::raiseError(runtime::errTypeMismatch);
    }
}

Variant parseValue(QStringView s)
{
    if (s.isEmpty())
        badText();
    if (s == QLatin1String("Empty")) return Variant();
    if (s == QLatin1String("Null")) return Variant::null();
    if (s == QLatin1String("Nothing")) return Variant::nothing();
    if (s == QLatin1String("True")) return Variant(true);
    if (s == QLatin1String("False")) return Variant(false);
    if (s.startsWith(QLatin1Char('"'))) return Variant(unquoted(s));
    if (s.startsWith(QLatin1Char('#'))) {
        if (s.size() < 3 || !s.endsWith(QLatin1Char('#')))
            badText();
        const QString body = s.mid(1, s.size() - 2).toString();
        const QDate date = QDate::fromString(body.left(10), QStringLiteral("yyyy-MM-dd"));
        QTime time(0, 0);
        if (body.size() > 10) {
            if (body[10] != QLatin1Char(' '))
                badText();
            time = QTime::fromString(body.mid(11), QStringLiteral("HH:mm:ss"));
        }
        if (!date.isValid() || !time.isValid())
            badText();
        return Variant(OleDate::fromDateTime(date, time));
    }
    const QChar suffix = s.back();
    const QStringView number = s.left(s.size() - 1);
    bool ok = false;
    switch (suffix.unicode()) {
    case '%': {
        const int v = number.toInt(&ok);
        if (!ok || v < INT16_MIN || v > INT16_MAX)
            badText();
        return Variant(int16_t(v));
    }
    case '&': {
        const int v = number.toInt(&ok);
        if (!ok)
            badText();
        return Variant(int32_t(v));
    }
    case '!': return Variant(parseReal<float>(number));
    case '#': return Variant(parseReal<double>(number));
    case '@': return Variant(parseCurrency(number));
    default: badText();
    }
}

bool sameValue(const Variant& a, const Variant& b)
{
    if (isComparableNumber(a) && isComparableNumber(b))
        return numberOf(a) == numberOf(b);
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case runtime::vbEmpty:
    case runtime::vbNull: return true;
    case runtime::vbString: return a.stringRef() == b.stringRef();
    case runtime::vbObject: {
        if (a.isNothing() || b.isNothing())
            return a.isNothing() && b.isNothing();
        auto fa = fontDescOf(a.objectRef().get());
        auto fb = fontDescOf(b.objectRef().get());
        if (fa && fb)
            return *fa == *fb;
        return identityOf(a.objectRef().get()) == identityOf(b.objectRef().get());
    }
    default: return false;
    }
}

Variant convertTo(const Variant& stored, VbVarType type)
{
    switch (type) {
    case runtime::vbInteger: return Variant(stored.toInteger());
    case runtime::vbLong: return Variant(stored.toLong());
    case runtime::vbByte: return Variant(stored.toByte());
    case runtime::vbSingle: return Variant(stored.toSingle());
    case runtime::vbDouble: return Variant(stored.toDouble());
    case runtime::vbCurrency: return Variant(stored.toCurrency());
    case runtime::vbDate: return Variant(stored.toDate());
    case runtime::vbString: return Variant(stored.toString());
    case runtime::vbBoolean: return Variant(stored.toBoolean());
    case runtime::vbObject:
        if (!stored.isObject())
            runtime::raiseError(runtime::errTypeMismatch);
        return stored;
    default: return stored;
    }
}

void checkKey(const QString& name)
{
    // Keys are property names: no blanks or line breaks, no "=".
    if (name.isEmpty() || name.contains(QLatin1Char('=')))
        runtime::raiseError(runtime::errInvalidCall);
    for (QChar c : name)
        if (c.isSpace() || c.unicode() < 0x20)
            runtime::raiseError(runtime::errInvalidCall);
}

struct FontField {
    const char* name;
    VbVarType type;
};
constexpr FontField kFontFields[] = {
    {"Name", runtime::vbString},   {"Size", runtime::vbCurrency},  {"Weight", runtime::vbInteger},
    {"Charset", runtime::vbInteger}, {"Italic", runtime::vbBoolean}, {"Underline", runtime::vbBoolean},
    {"Strikethrough", runtime::vbBoolean},
};

Variant fontField(const FontDesc& f, int i)
{
    switch (i) {
    case 0: return Variant(f.name);
    case 1: return Variant(f.size);
    case 2: return Variant(f.weight);
    case 3: return Variant(f.charset);
    case 4: return Variant(f.italic);
    case 5: return Variant(f.underline);
    default: return Variant(f.strikethrough);
    }
}

void setFontField(FontDesc& f, int i, const Variant& v)
{
    switch (i) {
    case 0: f.name = v.toString(); break;
    case 1: f.size = v.toCurrency(); break;
    case 2: f.weight = v.toInteger(); break;
    case 3: f.charset = v.toInteger(); break;
    case 4: f.italic = v.toBoolean(); break;
    case 5: f.underline = v.toBoolean(); break;
    default: f.strikethrough = v.toBoolean(); break;
    }
}

} // namespace

qsizetype PropertyBag::find(const QString& name) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].key.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList PropertyBag::keys() const
{
    QStringList out;
    for (const auto& e : m_entries)
        out << e.key;
    return out;
}

Variant PropertyBag::ReadProperty(const QString& name, const Variant& defaultValue) const
{
    const qsizetype i = find(name);
    if (i < 0)
        return defaultValue.isMissing() ? Variant() : defaultValue;
    const Entry& e = m_entries[i];
    const Variant stored = e.font ? Variant(newStdFont(*e.font)) : e.value;
    if (defaultValue.isEmpty() || defaultValue.isMissing())
        return stored;
    return convertTo(stored, defaultValue.type());
}

void PropertyBag::WriteProperty(const QString& name, const Variant& value, const Variant& defaultValue)
{
    checkKey(name);
    Entry e;
    e.key = name;
    if (value.isError())
        runtime::raiseError(runtime::errTypeMismatch);
    if (value.isObject() && !value.isNothing()) {
        e.font = fontDescOf(value.objectRef().get());
        if (!e.font)
            runtime::raiseError(runtime::errTypeMismatch);
    } else {
        e.value = value;
    }
    const qsizetype i = find(name);
    if (!defaultValue.isMissing() && sameValue(value, defaultValue)) {
        if (i >= 0)
            m_entries.removeAt(i);
        return;
    }
    if (i >= 0) {
        e.key = m_entries[i].key;
        m_entries[i] = e;
    } else {
        m_entries.append(e);
    }
}

QString PropertyBag::toText() const
{
    QString out;
    for (const Entry& e : m_entries) {
        if (e.font) {
            out += QStringLiteral("BeginProperty ") + e.key + QLatin1Char('\n');
            for (int f = 0; f < int(std::size(kFontFields)); ++f)
                out += QStringLiteral("   ") + QLatin1String(kFontFields[f].name) + QStringLiteral(" = ")
                    + valueText(fontField(*e.font, f)) + QLatin1Char('\n');
            out += QStringLiteral("EndProperty\n");
        } else {
            out += e.key + QStringLiteral(" = ") + valueText(e.value) + QLatin1Char('\n');
        }
    }
    return out;
}

PropertyBag PropertyBag::fromText(const QString& text)
{
    PropertyBag bag;
    std::optional<Entry> block;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        // A key holds no "=", so a line with one is a value, also that of a key named BeginProperty.
        if (line.startsWith(QLatin1String("BeginProperty ")) && !line.contains(QLatin1Char('='))) {
            if (block)
                badText();
            block = Entry();
            block->key = line.mid(14).trimmed();
            block->font = FontDesc();
            try {
                checkKey(block->key);
            } catch (const runtime::RuntimeError&) {
                badText();
            }
            continue;
        }
        if (line == QLatin1String("EndProperty")) {
            if (!block || bag.find(block->key) >= 0)
                badText();
            bag.m_entries.append(*block);
            block.reset();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            badText();
        const QString key = line.left(eq).trimmed();
        // The text comes from outside: a value that does not convert (a font Size "big", a Weight
        // past 16 bits) is text that is no bag, like any other fault of the form.
        const auto orBadText = [](const auto& body) {
            try {
                return body();
            } catch (const runtime::RuntimeError&) {
                badText();
            }
        };
        const Variant value = orBadText([&] { return parseValue(QStringView(line).mid(eq + 1).trimmed()); });
        if (block) {
            int field = -1;
            for (int f = 0; f < int(std::size(kFontFields)); ++f)
                if (key.compare(QLatin1String(kFontFields[f].name), Qt::CaseInsensitive) == 0)
                    field = f;
            if (field < 0)
                badText();
            orBadText([&] { setFontField(*block->font, field, value); });
            continue;
        }
        if (bag.find(key) >= 0)
            badText();
        try {
            checkKey(key);
        } catch (const runtime::RuntimeError&) {
            badText();
        }
        Entry e;
        e.key = key;
        e.value = value;
        bag.m_entries.append(e);
    }
    if (block)
        badText();
    return bag;
}

} // namespace platform::com
