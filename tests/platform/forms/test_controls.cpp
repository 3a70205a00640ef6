/*
 * Drives the forms runtime's basic controls on one form and checks both their properties and the
 * Qt widgets behind them. The fixture builds a fresh ControlsForm for each test and installs an
 * empty program-end callback first. Tests hook event handlers before they act. Most set properties
 * before the window exists, then call Show and act on the widget from internal::widget as a user
 * would. Invalid values are expected to throw RuntimeError.
 */
#include "platform/forms/Forms.h"
#include "platform/forms/Internal.h"
#include "platform/forms/Testing.h"
#include "platform/runtime/Errors.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform::forms;
using platform::runtime::RuntimeError;
namespace ft = platform::forms::testing;

namespace {

// Two option buttons sit in fraOrientation and one sits on the form itself, so exclusion can be
// checked across containers; optPortrait starts selected.
struct ControlsForm : Form {
    ControlsForm() : Form("frmControls")
    {
        // The option buttons' positions are relative to the frame, so optLandscape.Left() later
        // reads 150, not the frame's 1500 plus 150.
        Move(0, 0, 9000, 7000);
        fraOrientation.Move(1500, 1500, 3000, 2000);
        optPortrait.Move(150, 300, 1200, 300);
        optLandscape.Move(150, 750, 1200, 300);
        optPortrait.setValue(true);
        lbFind.setCaption("&Find What :");
    }
    Label lbFind{*this, "lbFind"};
    TextBox tbFind{*this, "tbFind"};
    Frame fraOrientation{*this, "fraOrientation"};
    OptionButton optPortrait{fraOrientation, "optPortrait"};
    OptionButton optLandscape{fraOrientation, "optLandscape"};
    OptionButton optOther{*this, "optOther"};
    CheckBox chkWhole{*this, "chkWhole"};
    ComboBox cbSize{*this, "cbSize"};
    ListBox lstFiles{*this, "lstFiles"};
    VScrollBar VScroll{*this, "VScroll"};
    Timer TimerControl{*this, "TimerControl"};
};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { ft::onProgramEnd([] {}); }
    ControlsForm f;
};

} // namespace

TEST_F(ControlsTest, TextBoxChangeSelectionAndLabelAccessKeys)
{
    int changes = 0;
    f.tbFind.Change = [&] { ++changes; };
    f.Show();
    f.tbFind.setText("hello world");
    f.tbFind.setText("hello world");
    EXPECT_EQ(changes, 1) << "only a new text raises Change";
    f.tbFind.setSelStart(6);
    f.tbFind.setSelLength(5);
    EXPECT_EQ(f.tbFind.SelText(), "world");
    f.tbFind.setSelText("there");
    EXPECT_EQ(f.tbFind.Text(), "hello there");
    // What the user types raises Change too.
    QTest::keyClicks(internal::widget(f.tbFind), "!");
    EXPECT_EQ(f.tbFind.Text(), "hello there!");
    // Three Changes: the first setText, setSelText and the typed '!'; the second identical setText
    // added none.
    EXPECT_EQ(changes, 3);
    // Locked blocks typed input, so the '?' keystroke leaves the text as it was.
    f.tbFind.setLocked(true);
    QTest::keyClicks(internal::widget(f.tbFind), "?");
    EXPECT_EQ(f.tbFind.Text(), "hello there!");

    EXPECT_EQ(f.lbFind.Caption(), "&Find What :");
    // Caption keeps the ampersand, while the QLabel shows the text without it.
    EXPECT_EQ(static_cast<QLabel*>(internal::widget(f.lbFind))->text(), "Find What :");
}

TEST_F(ControlsTest, OptionButtonsExcludeWithinTheirContainerAndCheckBoxValues)
{
    std::vector<QString> clicks;
    f.optLandscape.Click = [&] { clicks.push_back("landscape"); };
    f.chkWhole.Click = [&] { clicks.push_back("check"); };
    f.optOther.setValue(true);  // another container: no effect on the frame's pair
    EXPECT_TRUE(f.optPortrait.Value());
    f.optLandscape.setValue(true);
    EXPECT_FALSE(f.optPortrait.Value());
    EXPECT_TRUE(f.optOther.Value());
    // The frame's children are placed inside it.
    EXPECT_FLOAT_EQ(f.optLandscape.Left(), 150.0f);
    f.Show();
    ft::click(f.optPortrait);
    EXPECT_TRUE(f.optPortrait.Value());
    EXPECT_FALSE(f.optLandscape.Value());

    f.chkWhole.setValue(vbGrayed);
    EXPECT_EQ(f.chkWhole.Value(), vbGrayed);
    ft::click(f.chkWhole);
    EXPECT_EQ(f.chkWhole.Value(), vbChecked);
    ft::click(f.chkWhole);
    EXPECT_EQ(f.chkWhole.Value(), vbUnchecked);
    EXPECT_THROW(f.chkWhole.setValue(3), RuntimeError);
    // Setting optLandscape's value in code raised its Click, and setValue(vbGrayed) raised one
    // 'check' before the two real clicks; the rejected setValue(3) added nothing.
    EXPECT_EQ(clicks, (std::vector<QString>{"landscape", "check", "check", "check"}));
}

