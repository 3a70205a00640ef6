#pragma once
// Type information described by one table: the members of a dispatch interface (name, dispatch
// identifier, kind and accessors, parameters with their types, optional flags, typed defaults and
// by-value marks, value type, hidden and non-browsable flags), event interfaces, enumerations and
// classes, gathered into a type library description. The same table drives GetIDsOfNames, Invoke
// (Dispatcher.h) and the interface definition text (IdlWriter.h).
#include "platform/com/Object.h"
#include "platform/runtime/Variant.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform::com {

using DISPID = int32_t;
using LCID = uint32_t;

inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_VALUE = 0;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
inline constexpr DISPID DISPID_NEWENUM = -4;
inline constexpr DISPID DISPID_FONT = -512;
inline constexpr DISPID DISPID_ABOUTBOX = -552;

// The automation types of parameters, properties and results.
enum class AutoType : uint8_t {
    Void,       // no result
    I2,         // 16-bit integer
    I4,         // 32-bit integer
    R4,         // 32-bit float
    R8,         // 64-bit float
    Bool,       // truth value, True = -1
    Bstr,       // text
    Date,       // OLE date
    Currency,   // 64-bit fixed point, four decimals
    Variant,    // any value; may be Missing
    Color,      // OLE_COLOR, a 32-bit 0x00BBGGRR
    Enum,       // a 32-bit constant of the enumeration `TypeRef::name`
    Dispatch,   // an object (IDispatch)
    Unknown,    // an object (IUnknown)
    Font,       // the standard font object (IFontDisp)
    Object,     // an object of the interface `TypeRef::name` from another library
};

struct TypeRef {
    AutoType type = AutoType::Void;
    QString name;   // the enumeration or interface, for Enum and Object

    TypeRef() = default;
    TypeRef(AutoType t) : type(t) {}
    TypeRef(AutoType t, QString n) : type(t), name(std::move(n)) {}
    static TypeRef enumeration(QString name) { return {AutoType::Enum, std::move(name)}; }
    static TypeRef object(QString interfaceName) { return {AutoType::Object, std::move(interfaceName)}; }
    bool isObject() const noexcept
    {
        return type == AutoType::Dispatch || type == AutoType::Unknown || type == AutoType::Font
            || type == AutoType::Object;
    }
};

struct ParamDesc {
    QString name;
    TypeRef type;
    bool optional = false;
    // The value an omitted optional argument takes; none for an optional Variant that the member
    // tests for being missing. A typed optional without a declared default receives its type's zero.
    std::optional<runtime::Variant> defaultValue;
    bool byVal = false;      // passed by value: never written back to the caller
    bool paramArray = false; // the last parameter: takes every remaining argument

    ParamDesc& byValue() { byVal = true; return *this; }
};

// A required parameter, an optional one (with or without a declared default), and a parameter array.
inline ParamDesc param(QString name, TypeRef type)
{
    ParamDesc p;
    p.name = std::move(name);
    p.type = std::move(type);
    return p;
}
inline ParamDesc optionalParam(QString name, TypeRef type)
{
    ParamDesc p = param(std::move(name), std::move(type));
    p.optional = true;
    return p;
}
inline ParamDesc optionalParam(QString name, TypeRef type, runtime::Variant defaultValue)
{
    ParamDesc p = optionalParam(std::move(name), std::move(type));
    p.defaultValue = std::move(defaultValue);
    return p;
}
inline ParamDesc paramArray(QString name)
{
    ParamDesc p = param(std::move(name), AutoType::Variant);
    p.paramArray = true;
    return p;
}

enum class MemberKind : uint8_t { Method, Property };

// Accessors of a property (a method has none).
enum Accessor : uint8_t { AccessGet = 1, AccessLet = 2, AccessSet = 4 };

enum MemberFlag : uint8_t {
    NoFlags = 0,
    LetByVal = 1,      // the property's let or set takes its value by value
    Hidden = 2,        // hidden from the host's object browser
    NonBrowsable = 4,  // not shown in property lists
    DefaultMember = 8, // the member an object stands for when read as a value
};

