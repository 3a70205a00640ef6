// The preview window: page label, life cycle, page commands, the option flags, the layout, the scroll
// bars, the page keys, the zoom pointer and the timer.
#include "platform/com/ConnectionPoint.h"
#include "platform/runtime/Settings.h"
#include "preview/engine/Traduct_Module.h"
#include "tests/preview/control/ControlTestSupport.h"
#include "tests/preview/window/PreviewWindowFixture.h"

#include "preview/window/frmFind.h"

#include <QCloseEvent>
#include <QTest>
#include <QWidget>

using namespace previewtest;
using namespace PreviewGlobals;

namespace {

class PreviewWindow : public PreviewWindowTest {
protected:
    void typeZoomText(const QString& text)
    {
        w.lbSize(1).setText(text);
        int16_t enter = forms::vbKeyReturn;
        w.lbSize(1).KeyPress(enter);
        settle();
    }
};

} // namespace

// ---- page label and life cycle --------------------------------------------------------------------

// MaxPages writes the page label into the status bar: the translated "Page", the current page and the
// count, 1-based.
TEST_F(PreviewWindow, PageLabel)
{
    w.setMaxPages(11);
    EXPECT_EQ(label(), QStringLiteral("Page 1/12"));
    w.nCurrentPage = 2;
    w.setMaxPages(11);
    EXPECT_EQ(w.MaxPages(), 11);
    EXPECT_EQ(label(), QStringLiteral("Page 3/12"));
    EXPECT_EQ(w.PageLabel(), Traduct_Module::TranslateText(QStringLiteral("Page@5")) + QStringLiteral(" 3/12"));
}

// Every load starts on page 0; the page count survives the close.
TEST_F(PreviewWindow, LoadStartsOnTheFirstPage)
{
    w.Load();
    w.nCurrentPage = 4;
    w.setMaxPages(6);
    w.Unload();
    EXPECT_FALSE(w.isLoaded());
    w.Load();
    EXPECT_EQ(w.nCurrentPage, 0);
    EXPECT_EQ(w.MaxPages(), 6);
    EXPECT_EQ(label(), QStringLiteral("Page 1/7"));
}

// Closed in the two-page view on another page, the window opens the next document on page 1 at 100
// percent in the single-page view; the close discarded the first document.
TEST_F(PreviewWindow, ReopenedWindowStartsAtOneHundredPercentOnPageOne)
{
    record(3);
    show();
    w.cbSize(1).setListIndex(8);  // Two Pages
    ASSERT_TRUE(w.TwoPages());
    forms::testing::click(w.cmdNext);
    ASSERT_EQ(w.nCurrentPage, 1);
    forms::testing::click(w.cmdExit);
    EXPECT_FALSE(w.isLoaded());
    EXPECT_EQ(colPreviewLines().Count(), 0);

    record(2);
    show();
    EXPECT_EQ(w.nCurrentPage, 0);
    EXPECT_EQ(w.CurrentZoom(), 100);
    EXPECT_FALSE(w.TwoPages());
    EXPECT_TRUE(w.pictPreview(0).Visible());
    EXPECT_FALSE(w.pictZoom(0).Visible());
    EXPECT_FALSE(w.pictZoom(1).Visible());
    EXPECT_EQ(w.Caption(), QStringLiteral("Print Preview : 100%"));
    EXPECT_EQ(label(), QStringLiteral("Page 1/2"));
    EXPECT_EQ(canvasPage(), 0);
}

// The close box clears the document exactly as Quit does, and the window's place is saved.
TEST_F(PreviewWindow, ClosingByTheCloseBoxClearsTheDocumentAndSavesThePlace)
{
    record(2);
    show();
    w.Move(1500, 900);
    settle();
    const QString left = QString::number(double(w.Left()));
    QWidget* window = forms::internal::window(w);
    ASSERT_NE(window, nullptr);
    window->close();
    settle();
    EXPECT_FALSE(w.isLoaded());
    EXPECT_EQ(colPreviewLines().Count(), 0);
    EXPECT_EQ(platform::runtime::GetSetting(QStringLiteral("PrintPreview"), QStringLiteral("PreviewPosition"),
                                            QStringLiteral("Left")),
              left);
}

