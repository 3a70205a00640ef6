#include "platform/web/BrowserView.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QWebEngineView>
#include <QUrl>

#include <gtest/gtest.h>

using namespace platform::web;

namespace {

bool waitUntil(const std::function<bool()>& done, int ms = 20000) { return testenv::waitUntil(done, ms); }

QString writePage(const QString& name, const QByteArray& html)
{
    const QString path = testenv::tempDir() + u'/' + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(html);
    return path;
}

struct Recorder {
    QList<NavigateEvent> events;
    bool cancelPosts = true;
    void attach(BrowserView& b)
    {
        b.BeforeNavigate2 = [this](const NavigateEvent& e, bool& cancel) {
            events.append(e);
            if (cancelPosts && !e.postData.isEmpty())
                cancel = true;
        };
    }
};

} // namespace

TEST(FormBody, EncodesAsTheBrowserDoes)
{
    // Windows-1252 bytes, "+" for spaces, %XX for the rest, character references for what the page's
    // character set lacks.
    EXPECT_EQ(encodeFormBody({{"name", "a+b&c"}, {"x", "caf\u00e9 bar"}}, "windows-1252"),
              QByteArray("name=a%2Bb%26c&x=caf%E9+bar"));
    EXPECT_EQ(encodeFormBody({{"v", "100%"}, {"e", "\u20ac"}, {"z", "\u4e2d"}}, "windows-1252"),
              QByteArray("v=100%25&e=%80&z=%26%2320013%3B"));
    EXPECT_EQ(encodeFormBody({{"t", "a\nb"}}, "UTF-8"), QByteArray("t=a%0D%0Ab"));
    EXPECT_EQ(encodeFormBody({}, "windows-1252"), QByteArray());
}

TEST(BrowserView, NavigationAndPostedFormsReachBeforeNavigate)
{
    const QString target = testenv::tempDir() + "/set_pledge.asp";
    const QString page = writePage("form.htm",
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\"></head><body>"
        "<form method=post action=\"set_pledge.asp\">"
        "<input type=text name=pledge value=\"100\">"
        "<input type=radio name=liquidationplan value=\"0\">"
        "<input type=radio name=liquidationplan value=\"1\" checked>"
        "<input type=text name=creditor0 value='Caf\xe9 & Co'>"
        "<input type=submit id=go value=\"Next\"></form>"
        "<a id=lnk href=\"other.htm\">x</a></body></html>");

    BrowserView browser;
    browser.resize(640, 480);
    browser.show();
    browser.setTrustedFolders({testenv::tempDir()});
    Recorder rec;
    rec.attach(browser);
    bool loaded = false;
    browser.DocumentComplete = [&](const QString&) { loaded = true; };

    browser.Navigate(page);
    ASSERT_TRUE(waitUntil([&] { return loaded; }));
    ASSERT_GE(rec.events.size(), 1);
    EXPECT_EQ(rec.events.first().url, QUrl::fromLocalFile(page).toString());
    EXPECT_TRUE(rec.events.first().postData.isEmpty());

    // Submitting through the page's own button posts the fields in the page's character set.
    rec.events.clear();
    browser.runScript("document.getElementById('go').click();");
    ASSERT_TRUE(waitUntil([&] { return !rec.events.isEmpty(); }));
    EXPECT_EQ(rec.events.first().url, QUrl::fromLocalFile(target).toString());
    EXPECT_EQ(rec.events.first().postData, QByteArray("pledge=100&liquidationplan=1&creditor0=Caf%E9+%26+Co"));
    EXPECT_TRUE(rec.events.first().headers.contains("application/x-www-form-urlencoded"));

    // A cancelled post leaves the page where it was; a cancelled link too.
    rec.events.clear();
    browser.BeforeNavigate2 = [&](const NavigateEvent& e, bool& cancel) {
        rec.events.append(e);
        cancel = true;
    };
    browser.runScript("document.getElementById('lnk').click();");
    ASSERT_TRUE(waitUntil([&] { return !rec.events.isEmpty(); }));
    EXPECT_TRUE(rec.events.first().url.endsWith("/other.htm"));
    QCoreApplication::processEvents();
    EXPECT_EQ(browser.LocationURL(), QUrl::fromLocalFile(page).toString());
}

