#pragma once
// Controls and their container. The container gives each control a site, through which the control
// reads the ambient properties (the container's font, user mode), tells the container that a
// property changed, and changes its own size. The container drives the control's life cycle through
// IControl: initialise from nothing or from a saved property bag, save into a bag, size.
//
// A control implements its default interface with a table (Dispatcher.h) by deriving from
// ControlObject<IItsInterface> and overriding the handlers InitProperties, ReadProperties,
// WriteProperties and Resize; it initialises in its constructor and terminates in its destructor.
// ControlHost is the container side: it creates a control by ProgID or CLSID and hosts it.
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Dispatcher.h"
#include "platform/com/PropertyBag.h"
#include "platform/com/StdFont.h"

#include <QStringList>
#include <functional>

namespace platform::com {

struct IControlSite : IUnknown {
    static constexpr GUID IID = {0xBB2C46AF, 0x9EBD, 0x47DB, {0x95, 0xDA, 0x3A, 0xAC, 0xE5, 0xB5, 0xF2, 0x37}};
    using Base = IUnknown;
    // A new font object holding the container's font.
    virtual HRESULT GetAmbientFont(IFontDisp** font) = 0;
    // True at run time, False in design mode.
    virtual HRESULT GetAmbientUserMode(bool* userMode) = 0;
    // A persisted property of the control changed (marks the container's form as changed).
    virtual HRESULT OnPropertyChanged(const QString& name) = 0;
    // The control set its own size, in twips.
    virtual HRESULT OnExtentChanged(int32_t widthTwips, int32_t heightTwips) = 0;
};

// Life-cycle calls return DISP_E_EXCEPTION with the error information set (setErrorInfo) when the
// control's handler failed.
struct IControl : IUnknown {
    static constexpr GUID IID = {0x8043EB25, 0x2D54, 0x49AB, {0x8D, 0x45, 0x22, 0xFB, 0x92, 0xB5, 0x1B, 0x44}};
    using Base = IUnknown;
    // Attaches the control to its container's site; nullptr detaches it.
    virtual HRESULT SetSite(IControlSite* site) = 0;
    // A newly placed control without a saved bag (InitProperties).
    virtual HRESULT InitNew() = 0;
    // A control with a saved bag (ReadProperties).
    virtual HRESULT Load(const PropertyBag& bag) = 0;
    // Saving the container's form (WriteProperties).
    virtual HRESULT Save(PropertyBag& bag) = 0;
    // The container sizes the control (twips); the control's Resize runs and may change the size.
    virtual HRESULT SetExtent(int32_t widthTwips, int32_t heightTwips) = 0;
    virtual HRESULT GetExtent(int32_t* widthTwips, int32_t* heightTwips) = 0;
};

// What a control's Ambient object answers.
struct AmbientProperties {
    ComPtr<IFontDisp> Font;
    bool UserMode = true;
};

template <class Iface, class... Extra>
class ControlObject : public DispatchObject<Iface, IControl, IConnectionPointContainer, Extra...> {
public:
    HRESULT SetSite(IControlSite* site) override
    {
        m_site = site;
        return S_OK;
    }
    HRESULT InitNew() override { return resultOfCall([&] { InitProperties(); }); }
    HRESULT Load(const PropertyBag& bag) override { return resultOfCall([&] { ReadProperties(bag); }); }
    HRESULT Save(PropertyBag& bag) override { return resultOfCall([&] { WriteProperties(bag); }); }
    HRESULT SetExtent(int32_t width, int32_t height) override
    {
        m_width = width;
        m_height = height;
        return resultOfCall([&] { Resize(); });
    }
    HRESULT GetExtent(int32_t* width, int32_t* height) override
    {
        if (!width || !height)
            return E_POINTER;
        *width = m_width;
        *height = m_height;
        return S_OK;
    }
    HRESULT FindConnectionPoint(const GUID& eventIid, IConnectionPoint** point) override
    {
        if (!point)
            return E_POINTER;
        *point = nullptr;
        if (!m_events || !(eventIid == m_eventIid))
            return CONNECT_E_NOCONNECTION;
        *point = ComPtr<IConnectionPoint>(m_events.get()).detach();
        return S_OK;
    }

protected:
    // `eventIid`: the control's event interface (null GUID for none).
    ControlObject(const InterfaceDesc& desc, const TypeLibDesc* lib, QString className, QString errorSource,
                  const GUID& eventIid = GUID{})
        : DispatchObject<Iface, IControl, IConnectionPointContainer, Extra...>(desc, lib, std::move(className),
                                                                              std::move(errorSource)),
          m_eventIid(eventIid)
    {
        if (!eventIid.isNull())
            m_events = makeObject<ConnectionPoint>(eventIid);
    }
    ~ControlObject() override
    {
        if (m_events)
            m_events->clear();
    }