TEST_F(ControlsTest, ComboAndListItemsIndexAndClick)
{
    int clicks = 0;
    f.cbSize.Click = [&] { ++clicks; };
    for (const char* s : {"200%", "100%", "50%"})
        f.cbSize.AddItem(s);
    // Inserting at index 0 puts 'Page Width' ahead of the three appended items.
    f.cbSize.AddItem("Page Width", 0);
    EXPECT_EQ(f.cbSize.ListCount(), 4);
    EXPECT_EQ(f.cbSize.List(0), "Page Width");
    EXPECT_EQ(f.cbSize.List(9), "");
    EXPECT_EQ(f.cbSize.ListIndex(), -1);
    f.cbSize.setListIndex(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(f.cbSize.Text(), "100%");
    // Removing item 0 moves '100%' from index 2 to 1, and ListIndex follows it.
    f.cbSize.RemoveItem(0);
    EXPECT_EQ(f.cbSize.ListIndex(), 1) << "the selected item stays selected";
    EXPECT_THROW(f.cbSize.setListIndex(3), RuntimeError);
    EXPECT_THROW(f.cbSize.RemoveItem(3), RuntimeError);

    // The user's choice raises Click.
    f.Show();
    auto* combo = static_cast<QComboBox*>(internal::widget(f.cbSize));
    EXPECT_EQ(combo->count(), 3);
    emit combo->activated(2);
    EXPECT_EQ(f.cbSize.ListIndex(), 2);
    EXPECT_EQ(f.cbSize.Text(), "50%");
    EXPECT_EQ(clicks, 2);
    f.cbSize.Clear();
    EXPECT_EQ(f.cbSize.ListCount(), 0);
    EXPECT_EQ(f.cbSize.ListIndex(), -1);

    // Sorted is set before the items are added, and the expected order a, b, C shows the sort
    // ignores case.
    f.lstFiles.setSorted(true);
    for (const char* s : {"b.str", "C.str", "a.str"})
        f.lstFiles.AddItem(s);
    EXPECT_EQ(f.lstFiles.List(0), "a.str");
    EXPECT_EQ(f.lstFiles.List(2), "C.str");
    static_cast<QListWidget*>(internal::widget(f.lstFiles))->setCurrentRow(1);
    EXPECT_EQ(f.lstFiles.ListIndex(), 1);
    EXPECT_EQ(f.lstFiles.Text(), "b.str");

    // One double-click on an item is one DblClick event.
    int doubleClicks = 0;
    f.lstFiles.DblClick = [&] { ++doubleClicks; };
    auto* list = static_cast<QListWidget*>(internal::widget(f.lstFiles));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(doubleClicks, 1);
}

TEST_F(ControlsTest, ScrollBarRangeAndChange)
{
    int changes = 0;
    f.VScroll.Change = [&] { ++changes; };
    f.VScroll.setMax(8000);
    f.VScroll.setSmallChange(100);
    f.VScroll.setLargeChange(400);
    f.VScroll.setValue(500);
    EXPECT_EQ(changes, 1);
    EXPECT_THROW(f.VScroll.setValue(8001), RuntimeError);
    EXPECT_EQ(f.VScroll.Value(), 500);
    // Lowering Max to 0 pulls the value from 500 down to 0, which counts as a second Change.
    f.VScroll.setMax(0);
    EXPECT_EQ(f.VScroll.Value(), 0) << "the value follows a lower maximum";
    EXPECT_EQ(changes, 2);
    f.VScroll.setMax(8000);
    f.Show();
    auto* bar = static_cast<QScrollBar*>(internal::widget(f.VScroll));
    // From value 0, a page step adds LargeChange, giving 400 and a third Change.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(f.VScroll.Value(), 400);
    EXPECT_EQ(changes, 3);
}

TEST_F(ControlsTest, TimerTicksWhileEnabledAndStopsWithItsForm)
{
    int ticks = 0;
    f.TimerControl.Tick = [&] { ++ticks; };
    f.Load();
    // A 10 ms interval over a 50 ms wait should give at least one tick.
    f.TimerControl.setInterval(10);
    QTest::qWait(50);
    EXPECT_GT(ticks, 0);
    f.TimerControl.setEnabled(false);
    const int stopped = ticks;
    QTest::qWait(40);
    EXPECT_EQ(ticks, stopped);
    // Re-enabling just before Unload shows that unloading stops even an enabled timer.
    f.TimerControl.setEnabled(true);
    f.Unload();
    QTest::qWait(40);
    EXPECT_EQ(ticks, stopped) << "an unloaded form's timer does not run";
    EXPECT_THROW(f.TimerControl.setInterval(70000), RuntimeError);
}
