#include "planner/core/PlanDocument.h"
#include "planner/core/modMain.h"
#include "planner/frmMain.h"
#include "platform/forms/Internal.h"
#include "platform/forms/Testing.h"
#include "platform/runtime/App.h"
#include "platform/runtime/Settings.h"
#include "tests/planner/ui/PlannerWindowWaits.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

namespace ft = platform::forms::testing;
using platform::runtime::App;
using plannerui::waitUntil;

namespace {

// A program folder with the real templates.
QString programFolder()
{
    // Each test starts with the window as the program starts it, whatever a test before left loaded.
    if (frmMain::instance().isLoaded()) {
        frmMain::instance().plan().setDirty(false);
        frmMain::instance().Unload();
    }
    const QString dir = testenv::makeTempSubdir("program");
    QDir templates(testenv::sourceDir() + "/planner/templates");
    for (const QString& f : templates.entryList(QDir::Files))
        QFile::copy(templates.filePath(f), dir + "/" + f);
    App().setPath(dir);
    App().setTitle(planner::programTitle);
    ft::onProgramEnd([] {});
    return dir;
}

QString shownPage(frmMain& f)
{
    const QString url = f.WebBrowser1.LocationURL();
    return url.mid(url.lastIndexOf('/') + 1);
}

// Runs a script in the pane's document and gives its result as text.
QString runScript(frmMain& f, const QString& script)
{
    QString result;
    bool done = false;
    f.WebBrowser1.runScript(script, [&](const QString& s) {
        result = s;
        done = true;
    });
    waitUntil([&] { return done; }, 5000);
    return result;
}

// Waits until the pane shows a freshly rendered page (a "fw*.tmp" file) whose content holds `marker`.
bool waitForPage(frmMain& f, const QString& marker)
{
    return waitUntil([&] {
        if (!shownPage(f).startsWith("fw") || f.WebBrowser1.Busy())
            return false;
        return runScript(f, "document.documentElement.outerHTML").contains(marker);
    });
}

QString config(const char* attribute)
{
    return planner::configurationOf(planner::planDocument()).getAttribute(attribute).value_or("<none>");
}

} // namespace

TEST(MainWindow, StartUpDeletesOnlyLowerCaseLeftoverPages)
{
    const QString dir = programFolder();
    const QString pages = modMain::pageFolder();
    for (const QString& folder : {dir, pages})
        for (const char* name : {"fw1a.tmp", "FW1B.TMP", "fwx.txt"}) {
            QFile f(folder + "/" + name);
            f.open(QIODevice::WriteOnly);
        }
    frmMain& f = frmMain::instance();
    f.Load();
    EXPECT_FALSE(QFile::exists(pages + "/fw1a.tmp"));
    EXPECT_TRUE(QFile::exists(pages + "/FW1B.TMP"));
    EXPECT_TRUE(QFile::exists(pages + "/fwx.txt"));
    // The program folder is the program's own: nothing there is touched.
    EXPECT_TRUE(QFile::exists(dir + "/fw1a.tmp"));
    EXPECT_EQ(f.Caption(), "Kestrane Pro - Untitled");
}

TEST(MainWindow, WindowIconIsTheLogoAndPlansStartInAWritableFolder)
{
    const QString dir = programFolder();
    frmMain& f = frmMain::instance();
    f.Load();
    const QImage logo(dir + "/logo.png");
    ASSERT_FALSE(logo.isNull());
    QWidget* window = platform::forms::internal::window(f);
    ASSERT_NE(window, nullptr);
    const QImage icon = window->windowIcon().pixmap(logo.size()).toImage().convertToFormat(logo.format());
    EXPECT_EQ(icon, logo);
    // A program folder that may be written to: the file dialogs start there.
    EXPECT_EQ(f.CommonDialog1.InitDir(), dir);
}