    // The container's handlers.
    virtual void InitProperties() {}
    virtual void ReadProperties(const PropertyBag& bag) {}
    virtual void WriteProperties(PropertyBag& bag) {}
    virtual void Resize() {}

    // The ambient properties; without a container, a default font and run mode.
    AmbientProperties Ambient() const
    {
        AmbientProperties a;
        if (m_site) {
            m_site->GetAmbientFont(a.Font.put());
            m_site->GetAmbientUserMode(&a.UserMode);
        }
        if (!a.Font)
            a.Font = newStdFont();
        return a;
    }
    // Tells the container that a persisted property changed.
    void PropertyChanged(const QString& name)
    {
        if (m_site)
            m_site->OnPropertyChanged(name);
    }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    // Sets the control's own size and tells the container.
    void setSize(int32_t width, int32_t height)
    {
        if (width == m_width && height == m_height)
            return;
        m_width = width;
        m_height = height;
        if (m_site)
            m_site->OnExtentChanged(width, height);
    }
    // Raises an event on every connected sink; returns how many received it.
    int RaiseEvent(DISPID id, std::vector<runtime::Variant> args = {})
    {
        return m_events ? m_events->fire(id, std::move(args)) : 0;
    }
    bool hasSite() const { return bool(m_site); }

private:
    ComPtr<IControlSite> m_site;
    GUID m_eventIid;
    ComPtr<ConnectionPoint> m_events;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

// The container side: hosts one control object.
class ControlHost {
public:
    // Creates the control by ProgID or CLSID (CreateObject's errors; error 430 when the object is no
    // control).
    explicit ControlHost(const QString& progIdOrClsid);
    explicit ControlHost(ComPtr<IUnknown> control);
    ~ControlHost();
    ControlHost(const ControlHost&) = delete;
    ControlHost& operator=(const ControlHost&) = delete;

    const ComPtr<IDispatch>& object() const { return m_dispatch; }

    // Ambient properties given to the control.
    FontDesc ambientFont() const { return m_ambientFont; }
    void setAmbientFont(const FontDesc& font) { m_ambientFont = font; }
    bool userMode() const { return m_userMode; }
    void setUserMode(bool runMode) { m_userMode = runMode; }

    // The life cycle; a handler's failure raises its runtime error.
    void initNew();
    void load(const PropertyBag& bag);
    PropertyBag save();
    void setExtent(int32_t widthTwips, int32_t heightTwips);
    int32_t width() const;
    int32_t height() const;

    // Property-changed notices received, in order; `dirty` is set by each of them.
    const QStringList& changedProperties() const { return m_changes; }
    bool dirty() const { return m_dirty; }
    void clearDirty() { m_dirty = false; m_changes.clear(); }
    std::function<void(const QString&)> onPropertyChanged;

    // Connects a sink to the control's events `eventIid`; disconnected when the host goes away.
    void connectEvents(const GUID& eventIid, const ComPtr<EventSink>& sink);

private:
    class Site;
    void attach(ComPtr<IUnknown> control);
    ComPtr<IControl> m_control;
    ComPtr<IDispatch> m_dispatch;
    ComPtr<Site> m_site;
    FontDesc m_ambientFont;
    bool m_userMode = true;
    QStringList m_changes;
    bool m_dirty = false;
    struct Connection {
        GUID iid;
        uint32_t cookie;
    };
    std::vector<Connection> m_connections;
};

} // namespace platform::com
