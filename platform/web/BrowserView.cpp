#include "platform/web/BrowserView.h"

#include "platform/runtime/CodePage.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineHttpRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace platform::web {

// Receives the fields of a submitted form from the page's script.
class FormBridge : public QObject {
    Q_OBJECT
public:
    explicit FormBridge(BrowserView* owner) : QObject(owner), m_owner(owner) {}
    // Any script of the shown document can reach the bridge: it serves only a document of the trusted
    // folders, whatever the caller says about itself.
    Q_INVOKABLE void submit(const QString& action, const QVariantList& fields, const QString& charset)
    {
        if (m_owner->isTrustedAddress(QUrl(m_owner->LocationURL())))
            m_owner->submitForm(action, fields, charset);
    }

private:
    BrowserView* m_owner;
};

// The browser view, which refuses the drag of files and links: a dropped file is no page of the host's.
class PaneView : public QWebEngineView {
public:
    using QWebEngineView::QWebEngineView;

protected:
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        if (refused(e))
            e->ignore();
        else
            QWebEngineView::dragEnterEvent(e);
    }
    void dragMoveEvent(QDragMoveEvent* e) override
    {
        if (refused(e))
            e->ignore();
        else
            QWebEngineView::dragMoveEvent(e);
    }
    void dropEvent(QDropEvent* e) override
    {
        if (refused(e))
            e->ignore();
        else
            QWebEngineView::dropEvent(e);
    }

private:
    static bool refused(const QDropEvent* e) { return e->mimeData() && e->mimeData()->hasUrls(); }
};

class BrowserPage : public QWebEnginePage {
public:
    BrowserPage(QWebEngineProfile* profile, BrowserView* owner) : QWebEnginePage(profile, owner), m_owner(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        const QString address = url.toString(QUrl::FullyEncoded);
        if (!m_owner->m_acceptNext.isEmpty() && m_owner->m_acceptNext == address) {
            m_owner->m_acceptNext.clear();
            return true;
        }
        if (address.startsWith(QLatin1String("data:")) || address == QLatin1String("about:blank"))
            return true;
        Q_UNUSED(type);
        NavigateEvent e;
        e.url = address;
        e.mainFrame = isMainFrame;
        return m_owner->beforeNavigate(e);
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    BrowserView* m_owner;
};

namespace {

// Hooks every way a form is submitted (the submit event after the page's own handlers, and
// HTMLFormElement.submit()) and hands the field list to the bridge. Only posted forms are taken over;
// a GET form navigates as usual.
const char* const kSubmitHook = R"JS(
(function () {
  if (window.__kpFormHook || !__kpTrusted(document.location.href)) return;
  window.__kpFormHook = true;
  var bridge = null, pending = [];
  function send(form, submitter) {
    var fields = [];
    var data = new FormData(form);
    data.forEach(function (value, name) { if (typeof value === 'string') fields.push([name, value]); });
    if (submitter && submitter.name && !submitter.disabled) fields.push([submitter.name, submitter.value || '']);
    var action = form.getAttribute('action') ? form.action : document.location.href;
    var msg = [action, fields, document.characterSet];
    if (bridge) bridge.submit(msg[0], msg[1], msg[2]); else pending.push(msg);
  }
  function isPost(form) { return (form.getAttribute('method') || '').toLowerCase() === 'post'; }
  window.addEventListener('submit', function (e) {
    var form = e.target;
    if (e.defaultPrevented || !isPost(form)) return;
    e.preventDefault();
    send(form, e.submitter);
  }, false);
  var nativeSubmit = HTMLFormElement.prototype.submit;
  HTMLFormElement.prototype.submit = function () {
    if (!isPost(this)) return nativeSubmit.call(this);
    send(this, null);
  };
  function connect() {
    if (typeof QWebChannel === 'undefined' || !window.qt || !qt.webChannelTransport) { setTimeout(connect, 10); return; }
    new QWebChannel(qt.webChannelTransport, function (channel) {
      bridge = channel.objects.formBridge;
      pending.forEach(function (m) { bridge.submit(m[0], m[1], m[2]); });
      pending = [];
    });
  }
  connect();
})();
)JS";

// The script function that tells whether an address is a page directly in one of the folders.
QString trustScript(const QStringList& folders)
{
    QStringList prefixes;
    for (const QString& folder : folders) {
        QString prefix = QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded);
        if (!prefix.endsWith(QLatin1Char('/')))
            prefix += QLatin1Char('/');
        prefix.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
        prefixes << QLatin1Char('\'') + prefix + QLatin1Char('\'');
    }
    return QStringLiteral("function __kpTrusted(href) { var p = [") + prefixes.join(QLatin1Char(','))
           + QStringLiteral("]; href = href.split('#')[0].split('?')[0];"
                            " return p.some(function (f) { return href.indexOf(f) === 0 && href.indexOf('/', f.length) < 0; }); }\n");
}

// A local file's folder, as the router compares folders.
QString folderOf(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    return QFileInfo(url.toLocalFile()).path();
}

QString channelScript()
{
    QFile f(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

QWebEngineProfile* sharedProfile()
{
    // An off-the-record profile: the planner's pages are local files and nothing is worth keeping.
    static QWebEngineProfile* profile = [] {
        auto* p = new QWebEngineProfile(QCoreApplication::instance());
        p->setHttpCacheType(QWebEngineProfile::NoCache);
        p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        return p;
    }();
    return profile;
}

bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
           c == '.' || c == '_';
}

QByteArray encodeInCharset(const QString& text, const QString& charset)
{
    const QString cs = charset.toLower();
    if (cs == QLatin1String("utf-8") || cs == QLatin1String("utf8"))
        return text.toUtf8();
    // Windows-1252 (the browser reports ISO-8859-1 and US-ASCII pages as windows-1252 too).
    QByteArray out;
    const QList<uint> codes = text.toUcs4();
    for (uint code : codes) {
        const QString ch = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        const QByteArray b = platform::runtime::toAnsi(ch);
        if (b == "?" && code != '?')
            out += "&#" + QByteArray::number(code) + ';';
        else
            out += b;
    }
    return out;
}

} // namespace