TEST(MainWindow, ResizeKeepsTheRightPanelBesideTheBands)
{
    programFolder();
    frmMain& f = frmMain::instance();
    f.setWindowState(platform::forms::vbNormal);
    f.Show();
    const float frame = f.Width() / platform::forms::Screen::TwipsPerPixelX() - f.ScaleWidth();
    auto resizeTo = [&](int clientWidth) {
        f.setWidth((clientWidth + frame) * platform::forms::Screen::TwipsPerPixelX());
        waitUntil([&] { return int(f.ScaleWidth()) == clientWidth; }, 3000);
        f.Form_Resize();
    };
    resizeTo(836);
    ASSERT_EQ(int(f.ScaleWidth()), 836);
    EXPECT_EQ(f.Shape1.Width(), 644);
    EXPECT_EQ(f.Shape2.Width(), 644);
    EXPECT_EQ(f.Shape3.Left(), 657);
    EXPECT_EQ(f.Shape4.Left(), 657);
    EXPECT_EQ(f.Shape4.Width(), 193);
    EXPECT_EQ(f.WebBrowser1.Left(), 33);
    EXPECT_EQ(f.WebBrowser1.Width(), 644 - 66 + 13);
    resizeTo(837);
    EXPECT_EQ(f.Shape1.Width(), 631);
    EXPECT_EQ(f.Shape3.Left(), 644);
}

TEST(MainWindow, APlanTypedIntoTheRealPagesIsSavedAndReopened)
{
    const QString dir = programFolder();
    frmMain& f = frmMain::instance();
    f.Show();
    ASSERT_TRUE(waitForPage(f, "<h1>Welcome to Kestrane Pro</h1>"));

    ft::chooseMenu(f.mnuPathwellPlanBasics);
    ASSERT_TRUE(waitForPage(f, "name=\"startMonth\""));
    runScript(f, "document.querySelector('select[name=startMonth]').value = '11';"
                 "document.querySelector('input[type=submit]').click();");
    ASSERT_TRUE(waitForPage(f, "name=\"pledge\""));
    EXPECT_EQ(config("startMonth"), "11");
    EXPECT_TRUE(f.plan().Dirty());

    runScript(f, "document.querySelector('input[name=pledge]').value = '150';"
                 "document.querySelector('input[name=liquidationplan][value=\"0\"]').checked = true;"
                 "document.querySelector('input[type=submit]').click();");
    ASSERT_TRUE(waitForPage(f, "name=\"creditor0\""));
    EXPECT_EQ(config("pledgeAmount"), "150");
    EXPECT_EQ(config("liquidationPlan"), "0");

    QWidget* window = platform::forms::internal::window(f);
    ASSERT_NE(window, nullptr);
    const QImage creditorsShot = window->grab().toImage();
    runScript(f, "function set(n, v) { document.querySelector('input[name=' + n + ']').value = v; }"
                 "set('creditor0', \"Harbor Card\"); set('ir0', '19.99'); set('bal0', '4200'); set('mmp0', '105');"
                 "set('creditor1', \"O'Neill Auto\"); set('ir1', '6.5'); set('bal1', '9800'); set('mmp1', '240');"
                 "set('creditor2', 'Store Card'); set('ir2', '24.9'); set('bal2', '1300'); set('mmp2', '45');"
                 "document.querySelector('input[type=submit]').click();");
    ASSERT_TRUE(waitForPage(f, "Accelerated Profile 1"));
    EXPECT_EQ(planner::creditorsOf(planner::planDocument()).childNodes().length(), 3);
    EXPECT_EQ(config("lastPage"), "summary.htm");

    // The summary as a person sees it. The browser paints a moment after its page has loaded, so wait
    // for a picture that is no longer the previous page's and has stopped changing.
    QImage shot;
    QElapsedTimer unchanged;
    ASSERT_TRUE(waitUntil([&] {
        const QImage now = window->grab().toImage();
        if (now != shot) {
            shot = now;
            unchanged.start();
        }
        return shot != creditorsShot && unchanged.elapsed() >= 300;
    }));
    QDir().mkpath(testenv::binaryDir() + "/screenshots");
    shot.save(testenv::binaryDir() + "/screenshots/planner_summary.png");
    EXPECT_GT(shot.width(), 600);

    // Save As through the dialog: the file is written and first in the recent list.
    const QString file = dir + "/three.fwp";
    ft::answerNextFileDialog(file);
    ft::chooseMenu(f.mnuFileSaveAs);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(f.Caption(), "Kestrane Pro - three.fwp");
    EXPECT_FALSE(f.plan().Dirty());
    EXPECT_EQ(platform::runtime::GetSetting("Kestrane Pro", "LastOpened", "0"), file);
    EXPECT_TRUE(f.mnuFileLastUsed(0).Visible());
    EXPECT_EQ(f.mnuFileLastUsed(0).Caption(), file);

    // New on a changed plan asks; Cancel keeps the plan.
    f.plan().setDirty(true);
    ft::answerNextMsgBox(platform::forms::vbCancel);
    ft::chooseMenu(f.mnuFileNew);
    ASSERT_TRUE(ft::lastMsgBox().has_value());
    EXPECT_EQ(ft::lastMsgBox()->Prompt, "The current plan has changed.\r\n\r\nDo you want to save the changes?");
    EXPECT_EQ(ft::lastMsgBox()->Title, "Kestrane Pro");
    EXPECT_EQ(planner::creditorsOf(planner::planDocument()).childNodes().length(), 3);
    EXPECT_TRUE(f.plan().Dirty());

    // No: a new plan; then the recent entry reopens the saved plan on its last page.
    ft::answerNextMsgBox(platform::forms::vbNo);
    ft::chooseMenu(f.mnuFileNew);
    ASSERT_TRUE(waitForPage(f, "<h1>Welcome to Kestrane Pro</h1>"));
    EXPECT_EQ(planner::creditorsOf(planner::planDocument()).childNodes().length(), 0);
    ft::chooseMenu(f.mnuFileLastUsed(0));
    ASSERT_TRUE(waitForPage(f, "Accelerated Profile 1"));
    EXPECT_EQ(planner::creditorsOf(planner::planDocument()).childNodes().length(), 3);

    // A recent file that is gone leaves the list with a message.
    f.plan().setDirty(false);
    QFile::remove(file);
    ft::answerNextMsgBox(platform::forms::vbOK);
    ft::chooseMenu(f.mnuFileLastUsed(0));
    EXPECT_EQ(ft::lastMsgBox()->Prompt, "The specified file does not exist.");
    EXPECT_FALSE(f.mnuFileLastUsed(0).Visible());
    EXPECT_FALSE(f.mnuFileBlank.Visible());
}

