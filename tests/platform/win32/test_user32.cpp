// The user32 functions: the mouse position, the window under a point and the active window.
#include "platform/win32/user32.h"

#include "platform/forms/Forms.h"
#include "platform/forms/Internal.h"
#include "platform/forms/Testing.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

using namespace platform::win32;
namespace forms = platform::forms;

namespace {

struct PointForm : forms::Form {
    PointForm() : Form("frmPoint")
    {
        Move(0, 0, 6000, 4500);
        pict.Move(300, 300, 3000, 2000);
        cbList.Move(4000, 300, 1500);
        lbNote.Move(4000, 1500, 1500, 600);
        inner.Move(150, 150, 600, 600);
        hidden.Move(1500, 1500, 600, 600);
        hidden.setVisible(false);
    }
    forms::PictureBox pict{*this, "pict"};
    forms::ComboBox cbList{*this, "cbList"};
    forms::Label lbNote{*this, "lbNote"};
    forms::PictureBox inner{pict, "inner"};   // a picture inside the picture
    forms::PictureBox hidden{pict, "hidden"};
};

// A point a few pixels inside a control, in screen pixels.
QPoint inside(const forms::Control& c, int dx = 3, int dy = 3)
{
    QWidget* w = forms::internal::widget(c);
    return w ? w->mapToGlobal(QPoint(dx, dy)) : QPoint();
}

} // namespace

TEST(User32, WindowFromPointGivesTheInnermostWindowWithAHandle)
{
    forms::testing::onProgramEnd([] {});
    PointForm f;
    f.Show();
    QApplication::processEvents();

    struct Case {
        const char* where;
        QPoint at;
        HWND expected;
    };
    QWidget* combo = forms::internal::widget(f.cbList);
    ASSERT_NE(combo, nullptr);
    const Case cases[] = {
        {"picture box", inside(f.pict, 100, 100), f.pict.hWnd()},
        {"picture inside it", inside(f.inner), f.inner.hWnd()},
        {"hidden picture: its container", inside(f.hidden), f.pict.hWnd()},
        {"combo box edit field", combo->mapToGlobal(QPoint(5, combo->height() / 2)), f.cbList.hWnd()},
        {"label: the form", inside(f.lbNote), f.hWnd()},
        {"form's own area", inside(f.pict, -5, -5), f.hWnd()},
        {"nowhere", QPoint(-3000, -3000), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowFromPoint(c.at.x(), c.at.y()), c.expected) << c.where;

    f.Hide();
    const QPoint at = inside(f.pict, 100, 100);
    EXPECT_EQ(WindowFromPoint(at.x(), at.y()), 0) << "a hidden form has no windows on the screen";
}

TEST(User32, CursorPositionAndActiveWindow)
{
    forms::testing::onProgramEnd([] {});
    forms::testing::setCursorPos(123, -45);
    POINTAPI pt;
    EXPECT_NE(GetCursorPos(pt), 0);
    EXPECT_EQ(pt.x, 123);
    EXPECT_EQ(pt.y, -45);
    forms::testing::clearCursorPos();
    EXPECT_NE(GetCursorPos(pt), 0);
    EXPECT_EQ(QPoint(pt.x, pt.y), QCursor::pos());

    EXPECT_EQ(GetActiveWindow(), 0);
    PointForm a;
    a.Show();
    EXPECT_EQ(GetActiveWindow(), a.hWnd());
    a.Hide();
    EXPECT_EQ(GetActiveWindow(), 0);
}

namespace {

bool staysOnTop(const forms::Form& f)
{
    QWidget* w = forms::internal::window(f);
    return w && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

bool draws(const forms::Form& f)
{
    QWidget* w = forms::internal::window(f);
    return w && w->updatesEnabled();
}

} // namespace

TEST(User32, SetWindowPosChangesOnlyTheStackingOfALoadedForm)
{
    forms::testing::onProgramEnd([] {});
    PointForm shown;
    shown.Show();
    PointForm never; // never loaded: it has no window
    const uint32_t inPlace = SWP_NOMOVE | SWP_NOSIZE;
    struct Case {
        const char* what;
        HWND hWnd;
        HWND after;
        uint32_t flags;
        int32_t result;
        bool onTop;
    };
    const Case cases[] = {
        {"topmost", shown.hWnd(), HWND_TOPMOST, inPlace, 1, true},
        {"a move is not offered", shown.hWnd(), HWND_NOTOPMOST, SWP_NOSIZE, 0, true},
        {"a size is not offered", shown.hWnd(), HWND_NOTOPMOST, SWP_NOMOVE, 0, true},
        {"another position is not offered", shown.hWnd(), 1, inPlace, 0, true},
        {"not topmost", shown.hWnd(), HWND_NOTOPMOST, inPlace, 1, false},
        {"a control's handle", shown.pict.hWnd(), HWND_TOPMOST, inPlace, 0, false},
        {"no window", 0, HWND_TOPMOST, inPlace, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetWindowPos(c.hWnd, c.after, 0, 0, 0, 0, c.flags), c.result) << c.what;
        EXPECT_EQ(staysOnTop(shown), c.onTop) << c.what;
    }
    EXPECT_EQ(SetWindowPos(never.hWnd(), HWND_TOPMOST, 0, 0, 0, 0, inPlace), 0);
    EXPECT_FALSE(never.isLoaded());
}

TEST(User32, OneWindowAtATimeHoldsTheRedrawLock)
{
    forms::testing::onProgramEnd([] {});
    PointForm a;
    PointForm b;
    a.Show();
    b.Show();
    ASSERT_NE(LockWindowUpdate(a.hWnd()), 0);
    EXPECT_FALSE(draws(a));
    EXPECT_EQ(LockWindowUpdate(b.hWnd()), 0) << "a holds the lock";
    EXPECT_TRUE(draws(b));
    EXPECT_EQ(LockWindowUpdate(a.hWnd()), 0) << "even a itself cannot lock again";

    // No window ends whichever lock holds, and succeeds without one too.
    EXPECT_NE(LockWindowUpdate(0), 0);
    EXPECT_TRUE(draws(a));
    EXPECT_NE(LockWindowUpdate(0), 0);

    // A lock ends with its form's window: unloaded and loaded again, the form draws and b can lock.
    ASSERT_NE(LockWindowUpdate(a.hWnd()), 0);
    a.Unload();
    a.Show();
    EXPECT_TRUE(draws(a));
    EXPECT_NE(LockWindowUpdate(b.hWnd()), 0);
    EXPECT_FALSE(draws(b));
    EXPECT_NE(LockWindowUpdate(0), 0);
    EXPECT_TRUE(draws(b));

    PointForm never;
    EXPECT_EQ(LockWindowUpdate(never.hWnd()), 0) << "a form never loaded has no window to lock";
    EXPECT_EQ(LockWindowUpdate(b.pict.hWnd()), 0) << "a control is not locked on its own";
}