// Restore brings a minimised window back in its normal state, shown and laid out.
TEST_F(PreviewWindow, RestoreShowsTheWindowInItsNormalState)
{
    record(1);
    show();
    w.setWindowState(forms::vbMaximized);
    settle();
    forms::testing::chooseMenu(w.mnuRestore);
    settle();
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(w.WindowState(), forms::vbNormal);
}

// A window dragged smaller than 2955 x 3555 springs back to that size.
TEST_F(PreviewWindow, ResizeKeepsTheMinimumSize)
{
    record(2);
    show();
    w.Move(0, 0, 1500, 1500);
    settle();
    EXPECT_GE(w.Width(), 2955.0f - 15);
    EXPECT_GE(w.Height(), 3555.0f - 15);
}

// ---- page commands --------------------------------------------------------------------------------

// The four page buttons move between the pages, draw the new page on the canvas and write the label;
// at a limit they do nothing, not even to the find highlight.
TEST_F(PreviewWindow, PageButtonsTurnPagesAndStopAtTheLimits)
{
    record(3);
    show();
    struct Step {
        forms::CommandButton* button;
        int16_t page;
        bool turns;
    };
    const Step steps[] = {
        {&w.cmdPrevious, 0, false}, {&w.cmdFirst, 0, false}, {&w.cmdNext, 1, true}, {&w.cmdLast, 2, true},
        {&w.cmdNext, 2, false},     {&w.cmdLast, 2, false},  {&w.cmdPrevious, 1, true}, {&w.cmdFirst, 0, true},
    };
    for (const Step& s : steps) {
        nFoundLine = 7;
        forms::testing::click(*s.button);
        const QString what = s.button->Name() + QStringLiteral(" to ") + QString::number(s.page);
        EXPECT_EQ(w.nCurrentPage, s.page) << what.toStdString();
        EXPECT_EQ(canvasPage(), s.page) << what.toStdString();
        EXPECT_EQ(label(), QStringLiteral("Page %1/3").arg(s.page + 1)) << what.toStdString();
        EXPECT_EQ(nFoundLine, s.turns ? -1 : 7) << what.toStdString();
    }
}

// A one-page document: no button moves, and the label reads Page 1/1.
TEST_F(PreviewWindow, AOnePageDocumentHasNowhereToGo)
{
    record(1);
    show();
    for (forms::CommandButton* b : {&w.cmdFirst, &w.cmdPrevious, &w.cmdNext, &w.cmdLast}) {
        forms::testing::click(*b);
        EXPECT_EQ(w.nCurrentPage, 0);
    }
    EXPECT_EQ(label(), QStringLiteral("Page 1/1"));
}

// GoPage shows the page the find dialog chose and keeps its hit highlighted.
TEST_F(PreviewWindow, GoPageKeepsTheFindHighlight)
{
    record(3);
    show();
    nFoundLine = 2;
    w.nCurrentPage = 2;
    w.GoPage();
    EXPECT_EQ(canvasPage(), 2);
    EXPECT_EQ(label(), QStringLiteral("Page 3/3"));
    EXPECT_EQ(nFoundLine, 2);
}

// The toolbar's buttons run the window's commands by their keys; the custom button raises the event
// of the control that ended the document, and nothing once that control has gone.
TEST_F(PreviewWindow, ToolbarButtonsRunTheCommandsOfTheirKeys)
{
    auto hosted = std::make_unique<controltest::HostedControl>();
    hosted->host->initNew();
    bPreviewModal = false;
    auto sink = platform::com::makeObject<platform::com::EventSink>();
    int raised = 0;
    sink->on(1, [&](std::vector<Variant>&) { ++raised; });
    hosted->host->connectEvents(Vellumark::DIID___PrintPreview, sink);

    record(3);
    PreviewOptions::bShowCustomButton = true;
    hosted->control().EndDocument(Variant(int16_t(PREVIEW_SCREEN)));
    settle();
    PreviewOptions::bShowCustomButton = false;
    ASSERT_TRUE(w.Visible());
    EXPECT_EQ(w.OCXOwner(), &hosted->control());

    forms::ButtonCollection& buttons = w.TopToolbar.Buttons();
    auto press = [&](const char* key) {
        forms::testing::click(buttons(Variant(QString::fromLatin1(key))));
        settle();
    };
    press("Last");
    EXPECT_EQ(w.nCurrentPage, 2);
    press("Previous");
    EXPECT_EQ(w.nCurrentPage, 1);
    press("First");
    EXPECT_EQ(w.nCurrentPage, 0);
    press("Next");
    EXPECT_EQ(w.nCurrentPage, 1);
    press("Zoom");
    EXPECT_EQ(w.CurrentZoom(), 125);
    press("UnZoom");
    EXPECT_EQ(w.CurrentZoom(), 100);
    press("PageWidth");
    EXPECT_FLOAT_EQ(float(w.CurrentZoom()), frmPreview::PageWidthZoom(w.Container.Width(), false));
    press("100Pc");
    EXPECT_EQ(w.CurrentZoom(), 100);
    press("CUSTOM");
    EXPECT_EQ(raised, 1);

    hosted.reset();
    EXPECT_EQ(w.OCXOwner(), nullptr);
    press("CUSTOM");
    EXPECT_EQ(raised, 1);
}

