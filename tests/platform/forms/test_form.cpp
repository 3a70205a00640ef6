#include "platform/forms/Forms.h"
#include "platform/forms/Internal.h"
#include "platform/forms/Testing.h"
#include "platform/runtime/Errors.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QScreen>

#include <cmath>

#include <gtest/gtest.h>

using namespace platform::forms;
using platform::runtime::RuntimeError;
namespace ft = platform::forms::testing;

namespace {

// A form that records its events.
class TestForm : public Form {
public:
    TestForm() : Form("frmTest")
    {
        setCaption("Design caption");
        Move(0, 0, 6000, 4500);
        lbInfo.setCaption("Info");
        lbInfo.Move(120, 120, 1500, 255);
        cmdOk.setCaption("&Ok");
        mnuFile.setCaption("&File");
        mnuFileNew.setCaption("&New Consolidation");
        mnuFileNew.setShortcut("Ctrl+N");
        mnuFile9.setCaption("-");
        mnuFileLastUsed.forEach([](Menu& m) { m.setVisible(false); });
        mnuFileExit.setCaption("E&xit Kestrane Pro");
    }

    Label lbInfo{*this, "lbInfo"};
    TextBox tbName{*this, "tbName"};
    CommandButton cmdOk{*this, "cmdOk"};
    Menu mnuFile{*this, "mnuFile"};
    Menu mnuFileNew{mnuFile, "mnuFileNew"};
    Menu mnuFile9{mnuFile, "mnuFile9"};
    ControlArray<Menu> mnuFileLastUsed{mnuFile, "mnuFileLastUsed", 0, 4};
    Menu mnuFileExit{mnuFile, "mnuFileExit"};

    std::vector<QString> events;
    int16_t cancelQuery = 0;
    int16_t lastUnloadMode = -1;
    std::function<void()> onActivate;

protected:
    void Form_Load() override { events.push_back("Load"); }
    void Form_Activate() override
    {
        events.push_back("Activate");
        if (onActivate)
            onActivate();
    }
    void Form_Resize() override { events.push_back("Resize"); }
    void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) override
    {
        events.push_back("QueryUnload");
        lastUnloadMode = UnloadMode;
        Cancel = cancelQuery;
    }
    void Form_Unload(int16_t&) override { events.push_back("Unload"); }
};

int count(const std::vector<QString>& v, const QString& s) { return int(std::count(v.begin(), v.end(), s)); }

class FormTest : public ::testing::Test {
protected:
    void SetUp() override { ft::onProgramEnd([] {}); }
};

} // namespace

TEST_F(FormTest, LifecycleWithQueryUnloadCancelAndDesignRestore)
{
    TestForm f;
    f.Load();
    EXPECT_TRUE(f.isLoaded());
    EXPECT_FALSE(f.Visible());
    EXPECT_EQ(f.events, std::vector<QString>{"Load"});

    f.Show();
    EXPECT_TRUE(f.Visible());
    EXPECT_EQ(count(f.events, "Activate"), 1);
    QApplication::processEvents();
    EXPECT_EQ(count(f.events, "Activate"), 1) << "the window system's activation does not repeat it";
    EXPECT_GE(count(f.events, "Resize"), 1);

    // Runtime changes are lost at Unload; the next Load starts from the design values.
    f.setCaption("Changed");
    f.lbInfo.setCaption("Changed too");
    f.Hide();
    EXPECT_FALSE(f.Visible());
    EXPECT_TRUE(f.isLoaded());

    f.cancelQuery = 1;
    f.Unload();
    EXPECT_TRUE(f.isLoaded()) << "QueryUnload cancelled";
    EXPECT_EQ(count(f.events, "Unload"), 0);
    EXPECT_EQ(f.lastUnloadMode, vbFormCode);

    f.cancelQuery = 0;
    const int ends = ft::programEndRequests();
    f.Unload();
    EXPECT_FALSE(f.isLoaded());
    EXPECT_EQ(count(f.events, "Unload"), 1);
    EXPECT_EQ(ft::programEndRequests(), ends + 1) << "the last form unloaded ends the program";

    f.Load();
    EXPECT_EQ(f.Caption(), "Design caption");
    EXPECT_EQ(f.lbInfo.Caption(), "Info");
}