// Closing the window (its close box) on a changed plan asks first; Cancel keeps the window open with
// the plan as it was, and so does Yes when the Save As that follows is given up.
TEST(MainWindow, ClosingAChangedPlanAndAnsweringCancelKeepsTheWindowAndThePlan)
{
    const QString dir = programFolder();
    frmMain& f = frmMain::instance();
    f.Show();
    ASSERT_TRUE(waitForPage(f, "<h1>Welcome to Kestrane Pro</h1>"));
    f.pages().process_asp("set_pledge.asp", "pledge=150&liquidationplan=1");
    ASSERT_TRUE(waitForPage(f, "name=\"creditor0\""));
    ASSERT_TRUE(f.plan().Dirty());
    const QString before = planner::planDocument().xml();
    const int ends = ft::programEndRequests();
    QWidget* window = platform::forms::internal::window(f);
    ASSERT_NE(window, nullptr);

    ft::clearMsgBoxes();
    ft::answerNextMsgBox(platform::forms::vbCancel);
    window->close();
    ASSERT_TRUE(ft::lastMsgBox().has_value());
    EXPECT_EQ(ft::lastMsgBox()->Prompt, "The current plan has changed.\r\n\r\nDo you want to save the changes?");
    EXPECT_TRUE(f.isLoaded());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(ft::programEndRequests(), ends);
    EXPECT_TRUE(f.plan().Dirty());
    EXPECT_EQ(planner::planDocument().xml(), before);
    EXPECT_EQ(f.Caption(), "Kestrane Pro - Untitled");

    // Yes on a plan never saved opens Save As; an existing file named there and Cancel in the question
    // about replacing it: nothing is written and nothing closes.
    const QString other = dir + "/other.fwp";
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<profile/>");
    file.close();
    ft::answerNextMsgBox(platform::forms::vbYes);
    ft::answerNextFileDialog(other);
    ft::answerNextMsgBox(platform::forms::vbCancel);
    window->close();
    EXPECT_EQ(ft::lastMsgBox()->Prompt, "other.fwp already exists.\r\nDo you want to replace it?");
    EXPECT_TRUE(f.isLoaded());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(ft::programEndRequests(), ends);
    EXPECT_TRUE(f.plan().Dirty());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "<profile/>");
    f.plan().setDirty(false);
}