// ---- option flags ---------------------------------------------------------------------------------

// Each flag shows or hides its controls when the window loads and when it is activated; the toolbar's
// buttons, which the window builds later, follow the flags at activation.
TEST_F(PreviewWindow, OptionFlagsShowAndHideTheirControls)
{
    using namespace PreviewOptions;
    struct Case {
        const char* name;
        bool* flag;
        bool value;
        std::function<std::vector<bool>()> shown;  // the controls the flag governs
        std::vector<bool> expected;
    };
    auto visible = [](forms::Control& c) { return c.Visible(); };
    auto button = [&](const char* key) {
        return w.TopToolbar.Buttons()(Variant(QString::fromLatin1(key))).Visible();
    };
    const Case cases[] = {
        {"toolbar", &bShowToolbar, false, [&] { return std::vector{visible(w.TopToolbar), visible(w.Toolbar)}; },
         {false, true}},
        {"toolbar", &bShowToolbar, true, [&] { return std::vector{visible(w.TopToolbar), visible(w.Toolbar)}; },
         {true, false}},
        {"print", &bShowHidePrintButton, false, [&] { return std::vector{visible(w.cmdPrint), button("Print")}; },
         {false, false}},
        {"find", &bShowHideFindButton, false, [&] { return std::vector{visible(w.cmdFind), button("Find")}; },
         {false, false}},
        {"zoom", &bShowHideZoomButton, false,
         [&] {
             return std::vector{visible(w.cmdZoom), visible(w.cmdUnZoom), visible(w.lbSize(0)),
                                visible(w.cbSize(0)), button("Zoom"), button("UnZoom")};
         },
         {false, false, false, false, false, false}},
        {"custom", &bShowCustomButton, false, [&] { return std::vector{button("CUSTOM"), button("CUSTOM2")}; },
         {false, false}},
        {"icon", &bShowHideIconStatusbar, false,
         [&] { return std::vector{w.StatusBar.Panels()(Variant(QStringLiteral("ICON"))).Visible()}; }, {false}},
    };
    record(1);
    for (const Case& c : cases) {
        const bool saved = *c.flag;
        *c.flag = c.value;
        w.Load();
        // The custom buttons exist on a toolbar built with them; their flag then hides them again.
        const bool custom = bShowCustomButton;
        bShowCustomButton = true;
        show();
        bShowCustomButton = custom;
        w.Hide();
        w.Show();
        settle();
        EXPECT_EQ(c.shown(), c.expected) << c.name << " " << c.value;
        w.Hide();
        w.Unload();
        *c.flag = saved;
        record(1);
    }
    // The icon panel follows its flag only at activation: a window loaded hidden keeps it.
    bShowHideIconStatusbar = false;
    w.Load();
    EXPECT_TRUE(w.StatusBar.Panels()(Variant(QStringLiteral("ICON"))).Visible());
}

// ---- layout ---------------------------------------------------------------------------------------

