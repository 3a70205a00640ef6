// Access keys: an "&" in a caption underlines the next letter, always, on every captioned kind, and
// Alt with that letter works the control; a label's key puts the focus on the next control after it,
// in the order of the form's controls, that can take the focus.
#include "platform/forms/Forms.h"
#include "platform/forms/Internal.h"
#include "platform/forms/Testing.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace platform::forms;
namespace ft = platform::forms::testing;

namespace {

struct KeysForm : Form {
    KeysForm() : Form("frmKeys")
    {
        Move(0, 0, 9000, 7000);
        // Alt+F: past a disabled and a hidden text box, and a label, to tbFind.
        lbFind.setCaption("&Find What :");
        lbFind.Move(120, 120, 1500, 255);
        tbDisabled.Move(1700, 120, 1500, 315);
        tbDisabled.setEnabled(false);
        tbHidden.Move(1700, 120, 1500, 315);
        tbHidden.setVisible(false);
        lbNote.setCaption("Note");
        tbFind.Move(3300, 120, 1500, 315);
        // Alt+Z: inside a frame, to the list after it.
        fraPaper.setCaption("Paper");
        fraPaper.Move(120, 600, 4000, 1200);
        lbSize.setCaption("Si&ze");
        lbSize.Move(120, 300, 900, 255);
        cbSize.setStyle(vbComboDropdownList);
        cbSize.AddItem("A4");
        cbSize.Move(1100, 300, 2000, 315);
        // "&&" is an ampersand: Alt+C is the key of this label.
        lbFish.setCaption("Fish && &Chips");
        lbFish.Move(120, 2000, 2400, 255);
        tbFish.Move(2600, 2000, 1500, 315);
        cmdOk.setCaption("&Ok");
        cmdOk.Move(120, 2500, 1200, 400);
        // The last control but one: nothing after it takes the focus, so its key starts again at the top.
        lbLast.setCaption("&Last");
        lbLast.Move(120, 3000, 1200, 255);
    }
    Label lbFind{*this, "lbFind"};
    TextBox tbDisabled{*this, "tbDisabled"};
    TextBox tbHidden{*this, "tbHidden"};
    Label lbNote{*this, "lbNote"};
    TextBox tbFind{*this, "tbFind"};
    Frame fraPaper{*this, "fraPaper"};
    Label lbSize{fraPaper, "lbSize"};
    ComboBox cbSize{fraPaper, "cbSize"};
    Label lbFish{*this, "lbFish"};
    TextBox tbFish{*this, "tbFish"};
    CommandButton cmdOk{*this, "cmdOk"};
    Label lbLast{*this, "lbLast"};
    Timer TimerControl{*this, "TimerControl"};
};

class AccessKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        ft::onProgramEnd([] {});
        f.Show();
        QWidget* window = internal::window(f);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        f.cmdOk.SetFocus();
        QApplication::processEvents();
    }

    // Alt with a letter, as the keyboard gives it to the control with the focus.
    static void alt(Qt::Key letter)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, letter, Qt::AltModifier);
        QApplication::processEvents();
    }

    static bool hasFocus(const Control& c)
    {
        QWidget* w = internal::widget(c);
        QWidget* focus = QApplication::focusWidget();
        return w && focus && (focus == w || w->isAncestorOf(focus));
    }

    KeysForm f;
};

// The columns where two renderings of a control differ, and the rows.
struct Difference {
    int left = -1, right = -1, top = -1, bottom = -1;
    bool any() const { return left >= 0; }
};
Difference differenceOf(const QImage& a, const QImage& b)
{
    Difference d;
    if (a.size() != b.size())
        return {0, a.width() - 1, 0, a.height() - 1};
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                d.left = d.left < 0 ? x : std::min(d.left, x);
                d.right = std::max(d.right, x);
                d.top = d.top < 0 ? y : std::min(d.top, y);
                d.bottom = std::max(d.bottom, y);
            }
    return d;
}

