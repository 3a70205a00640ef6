#include "platform/com/Dispatcher.h"

#include <algorithm>
#include <stdexcept>

namespace platform::com {

using runtime::RuntimeError;
using runtime::Variant;

Dispatcher::Dispatcher(const InterfaceDesc& desc, QString errorSource)
    : m_desc(desc), m_errorSource(std::move(errorSource))
{}

void Dispatcher::on(DISPID id, VbCallType accessor, MemberHandler handler)
{
    const MemberDesc* m = m_desc.findId(id);
    if (!m)
        throw std::logic_error("no member with this dispatch identifier in the table");
    const bool fits = m->isMethod() ? accessor == vbMethod
                                    : ((accessor == vbGet && m->has(AccessGet)) || (accessor == vbLet && m->has(AccessLet))
                                       || (accessor == vbSet && m->has(AccessSet)));
    if (!fits)
        throw std::logic_error("the member has no such accessor in the table");
    m_handlers.insert(key(id, accessor), std::move(handler));
}

bool Dispatcher::hasHandler(DISPID id, VbCallType accessor) const
{
    return m_handlers.contains(key(id, accessor));
}

HRESULT Dispatcher::getIDOfName(const QString& name, DISPID* id) const
{
    if (!id)
        return E_POINTER;
    const MemberDesc* m = m_desc.findName(name);
    if (!m) {
        *id = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    *id = m->id;
    return S_OK;
}

namespace {

// Which accessor a call reaches: a method or property get for METHOD/PROPERTYGET (an object of the
// runtime answers either form for both), a let for PROPERTYPUT, a set for PROPERTYPUTREF.
bool chooseAccessor(const MemberDesc& m, uint16_t flags, VbCallType* out)
{
    if (flags & DISPATCH_PROPERTYPUTREF) {
        if (!m.isMethod() && m.has(AccessSet)) { *out = vbSet; return true; }
        return false;
    }
    if (flags & DISPATCH_PROPERTYPUT) {
        if (!m.isMethod() && m.has(AccessLet)) { *out = vbLet; return true; }
        return false;
    }
    if (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) {
        if (m.isMethod()) { *out = vbMethod; return true; }
        if (m.has(AccessGet)) { *out = vbGet; return true; }
    }
    return false;
}

struct CallFailure {
    HRESULT hr;
    uint32_t argIndex;
};

// The value an argument takes: coerced to its type; a type mismatch or overflow is reported as the
// dispatch code with the argument's index, any other failure (Null into a number) as the runtime
// error it raised.
Variant coerceArgument(const Variant& v, const TypeRef& type, uint32_t index)
{
    try {
        return coerceTo(v, type);
    } catch (const RuntimeError& e) {
        if (e.number() == runtime::errTypeMismatch)
            throw CallFailure{DISP_E_TYPEMISMATCH, index};
        if (e.number() == runtime::errOverflow)
            throw CallFailure{DISP_E_OVERFLOW, index};
        throw;
    }
}

Variant omittedValue(const ParamDesc& p, uint32_t index)
{
    if (p.defaultValue)
        return coerceArgument(*p.defaultValue, p.type, index);
    return p.type.type == AutoType::Variant ? Variant::missing() : zeroValueOf(p.type);
}

} // namespace

HRESULT Dispatcher::invoke(DISPID id, uint16_t flags, DispParams& params, Variant* result, ExcepInfo* excep,
                           uint32_t* argErr) const
{
    if (result)
        *result = Variant();
    const MemberDesc* m = m_desc.findId(id);
    VbCallType accessor = vbMethod;
    if (!m || !chooseAccessor(*m, flags, &accessor))
        return DISP_E_MEMBERNOTFOUND;

    // The parameters of this accessor: a let or set takes the value after the index parameters.
    std::vector<ParamDesc> declared = m->params;
    const bool isPut = accessor == vbLet || accessor == vbSet;
    if (isPut) {
        ParamDesc value = param(QStringLiteral("value"), m->type);
        value.byVal = true;   // the new value of a property never travels back
        declared.push_back(std::move(value));
    }
    const size_t given = params.args.size();
    const bool hasArray = !declared.empty() && declared.back().paramArray;
    const size_t fixed = hasArray ? declared.size() - 1 : declared.size();

    std::vector<Variant> args;
    args.reserve(std::max(given, fixed));
    try {
        if (isPut ? given == 0 || given > fixed : (given > fixed && !hasArray))
            return DISP_E_BADPARAMCOUNT;
        // The caller's argument that fills parameter i, or -1 when it was left off the end.
        auto source = [&](size_t i) -> ptrdiff_t {
            if (isPut) {
                if (i == fixed - 1)
                    return ptrdiff_t(given - 1);   // the new value is always the last argument
                return i < given - 1 ? ptrdiff_t(i) : -1;
            }
            return i < given ? ptrdiff_t(i) : -1;
        };
        for (size_t i = 0; i < fixed; ++i) {
            const ParamDesc& p = declared[i];
            const ptrdiff_t from = source(i);
            if (from >= 0 && !params.args[size_t(from)].isMissing()) {
                args.push_back(coerceArgument(params.args[size_t(from)], p.type, uint32_t(from)));
            } else if (p.optional) {
                args.push_back(omittedValue(p, uint32_t(i)));
            } else if (from >= 0 && p.type.type == AutoType::Variant) {
                args.push_back(params.args[size_t(from)]);   // Missing handed on as a value
            } else if (from >= 0) {
                if (argErr)
                    *argErr = uint32_t(from);
                return DISP_E_PARAMNOTOPTIONAL;
            } else {
                return DISP_E_BADPARAMCOUNT;
            }
        }
        if (hasArray)
            for (size_t i = fixed; i < given; ++i)
                args.push_back(params.args[i]);
    } catch (const CallFailure& f) {
        if (argErr)
            *argErr = f.argIndex;
        return f.hr;
    } catch (...) {
        if (excep) {
            *excep = ExcepInfo::fromError(runtime::toRuntimeError(std::current_exception()));
            if (excep->source.isEmpty())
                excep->source = m_errorSource;
        }
        return DISP_E_EXCEPTION;
    }

    HRESULT hr = S_OK;
    try {
        auto it = m_handlers.constFind(key(id, accessor));
        if (it == m_handlers.cend())
            runtime::raiseError(runtime::errActionNotSupported);
        DispatchArgs call(args, *m);
        Variant value = (*it)(call);
        if (result && accessor != vbLet && accessor != vbSet && m->type.type != AutoType::Void)
            *result = coerceTo(value, m->type);
    } catch (...) {
        if (excep) {
            *excep = ExcepInfo::fromError(runtime::toRuntimeError(std::current_exception()));
            if (excep->source.isEmpty())
                excep->source = m_errorSource;
        }
        hr = DISP_E_EXCEPTION;
    }

    // By-reference arguments go back to the caller, whether the member completed or failed.
    const size_t backCount = std::min(given, args.size());
    for (size_t i = 0; i < backCount; ++i) {
        if (!params.isByRef(i))
            continue;
        const bool byVal = i < fixed ? declared[i].byVal : false;
        if (!byVal && !(isPut && i == given - 1))
            params.args[i] = args[i];
    }
    return hr;
}

} // namespace platform::com