// With the top toolbar the container fills the window below it; with the bottom panel the container
// starts at the top and the panel's two rows of buttons end 100 short of its right edge.
TEST_F(PreviewWindow, LayoutPlacesTheContainerThePanelAndTheBars)
{
    record(1);
    for (bool toolbar : {true, false}) {
        PreviewOptions::bShowToolbar = toolbar;
        show();
        resize(12000, 9000);
        const float H = w.HScroll.Visible() ? w.HScroll.Height() : 0;
        const float V = w.VScroll.Visible() ? w.VScroll.Width() : 0;
        const float top = toolbar ? 500 : 20;
        const float panel = toolbar ? 0 : 855;
        EXPECT_EQ(w.Container.Left(), 120.0f);
        EXPECT_NEAR(w.Container.Top(), top, 8) << toolbar;
        EXPECT_NEAR(w.Container.Height(), w.Height() - w.Container.Top() - 80 - H - panel - 315 - 315, 15) << toolbar;
        EXPECT_NEAR(w.Container.Width(), w.Width() - 360 - V, 15) << toolbar;
        EXPECT_NEAR(w.VScroll.Left(), w.Container.Left() + w.Container.Width(), 15);
        EXPECT_NEAR(w.VScroll.Top(), w.Container.Top(), 15);
        EXPECT_NEAR(w.VScroll.Height(), w.Container.Height(), 15);
        EXPECT_NEAR(w.HScroll.Top(), w.Container.Top() + w.Container.Height(), 15);
        EXPECT_NEAR(w.HScroll.Width(), w.Container.Width(), 15);
        if (!toolbar) {
            EXPECT_NEAR(w.Toolbar.Left(), w.Width() - 11775 - 240, 15);
            EXPECT_NEAR(w.Toolbar.Top(), w.Container.Top() + w.Container.Height() + H + 50, 15);
            struct Place {
                forms::Control* control;
                float left, top;
            };
            // The columns from the right, each as wide as its buttons, 100 apart.
            const float b = w.cmdAbout.Width();
            const float about = 11775 - 100 - b, print = about - 100 - b, zoom = print - 100 - b;
            const float list = zoom - 100 - 1695;
            const Place places[] = {
                {&w.cmdAbout, about, 77.5}, {&w.cmdExit, about, 377.5},  {&w.cmdPrint, print, 77.5},
                {&w.cmdFind, print, 377.5},  {&w.cmdZoom, zoom, 77.5},    {&w.cmdUnZoom, zoom, 377.5},
                {&w.cbSize(0), list, 217.5}, {&w.lbSize(0), list, 217.5}, {&w.pnlMove, list - 100 - 2535, 77.5},
            };
            for (const Place& p : places) {
                EXPECT_NEAR(p.control->Left(), p.left, 30) << p.control->Name().toStdString();
                EXPECT_NEAR(p.control->Top(), p.top, 30) << p.control->Name().toStdString();
            }
        }
        w.Unload();
        record(1);
    }
}

// ---- scroll bars and page keys --------------------------------------------------------------------

// At 100 percent a Letter page in a lower container scrolls by the keys: Down by the small change,
// Page Down to the bottom, Down at the bottom to the next page's top, Up at the top to the previous
// page's bottom.
TEST_F(PreviewWindow, PageKeysScrollAndTurnPages)
{
    record(2);
    show();
    resize(9480, 7995);
    ASSERT_TRUE(w.VScroll.Visible());
    const int expectedMax = int(std::lround(15840 - w.Container.Height() + 100));
    EXPECT_EQ(w.VScroll.Max(), expectedMax);
    EXPECT_EQ(w.VScroll.SmallChange(), 100);
    EXPECT_EQ(w.VScroll.LargeChange(), 400);

    pageKey(Qt::Key_Down);
    EXPECT_EQ(w.VScroll.Value(), 100);
    EXPECT_NEAR(w.pictPreview(0).Top(), -100, 8);
    pageKey(Qt::Key_PageDown);
    EXPECT_EQ(w.VScroll.Value(), expectedMax);
    EXPECT_EQ(w.nCurrentPage, 0);
    pageKey(Qt::Key_Down);
    EXPECT_EQ(w.nCurrentPage, 1);
    EXPECT_EQ(w.VScroll.Value(), 0);
    EXPECT_NEAR(w.pictPreview(0).Top(), 50, 8);
    pageKey(Qt::Key_Up);
    EXPECT_EQ(w.nCurrentPage, 0);
    EXPECT_EQ(w.VScroll.Value(), expectedMax);
    EXPECT_EQ(canvasPage(), 0);
    pageKey(Qt::Key_PageUp);
    EXPECT_EQ(w.VScroll.Value(), 0);
    pageKey(Qt::Key_PageUp);  // at the top of the first page
    EXPECT_EQ(w.nCurrentPage, 0);
}