QImage grabOf(const Control& c)
{
    QApplication::processEvents();
    return internal::widget(c)->grab().toImage();
}

} // namespace

TEST_F(AccessKeys, ALabelsKeyFocusesTheNextControlThatCanTakeTheFocus)
{
    alt(Qt::Key_F);
    EXPECT_TRUE(hasFocus(f.tbFind)) << "past the disabled and the hidden box and the label";
    QTest::keyClicks(QApplication::focusWidget(), "needle");
    EXPECT_EQ(f.tbFind.Text(), "needle");

    alt(Qt::Key_Z);
    EXPECT_TRUE(hasFocus(f.cbSize)) << "inside its frame";

    alt(Qt::Key_C);
    EXPECT_TRUE(hasFocus(f.tbFish)) << "the letter after \"&&\" is not the key";

    alt(Qt::Key_L);
    EXPECT_TRUE(hasFocus(f.tbFind)) << "from the end of the order round to its start";

    // The box becomes free: the next Alt+F stops there. The text a key brings the focus to is selected.
    f.tbDisabled.setText("old");
    f.tbDisabled.setEnabled(true);
    alt(Qt::Key_F);
    EXPECT_TRUE(hasFocus(f.tbDisabled));
    EXPECT_EQ(f.tbDisabled.SelLength(), 3);

    // A disabled label's key does nothing; a changed caption takes its old key away.
    f.lbSize.setEnabled(false);
    alt(Qt::Key_Z);
    EXPECT_TRUE(hasFocus(f.tbDisabled));
    f.lbFind.setCaption("Find &What :");
    f.tbFish.SetFocus();
    alt(Qt::Key_F);
    EXPECT_TRUE(hasFocus(f.tbFish));
    alt(Qt::Key_W);
    EXPECT_TRUE(hasFocus(f.tbDisabled));
}

// The letter after "&" is underlined, on labels, buttons, check boxes, option buttons and frames
// alike: the rendering differs from the caption's without the mark only in a line under that letter;
// "&&" is an ampersand, drawn as one, and underlines nothing.
TEST(AccessKeyLook, TheKeyIsUnderlinedOnEveryCaptionedKind)
{
    ft::onProgramEnd([] {});
    struct LookForm : Form {
        LookForm() : Form("frmLook")
        {
            Move(0, 0, 9000, 7000);
            int top = 120;
            for (Control* c : std::initializer_list<Control*>{&label, &button, &check, &option, &frame}) {
                c->Move(120, float(top), 3000, 500);
                top += 600;
            }
        }
        Label label{*this, "label"};
        CommandButton button{*this, "button"};
        CheckBox check{*this, "check"};
        OptionButton option{*this, "option"};
        Frame frame{*this, "frame"};
    } f;
    f.Show();
    struct Case {
        const char* plain;
        const char* marked;
        char key;
    };
    const Case cases[] = {{"Wide Wz", "Wide &Wz", 'W'}, {"Fish && Wz", "Fish && W&z", 'z'}};
    for (Control* c : std::initializer_list<Control*>{&f.label, &f.button, &f.check, &f.option, &f.frame}) {
        const QFontMetrics fm(internal::widget(*c)->font());
        for (const Case& k : cases) {
            SCOPED_TRACE(c->Name().toStdString() + " " + k.marked);
            c->setCaption(k.plain);
            const QImage plain = grabOf(*c);
            c->setCaption(k.marked);
            const Difference d = differenceOf(plain, grabOf(*c));
            ASSERT_TRUE(d.any()) << "no underline";
            // One line, about as wide as the letter, at most two pixels thick.
            EXPECT_LE(d.bottom - d.top, 1);
            EXPECT_NEAR(d.right - d.left + 1, fm.horizontalAdvance(QLatin1Char(k.key)), 2);
        }
    }
    EXPECT_EQ(static_cast<QLabel*>(internal::widget(f.label))->text(), "Fish & Wz");
}
