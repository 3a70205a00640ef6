#pragma once
// The embedded browser behind the WebBrowser control: a QtWebEngine view whose every navigation, link and
// posted form first reaches BeforeNavigate2, with the address, the request body the browser would send
// and a cancel flag.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>

class QWebEngineView;

namespace platform::web {

class BrowserPage;
class FormBridge;

// What a before-navigate handler receives.
struct NavigateEvent {
    QString url;          // the address as the browser names it ("file:///folder/page.htm", "https://...")
    QByteArray postData;  // the request body of a posted form, empty for a plain navigation
    QString headers;      // the request's extra headers ("Content-Type: ..." for a post)
    bool mainFrame = true; // false for a navigation inside a frame of the document
    bool posted = false;   // a form posted by a page of the trusted folders (the only pages that post)
};

class BrowserView : public QWidget {
    Q_OBJECT
public:
    explicit BrowserView(QWidget* parent = nullptr);
    ~BrowserView() override;

    // Navigates to a file path or an address; the navigation reaches BeforeNavigate2 first.
    void Navigate(const QString& pathOrUrl);
    // The address of the document now shown ("" before the first one).
    QString LocationURL() const;
    // Runs a script in the shown document and calls back with its result as text.
    void runScript(const QString& script, std::function<void(const QString&)> done = {});
    bool isLoading() const { return m_loading; }

    // The folders whose pages may post forms to the host: only a document shown from a file directly in
    // one of them (the folder compared exactly) gets the form bridge, and only its posts reach
    // BeforeNavigate2 as posted. Any other page is shown as the browser shows it, its forms its own
    // affair. None by default.
    void setTrustedFolders(const QStringList& folders);
    bool isTrustedAddress(const QUrl& url) const;

    // Raised before every navigation; setting cancel stops it.
    std::function<void(const NavigateEvent& e, bool& cancel)> BeforeNavigate2;
    // Raised when a document has finished loading.
    std::function<void(const QString& url)> DocumentComplete;

    QWebEngineView* view() const { return m_view; }

private:
    friend class BrowserPage;
    friend class FormBridge;
    bool beforeNavigate(const NavigateEvent& e);  // true: go on
    void submitForm(const QString& action, const QVariantList& fields, const QString& charset);

    QWebEngineView* m_view = nullptr;
    BrowserPage* m_page = nullptr;
    FormBridge* m_bridge = nullptr;
    QStringList m_trustedFolders;
    QString m_acceptNext;  // a post already announced: its own navigation goes through unasked
    bool m_loading = false;
};

// The body of an application/x-www-form-urlencoded post as a browser builds it: each name and value in
// the page's character set (characters it lacks become decimal character references), bytes outside
// A-Z a-z 0-9 * - . _ as %XX, spaces as "+", pairs joined with "&".
QByteArray encodeFormBody(const QList<QPair<QString, QString>>& fields, const QString& charset);

} // namespace platform::web