// A page that fits the container has no scroll bars, and every vertical key turns a page at once.
TEST_F(PreviewWindow, APageThatFitsTurnsAtOnce)
{
    record(3);
    show();
    resize(14000, 18500);
    ASSERT_FALSE(w.VScroll.Visible());
    ASSERT_FALSE(w.HScroll.Visible());
    const std::pair<Qt::Key, int16_t> keys[] = {
        {Qt::Key_Down, 1}, {Qt::Key_PageDown, 2}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}, {Qt::Key_PageUp, 0}};
    for (const auto& [key, page] : keys) {
        pageKey(key);
        EXPECT_EQ(w.nCurrentPage, page) << key;
        EXPECT_EQ(canvasPage(), page) << key;
    }
}

// In a zoomed view the keys reach the container once a scroll has given it the focus.
TEST_F(PreviewWindow, TheContainerTakesThePageKeysAfterAScroll)
{
    record(2);
    show();
    typeZoomText(QStringLiteral("150"));
    ASSERT_TRUE(w.VScroll.Visible());
    w.VScroll.setValue(300);
    settle();
    pageKey(Qt::Key_Down, &w.Container);
    EXPECT_EQ(w.VScroll.Value(), 400);
    EXPECT_NEAR(w.pictZoom(0).Top(), -400, 8);
    pageKey(Qt::Key_PageDown, &w.Container);
    pageKey(Qt::Key_PageDown, &w.Container);
    EXPECT_EQ(w.nCurrentPage, 1);
    EXPECT_EQ(markedPage(w.pictZoom(0), 1.5), 1);
}

// The horizontal bar: a value up to 50 keeps the page at its margin, beyond it the page moves left
// by the value less 50, and the maximum moves it by the whole maximum. Home, End, Left and Right.
TEST_F(PreviewWindow, HorizontalScrollingMovesThePage)
{
    record(1);
    show();
    resize(7200, 6795);
    ASSERT_TRUE(w.HScroll.Visible());
    const int max = w.HScroll.Max();
    EXPECT_EQ(max, int(std::lround(12240 - w.Container.Width() + 100)));
    forms::PictureBox& canvas = w.pictPreview(0);
    struct Case {
        int value;
        float left;
    };
    for (const Case& c : {Case{30, 50}, Case{65, -15}, Case{350, -300}, Case{max, -float(max)}}) {
        w.HScroll.setValue(int16_t(c.value));
        EXPECT_NEAR(canvas.Left(), c.left, 8) << c.value;
    }
    pageKey(Qt::Key_Home);
    EXPECT_EQ(w.HScroll.Value(), 0);
    pageKey(Qt::Key_Right);
    EXPECT_EQ(w.HScroll.Value(), 100);
    pageKey(Qt::Key_Left);
    pageKey(Qt::Key_Left);
    EXPECT_EQ(w.HScroll.Value(), 0);
    pageKey(Qt::Key_End);
    EXPECT_EQ(w.HScroll.Value(), max);

    // Wide enough, the bar goes and the page rests at its margin again.
    resize(13500, 6795);
    EXPECT_FALSE(w.HScroll.Visible());
    EXPECT_EQ(w.HScroll.Max(), 0);
    EXPECT_NEAR(canvas.Left(), 50, 8);
}

// A picture within a bar's thickness of fitting either way would swap the two bars without end: the
// re-layout stops with both bars shown and a container that makes room for both.
TEST_F(PreviewWindow, SwappingBarsSettleWithBothShown)
{
    record(1);
    show();
    resize(9480, 6795);
    forms::PictureBox& canvas = w.pictPreview(0);
    // Only the vertical bar, from a tall page.
    canvas.Move(50, 50, 3000, 30000);
    w.RecalculateScrollBar();
    ASSERT_TRUE(w.VScroll.Visible());
    ASSERT_FALSE(w.HScroll.Visible());
    // Now a page that needs the horizontal bar only while the vertical one narrows the container, and
    // the vertical bar only while the horizontal one lowers it.
    const float fullWidth = w.Container.Width() + w.VScroll.Width();
    const float fullHeight = w.Container.Height();
    canvas.Move(50, 50, fullWidth - 150, fullHeight - 150);
    w.RecalculateScrollBar();
    EXPECT_TRUE(w.VScroll.Visible());
    EXPECT_TRUE(w.HScroll.Visible());
    EXPECT_GT(w.VScroll.Max(), 0);
    EXPECT_GT(w.HScroll.Max(), 0);
    EXPECT_NEAR(w.Container.Width(), w.Width() - 360 - w.VScroll.Width(), 15);
}