TEST_F(FormTest, TouchingAPropertyLoadsTheDefaultInstance)
{
    struct frmLazy : Form {
        frmLazy() : Form("frmLazy") { lbPage.setCaption("Page 1/1"); }
        Label lbPage{*this, "lbPage"};
        int loads = 0;
        static frmLazy& instance() { return defaultInstance<frmLazy>(); }
        void Form_Load() override { ++loads; }
    };
    frmLazy& f = frmLazy::instance();
    EXPECT_FALSE(f.isLoaded()) << "creating the default instance does not load it";
    EXPECT_EQ(f.lbPage.Caption(), "Page 1/1");
    EXPECT_TRUE(f.isLoaded());
    EXPECT_FALSE(f.Visible());
    EXPECT_EQ(f.loads, 1);
    EXPECT_EQ(&frmLazy::instance(), &f);
    f.Unload();
}

TEST_F(FormTest, CloseBoxAsksQueryUnloadWithControlMenuModeAndCanBeRefused)
{
    TestForm f;
    f.Show();
    QWidget* window = internal::window(f);
    ASSERT_NE(window, nullptr);

    f.cancelQuery = 1;
    window->close();
    EXPECT_TRUE(f.isLoaded());
    EXPECT_TRUE(f.Visible());
    EXPECT_EQ(f.lastUnloadMode, vbFormControlMenu);

    f.cancelQuery = 0;
    window->close();
    EXPECT_FALSE(f.isLoaded());
}

TEST_F(FormTest, MainFormEndsTheProgramEvenWithOtherFormsLoaded)
{
    TestForm main, other;
    const int before = ft::programEndRequests();
    main.setMainForm(true);
    other.Load();
    main.Load();
    other.Unload();
    EXPECT_EQ(ft::programEndRequests(), before) << "another form is still loaded";
    other.Load();
    main.Unload();
    EXPECT_EQ(ft::programEndRequests(), before + 1);
}

TEST_F(FormTest, ModalShowReturnsWhenHiddenOrUnloadedInsideTheLoop)
{
    TestForm dialog;
    bool ranInside = false;
    ft::onNextModal([&] {
        ranInside = dialog.Visible();
        dialog.Hide();
    });
    dialog.Show(vbModal);
    EXPECT_TRUE(ranInside);
    EXPECT_FALSE(dialog.Visible());
    EXPECT_TRUE(dialog.isLoaded());

    // Unloading ends the loop as well; a second modal show works after the first.
    ft::onNextModal([&] { dialog.Unload(); });
    dialog.Show(vbModal);
    EXPECT_FALSE(dialog.isLoaded());

    // The window's own handler may end it too (a minimised preview hides itself).
    dialog.onActivate = [&] { QTimer::singleShot(0, internal::window(dialog), [&] { dialog.Hide(); }); };
    dialog.Show(vbModal);
    EXPECT_FALSE(dialog.Visible());
}

TEST_F(FormTest, ModalShowOfAVisibleFormRaises400)
{
    TestForm f;
    f.Show();
    try {
        f.Show(vbModal);
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 400);
    }
}

TEST_F(FormTest, SizesInTwipsClientAreaAndWindowState)
{
    TestForm f;
    f.Show();
    EXPECT_FLOAT_EQ(Screen::TwipsPerPixelX(), 15.0f);
    EXPECT_FLOAT_EQ(f.Width(), 6000.0f);
    EXPECT_FLOAT_EQ(f.Height(), 4500.0f);
    // The client area lies inside the window frame and below the menu bar.
    const float frameW = f.Width() - f.ScaleWidth();
    const float frameAndMenu = f.Height() - f.ScaleHeight();
    EXPECT_GE(frameW, 0.0f);
    f.mnuFile.setVisible(false);
    const float frameH = f.Height() - f.ScaleHeight();
    EXPECT_GT(frameAndMenu, frameH) << "no visible menu, no menu bar";
    f.mnuFile.setVisible(true);
    EXPECT_FLOAT_EQ(f.Height() - f.ScaleHeight(), frameAndMenu);

    // Resize fires on a size change made by code; the client area follows.
    const int before = count(f.events, "Resize");
    f.setWidth(837 * 15 + frameW);
    EXPECT_EQ(count(f.events, "Resize"), before + 1);
    EXPECT_FLOAT_EQ(f.ScaleWidth(), 837 * 15.0f);
    f.setScaleMode(vbPixels);
    EXPECT_FLOAT_EQ(f.ScaleWidth(), 837.0f);
    f.setScaleMode(vbTwips);

    f.setWindowState(vbMaximized);
    EXPECT_EQ(f.WindowState(), vbMaximized);
    f.setWindowState(vbNormal);
    EXPECT_EQ(f.WindowState(), vbNormal);
    EXPECT_THROW(f.setWindowState(3), RuntimeError);

    // Positions of controls are whole pixels: 100 twips read back as 105.
    f.lbInfo.setLeft(100);
    EXPECT_FLOAT_EQ(f.lbInfo.Left(), 105.0f);
    f.setScaleMode(vbPixels);
    EXPECT_FLOAT_EQ(f.lbInfo.Left(), 7.0f);
}