struct MemberDesc {
    QString name;
    DISPID id = DISPID_UNKNOWN;
    MemberKind kind = MemberKind::Method;
    uint8_t access = 0;              // properties: Accessor bits
    std::vector<ParamDesc> params;   // method parameters, or the index parameters of a property
    TypeRef type;                    // method result, or the property's value type
    uint8_t flags = NoFlags;
    QString help;

    bool isMethod() const noexcept { return kind == MemberKind::Method; }
    bool has(Accessor a) const noexcept { return (access & a) != 0; }
    bool hasFlag(MemberFlag f) const noexcept { return (flags & f) != 0; }
    // Number of functions the member contributes to the interface (one per accessor).
    int functionCount() const noexcept;
};

inline MemberDesc method(QString name, DISPID id, std::vector<ParamDesc> params = {}, TypeRef result = {},
                         uint8_t flags = NoFlags)
{
    MemberDesc m;
    m.name = std::move(name);
    m.id = id;
    m.kind = MemberKind::Method;
    m.params = std::move(params);
    m.type = std::move(result);
    m.flags = flags;
    return m;
}
inline MemberDesc property(QString name, DISPID id, TypeRef type, uint8_t access, uint8_t flags = NoFlags,
                           std::vector<ParamDesc> indexParams = {})
{
    MemberDesc m;
    m.name = std::move(name);
    m.id = id;
    m.kind = MemberKind::Property;
    m.access = access;
    m.params = std::move(indexParams);
    m.type = std::move(type);
    m.flags = flags;
    return m;
}

// A dispatch interface: a dual interface, or a dispatch-only one (event interfaces are).
struct InterfaceDesc {
    QString name;
    GUID iid;
    std::vector<MemberDesc> members;   // in declaration order
    bool dual = true;
    bool hidden = false;
    bool nonExtensible = false;
    QString help;

    // Lookups (names without regard to case); nullptr when there is none.
    const MemberDesc* findName(QStringView name) const;
    const MemberDesc* findId(DISPID id) const;
    int functionCount() const noexcept;

private:
    struct Index;
    const Index& index() const;
    mutable std::shared_ptr<const Index> m_index;
};

struct EnumConstant {
    QString name;
    int32_t value = 0;
};

struct EnumDesc {
    QString name;
    GUID guid;
    std::vector<EnumConstant> constants;   // in declaration order
    QString help;
};

struct CoClassDesc {
    QString name;
    GUID clsid;
    QString defaultInterface;
    QString sourceInterface;   // the default event interface; empty for none
    bool control = false;
    QString help;
};

struct TypeLibDesc {
    QString name;
    GUID libid;
    uint16_t majorVersion = 1;
    uint16_t minorVersion = 0;
    LCID lcid = 0;
    bool control = false;
    QString help;
    std::vector<EnumDesc> enums;
    std::vector<InterfaceDesc> interfaces;
    std::vector<CoClassDesc> classes;

    const InterfaceDesc* findInterface(QStringView name) const;
    const EnumDesc* findEnum(QStringView name) const;
    const CoClassDesc* findClass(QStringView name) const;
};

// The type information an object hands out through IDispatch::GetTypeInfo. It keeps the object that
// gave it alive, so the tables it points into (which live in that object's library) stay loaded.
struct ITypeInfo : IUnknown {
    static constexpr GUID IID = {0x00020401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    using Base = IUnknown;
    virtual const InterfaceDesc& interfaceDesc() = 0;
    // The library the interface belongs to; nullptr when it stands alone.
    virtual const TypeLibDesc* typeLib() = 0;
    // The class name an object of this type answers to TypeName with.
    virtual QString className() = 0;
};

// A type information object for `desc`, keeping `owner` alive.
ComPtr<ITypeInfo> makeTypeInfo(const InterfaceDesc& desc, const TypeLibDesc* lib, QString className,
                               ComPtr<IUnknown> owner);

// The type's zero value (0, "", False, Nothing, Empty for Variant).
runtime::Variant zeroValueOf(const TypeRef& type);
// Converts a value to the declared type with the runtime's coercions (errors 13, 6, 94 as they give
// them). Variant passes through; objects must be objects or Nothing.
runtime::Variant coerceTo(const runtime::Variant& value, const TypeRef& type);

} // namespace platform::com
