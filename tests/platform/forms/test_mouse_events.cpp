// The mouse events of the controls: one press of the button is one MouseDown, raised on the control
// under the mouse only, whatever inner widgets the control is built of and whatever container holds it.
#include "platform/forms/Forms.h"
#include "platform/forms/Internal.h"
#include "platform/forms/Testing.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <map>

#include <gtest/gtest.h>

using namespace platform::forms;
namespace ft = platform::forms::testing;

namespace {

// Every kind of control that raises mouse events, inside a frame and inside a picture box, so that a
// press handed on to the container shows as the container's event.
struct MouseForm : Form {
    MouseForm() : Form("frmMouse")
    {
        Move(0, 0, 12000, 8000);
        fraOuter.Move(120, 120, 5400, 7000);
        picOuter.Move(5700, 120, 5400, 7000);
        lbCaption.setCaption("Caption");
        lbCaption.Move(120, 240, 1500, 255);
        tbSingle.Move(120, 600, 1500, 315);
        tbMulti.setMultiLine(true);
        tbMulti.Move(120, 1020, 1500, 900);
        cmdOk.setCaption("Ok");
        cmdOk.Move(120, 2040, 1200, 375);
        chkOption.setCaption("Check");
        chkOption.Move(120, 2520, 1500, 300);
        optChoice.setCaption("Option");
        optChoice.Move(120, 2940, 1500, 300);
        lstItems.Move(120, 3360, 1500, 900);
        HScroll.Move(120, 4380, 1500, 255);
        cbList.Move(120, 4800, 1500, 315);
        imgPicture.Move(120, 5280, 900, 900);
        imgPicture.setBorderStyle(1);
        picInner.Move(120, 240, 3000, 3000);
        picInInner.Move(300, 300, 900, 900);
    }
    Frame fraOuter{*this, "fraOuter"};
    Label lbCaption{fraOuter, "lbCaption"};
    TextBox tbSingle{fraOuter, "tbSingle"};
    TextBox tbMulti{fraOuter, "tbMulti"};
    CommandButton cmdOk{fraOuter, "cmdOk"};
    CheckBox chkOption{fraOuter, "chkOption"};
    OptionButton optChoice{fraOuter, "optChoice"};
    ListBox lstItems{fraOuter, "lstItems"};
    HScrollBar HScroll{fraOuter, "HScroll"};
    ComboBox cbList{fraOuter, "cbList"};
    Image imgPicture{fraOuter, "imgPicture"};
    PictureBox picOuter{*this, "picOuter"};
    PictureBox picInner{picOuter, "picInner"};
    PictureBox picInInner{picInner, "picInInner"};
};

class MouseEventsTest : public ::testing::Test {
protected:
    void SetUp() override { ft::onProgramEnd([] {}); }
    void TearDown() override
    {
        if (f.isLoaded())
            f.Unload();
    }

    // Counts each control's MouseDown, MouseUp and Click.
    void countEvents()
    {
        for (Control* c : f.Controls()) {
            c->MouseDown = [this, c](int16_t, int16_t, float, float) {
                ++downs[c->Name()];
                if (onDown)
                    onDown(*c);
            };
            c->MouseUp = [this, c](int16_t, int16_t, float, float) { ++ups[c->Name()]; };
            c->Click = [this, c] { ++clicks[c->Name()]; };
        }
    }

    // Presses and releases the left button at the centre of a control, on the innermost widget there,
    // as the mouse does.
    void clickOn(Control& c)
    {
        QWidget* widget = internal::widget(c);
        ASSERT_NE(widget, nullptr) << qPrintable(c.Name());
        QWidget* window = internal::window(f);
        const QPoint at = widget->mapTo(window, widget->rect().center());
        QWidget* target = window->childAt(at);
        ASSERT_NE(target, nullptr) << qPrintable(c.Name());
        const QPoint local = target->mapFrom(window, at);
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, local);
        // A drop-down list opened by the press takes the release; it is closed again.
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, local);
    }

    MouseForm f;
    std::map<QString, int> downs, ups, clicks;
    std::function<void(Control&)> onDown;
};

} // namespace

