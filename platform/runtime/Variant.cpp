#include "platform/runtime/Variant.h"

#include "platform/runtime/Errors.h"
#include "platform/runtime/Locale.h"
#include "platform/runtime/VariantText.h"

#include <cfloat>
#include <cmath>

namespace platform::runtime {

namespace {

Variant::DefaultValueGetter& defaultValueGetter()
{
    static Variant::DefaultValueGetter g;
    return g;
}

ObjectTypeNamer& objectTypeNamer()
{
    static ObjectTypeNamer n;
    return n;
}

[[noreturn]] void typeMismatch() { raiseError(errTypeMismatch); }

// The runtime error number an Error value stands for.
int32_t errorNumberOf(int32_t scode)
{
    if (scode == com::DISP_E_PARAMNOTFOUND)
        return errNamedArgumentNotFound;
    if ((uint32_t(scode) & 0xFFFF0000u) == 0x800A0000u)
        return scode & 0xFFFF;
    return scode;
}

template <class T>
T roundedInteger(double d)
{
    const double r = text::roundHalfEven(d);
    if (std::isnan(r) || r < double(std::numeric_limits<T>::min()) || r > double(std::numeric_limits<T>::max()))
        raiseError(errOverflow);
    return static_cast<T>(r);
}

template <class T>
T roundedInteger(Currency c)
{
    const Currency r = c.rounded(0);
    const int64_t units = r.raw() / Currency::Scale;
    if (units < int64_t(std::numeric_limits<T>::min()) || units > int64_t(std::numeric_limits<T>::max()))
        raiseError(errOverflow);
    return static_cast<T>(units);
}

double textToDouble(const QString& s)
{
    const auto n = text::parseNumber(s, userLocale());
    if (!n)
        typeMismatch();
    const double d = n->toDouble();
    if (std::isinf(d))
        raiseError(errOverflow);
    return d;
}

} // namespace

void Variant::overflow() { raiseError(errOverflow); }

void Variant::setDefaultValueGetter(DefaultValueGetter getter) { defaultValueGetter() = std::move(getter); }

void setObjectTypeNamer(ObjectTypeNamer namer) { objectTypeNamer() = std::move(namer); }

bool Variant::isNumberType() const noexcept
{
    switch (m_type) {
    case vbInteger: case vbLong: case vbSingle: case vbDouble: case vbCurrency: case vbByte:
        return true;
    default:
        return false;
    }
}

Variant Variant::resolved() const
{
    if (m_type != vbObject)
        return *this;
    if (!m_obj)
        raiseError(errObjectNotSet);
    const auto& getter = defaultValueGetter();
    if (!getter)
        raiseError(errObjectDoesntSupportMember);
    Variant v = getter(m_obj.get());
    if (v.m_type == vbObject)
        typeMismatch();
    return v;
}

double Variant::toDouble() const
{
    switch (m_type) {
    case vbEmpty: return 0.0;
    case vbNull: raiseError(errInvalidUseOfNull);
    case vbInteger: return m_v.i;
    case vbLong: return m_v.l;
    case vbSingle: return m_v.f;
    case vbDouble: return m_v.d;
    case vbCurrency: return Currency::fromRaw(m_v.cy).toDouble();
    case vbDate: return m_v.d;
    case vbString: return textToDouble(m_s);
    case vbObject: return resolved().toDouble();
    case vbError:
        if (isMissing())
            raiseError(errNamedArgumentNotFound);
        typeMismatch();
    case vbBoolean: return m_v.b ? -1.0 : 0.0;
    case vbByte: return m_v.by;
    default: typeMismatch();
    }
}

int16_t Variant::toInteger() const
{
    switch (m_type) {
    case vbInteger: return m_v.i;
    case vbLong: return checkedLongTo<int16_t>(m_v.l);
    case vbByte: return m_v.by;
    case vbBoolean: return m_v.b ? -1 : 0;
    case vbCurrency: return roundedInteger<int16_t>(Currency::fromRaw(m_v.cy));
    case vbObject: return resolved().toInteger();
    default: return roundedInteger<int16_t>(toDouble());
    }
}

int32_t Variant::toLong() const
{
    switch (m_type) {
    case vbInteger: return m_v.i;
    case vbLong: return m_v.l;
    case vbByte: return m_v.by;
    case vbBoolean: return m_v.b ? -1 : 0;
    case vbCurrency: return roundedInteger<int32_t>(Currency::fromRaw(m_v.cy));
    case vbObject: return resolved().toLong();
    default: return roundedInteger<int32_t>(toDouble());
    }
}

uint8_t Variant::toByte() const
{
    switch (m_type) {
    case vbByte: return m_v.by;
    case vbCurrency: return roundedInteger<uint8_t>(Currency::fromRaw(m_v.cy));
    case vbObject: return resolved().toByte();
    default: return roundedInteger<uint8_t>(toDouble());
    }
}

float Variant::toSingle() const
{
    if (m_type == vbSingle)
        return m_v.f;
    const double d = toDouble();
    const float f = static_cast<float>(d);
    if (std::isinf(f) && !std::isinf(d))
        raiseError(errOverflow);
    return f;
}

Currency Variant::toCurrency() const
{
    switch (m_type) {
    case vbCurrency: return Currency::fromRaw(m_v.cy);
    case vbInteger: return Currency(m_v.i);
    case vbLong: return Currency(m_v.l);
    case vbByte: return Currency(m_v.by);
    case vbBoolean: return Currency(m_v.b ? -1 : 0);
    case vbString: {
        const auto n = text::parseNumber(m_s, userLocale());
        if (!n)
            typeMismatch();
        const auto c = n->toCurrency();
        if (!c)
            raiseError(errOverflow);
        return *c;
    }
    case vbObject: return resolved().toCurrency();
    default: return Currency(toDouble());
    }
}

OleDate Variant::toDate() const
{
    switch (m_type) {
    case vbDate: return OleDate(m_v.d);
    case vbString: {
        if (const auto d = text::parseDate(m_s, userLocale()))
            return *d;
        typeMismatch();
    }
    case vbObject: return resolved().toDate();
    default: {
        const double d = toDouble();
        if (!(d >= OleDate::MinValue && d < OleDate::MaxValue + 1.0 / 86400.0))
            raiseError(errOverflow);
        return OleDate(d);
    }
    }
}

bool Variant::toBoolean() const
{
    switch (m_type) {
    case vbBoolean: return m_v.b;
    case vbString: {
        const QString t = m_s.trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        return textToDouble(m_s) != 0.0;
    }
    case vbCurrency: return m_v.cy != 0;
    case vbObject: return resolved().toBoolean();
    default: return toDouble() != 0.0;
    }
}

QString Variant::toString() const
{
    const QLocale locale = userLocale();
    switch (m_type) {
    case vbEmpty: return QString();
    case vbNull: raiseError(errInvalidUseOfNull);
    case vbInteger: return QString::number(m_v.i);
    case vbLong: return QString::number(m_v.l);
    case vbByte: return QString::number(m_v.by);
    case vbSingle: return text::realToText(m_v.f, 7, locale);
    case vbDouble: return text::realToText(m_v.d, 15, locale);
    case vbCurrency: return text::currencyToText(Currency::fromRaw(m_v.cy), locale);
    case vbDate: return text::dateToText(OleDate(m_v.d), locale);
    case vbString: return m_s;
    case vbBoolean: return m_v.b ? QStringLiteral("True") : QStringLiteral("False");
    case vbError: return QStringLiteral("Error ") + QString::number(errorNumberOf(m_v.l));
    case vbObject: return resolved().toString();
    default: typeMismatch();
    }
}

com::ComPtr<com::IUnknown> Variant::toObject() const
{
    if (m_type != vbObject)
        typeMismatch();
    return m_obj;
}

int32_t Variant::toError() const
{
    if (m_type != vbError)
        typeMismatch();
    return m_v.l;
}

QString TypeName(const Variant& v)
{
    switch (v.type()) {
    case vbEmpty: return QStringLiteral("Empty");
    case vbNull: return QStringLiteral("Null");
    case vbInteger: return QStringLiteral("Integer");
    case vbLong: return QStringLiteral("Long");
    case vbSingle: return QStringLiteral("Single");
    case vbDouble: return QStringLiteral("Double");
    case vbCurrency: return QStringLiteral("Currency");
    case vbDate: return QStringLiteral("Date");
    case vbString: return QStringLiteral("String");
    case vbError: return QStringLiteral("Error");
    case vbBoolean: return QStringLiteral("Boolean");
    case vbByte: return QStringLiteral("Byte");
    case vbObject: {
        if (v.isNothing())
            return QStringLiteral("Nothing");
        if (const auto& namer = objectTypeNamer()) {
            const QString n = namer(v.objectRef().get());
            if (!n.isEmpty())
                return n;
        }
        return QStringLiteral("Object");
    }
    default: return QStringLiteral("Unknown");
    }
}

} // namespace platform::runtime