QByteArray encodeFormBody(const QList<QPair<QString, QString>>& fields, const QString& charset)
{
    auto encode = [&](const QString& s) {
        QString normalised = s;
        normalised.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
        normalised.replace(QLatin1String("\n"), QLatin1String("\r\n"));
        const QByteArray bytes = encodeInCharset(normalised, charset);
        QByteArray out;
        out.reserve(bytes.size() * 3);
        static const char hex[] = "0123456789ABCDEF";
        for (char c : bytes) {
            if (isUnreserved(c))
                out += c;
            else if (c == ' ')
                out += '+';
            else {
                const auto u = static_cast<unsigned char>(c);
                out += '%';
                out += hex[u >> 4];
                out += hex[u & 15];
            }
        }
        return out;
    };
    QByteArray body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += encode(name) + '=' + encode(value);
    }
    return body;
}

BrowserView::BrowserView(QWidget* parent) : QWidget(parent)
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    m_view = new PaneView(this);
    m_page = new BrowserPage(sharedProfile(), this);
    m_view->setPage(m_page);
    // A file or link dropped on the pane is not a navigation: the host decides what the pane shows.
    m_page->settings()->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    m_bridge = new FormBridge(this);
    auto* channel = new QWebChannel(this);
    channel->registerObject(QStringLiteral("formBridge"), m_bridge);
    m_page->setWebChannel(channel, QWebEngineScript::MainWorld);

    setTrustedFolders({});

    connect(m_page, &QWebEnginePage::loadStarted, this, [this] { m_loading = true; });
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool) {
        m_loading = false;
        if (DocumentComplete)
            DocumentComplete(LocationURL());
    });
}

BrowserView::~BrowserView() = default;

void BrowserView::setTrustedFolders(const QStringList& folders)
{
    m_trustedFolders.clear();
    for (const QString& folder : folders)
        if (!folder.isEmpty())
            m_trustedFolders << QDir::cleanPath(folder);
    // The hook goes into the main document only: a frame of a planner page may show any page.
    for (const QWebEngineScript& old : m_page->scripts().find(QStringLiteral("form-hook")))
        m_page->scripts().remove(old);
    QWebEngineScript script;
    script.setName(QStringLiteral("form-hook"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(channelScript() + trustScript(m_trustedFolders) + QString::fromLatin1(kSubmitHook));
    m_page->scripts().insert(script);
}

bool BrowserView::isTrustedAddress(const QUrl& url) const
{
    const QString folder = folderOf(url);
    return !folder.isEmpty() && m_trustedFolders.contains(folder);
}

void BrowserView::Navigate(const QString& pathOrUrl)
{
    QUrl url = QUrl(pathOrUrl, QUrl::StrictMode);
    if (pathOrUrl.startsWith(u'/') || !url.isValid() || url.scheme().size() <= 1)
        url = QUrl::fromLocalFile(pathOrUrl);
    // Queued: a handler may navigate from inside BeforeNavigate2, while the browser is still asking.
    QTimer::singleShot(0, this, [this, url] {
        const QString local = url.isLocalFile() ? url.toLocalFile() : QString();
        const QString suffix = QFileInfo(local).suffix().toLower();
        if (local.isEmpty() || suffix == QLatin1String("htm") || suffix == QLatin1String("html") ||
            !QFileInfo(local).isFile()) {
            m_page->load(url);
            return;
        }
        // A local page under another extension (the planner's rendered ".tmp" pages): the browser
        // would show it as plain text, so it is handed over as HTML with its own address.
        NavigateEvent e;
        e.url = url.toString(QUrl::FullyEncoded);
        if (!beforeNavigate(e))
            return;
        QFile f(local);
        if (!f.open(QIODevice::ReadOnly))
            return;
        m_acceptNext = e.url;
        m_page->setContent(f.readAll(), QStringLiteral("text/html"), url);
    });
}

QString BrowserView::LocationURL() const
{
    const QUrl url = m_page->url();
    return url.isEmpty() ? QString() : url.toString(QUrl::FullyEncoded);
}

void BrowserView::runScript(const QString& script, std::function<void(const QString&)> done)
{
    m_page->runJavaScript(script, [done](const QVariant& v) {
        if (done)
            done(v.toString());
    });
}

bool BrowserView::beforeNavigate(const NavigateEvent& e)
{
    bool cancel = false;
    if (BeforeNavigate2)
        BeforeNavigate2(e, cancel);
    return !cancel;
}

void BrowserView::submitForm(const QString& action, const QVariantList& fields, const QString& charset)
{
    QList<QPair<QString, QString>> pairs;
    for (const QVariant& f : fields) {
        const QVariantList pair = f.toList();
        if (pair.size() == 2)
            pairs.append({pair[0].toString(), pair[1].toString()});
    }
    NavigateEvent e;
    e.url = QUrl(action).toString(QUrl::FullyEncoded);
    e.postData = encodeFormBody(pairs, charset);
    e.headers = QStringLiteral("Content-Type: application/x-www-form-urlencoded\r\n");
    e.posted = true;
    if (!beforeNavigate(e))
        return;
    QWebEngineHttpRequest request(QUrl(action), QWebEngineHttpRequest::Post);
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.setPostData(e.postData);
    m_acceptNext = e.url;
    m_page->load(request);
}

} // namespace platform::web

#include "BrowserView.moc"
