#include "platform/com/Control.h"

#include "platform/com/CreateObject.h"

namespace platform::com {

class ControlHost::Site final : public ComObject<IControlSite> {
public:
    explicit Site(ControlHost* host) : m_host(host) {}
    void detach() { m_host = nullptr; }

    HRESULT GetAmbientFont(IFontDisp** font) override
    {
        if (!font)
            return E_POINTER;
        *font = m_host ? newStdFont(m_host->m_ambientFont).detach() : nullptr;
        return m_host ? S_OK : E_UNEXPECTED;
    }
    HRESULT GetAmbientUserMode(bool* userMode) override
    {
        if (!userMode)
            return E_POINTER;
        *userMode = m_host ? m_host->m_userMode : true;
        return S_OK;
    }
    HRESULT OnPropertyChanged(const QString& name) override
    {
        if (!m_host)
            return E_UNEXPECTED;
        m_host->m_changes << name;
        m_host->m_dirty = true;
        if (m_host->onPropertyChanged)
            m_host->onPropertyChanged(name);
        return S_OK;
    }
    HRESULT OnExtentChanged(int32_t, int32_t) override { return S_OK; }

private:
    ControlHost* m_host;
};

namespace {
void check(HRESULT hr)
{
    if (SUCCEEDED(hr))
        return;
    if (auto info = takeErrorInfo())
        raiseResult(DISP_E_EXCEPTION, &*info);
    raiseResult(hr);
}
} // namespace

ControlHost::ControlHost(const QString& progIdOrClsid)
{
    ComPtr<IDispatch> d = CreateObject(progIdOrClsid);
    attach(ComPtr<IUnknown>(static_cast<IUnknown*>(d.get())));
}

ControlHost::ControlHost(ComPtr<IUnknown> control) { attach(std::move(control)); }

void ControlHost::attach(ComPtr<IUnknown> control)
{
    m_control = queryInterface<IControl>(control);
    m_dispatch = queryInterface<IDispatch>(control);
    if (!m_control || !m_dispatch)
        runtime::raiseError(runtime::errClassDoesntSupportAutomation);
    m_site = makeObject<Site>(this);
    m_control->SetSite(m_site.get());
}

ControlHost::~ControlHost()
{
    for (const Connection& c : m_connections)
        try {
            disconnectEvents(m_control.get(), c.iid, c.cookie);
        } catch (const runtime::RuntimeError&) {
            // the control dropped the connection already
        }
    if (m_control)
        m_control->SetSite(nullptr);
    if (m_site)
        m_site->detach();
}

void ControlHost::initNew() { check(m_control->InitNew()); }

void ControlHost::load(const PropertyBag& bag) { check(m_control->Load(bag)); }

PropertyBag ControlHost::save()
{
    PropertyBag bag;
    check(m_control->Save(bag));
    return bag;
}

void ControlHost::setExtent(int32_t widthTwips, int32_t heightTwips)
{
    check(m_control->SetExtent(widthTwips, heightTwips));
}

int32_t ControlHost::width() const
{
    int32_t w = 0, h = 0;
    m_control->GetExtent(&w, &h);
    return w;
}

int32_t ControlHost::height() const
{
    int32_t w = 0, h = 0;
    m_control->GetExtent(&w, &h);
    return h;
}

void ControlHost::connectEvents(const GUID& eventIid, const ComPtr<EventSink>& sink)
{
    const uint32_t cookie = platform::com::connectEvents(m_control.get(), eventIid, sink.get());
    m_connections.push_back({eventIid, cookie});
}

} // namespace platform::com
