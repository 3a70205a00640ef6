#pragma once
// Late binding: the IDispatch interface, how arguments and failures travel through Invoke, and the
// host side that calls a member by dispatch identifier or by name and turns a failure back into the
// runtime error of the call.
//
// Arguments travel in declaration order (not reversed). For a property let or set the new value is
// the last argument. An argument whose by-reference flag is set may be written back by the member;
// the caller finds the new value in the same slot after the call. An omitted optional argument is
// Variant::missing(), or simply left off the end.
#include "platform/com/TypeInfo.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Variant.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace platform::com {

// Invoke flags.
inline constexpr uint16_t DISPATCH_METHOD = 1;
inline constexpr uint16_t DISPATCH_PROPERTYGET = 2;
inline constexpr uint16_t DISPATCH_PROPERTYPUT = 4;      // let
inline constexpr uint16_t DISPATCH_PROPERTYPUTREF = 8;   // set

// The runtime's call types (CallByName), the same values as the Invoke flags.
enum VbCallType : uint16_t { vbMethod = 1, vbGet = 2, vbLet = 4, vbSet = 8 };

// The failure of a call: the runtime error number, source and description, and the result code
// (0x800A0000 plus the number for a runtime error).
struct ExcepInfo {
    int32_t number = 0;
    QString source;
    QString description;
    HRESULT scode = S_OK;

    void clear() { *this = ExcepInfo(); }
    static ExcepInfo fromError(const runtime::RuntimeError& e);
};

struct DispParams {
    std::vector<runtime::Variant> args;   // declaration order
    std::vector<bool> byRef;              // parallel to args; missing entries are by value

    bool isByRef(size_t i) const { return i < byRef.size() && byRef[i]; }
};

struct IDispatch : IUnknown {
    static constexpr GUID IID = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    using Base = IUnknown;

    virtual HRESULT GetTypeInfoCount(uint32_t* count) = 0;
    virtual HRESULT GetTypeInfo(uint32_t index, LCID lcid, ITypeInfo** info) = 0;
    // The identifier of a member; names compare without regard to case. DISP_E_UNKNOWNNAME when the
    // object has no such member.
    virtual HRESULT GetIDsOfNames(const QString& name, LCID lcid, DISPID* id) = 0;
    // Calls a member. On DISP_E_EXCEPTION `excep` holds the runtime error; on DISP_E_TYPEMISMATCH,
    // DISP_E_OVERFLOW and DISP_E_PARAMNOTOPTIONAL `argErr` holds the index of the argument.
    virtual HRESULT Invoke(DISPID id, uint16_t flags, DispParams& params, runtime::Variant* result,
                           ExcepInfo* excep, uint32_t* argErr) = 0;
};

// The runtime error that a failed result code stands for: the error of `excep` for DISP_E_EXCEPTION,
// the standard numbers for the dispatch codes (438 member not found, 13 type mismatch, 6 overflow,
// 449 argument not optional, 450 wrong number of arguments, 446 named arguments), the number of a
// 0x800A.... code, and "Automation error" with the code itself for any other.
runtime::RuntimeError errorFromResult(HRESULT hr, const ExcepInfo* excep = nullptr);
[[noreturn]] void raiseResult(HRESULT hr, const ExcepInfo* excep = nullptr);
// Raises when `hr` failed.
inline void checkResult(HRESULT hr, const ExcepInfo* excep = nullptr)
{
    if (FAILED(hr))
        raiseResult(hr, excep);
}

// The error information of the last failed call on this thread that did not travel through Invoke
// (a class factory, a control's life-cycle call): the callee sets it, the caller takes it.
void setErrorInfo(const ExcepInfo& info);
std::optional<ExcepInfo> takeErrorInfo();
// Runs `body`, turning a thrown failure into its result code and error information
// (DISP_E_EXCEPTION and setErrorInfo).
HRESULT resultOfCall(const std::function<void()>& body);

// ---- The host side -----------------------------------------------------------------------------

// One argument of a late-bound call: a value, or a variable passed by reference that receives what
// the member writes back.
class Arg {
public:
    Arg(runtime::Variant value) : m_value(std::move(value)) {}
    template <class T>
        requires std::is_constructible_v<runtime::Variant, T>
    Arg(T&& value) : m_value(std::forward<T>(value))
    {}

