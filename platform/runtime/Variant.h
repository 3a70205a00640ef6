#pragma once
// The runtime's Variant: one value of any of the runtime's types, with the runtime's coercions
// between them.
#include "platform/com/Unknown.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/OleDate.h"

#include <QString>
#include <concepts>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace platform::runtime {

enum VbVarType : int16_t {
    vbEmpty = 0,
    vbNull = 1,
    vbInteger = 2,
    vbLong = 3,
    vbSingle = 4,
    vbDouble = 5,
    vbCurrency = 6,
    vbDate = 7,
    vbString = 8,
    vbObject = 9,
    vbError = 10,
    vbBoolean = 11,
    vbVariant = 12,
    vbByte = 17,
};

class Variant {
public:
    Variant() noexcept : m_type(vbEmpty) { m_v.d = 0; }
    Variant(bool b) noexcept : m_type(vbBoolean) { m_v.b = b; }
    Variant(uint8_t v) noexcept : m_type(vbByte) { m_v.by = v; }
    Variant(int16_t v) noexcept : m_type(vbInteger) { m_v.i = v; }
    Variant(int32_t v) noexcept : m_type(vbLong) { m_v.l = v; }
    Variant(float v) noexcept : m_type(vbSingle) { m_v.f = v; }
    Variant(double v) noexcept : m_type(vbDouble) { m_v.d = v; }
    Variant(Currency v) noexcept : m_type(vbCurrency) { m_v.cy = v.raw(); }
    Variant(OleDate v) noexcept : m_type(vbDate) { m_v.d = v.value(); }
    Variant(const QString& s) : m_type(vbString), m_s(s) { m_v.d = 0; }
    Variant(QString&& s) noexcept : m_type(vbString), m_s(std::move(s)) { m_v.d = 0; }
    Variant(const char* s) : m_type(vbString), m_s(QString::fromUtf8(s)) { m_v.d = 0; }
    Variant(const char16_t* s) : m_type(vbString), m_s(QString::fromUtf16(s)) { m_v.d = 0; }
    Variant(QLatin1String s) : m_type(vbString), m_s(s) { m_v.d = 0; }
    Variant(QStringView s) : m_type(vbString), m_s(s.toString()) { m_v.d = 0; }
    // An object reference; a null pointer is Nothing.
    Variant(com::ComPtr<com::IUnknown> obj) noexcept : m_type(vbObject), m_obj(std::move(obj)) { m_v.d = 0; }
    template <class T>
        requires std::is_convertible_v<T*, com::IUnknown*>
    Variant(T* obj) : Variant(com::ComPtr<com::IUnknown>(static_cast<com::IUnknown*>(obj))) {}
    template <class T>
        requires std::is_convertible_v<T*, com::IUnknown*> && (!std::is_same_v<T, com::IUnknown>)
    Variant(const com::ComPtr<T>& obj) : Variant(com::ComPtr<com::IUnknown>(obj.get())) {}
    // Any other pointer would silently become a Boolean.
    template <class T>
        requires(!std::is_convertible_v<T*, com::IUnknown*>)
    Variant(T*) = delete;
    Variant(std::nullptr_t) = delete;
    // Other integer widths become Long; error 6 when the value does not fit.
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, uint8_t> && !std::same_as<T, int16_t>
                 && !std::same_as<T, int32_t> && !std::same_as<T, char>)
    Variant(T v) : Variant(checkedLong(v))
    {}

    static Variant null() noexcept { Variant v; v.m_type = vbNull; return v; }
    // An omitted optional argument: Error with DISP_E_PARAMNOTFOUND.
    static Variant missing() noexcept { return error(com::DISP_E_PARAMNOTFOUND); }
    static Variant error(int32_t scode) noexcept { Variant v; v.m_type = vbError; v.m_v.l = scode; return v; }
    // The runtime's CVErr(n): an Error holding a runtime error number.
    static Variant cvErr(int32_t number) noexcept { return error(number); }
    // Nothing: an Object without a reference.
    static Variant nothing() noexcept { return Variant(com::ComPtr<com::IUnknown>()); }

    VbVarType type() const noexcept { return m_type; }
    bool isEmpty() const noexcept { return m_type == vbEmpty; }
    bool isNull() const noexcept { return m_type == vbNull; }
    bool isMissing() const noexcept { return m_type == vbError && m_v.l == com::DISP_E_PARAMNOTFOUND; }
    bool isError() const noexcept { return m_type == vbError; }
    bool isObject() const noexcept { return m_type == vbObject; }
    bool isNothing() const noexcept { return m_type == vbObject && !m_obj; }
    bool isString() const noexcept { return m_type == vbString; }
    // Integer, Long, Single, Double, Currency or Byte (Boolean and Date are not numbers here).
    bool isNumberType() const noexcept;

    // The runtime's coercions. Empty is 0 / "" / False; Null raises 94; a text that is no number,
    // an Error raises 13; Missing raises 448 (Named argument not found); Nothing raises 91, an object
    // is read through its default member (438 when it has none); a value outside
    // the target's range raises 6. Integer targets round halves to even.
    int16_t toInteger() const;
    int32_t toLong() const;
    uint8_t toByte() const;
    float toSingle() const;
    double toDouble() const;
    Currency toCurrency() const;
    OleDate toDate() const;
    bool toBoolean() const;
    // Numbers in the user's locale (Single 7, Double 15 significant digits), "True"/"False", dates
    // as the short date with the time when it is not midnight, an Error as "Error n".
    QString toString() const;
    // Error 13 when the value is not an object; Nothing gives an empty pointer.
    com::ComPtr<com::IUnknown> toObject() const;
    // The SCODE of an Error value (error 13 for any other type).
    int32_t toError() const;

    // The stored value without coercion (only valid for the matching type).
    const QString& stringRef() const noexcept { return m_s; }
    const com::ComPtr<com::IUnknown>& objectRef() const noexcept { return m_obj; }

    // Reading an object as a plain value goes through its default member. The COM layer installs
    // the lookup; without one such a conversion is error 438, and the lookup raises what it finds.
    using DefaultValueGetter = std::function<Variant(com::IUnknown*)>;
    static void setDefaultValueGetter(DefaultValueGetter getter);