// A maximum beyond 16 bits cannot be set: the bar keeps the maximum it had.
TEST_F(PreviewWindow, AScrollMaximumBeyondSixteenBitsKeepsThePreviousOne)
{
    record(1);
    show();
    const int16_t before = w.VScroll.Max();
    ASSERT_GT(before, 0);
    w.pictPreview(0).setHeight(40500);
    w.RecalculateScrollBar();
    EXPECT_EQ(w.VScroll.Max(), before);
    EXPECT_TRUE(w.VScroll.Visible());
}

// ---- mouse and timer ------------------------------------------------------------------------------

// With the zoom cursor the left button zooms in and the right one out, and the window takes the
// magnifier pointer; without it the mouse does nothing.
TEST_F(PreviewWindow, MouseZoomsWithTheMagnifier)
{
    record(2);
    show();
    w.pictPreview(0).MouseDown(forms::vbLeftButton, 0, 100, 100);
    EXPECT_EQ(w.CurrentZoom(), 125);
    EXPECT_EQ(w.MousePointer(), forms::vbCustom);
    EXPECT_FALSE(w.MouseIcon().isEmpty());
    w.pictZoom(0).MouseDown(forms::vbRightButton, 0, 100, 100);
    EXPECT_EQ(w.CurrentZoom(), 100);

    // The left button on the second page of the two-page view gives one page at 100 percent.
    w.cbSize(1).setListIndex(8);
    ASSERT_TRUE(w.TwoPages());
    w.pictZoom(1).MouseDown(forms::vbLeftButton, 0, 10, 10);
    EXPECT_FALSE(w.TwoPages());
    EXPECT_EQ(w.CurrentZoom(), 100);
    EXPECT_TRUE(w.pictPreview(0).Visible());
    EXPECT_EQ(canvasPage(), 0);

    PreviewOptions::bZoomCursor = false;
    w.setMousePointer(forms::vbDefault);
    w.pictPreview(0).MouseDown(forms::vbLeftButton, 0, 100, 100);
    w.pictPreview(0).MouseMove(0, 0, 120, 120);
    EXPECT_EQ(w.CurrentZoom(), 100);
    EXPECT_EQ(w.MousePointer(), forms::vbDefault);
}

// The timer gives the default pointer back once the mouse is off the page pictures, and writes the
// page label once after each load.
TEST_F(PreviewWindow, TimerResetsThePointerAndWritesTheFirstLabel)
{
    record(2);
    show();
    EXPECT_TRUE(w.TimerControl.Enabled());
    EXPECT_EQ(w.TimerControl.Interval(), 10);
    w.TimerControl.setEnabled(false);  // ticks by hand from here on

    QWidget* canvas = forms::internal::widget(w.pictPreview(0));
    ASSERT_NE(canvas, nullptr);
    const QPoint overCanvas = canvas->mapToGlobal(QPoint(30, 30));
    forms::testing::setCursorPos(overCanvas.x(), overCanvas.y());
    w.pictPreview(0).MouseMove(0, 0, 450, 450);
    ASSERT_EQ(w.MousePointer(), forms::vbCustom);
    w.TimerControl.Tick();
    EXPECT_EQ(w.MousePointer(), forms::vbCustom) << "over the canvas the magnifier stays";
    forms::testing::setCursorPos(-5000, -5000);
    w.TimerControl.Tick();
    EXPECT_EQ(w.MousePointer(), forms::vbDefault);
    forms::testing::clearCursorPos();

    // The label: the first tick after a load writes it, later ticks leave it.
    w.Unload();
    record(2);
    w.Load();
    w.PrintPageNumber(QStringLiteral("x"));
    w.TimerControl.Tick();
    EXPECT_EQ(label(), QStringLiteral("Page 1/2"));
    w.PrintPageNumber(QStringLiteral("y"));
    w.TimerControl.Tick();
    EXPECT_EQ(label(), QStringLiteral("y"));
}

// Ctrl+F, which the window sees before its controls, opens the find dialog modally.
TEST_F(PreviewWindow, CtrlFOpensTheFindDialog)
{
    record(1);
    show();
    QWidget* canvas = forms::internal::widget(w.pictPreview(0));
    ASSERT_NE(canvas, nullptr);
    bool shown = false;
    forms::testing::onNextModal([&] {
        shown = frmFind::instance().Visible();
        frmFind::instance().Hide();
    });
    QTest::keyClick(canvas, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(frmFind::instance().Visible());
}
