#include "platform/com/ConnectionPoint.h"

namespace platform::com {

using runtime::Variant;

HRESULT ConnectionPoint::GetConnectionInterface(GUID* iid)
{
    if (!iid)
        return E_POINTER;
    *iid = m_iid;
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, uint32_t* cookie)
{
    if (!sink || !cookie)
        return E_POINTER;
    *cookie = 0;
    ComPtr<IDispatch> d;
    sink->QueryInterface(m_iid, d.putVoid());
    if (!d)
        d = queryInterface<IDispatch>(sink);
    if (!d)
        return CONNECT_E_CANNOTCONNECT;
    *cookie = m_nextCookie++;
    m_sinks.append({*cookie, d});
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(uint32_t cookie)
{
    for (qsizetype i = 0; i < m_sinks.size(); ++i) {
        if (m_sinks[i].first == cookie) {
            m_sinks.removeAt(i);
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

int ConnectionPoint::fire(DISPID id, std::vector<Variant> args)
{
    const auto sinks = m_sinks;   // a sink may disconnect while it handles the event
    int reached = 0;
    for (const auto& [cookie, sink] : sinks) {
        DispParams params;
        params.args = args;
        ExcepInfo excep;
        uint32_t argErr = 0;
        if (SUCCEEDED(sink->Invoke(id, DISPATCH_METHOD, params, nullptr, &excep, &argErr)))
            ++reached;
    }
    return reached;
}

HRESULT EventSink::GetTypeInfoCount(uint32_t* count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT EventSink::GetTypeInfo(uint32_t, LCID, ITypeInfo** info)
{
    if (info)
        *info = nullptr;
    return DISP_E_BADINDEX;
}

HRESULT EventSink::GetIDsOfNames(const QString&, LCID, DISPID* id)
{
    if (id)
        *id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

HRESULT EventSink::Invoke(DISPID id, uint16_t, DispParams& params, Variant* result, ExcepInfo* excep, uint32_t*)
{
    if (result)
        *result = Variant();
    auto it = m_handlers.constFind(id);
    if (it == m_handlers.cend())
        return S_OK;
    const Handler handler = *it;
    try {
        handler(params.args);
        return S_OK;
    } catch (...) {
        if (excep)
            *excep = ExcepInfo::fromError(runtime::toRuntimeError(std::current_exception()));
        return DISP_E_EXCEPTION;
    }
}

namespace {
ComPtr<IConnectionPoint> findPoint(IUnknown* source, const GUID& eventIid)
{
    if (!source)
        runtime::raiseError(runtime::errObjectNotSet);
    ComPtr<IConnectionPointContainer> container = queryInterface<IConnectionPointContainer>(source);
    ComPtr<IConnectionPoint> point;
    if (!container || FAILED(container->FindConnectionPoint(eventIid, point.put())) || !point)
        runtime::raiseError(459, QStringLiteral("Object or class does not support the set of events"));
    return point;
}
} // namespace

uint32_t connectEvents(IUnknown* source, const GUID& eventIid, IUnknown* sink)
{
    ComPtr<IConnectionPoint> point = findPoint(source, eventIid);
    uint32_t cookie = 0;
    checkResult(point->Advise(sink, &cookie));
    return cookie;
}

void disconnectEvents(IUnknown* source, const GUID& eventIid, uint32_t cookie)
{
    ComPtr<IConnectionPoint> point = findPoint(source, eventIid);
    checkResult(point->Unadvise(cookie));
}

} // namespace platform::com
