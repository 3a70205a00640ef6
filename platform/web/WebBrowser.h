#pragma once
// The WebBrowser control: an embedded browser on a form. Navigate shows a file or an address; every
// navigation, link and posted form first raises BeforeNavigate2 with the address, the posted bytes and
// a cancel flag.
#include "platform/forms/Control.h"
#include "platform/web/BrowserView.h"

#include <QPointer>

namespace platform::web {

class WebBrowser : public platform::forms::Control {
public:
    WebBrowser(platform::forms::Container& container, const QString& name, int16_t index = -1);
    ~WebBrowser() override;

    // Navigates to a file path or an address (loads the form when needed).
    void Navigate(const QString& pathOrUrl);
    // The address of the shown document ("" before the first).
    QString LocationURL() const;
    bool Busy() const;
    // The folders whose pages may post forms to BeforeNavigate2 (BrowserView::setTrustedFolders).
    void setTrustedFolders(const QStringList& folders);

    // BeforeNavigate2(event, Cancel): event.mainFrame is false for a frame's own navigation, i.e. a
    // document other than the control's.
    std::function<void(const NavigateEvent& e, bool& Cancel)> BeforeNavigate2;
    std::function<void(const QString& url)> DocumentComplete;

    // Plumbing and tests: runs a script in the shown document.
    void runScript(const QString& script, std::function<void(const QString&)> done = {});
    BrowserView* view() const { return m_view; }

protected:
    QWidget* createWidget(QWidget* parent) override;
    void destroyingWidget() override;

private:
    QPointer<BrowserView> m_view;
    QString m_pending;  // asked for before the widget existed
    QStringList m_trustedFolders;
};

} // namespace platform::web