// After New, Save As starts with the earlier plan's name; taking it as it is asks before that plan's
// file is replaced.
TEST(MainWindow, SaveAsAsksBeforeReplacingAnExistingPlan)
{
    const QString dir = programFolder();
    frmMain& f = frmMain::instance();
    f.Show();
    ASSERT_TRUE(waitForPage(f, "<h1>Welcome to Kestrane Pro</h1>"));
    const QString first = dir + "/first.fwp";
    f.pages().process_asp("set_pledge.asp", "pledge=150&liquidationplan=1");
    ASSERT_TRUE(waitForPage(f, "name=\"creditor0\""));
    ft::answerNextFileDialog(first);
    ft::chooseMenu(f.mnuFileSaveAs);
    ASSERT_EQ(f.Caption(), "Kestrane Pro - first.fwp");
    const auto saved = [&] {
        QFile file(first);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    ASSERT_TRUE(saved().contains("pledgeAmount=\"150\""));

    ft::chooseMenu(f.mnuFileNew);
    ASSERT_TRUE(waitForPage(f, "<h1>Welcome to Kestrane Pro</h1>"));
    f.pages().process_asp("set_pledge.asp", "pledge=300&liquidationplan=1");
    ASSERT_TRUE(waitForPage(f, "name=\"creditor0\""));
    // Enter on the name the dialog starts with, then Cancel: the earlier plan stays, this one unsaved.
    ft::clearMsgBoxes();
    ft::answerNextFileDialog(first);
    ft::answerNextMsgBox(platform::forms::vbCancel);
    ft::chooseMenu(f.mnuFileSaveAs);
    ASSERT_TRUE(ft::lastFileDialog().has_value());
    EXPECT_EQ(ft::lastFileDialog()->FileName, first);
    ASSERT_TRUE(ft::lastMsgBox().has_value());
    EXPECT_EQ(ft::lastMsgBox()->Prompt, "first.fwp already exists.\r\nDo you want to replace it?");
    EXPECT_TRUE(saved().contains("pledgeAmount=\"150\""));
    EXPECT_TRUE(f.plan().Dirty());
    EXPECT_EQ(f.Caption(), "Kestrane Pro - Untitled");

    // Yes replaces it.
    ft::answerNextFileDialog(first);
    ft::answerNextMsgBox(platform::forms::vbYes);
    ft::chooseMenu(f.mnuFileSaveAs);
    EXPECT_TRUE(saved().contains("pledgeAmount=\"300\""));
    EXPECT_FALSE(f.plan().Dirty());
    EXPECT_EQ(f.Caption(), "Kestrane Pro - first.fwp");
    EXPECT_EQ(ft::pendingMsgBoxAnswers(), 0);
}

// A page from outside the program's folders, shown in the pane, posts the creditor form to the
// planner's pseudo page and calls the form bridge itself: neither reaches the plan.
TEST(MainWindow, APageFromElsewherePostingToTheCreditorsPageChangesNothing)
{
    const QString dir = programFolder();
    frmMain& f = frmMain::instance();
    f.Show();
    ASSERT_TRUE(waitForPage(f, "<h1>Welcome to Kestrane Pro</h1>"));
    const QString target = QUrl::fromLocalFile(dir + "/set_creditors.asp").toString();
    const QString page = testenv::makeTempSubdir("elsewhere") + "/offer.htm";
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QString("<html><head><script>"
                       "function callBridge() {"
                       "  new QWebChannel(qt.webChannelTransport, function (channel) {"
                       "    channel.objects.formBridge.submit('%1', [['creditor0', 'Bridge'], ['ir0', '1'], ['bal0', '1'],"
                       "      ['mmp0', '1'], ['needmore', '0']], 'windows-1252', function () { window.answered = true; });"
                       "  });"
                       "}</script></head><body><form method=post action=\"%1\">"
                       "<input name=creditor0 value=Posted><input name=ir0 value=1><input name=bal0 value=1>"
                       "<input name=mmp0 value=1><input name=needmore value=0><input type=submit id=go></form>"
                       "</body></html>").arg(target).toUtf8());
    file.close();
    ASSERT_FALSE(f.plan().Dirty());

    f.WebBrowser1.Navigate(page);
    ASSERT_TRUE(waitUntil([&] { return f.WebBrowser1.LocationURL().endsWith("/offer.htm") && !f.WebBrowser1.Busy(); }));
    runScript(f, "callBridge();");
    ASSERT_TRUE(waitUntil([&] { return runScript(f, "window.answered === true") == "true"; }));
    runScript(f, "document.getElementById('go').click();");
    // A page of the planner's own shown after it: the post was asked for before.
    ft::chooseMenu(f.mnuPathwellCreditors);
    ASSERT_TRUE(waitForPage(f, "name=\"creditor0\""));
    EXPECT_FALSE(f.plan().Dirty());
    EXPECT_EQ(planner::creditorsOf(planner::planDocument()).childNodes().length(), 0);
    EXPECT_EQ(config("lastPage"), "creditors.htm");
}