    const runtime::Variant& value() const { return m_value; }
    bool byRef() const { return bool(m_writeBack); }
    void writeBack(const runtime::Variant& v) const
    {
        if (m_writeBack)
            m_writeBack(v);
    }

    template <class T>
    friend Arg ByRef(T& variable);

private:
    Arg() = default;
    runtime::Variant m_value;
    std::function<void(const runtime::Variant&)> m_writeBack;
};

// The value of a Variant as the C++ type T (the runtime's coercions).
template <class T>
T variantTo(const runtime::Variant& v)
{
    using runtime::Variant;
    if constexpr (std::is_same_v<T, Variant>) return v;
    else if constexpr (std::is_same_v<T, bool>) return v.toBoolean();
    else if constexpr (std::is_same_v<T, uint8_t>) return v.toByte();
    else if constexpr (std::is_same_v<T, int16_t>) return v.toInteger();
    else if constexpr (std::is_same_v<T, int32_t>) return v.toLong();
    else if constexpr (std::is_same_v<T, float>) return v.toSingle();
    else if constexpr (std::is_same_v<T, double>) return v.toDouble();
    else if constexpr (std::is_same_v<T, runtime::Currency>) return v.toCurrency();
    else if constexpr (std::is_same_v<T, runtime::OleDate>) return v.toDate();
    else if constexpr (std::is_same_v<T, QString>) return v.toString();
    else if constexpr (std::is_same_v<T, ComPtr<IUnknown>>) return v.toObject();
    else static_assert(sizeof(T) == 0, "no conversion from Variant to this type");
}

// Passes a variable by reference: what the member writes back is converted to the variable's type.
template <class T>
Arg ByRef(T& variable)
{
    Arg a;
    a.m_value = runtime::Variant(variable);
    a.m_writeBack = [&variable](const runtime::Variant& v) { variable = variantTo<T>(v); };
    return a;
}

// Calls member `id` of `object`: vbMethod (which also accepts a property get), vbGet, vbLet or vbSet
// (the value is the last argument). A failure raises the member's runtime error.
runtime::Variant invokeMember(IDispatch* object, DISPID id, VbCallType kind, const std::vector<Arg>& args);

template <class... A>
runtime::Variant callByDispId(IDispatch* object, DISPID id, VbCallType kind, A&&... args)
{
    return invokeMember(object, id, kind, std::vector<Arg>{Arg(std::forward<A>(args))...});
}
template <class... A>
runtime::Variant callByDispId(const ComPtr<IDispatch>& object, DISPID id, VbCallType kind, A&&... args)
{
    return callByDispId(object.get(), id, kind, std::forward<A>(args)...);
}

// The dispatch identifier of a member name; error 438 when the object has none.
DISPID dispIdOfName(IDispatch* object, const QString& name);

// The IDispatch of an object value: error 91 for Nothing or a value that is not an object, 438 when
// the object cannot be called late-bound.
ComPtr<IDispatch> dispatchOf(const runtime::Variant& object);
ComPtr<IDispatch> dispatchOf(IUnknown* object);

// The runtime's CallByName: binds by name, then calls.
template <class... A>
runtime::Variant CallByName(const runtime::Variant& object, const QString& procName, VbCallType kind, A&&... args)
{
    ComPtr<IDispatch> d = dispatchOf(object);
    return callByDispId(d.get(), dispIdOfName(d.get(), procName), kind, std::forward<A>(args)...);
}
template <class I, class... A>
    requires std::is_convertible_v<I*, IUnknown*>
runtime::Variant CallByName(const ComPtr<I>& object, const QString& procName, VbCallType kind, A&&... args)
{
    ComPtr<IDispatch> d = dispatchOf(static_cast<IUnknown*>(object.get()));
    return callByDispId(d.get(), dispIdOfName(d.get(), procName), kind, std::forward<A>(args)...);
}

// The class name an object gives TypeName (from its type information); empty when it has none.
QString typeNameOf(IUnknown* object);

// Installs the COM layer's hooks into the runtime (an object read as a value goes through its
// default member; TypeName names objects by their type information). Done when the library loads;
// calling it again does no harm.
void installRuntimeHooks();

} // namespace platform::com
