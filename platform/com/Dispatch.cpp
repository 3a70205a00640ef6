#include "platform/com/Dispatch.h"

namespace platform::com {

using runtime::RuntimeError;
using runtime::Variant;

namespace {
constexpr uint32_t kFacilityControl = 0x800A0000u;

bool isControlCode(HRESULT hr) { return (uint32_t(hr) & 0xFFFF0000u) == kFacilityControl; }

thread_local std::optional<ExcepInfo> t_errorInfo;
} // namespace

ExcepInfo ExcepInfo::fromError(const RuntimeError& e)
{
    ExcepInfo info;
    info.number = e.number();
    info.source = e.source();
    info.description = e.description();
    info.scode = (e.number() > 0 && e.number() <= 0xFFFF) ? HRESULT(kFacilityControl | uint32_t(e.number()))
                                                          : HRESULT(e.number());
    return info;
}

RuntimeError errorFromResult(HRESULT hr, const ExcepInfo* excep)
{
    using namespace runtime;
    if (hr == DISP_E_EXCEPTION && excep) {
        int32_t number = excep->number;
        if (number == 0)
            number = isControlCode(excep->scode) ? (excep->scode & 0xFFFF) : excep->scode;
        if (number == 0)
            number = errAutomation;
        return RuntimeError(number, excep->description, excep->source);
    }
    switch (hr) {
    case DISP_E_MEMBERNOTFOUND:
    case DISP_E_UNKNOWNNAME: return RuntimeError(errObjectDoesntSupportMember);
    case DISP_E_TYPEMISMATCH: return RuntimeError(errTypeMismatch);
    case DISP_E_OVERFLOW: return RuntimeError(errOverflow);
    case DISP_E_PARAMNOTOPTIONAL: return RuntimeError(errArgumentNotOptional);
    case DISP_E_BADPARAMCOUNT: return RuntimeError(errWrongNumberOfArguments);
    case DISP_E_NONAMEDARGS: return RuntimeError(errNamedArgumentsNotSupported);
    case DISP_E_PARAMNOTFOUND: return RuntimeError(errNamedArgumentNotFound);
    case E_NOINTERFACE: return RuntimeError(errClassDoesntSupportAutomation);
    case E_OUTOFMEMORY: return RuntimeError(errOutOfMemory);
    case CLASS_E_CLASSNOTAVAILABLE:
    case REGDB_E_CLASSNOTREG:
    case CO_E_CLASSSTRING: return RuntimeError(errCantCreateObject);
    default: break;
    }
    if (isControlCode(hr))
        return RuntimeError(hr & 0xFFFF);
    return RuntimeError(hr, QStringLiteral("Automation error"));
}

void raiseResult(HRESULT hr, const ExcepInfo* excep)
{
    throw errorFromResult(hr, excep);
}

void setErrorInfo(const ExcepInfo& info) { t_errorInfo = info; }

std::optional<ExcepInfo> takeErrorInfo() { return std::exchange(t_errorInfo, std::nullopt); }

HRESULT resultOfCall(const std::function<void()>& body)
{
    try {
        body();
        return S_OK;
    } catch (...) {
        setErrorInfo(ExcepInfo::fromError(runtime::toRuntimeError(std::current_exception())));
        return DISP_E_EXCEPTION;
    }
}

Variant invokeMember(IDispatch* object, DISPID id, VbCallType kind, const std::vector<Arg>& args)
{
    if (!object)
        runtime::raiseError(runtime::errObjectNotSet);
    uint16_t flags = 0;
    switch (kind) {
    case vbMethod: flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET; break;
    case vbGet: flags = DISPATCH_PROPERTYGET; break;
    case vbLet: flags = DISPATCH_PROPERTYPUT; break;
    case vbSet: flags = DISPATCH_PROPERTYPUTREF; break;
    }
    DispParams params;
    params.args.reserve(args.size());
    params.byRef.reserve(args.size());
    for (const Arg& a : args) {
        params.args.push_back(a.value());
        params.byRef.push_back(a.byRef());
    }
    Variant result;
    ExcepInfo excep;
    uint32_t argErr = 0;
    const HRESULT hr = object->Invoke(id, flags, params, &result, &excep, &argErr);
    // What the member wrote into by-reference arguments stays written, even when it then failed.
    for (size_t i = 0; i < args.size() && i < params.args.size(); ++i)
        if (args[i].byRef())
            args[i].writeBack(params.args[i]);
    checkResult(hr, &excep);
    return result;
}

DISPID dispIdOfName(IDispatch* object, const QString& name)
{
    if (!object)
        runtime::raiseError(runtime::errObjectNotSet);
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(object->GetIDsOfNames(name, 0, &id)))
        runtime::raiseError(runtime::errObjectDoesntSupportMember);
    return id;
}

ComPtr<IDispatch> dispatchOf(IUnknown* object)
{
    if (!object)
        runtime::raiseError(runtime::errObjectNotSet);
    ComPtr<IDispatch> d = queryInterface<IDispatch>(object);
    if (!d)
        runtime::raiseError(runtime::errObjectDoesntSupportMember);
    return d;
}

ComPtr<IDispatch> dispatchOf(const Variant& object)
{
    if (!object.isObject())
        runtime::raiseError(runtime::errObjectRequired);
    return dispatchOf(object.objectRef().get());
}

QString typeNameOf(IUnknown* object)
{
    ComPtr<IDispatch> d = queryInterface<IDispatch>(object);
    if (!d)
        return {};
    ComPtr<ITypeInfo> info;
    if (FAILED(d->GetTypeInfo(0, 0, info.put())) || !info)
        return {};
    return info->className();
}

void installRuntimeHooks()
{
    Variant::setDefaultValueGetter([](IUnknown* object) -> Variant {
        ComPtr<IDispatch> d = dispatchOf(object);
        return invokeMember(d.get(), DISPID_VALUE, vbGet, {});
    });
    runtime::setObjectTypeNamer([](IUnknown* object) { return typeNameOf(object); });
}

namespace {
// The hooks are in place as soon as the platform library is loaded.
const bool g_hooksInstalled = (installRuntimeHooks(), true);
} // namespace

} // namespace platform::com
