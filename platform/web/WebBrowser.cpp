#include "platform/web/WebBrowser.h"

namespace platform::web {

WebBrowser::WebBrowser(platform::forms::Container& container, const QString& name, int16_t index)
    : Control(platform::forms::ControlKind::WebBrowser, container, name, index, 320, 240)
{
}

WebBrowser::~WebBrowser() = default;

QWidget* WebBrowser::createWidget(QWidget* parent)
{
    m_view = new BrowserView(parent);
    m_view->setTrustedFolders(m_trustedFolders);
    m_view->BeforeNavigate2 = [this](const NavigateEvent& e, bool& cancel) {
        if (BeforeNavigate2)
            BeforeNavigate2(e, cancel);
    };
    m_view->DocumentComplete = [this](const QString& url) {
        if (DocumentComplete)
            DocumentComplete(url);
    };
    if (!m_pending.isEmpty()) {
        m_view->Navigate(m_pending);
        m_pending.clear();
    }
    return m_view;
}

void WebBrowser::destroyingWidget() { m_view = nullptr; }

void WebBrowser::Navigate(const QString& pathOrUrl)
{
    touch();
    if (m_view)
        m_view->Navigate(pathOrUrl);
    else
        m_pending = pathOrUrl;
}

QString WebBrowser::LocationURL() const
{
    touch();
    return m_view ? m_view->LocationURL() : QString();
}

void WebBrowser::setTrustedFolders(const QStringList& folders)
{
    m_trustedFolders = folders;
    if (m_view)
        m_view->setTrustedFolders(folders);
}

bool WebBrowser::Busy() const { return m_view && m_view->isLoading(); }

void WebBrowser::runScript(const QString& script, std::function<void(const QString&)> done)
{
    touch();
    if (m_view)
        m_view->runScript(script, std::move(done));
}

} // namespace platform::web
