#pragma once
// Implementing a dispatch interface from its table: the object registers a handler per member and
// accessor (keyed by dispatch identifier); the dispatcher answers GetIDsOfNames from the table, and
// Invoke checks the call against the table, coerces every argument to its declared type, fills in
// the defaults of omitted optional arguments, calls the handler, writes by-reference arguments back,
// coerces the result, and returns a thrown runtime error as the error of the call.
//
// A member of the table without a handler answers error 445 (Object doesn't support this action).
#include "platform/com/Dispatch.h"

#include <QHash>
#include <functional>
#include <span>
#include <vector>

namespace platform::com {

// The arguments a handler receives, already coerced to the declared types, in declaration order; a
// property's index parameters come first and a let or set has its new value last. Assigning to an
// argument passed by reference writes it back to the caller.
class DispatchArgs {
public:
    DispatchArgs(std::vector<runtime::Variant>& args, const MemberDesc& member) : m_args(args), m_member(member) {}

    size_t size() const { return m_args.size(); }
    runtime::Variant& operator[](size_t i) { return m_args.at(i); }
    const runtime::Variant& operator[](size_t i) const { return m_args.at(i); }
    // Optional Variant parameters without a default stay Missing when omitted.
    bool isMissing(size_t i) const { return i >= m_args.size() || m_args[i].isMissing(); }
    // The new value of a let or set.
    const runtime::Variant& value() const { return m_args.at(m_args.size() - 1); }
    // The arguments from `first` on (a parameter array).
    std::span<runtime::Variant> rest(size_t first)
    {
        return first >= m_args.size() ? std::span<runtime::Variant>() : std::span(m_args).subspan(first);
    }
    const MemberDesc& member() const { return m_member; }

    int16_t i2(size_t i) const { return m_args.at(i).toInteger(); }
    int32_t i4(size_t i) const { return m_args.at(i).toLong(); }
    float r4(size_t i) const { return m_args.at(i).toSingle(); }
    double r8(size_t i) const { return m_args.at(i).toDouble(); }
    bool boolean(size_t i) const { return m_args.at(i).toBoolean(); }
    QString bstr(size_t i) const { return m_args.at(i).toString(); }
    runtime::OleDate date(size_t i) const { return m_args.at(i).toDate(); }
    ComPtr<IUnknown> object(size_t i) const { return m_args.at(i).toObject(); }

private:
    std::vector<runtime::Variant>& m_args;
    const MemberDesc& m_member;
};

using MemberHandler = std::function<runtime::Variant(DispatchArgs&)>;

class Dispatcher {
public:
    // `errorSource` is the source that failures without one of their own report (the class's
    // ProgID, as the runtime gives its components' errors).
    explicit Dispatcher(const InterfaceDesc& desc, QString errorSource = {});

    const InterfaceDesc& desc() const { return m_desc; }
    const QString& errorSource() const { return m_errorSource; }
    void setErrorSource(QString source) { m_errorSource = std::move(source); }

    // Registers the handler of a member's accessor (vbMethod for a method). Registering for an
    // identifier or accessor that the table does not have is a programming fault and throws
    // std::logic_error.
    void on(DISPID id, VbCallType accessor, MemberHandler handler);
    void onGet(DISPID id, MemberHandler h) { on(id, vbGet, std::move(h)); }
    void onLet(DISPID id, MemberHandler h) { on(id, vbLet, std::move(h)); }
    void onSet(DISPID id, MemberHandler h) { on(id, vbSet, std::move(h)); }
    void onMethod(DISPID id, MemberHandler h) { on(id, vbMethod, std::move(h)); }
    bool hasHandler(DISPID id, VbCallType accessor) const;

    HRESULT getIDOfName(const QString& name, DISPID* id) const;
    HRESULT invoke(DISPID id, uint16_t flags, DispParams& params, runtime::Variant* result, ExcepInfo* excep,
                   uint32_t* argErr) const;

private:
    static uint64_t key(DISPID id, VbCallType accessor) { return (uint64_t(uint32_t(id)) << 4) | accessor; }
    const InterfaceDesc& m_desc;
    QString m_errorSource;
    QHash<uint64_t, MemberHandler> m_handlers;
};

// A COM object whose default interface `Iface` (an IDispatch or an interface deriving from it) is
// implemented by a Dispatcher over a table. `Extra` are further interfaces the object implements.
template <class Iface, class... Extra>
class DispatchObject : public ComObject<Iface, Extra...> {
public:
    HRESULT GetTypeInfoCount(uint32_t* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(uint32_t index, LCID, ITypeInfo** info) override
    {
        if (!info)
            return E_POINTER;
        *info = nullptr;
        if (index != 0)
            return DISP_E_BADINDEX;
        *info = makeTypeInfo(m_dispatcher.desc(), m_typeLib, m_className, ComPtr<IUnknown>(this->unknown()))
                    .detach();
        return S_OK;
    }
    HRESULT GetIDsOfNames(const QString& name, LCID, DISPID* id) override
    {
        return m_dispatcher.getIDOfName(name, id);
    }
    HRESULT Invoke(DISPID id, uint16_t flags, DispParams& params, runtime::Variant* result, ExcepInfo* excep,
                   uint32_t* argErr) override
    {
        return m_dispatcher.invoke(id, flags, params, result, excep, argErr);
    }

protected:
    DispatchObject(const InterfaceDesc& desc, const TypeLibDesc* lib = nullptr, QString className = {},
                   QString errorSource = {})
        : m_dispatcher(desc, std::move(errorSource)), m_typeLib(lib), m_className(std::move(className))
    {}
    Dispatcher& dispatcher() { return m_dispatcher; }

private:
    Dispatcher m_dispatcher;
    const TypeLibDesc* m_typeLib;
    QString m_className;
};

} // namespace platform::com