private:
    template <class T>
    static int32_t checkedLong(T v)
    {
        if (!std::in_range<int32_t>(v))
            overflow();
        return static_cast<int32_t>(v);
    }
    template <class R, class T>
    static R checkedLongTo(T v)
    {
        if (!std::in_range<R>(v))
            overflow();
        return static_cast<R>(v);
    }
    [[noreturn]] static void overflow();
    // The value as a plain value: Objects resolved through their default member.
    Variant resolved() const;

    VbVarType m_type;
    union {
        bool b;
        uint8_t by;
        int16_t i;
        int32_t l;
        float f;
        double d;
        int64_t cy;
    } m_v;
    QString m_s;
    com::ComPtr<com::IUnknown> m_obj;
};

// VarType(v): the type number; TypeName(v): "Empty", "Null", "Integer", "Long", "Single", "Double",
// "Currency", "Date", "String", "Error", "Boolean", "Byte", "Nothing", "Object" (an object the COM
// layer cannot name otherwise).
inline int VarType(const Variant& v) { return v.type(); }
QString TypeName(const Variant& v);
inline bool IsEmpty(const Variant& v) { return v.isEmpty(); }
inline bool IsNull(const Variant& v) { return v.isNull(); }
inline bool IsMissing(const Variant& v) { return v.isMissing(); }
inline bool IsObject(const Variant& v) { return v.isObject(); }
inline bool IsError(const Variant& v) { return v.isError(); }

// The COM layer may name objects for TypeName (the class name of their type information).
using ObjectTypeNamer = std::function<QString(com::IUnknown*)>;
void setObjectTypeNamer(ObjectTypeNamer namer);

} // namespace platform::runtime