TEST_F(MouseEventsTest, OnePressIsOneMouseDownOfTheControlUnderTheMouse)
{
    f.Show();
    countEvents();
    // A handler that pumps events, as a zoom does, while the mouse moves on: the press is still one.
    onDown = [this](Control& c) {
        if (&c != &f.picInInner)
            return;
        QWidget* ground = internal::widget(f.picOuter);
        for (int i = 0; i < 10; ++i)
            QTest::mouseMove(ground, QPoint(5 + i, 5));
        QApplication::processEvents();
    };
    Control* const kinds[] = {&f.lbCaption, &f.tbSingle,  &f.tbMulti,   &f.cmdOk,      &f.chkOption,
                              &f.optChoice, &f.lstItems,  &f.HScroll,   &f.cbList,     &f.imgPicture,
                              &f.picInner,  &f.picInInner, &f.fraOuter, &f.picOuter};
    for (Control* c : kinds) {
        SCOPED_TRACE(qPrintable(c->Name()));
        downs.clear();
        ups.clear();
        clicks.clear();
        clickOn(*c);
        EXPECT_EQ(downs[c->Name()], 1);
        EXPECT_EQ(downs.size(), 1u) << "a container raised it too";
        if (c != &f.cbList)
            EXPECT_EQ(ups[c->Name()], 1);
        EXPECT_LE(clicks[c->Name()], 1);
        EXPECT_EQ(clicks.size(), clicks.empty() ? 0u : 1u);
    }
    // Controls whose Click is their mouse's raise it once.
    clicks.clear();
    clickOn(f.lbCaption);
    clickOn(f.picInner);
    EXPECT_EQ(clicks["lbCaption"], 1);
    EXPECT_EQ(clicks["picInner"], 1);
}

// The mouse moving with no button held raises MouseMove, with no button, on the control under it
// only, for every kind that raises mouse events: the move comes through the window as the desktop
// sends it, to whichever inner widget of the control is under the mouse.
TEST_F(MouseEventsTest, AMoveWithNoButtonIsOneMouseMoveOfTheControlUnderTheMouse)
{
    f.Show();
    struct Move {
        int count = 0;
        int16_t button = -1;
        float x = 0, y = 0;
    };
    std::map<QString, Move> moves;
    for (Control* c : f.Controls()) {
        c->MouseMove = [&moves, c](int16_t Button, int16_t, float X, float Y) {
            Move& m = moves[c->Name()];
            ++m.count;
            m.button = Button;
            m.x = X;
            m.y = Y;
        };
    }
    QWindow* window = internal::window(f)->windowHandle();
    ASSERT_NE(window, nullptr);
    Control* const kinds[] = {&f.lbCaption, &f.tbSingle,   &f.tbMulti,  &f.cmdOk,    &f.chkOption,
                              &f.optChoice, &f.lstItems,   &f.HScroll,  &f.cbList,   &f.imgPicture,
                              &f.picInner,  &f.picInInner, &f.fraOuter, &f.picOuter};
    for (Control* c : kinds) {
        SCOPED_TRACE(qPrintable(c->Name()));
        moves.clear();
        QWidget* widget = internal::widget(*c);
        // Off the frame's and the outer picture's own children, into a corner of the container.
        const QRect r = widget->rect();
        const QPoint local = c == &f.fraOuter || c == &f.picOuter ? QPoint(r.right() - 4, r.bottom() - 4) : r.center();
        QTest::mouseMove(window, widget->mapTo(internal::window(f), local));
        QApplication::processEvents();
        EXPECT_GE(moves[c->Name()].count, 1);
        EXPECT_EQ(moves[c->Name()].button, 0);
        EXPECT_EQ(moves.size(), 1u) << "a container raised it too";
    }
    // The place is in the control's own scale: a picture box's twips from its inside corner.
    moves.clear();
    QWidget* inner = internal::widget(f.picInInner);
    const QPoint corner = inner->mapTo(internal::window(f), QPoint(0, 0));
    QTest::mouseMove(window, corner + QPoint(20, 10));
    QApplication::processEvents();
    const QPoint client = inner->findChild<QWidget*>(QStringLiteral("client"))
                              ? inner->findChild<QWidget*>(QStringLiteral("client"))->mapTo(inner, QPoint(0, 0))
                              : QPoint(0, 0);
    EXPECT_EQ(moves["picInInner"].x, float((20 - client.x()) * 15));
    EXPECT_EQ(moves["picInInner"].y, float((10 - client.y()) * 15));
}
