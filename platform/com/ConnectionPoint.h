#pragma once
// Events: a source object offers a connection point per event interface; a host advises a sink (an
// IDispatch) on it, and the source fires an event by invoking the event's dispatch identifier on
// every advised sink.
#include "platform/com/Dispatch.h"

#include <QList>
#include <functional>

namespace platform::com {

inline constexpr HRESULT CONNECT_E_NOCONNECTION = hresult(0x80040200);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = hresult(0x80040202);

struct IConnectionPoint : IUnknown {
    static constexpr GUID IID = {0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
    using Base = IUnknown;
    virtual HRESULT GetConnectionInterface(GUID* iid) = 0;
    // Connects a sink; it must answer the event interface or IDispatch (else CONNECT_E_CANNOTCONNECT).
    virtual HRESULT Advise(IUnknown* sink, uint32_t* cookie) = 0;
    // CONNECT_E_NOCONNECTION for a cookie that is not connected.
    virtual HRESULT Unadvise(uint32_t cookie) = 0;
};

struct IConnectionPointContainer : IUnknown {
    static constexpr GUID IID = {0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
    using Base = IUnknown;
    // CONNECT_E_NOCONNECTION when the object has no events of that interface.
    virtual HRESULT FindConnectionPoint(const GUID& eventIid, IConnectionPoint** point) = 0;
};

// The connection point of one event interface, kept by the source object.
class ConnectionPoint final : public ComObject<IConnectionPoint> {
public:
    explicit ConnectionPoint(const GUID& eventIid) : m_iid(eventIid) {}

    HRESULT GetConnectionInterface(GUID* iid) override;
    HRESULT Advise(IUnknown* sink, uint32_t* cookie) override;
    HRESULT Unadvise(uint32_t cookie) override;

    // Raises the event on every sink connected when the event starts, synchronously and in the order
    // they connected; a sink that fails or disconnects meanwhile does not keep the others from
    // receiving it. Returns the number of sinks that received it.
    int fire(DISPID id, std::vector<runtime::Variant> args = {});
    int sinkCount() const { return int(m_sinks.size()); }
    // Drops every sink (when the source goes away).
    void clear() { m_sinks.clear(); }

private:
    GUID m_iid;
    uint32_t m_nextCookie = 1;
    QList<QPair<uint32_t, ComPtr<IDispatch>>> m_sinks;
};

// A host's event sink: a handler per event dispatch identifier; events without a handler are
// accepted and ignored.
class EventSink final : public ComObject<IDispatch> {
public:
    using Handler = std::function<void(std::vector<runtime::Variant>& args)>;
    void on(DISPID id, Handler handler) { m_handlers.insert(id, std::move(handler)); }

    HRESULT GetTypeInfoCount(uint32_t* count) override;
    HRESULT GetTypeInfo(uint32_t index, LCID lcid, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(const QString& name, LCID lcid, DISPID* id) override;
    HRESULT Invoke(DISPID id, uint16_t flags, DispParams& params, runtime::Variant* result, ExcepInfo* excep,
                   uint32_t* argErr) override;

private:
    QHash<DISPID, Handler> m_handlers;
};

// Connects `sink` to the events `eventIid` of `source` and returns the cookie; error 459 (object
// does not source automation events) when the source has no such events.
uint32_t connectEvents(IUnknown* source, const GUID& eventIid, IUnknown* sink);
void disconnectEvents(IUnknown* source, const GUID& eventIid, uint32_t cookie);

} // namespace platform::com