TEST_F(FormTest, MenusCaptionsSeparatorsShortcutsAndControlArrays)
{
    TestForm f;
    f.Show();
    QMenuBar* bar = internal::window(f)->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(bar->actions()[0]->text(), "&File");
    QMenu* file = f.mnuFile.popup();
    ASSERT_NE(file, nullptr);
    const auto items = file->actions();
    ASSERT_EQ(items.size(), 8);  // New, separator, five recent entries, Exit
    EXPECT_EQ(items[0]->text(), "&New Consolidation");
    EXPECT_EQ(items[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_FALSE(items[2]->isVisible());
    EXPECT_EQ(items[7]->text(), "E&xit Kestrane Pro");

    // A separator is a line only: no "-" drawn at its left, though its caption stays "-".
    EXPECT_EQ(f.mnuFile9.Caption(), "-");
    EXPECT_TRUE(items[1]->text().isEmpty());
    file->popup(QPoint(0, 0));
    QApplication::processEvents();
    const QImage shown = file->grab().toImage();
    const QRect separator = file->actionGeometry(items[1]);
    int ink = 0;
    for (int y = separator.top(); y <= separator.bottom(); ++y)
        for (int x = separator.left(); x < separator.left() + 60; ++x)
            ink += QColor(shown.pixel(x, y)).lightness() < 100;
    EXPECT_EQ(ink, 0) << separator.height();
    file->hide();

    // A shared handler on the array receives each element's index.
    std::vector<int> clicked;
    f.mnuFileLastUsed.forEach([&](Menu& m) { m.Click = [&clicked, &m] { clicked.push_back(m.Index()); }; });
    EXPECT_EQ(f.mnuFileLastUsed.LBound(), 0);
    EXPECT_EQ(f.mnuFileLastUsed.UBound(), 4);
    f.mnuFileLastUsed(3).setCaption("/home/user/Plan.fwp");
    f.mnuFileLastUsed(3).setVisible(true);
    EXPECT_EQ(items[5]->text(), "/home/user/Plan.fwp");
    EXPECT_TRUE(items[5]->isVisible());
    ft::chooseMenu(f.mnuFileLastUsed(3));
    ft::chooseMenu(f.mnuFileLastUsed(2));  // hidden: nothing
    EXPECT_EQ(clicked, std::vector<int>{3});
    try {
        f.mnuFileLastUsed(5);
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 340);
    }

    // Checked does not toggle by itself; disabled items do not click.
    int exits = 0;
    f.mnuFileExit.Click = [&] { ++exits; };
    f.mnuFileExit.setEnabled(false);
    ft::chooseMenu(f.mnuFileExit);
    EXPECT_EQ(exits, 0);
    f.mnuFileExit.setEnabled(true);
    ft::chooseMenu(f.mnuFileExit);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(f.mnuFileExit.Checked());
    EXPECT_THROW(f.mnuFileNew.setShortcut("Ctrl+Nonsense+Key"), RuntimeError);
}

TEST_F(FormTest, ControlsCollectionInCreationOrderWithCaptions)
{
    TestForm f;
    const ControlCollection& controls = f.Controls();
    ASSERT_EQ(controls.Count(), 12);
    EXPECT_EQ(controls(0).Name(), "lbInfo");
    EXPECT_TRUE(controls(1).TypeOf(ControlKind::TextBox));
    EXPECT_EQ(controls(2).Caption(), "&Ok");
    EXPECT_EQ(controls(8).Name(), "mnuFileLastUsed");
    EXPECT_EQ(controls(8).Index(), 2);
    // A text box has no caption: the runtime's "doesn't support this property".
    try {
        controls(1).Caption();
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 438);
    }
    EXPECT_NE(f.hWnd(), 0);
    EXPECT_EQ(internal::formFromHwnd(f.hWnd()), &f);
}

