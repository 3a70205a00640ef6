// The wait window, the about box and the gradient title bar that both attach.
#include "platform/com/Dispatch.h"
#include "platform/com/Object.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Testing.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Settings.h"
#include "preview/control/PreviewLibrary.h"
#include "preview/control/PreviewOptions.h"
#include "preview/control/Vellumark.h"
#include "preview/engine/Preview_Module.h"
#include "preview/engine/Traduct_Module.h"
#include "preview/window/GradientCaption.h"
#include "preview/window/frmAbout.h"
#include "preview/window/frmWait.h"
#include "tests/preview/control/ControlTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace forms = platform::forms;
namespace ftesting = platform::forms::testing;
using platform::com::ComPtr;
using platform::com::HRESULT;

namespace {

// A painter that writes down every call it gets; with `refuse` set it fails them all.
class RecordingPainter : public platform::com::ComObject<IGradientCaption> {
public:
    explicit RecordingPainter(QStringList& log, bool refuse) : m_log(log), m_refuse(refuse) {}
    HRESULT SetColor(int32_t index, forms::OLE_COLOR* colour) override
    {
        return note(QStringLiteral("SetColor %1 %2").arg(index).arg(*colour));
    }
    HRESULT SetPicture(forms::Picture* picture) override
    {
        return note(QStringLiteral("SetPicture %1").arg(picture->isEmpty() ? "empty" : "picture"));
    }
    HRESULT Repaint() override { return note(QStringLiteral("Repaint")); }
    HRESULT Attach(forms::Form* window) override { return note(QStringLiteral("Attach ") + window->Name()); }
    HRESULT Detach() override { return note(QStringLiteral("Detach")); }

private:
    HRESULT note(const QString& call)
    {
        m_log << call;
        return m_refuse ? platform::com::E_FAIL : platform::com::S_OK;
    }
    QStringList& m_log;
    bool m_refuse;
};

class WaitAbout : public ::testing::Test {
protected:
    void SetUp() override
    {
        ftesting::onProgramEnd([] {});
        Preview_Module::setShellLauncher([this](const Preview_Module::ShellLaunch& l) {
            launched << l.url.toString();
            pointerWhileOpening = frmAbout::instance().MousePointer();
            return launchSucceeds;
        });
    }
    void TearDown() override { setGradientCaptionCreator({}); }

    // Every new painter records into `calls`; `created` counts the instances made.
    void installPainter(bool refuse = false)
    {
        setGradientCaptionCreator([this, refuse] {
            ++created;
            auto* p = new RecordingPainter(calls, refuse);
            return ComPtr<IGradientCaption>::fromAttached(p);
        });
    }

    QStringList calls;
    int created = 0;
    QStringList launched;
    int16_t pointerWhileOpening = -1;
    bool launchSucceeds = true;
};

} // namespace

// The wait window's design, and its title in the interface language at load.
TEST_F(WaitAbout, WaitWindowDesignAndTranslatedTitle)
{
    frmWait& w = frmWait::instance();
    w.Show();
    EXPECT_EQ(w.Caption(), QStringLiteral("Please wait"));
    EXPECT_EQ(w.BackColor(), 0x00C0C0C0);
    EXPECT_EQ(w.BorderStyle(), forms::vbFixedDialog);
    EXPECT_FALSE(w.ControlBox());
    EXPECT_FALSE(w.ShowInTaskbar());
    // Wider than the first design, so that the longest progress message of the ten languages fits.
    EXPECT_EQ(w.Width(), 4920);
    EXPECT_EQ(w.Height(), 1485);
    EXPECT_EQ(w.lbMessage.Caption(), QStringLiteral("Please wait : Reading file"));
    EXPECT_EQ(w.lbPage.ForeColor(), 0x00000080);
    for (forms::Label* line : {&w.lbMessage, &w.lbPage}) {
        EXPECT_EQ(line->FontSize(), 12);
        EXPECT_EQ(line->Alignment(), 2);
        EXPECT_EQ(line->BorderStyle(), 1);
        EXPECT_EQ(line->Width(), 4620);
        EXPECT_EQ(line->Height(), 495);
        // Both lines lie inside the window's client area, the page line below the message.
        EXPECT_LE(line->Left() + line->Width(), w.ScaleWidth());
        EXPECT_LE(line->Top() + line->Height(), w.ScaleHeight());
    }
    EXPECT_GE(w.lbPage.Top(), w.lbMessage.Top() + w.lbMessage.Height());

    // What the engine writes while printing, in French, once the window loads again in that language.
    w.Unload();
    Traduct_Module::nLanguageBase = 1000;
    w.lbMessage.setCaption(Traduct_Module::TranslateText(QStringLiteral("Please wait : Printing@69")));
    w.lbPage.setCaption(Traduct_Module::TranslateText(QStringLiteral("Page@5")) + QStringLiteral(" 2"));
    EXPECT_EQ(w.Caption(), QStringLiteral("Attendez SVP"));
    EXPECT_EQ(w.lbMessage.Caption(), QStringLiteral("Attendez SVP : Impression en cours"));
    EXPECT_EQ(w.lbPage.Caption(), QStringLiteral("Page 2"));
}