namespace {

// A page that posts to set_pledge.asp beside it, with a script that calls the form bridge itself, as
// any page's own script could.
QString writeFormPage(const QString& folder)
{
    QDir().mkpath(folder);
    const QString path = folder + "/form.htm";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("<html><head><meta charset=\"windows-1252\"><script>"
            "function callBridge() {"
            "  new QWebChannel(qt.webChannelTransport, function (channel) {"
            "    channel.objects.formBridge.submit(document.location.href.replace('form.htm', 'set_pledge.asp'),"
            "      [['pledge', '7']], 'windows-1252', function () { window.bridgeAnswered = true; });"
            "  });"
            "}</script></head><body>"
            "<form method=post action=\"set_pledge.asp\"><input type=text name=pledge value=\"100\">"
            "<input type=submit id=go value=\"Next\"></form></body></html>");
    return path;
}

QString scriptResult(BrowserView& b, const QString& script)
{
    QString result;
    bool done = false;
    b.runScript(script, [&](const QString& r) {
        result = r;
        done = true;
    });
    waitUntil([&] { return done; }, 5000);
    return result;
}

} // namespace

TEST(BrowserView, OnlyPagesOfTheTrustedFoldersPostThroughTheBridge)
{
    const QString trusted = testenv::makeTempSubdir("trusted");
    const QString outside = testenv::makeTempSubdir("outside");
    BrowserView browser;
    browser.resize(640, 480);
    browser.show();
    browser.setTrustedFolders({trusted + "/"});
    QList<NavigateEvent> events;
    browser.BeforeNavigate2 = [&](const NavigateEvent& e, bool& cancel) {
        events.append(e);
        if (e.url.endsWith(".asp"))
            cancel = true;
    };
    bool loaded = false;
    browser.DocumentComplete = [&](const QString&) { loaded = true; };
    const auto show = [&](const QString& page) {
        loaded = false;
        browser.Navigate(page);
        return waitUntil([&] { return loaded; });
    };
    const auto posts = [&] {
        QList<NavigateEvent> out;
        for (const NavigateEvent& e : events)
            if (e.url.endsWith(".asp"))
                out.append(e);
        return out;
    };

    // A page of a trusted folder posts its form, and its own call of the bridge is served too.
    ASSERT_TRUE(show(writeFormPage(trusted)));
    events.clear();
    browser.runScript("document.getElementById('go').click();");
    ASSERT_TRUE(waitUntil([&] { return !posts().isEmpty(); }));
    EXPECT_TRUE(posts().first().posted);
    EXPECT_EQ(posts().first().postData, QByteArray("pledge=100"));
    events.clear();
    browser.runScript("callBridge();");
    ASSERT_TRUE(waitUntil([&] { return !posts().isEmpty(); }));
    EXPECT_TRUE(posts().first().posted);
    EXPECT_EQ(posts().first().postData, QByteArray("pledge=7"));

    // The same page from another folder: its form goes to the browser as a plain navigation, and a
    // call of the bridge is answered without reaching the host.
    ASSERT_TRUE(show(writeFormPage(outside)));
    events.clear();
    browser.runScript("callBridge();");
    ASSERT_TRUE(waitUntil([&] { return scriptResult(browser, "window.bridgeAnswered === true") == "true"; }));
    EXPECT_TRUE(posts().isEmpty());
    browser.runScript("document.getElementById('go').click();");
    ASSERT_TRUE(waitUntil([&] { return !posts().isEmpty(); }));
    EXPECT_FALSE(posts().first().posted);
    EXPECT_TRUE(posts().first().postData.isEmpty());
}

TEST(BrowserView, AFileDroppedOnThePaneIsNotShown)
{
    const QString page = writePage("drop-target.htm", "<html><body><p>here</p></body></html>");
    const QString dropped = writePage("dropped.htm", "<html><body><p>dropped</p></body></html>");
    BrowserView browser;
    browser.resize(640, 480);
    browser.show();
    QStringList addresses;
    browser.BeforeNavigate2 = [&](const NavigateEvent& e, bool&) { addresses << e.url; };
    QStringList loads;
    browser.DocumentComplete = [&](const QString& url) { loads << url; };
    browser.Navigate(page);
    ASSERT_TRUE(waitUntil([&] { return !loads.isEmpty(); }));
    addresses.clear();

    // The pane refuses the drag of a file, and its drop shows nothing.
    QWidget* target = browser.view();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dropped)});
    const QPoint at(100, 100);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    EXPECT_FALSE(move.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    EXPECT_FALSE(drop.isAccepted());

    // A page shown after the drop: by the time it has loaded, a navigation the drop started would
    // have been asked for.
    const QString after = writePage("after-drop.htm", "<html><body><p>after</p></body></html>");
    loads.clear();
    browser.Navigate(after);
    ASSERT_TRUE(waitUntil([&] { return loads.contains(QUrl::fromLocalFile(after).toString()); }));
    EXPECT_FALSE(addresses.contains(QUrl::fromLocalFile(dropped).toString())) << addresses.join(", ").toStdString();
    EXPECT_EQ(browser.LocationURL(), QUrl::fromLocalFile(after).toString());
}