TEST_F(FormTest, KeyPreviewDefaultAndCancelButtons)
{
    struct KeyForm : Form {
        KeyForm() : Form("frmKeys") {}
        TextBox tbFind{*this, "tbFind"};
        CommandButton cmdFind{*this, "cmdFind"};
        CommandButton cmdCancel{*this, "cmdCancel"};
        std::vector<int> formKeys;
        void Form_KeyDown(int16_t& KeyCode, int16_t Shift) override
        {
            formKeys.push_back(KeyCode);
            if (KeyCode == vbKeyF3)
                KeyCode = 0;  // consumed: the text box never sees it
        }
    } f;
    f.setKeyPreview(true);
    f.cmdFind.setDefault(true);
    f.cmdCancel.setCancel(true);
    int finds = 0, cancels = 0;
    std::vector<int> boxKeys;
    f.cmdFind.Click = [&] { ++finds; };
    f.cmdCancel.Click = [&] { ++cancels; };
    f.tbFind.KeyDown = [&](int16_t& code, int16_t) { boxKeys.push_back(code); };
    f.tbFind.KeyPress = [](int16_t& ascii) {
        if (ascii >= 'a' && ascii <= 'z')
            ascii = int16_t(ascii - 32);  // upper-case what is typed
    };
    f.Show();
    QWidget* box = internal::widget(f.tbFind);
    f.tbFind.setText("");
    QTest::keyClick(box, Qt::Key_F3);
    QTest::keyClicks(box, "ab");
    EXPECT_EQ(f.tbFind.Text(), "AB");
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(finds, 1);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(f.formKeys.front(), vbKeyF3);
    EXPECT_EQ(std::count(boxKeys.begin(), boxKeys.end(), vbKeyF3), 0);
    EXPECT_EQ(std::count(boxKeys.begin(), boxKeys.end(), 'A'), 1);
}

TEST_F(FormTest, UnhandledErrorInAUserEventIsReportedNotThrown)
{
    TestForm f;
    ft::watchUnhandledErrors();
    f.cmdOk.Click = [] { platform::runtime::raiseError(5); };
    f.Show();
    ft::click(f.cmdOk);
    ASSERT_EQ(ft::unhandledErrors().size(), 1u);
    EXPECT_EQ(ft::unhandledErrors()[0], 5);
}

TEST_F(FormTest, ScreenResolutionPointerActiveFormAndFonts)
{
    EXPECT_FLOAT_EQ(Screen::TwipsPerPixelX(), 15.0f);
    EXPECT_FLOAT_EQ(Screen::TwipsPerPixelY(), 15.0f);
    EXPECT_GT(Screen::Width(), 0.0f);
    EXPECT_EQ(std::fmod(Screen::Width(), 15.0f), 0.0f);

    Screen::setMousePointer(vbHourglass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Screen::setMousePointer(vbDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Screen::MousePointer(), vbDefault);
    EXPECT_THROW(Screen::setMousePointer(42), RuntimeError);

    TestForm f;
    f.Show();
    EXPECT_EQ(Screen::ActiveForm(), &f);
    f.Hide();
    EXPECT_EQ(Screen::ActiveForm(), nullptr);
    EXPECT_TRUE(Screen::Fonts().contains("Liberation Sans"));
}

TEST_F(FormTest, StartsMaximisedOverTheScreen)
{
    TestForm f;
    f.setWindowState(vbMaximized);
    f.Show();
    EXPECT_EQ(f.WindowState(), vbMaximized);
    // The frame fills the screen; the form's width is the outer one (without a window manager, the
    // window's own: there is no frame).
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget* window = platform::forms::internal::window(f);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->frameGeometry().width(), screen.width());
    EXPECT_FLOAT_EQ(f.Width(), window->width() * 15.0f);
    EXPECT_GT(f.ScaleWidth(), 6000.0f);
    f.setWindowState(vbNormal);
    EXPECT_FLOAT_EQ(f.Width(), 6000.0f);
}