// With the option on, each window sets black and red, attaches at load and detaches at unload; with
// it off, the painter is never called.
TEST_F(WaitAbout, GradientTitleBarCallsInOrder)
{
    installPainter();
    struct Case {
        forms::Form* window;
        QString name;
    } cases[] = {{&frmWait::instance(), QStringLiteral("frmWait")}, {&frmAbout::instance(), QStringLiteral("frmAbout")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        calls.clear();
        PreviewOptions::bUseGradientTitleBar = true;
        c.window->Load();
        c.window->Unload();
        EXPECT_EQ(calls, QStringList({QStringLiteral("SetColor 1 0"), QStringLiteral("SetColor 2 255"),
                                      QStringLiteral("Attach ") + c.name, QStringLiteral("Detach")}));

        calls.clear();
        PreviewOptions::bUseGradientTitleBar = false;
        c.window->Load();
        c.window->Unload();
        EXPECT_TRUE(calls.isEmpty());
    }
    // One instance per window, kept from one load to the next.
    EXPECT_EQ(created, 2);
}

// A painter that is missing (the class is not registered here) or that refuses every call leaves the
// window loading normally with its ordinary title bar.
TEST_F(WaitAbout, MissingOrFailingPainterIsSkipped)
{
    PreviewOptions::bUseGradientTitleBar = true;
    GradientCaption missing;
    EXPECT_EQ(controltest::errorNumberOf([&] { missing.Attach(frmWait::instance()); }), 429);
    EXPECT_EQ(controltest::errorNumberOf([&] { missing.Detach(); }), 0);
    EXPECT_TRUE(missing.isNothing());

    frmWait::instance().Show();
    EXPECT_EQ(frmWait::instance().Caption(), QStringLiteral("Please wait"));
    frmWait::instance().Unload();
    EXPECT_FALSE(frmWait::instance().isLoaded());

    installPainter(/*refuse=*/true);
    frmAbout::instance().Load();
    EXPECT_EQ(calls.size(), 3);  // each call tried, none stopped the load
    EXPECT_EQ(frmAbout::instance().Caption(), QStringLiteral("About"));
    EXPECT_TRUE(frmAbout::instance().Label1(1).Caption().startsWith(QStringLiteral("Version ")));
    frmAbout::instance().Unload();
    EXPECT_EQ(calls.last(), QStringLiteral("Detach"));
}

// The version line: the library's major, minor and revision, without leading zeros.
TEST_F(WaitAbout, VersionLine)
{
    frmAbout& a = frmAbout::instance();
    EXPECT_EQ(a.Label1(1).Caption(), QStringLiteral("Version 3.5.16"));
    a.Unload();
    PreviewLibrary::App().Minor = 5;
    PreviewLibrary::App().Revision = 7;
    EXPECT_EQ(a.Label1(1).Caption(), QStringLiteral("Version 3.5.7"));
}

// The icon (also the tray icon's) and the button pictures ship with the library; reading the icon
// loads the box without showing it.
TEST_F(WaitAbout, IconAndPictures)
{
    frmAbout& a = frmAbout::instance();
    const forms::Picture icon = a.Icon();
    EXPECT_TRUE(a.isLoaded());
    EXPECT_FALSE(a.Visible());
    ASSERT_FALSE(icon.isEmpty());
    EXPECT_EQ(icon.Width(), 480);   // 32 pixels
    EXPECT_EQ(icon.Height(), 480);
    EXPECT_EQ(a.imgIcon.picture(), icon);
    EXPECT_FALSE(a.cmdWeb.picture().isEmpty());
    EXPECT_FALSE(a.cmdOk.picture().isEmpty());
    EXPECT_EQ(a.cmdWeb.Caption(), QStringLiteral("Web"));
    EXPECT_EQ(a.cmdOk.Caption(), QStringLiteral("Ok"));
}

// The control's About member shows the box modally; Ok closes and unloads it, and the call returns.
TEST_F(WaitAbout, ControlAboutShowsTheBoxModally)
{
    controltest::HostedControl hosted;
    bool sawModal = false;
    ftesting::onNextModal([&] {
        frmAbout& a = frmAbout::instance();
        sawModal = a.Visible();
        ftesting::click(a.cmdOk);
    });
    platform::com::callByDispId(hosted.dispatch(), Vellumark::idAbout, platform::com::vbMethod);
    EXPECT_TRUE(sawModal);
    EXPECT_FALSE(frmAbout::instance().isLoaded());
}

// Web opens the address of the setting (or the built-in one) with the hourglass shown meanwhile.
TEST_F(WaitAbout, WebOpensTheConfiguredAddress)
{
    frmAbout& a = frmAbout::instance();
    ftesting::click(a.cmdWeb);
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(launched[0], QString::fromLatin1(frmAbout::kDefaultWebAddress));
    EXPECT_EQ(pointerWhileOpening, forms::vbHourglass);
    EXPECT_EQ(a.MousePointer(), forms::vbDefault);

    platform::runtime::SaveSetting(QStringLiteral("PrintPreview"), QStringLiteral("About"),
                                   QStringLiteral("WebAddress"), QStringLiteral(" https://example.org/preview "));
    ftesting::click(a.cmdWeb);
    ASSERT_EQ(launched.size(), 2);
    EXPECT_EQ(launched[1], QStringLiteral("https://example.org/preview"));
    EXPECT_FALSE(ftesting::lastMsgBox().has_value());
}

// A page that cannot be opened gives the warning with the address and the reason.
TEST_F(WaitAbout, WebFailureWarns)
{
    launchSucceeds = false;
    ftesting::answerNextMsgBox(forms::vbOK);
    frmAbout& a = frmAbout::instance();
    ftesting::click(a.cmdWeb);
    const auto box = ftesting::lastMsgBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->Prompt, QStringLiteral("Sorry, I failed to open the web site: ")
                               + QString::fromLatin1(frmAbout::kDefaultWebAddress)
                               + QStringLiteral(" due to an error.\r\n\r\n[No application is associated with this "
                                                "file type.]"));
    EXPECT_EQ(box->Title, QStringLiteral("Preview"));
    EXPECT_EQ(box->Buttons, forms::vbExclamation);
    EXPECT_EQ(a.MousePointer(), forms::vbDefault);
    EXPECT_TRUE(a.isLoaded());
}

// A launch that breaks down (the desktop throws) is reported the same way, not passed on.
TEST_F(WaitAbout, WebLaunchThatThrowsWarns)
{
    Preview_Module::setShellLauncher([](const Preview_Module::ShellLaunch&) -> bool {
        platform::runtime::raiseError(70);
    });
    ftesting::watchUnhandledErrors();
    ftesting::answerNextMsgBox(forms::vbOK);
    ftesting::click(frmAbout::instance().cmdWeb);
    EXPECT_TRUE(ftesting::unhandledErrors().empty());
    const auto box = ftesting::lastMsgBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_TRUE(box->Prompt.endsWith(QStringLiteral("[Permission denied]"))) << box->Prompt.toStdString();
    EXPECT_EQ(frmAbout::instance().MousePointer(), forms::vbDefault);
}
