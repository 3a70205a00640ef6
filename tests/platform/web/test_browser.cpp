#include "platform/web/BrowserView.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

using namespace platform::web;

namespace {

bool waitUntil(const std::function<bool()>& done, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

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