// The place is the frame's corner and the size the outer one (without a window manager, the window's
// own): a window keeps both through maximising and through being hidden maximised, and comes back in
// them.
TEST_F(FormTest, KeepsItsNormalPlaceAndSizeThroughMaximisingAndHiding)
{
    TestForm f;
    f.Show();
    f.Move(1500, 1200, 6000, 4500);
    QWidget* window = platform::forms::internal::window(f);
    ASSERT_NE(window, nullptr);
    auto expectNormal = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(f.WindowState(), vbNormal);
        EXPECT_EQ(window->size(), QSize(400, 300));
        EXPECT_FLOAT_EQ(f.Left(), 1500.0f);
        EXPECT_FLOAT_EQ(f.Top(), 1200.0f);
        EXPECT_FLOAT_EQ(f.Width(), 6000.0f);
        EXPECT_FLOAT_EQ(f.Height(), 4500.0f);
        EXPECT_FLOAT_EQ(f.ScaleWidth(), 6000.0f);
    };
    expectNormal("moved");

    f.setWindowState(vbMaximized);
    f.setWindowState(vbNormal);
    expectNormal("maximised and put back");

    f.setWindowState(vbMaximized);
    f.Hide();
    EXPECT_FLOAT_EQ(f.Width(), 6000.0f) << "a hidden window answers with its normal size";
    f.setWindowState(vbNormal);
    f.Show();
    expectNormal("hidden maximised and shown normal");
}

// A window that goes while its successor is shown maximised: the toolkit activates the successor while
// it still holds the window that had the focus. A handler of that activation that changes the window
// state must not pump events there (the pump would delete that window under the toolkit); a step it
// queues runs just after, outside the toolkit's handling.
TEST_F(FormTest, AnActivationHandlerNeverPumpsEventsInsideTheToolkit)
{
    TestForm progress;
    progress.Show();
    QApplication::processEvents();
    progress.Unload();

    TestForm preview;
    preview.setWindowState(vbMaximized);
    int queuedRuns = 0;
    bool queuedInsideTheToolkit = true;
    preview.onActivate = [&] {
        preview.setWindowState(vbMaximized);
        preview.QueueStep([&] {
            ++queuedRuns;
            queuedInsideTheToolkit = internal::insideToolkitEvent();
        });
    };
    preview.Show();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_EQ(preview.WindowState(), vbMaximized);
    EXPECT_GE(queuedRuns, 1);
    EXPECT_FALSE(queuedInsideTheToolkit);

    // A step queued by a form that is unloaded before it runs is dropped.
    preview.QueueStep([&] { ++queuedRuns; });
    const int before = queuedRuns;
    preview.Unload();
    QApplication::processEvents();
    EXPECT_EQ(queuedRuns, before);
}

// A form given the focus passes it on to its active control: the one that had it last, also after
// the window was hidden and shown again, or else the first in the tab order that can take it.
TEST_F(FormTest, SetFocusOnAFormGivesItToItsActiveControl)
{
    struct FocusForm : Form {
        FocusForm() : Form("frmFocus") {}
        Label lbCaption{*this, "lbCaption"};
        TextBox tbFirst{*this, "tbFirst"};
        PictureBox picPage{*this, "picPage"};
    } f;
    f.lbCaption.Move(120, 120, 1500, 255);
    f.tbFirst.Move(120, 480, 1500, 315);
    f.picPage.Move(120, 960, 3000, 2000);
    std::vector<int> pageKeys;
    f.picPage.KeyDown = [&](int16_t& code, int16_t) { pageKeys.push_back(code); };
    f.Show();
    f.picPage.SetFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), internal::widget(f.picPage));

    f.Hide();
    f.Show();
    f.SetFocus();
    QApplication::processEvents();
    // The window's own focus is the one its keys go to once it is active.
    EXPECT_EQ(internal::window(f)->focusWidget(), internal::widget(f.picPage));
    QTest::keyClick(internal::window(f)->focusWidget(), Qt::Key_PageDown);
    EXPECT_EQ(pageKeys, std::vector<int>{vbKeyPageDown});
    f.Unload();

    // Loaded anew, no control has had the focus: the first that can take it has it.
    f.Show();
    f.SetFocus();
    QApplication::processEvents();
    EXPECT_EQ(internal::window(f)->focusWidget(), internal::widget(f.tbFirst));
    f.Unload();
}
