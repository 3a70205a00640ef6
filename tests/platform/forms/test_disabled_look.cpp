// A disabled control looks disabled: whatever its ForeColor, its caption, access key and contents
// are drawn in the scheme's grey text colour, for every kind of control that shows a text.
#include "platform/forms/Forms.h"
#include "platform/forms/Internal.h"
#include "platform/forms/Testing.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

using namespace platform::forms;
namespace ft = platform::forms::testing;

namespace {

constexpr OLE_COLOR kRed = 0x000000FF;  // 0x00BBGGRR

struct DisabledForm : Form {
    DisabledForm() : Form("frmDisabled")
    {
        Move(0, 0, 9000, 7000);
        lbName.setCaption("&Name of the printer");
        lbName.Move(120, 120, 2400, 300);
        tbFile.setText("WWWWWWWW");
        tbFile.Move(120, 480, 2400, 315);
        cmdPrint.setCaption("&Print now");
        cmdPrint.Move(120, 900, 1500, 400);
        chkFile.setCaption("Print to fi&le");
        chkFile.Move(120, 1400, 2400, 300);
        optPage.setCaption("Pa&ges");
        optPage.Move(120, 1800, 2400, 300);
        fraCopies.setCaption("&Copies");
        fraCopies.Move(3000, 120, 2400, 1200);
        // A list whose text is not selected: a selection is drawn in the highlight colours instead.
        cbSize.setStyle(vbComboDropdownList);
        cbSize.AddItem("WWWWWWWW");
        cbSize.setListIndex(0);
        cbSize.Move(3000, 1500, 2400, 315);
        lstFiles.AddItem("WWWWWWWW");
        lstFiles.AddItem("WWWWWWWW");
        lstFiles.Move(3000, 1900, 2400, 900);
        tbTools.Move(0, 5000, 6000, 600);
        tbTools.Buttons().Add({}, "Go", "Go &now");
        sbStatus.Panels().Add({}, "Page", "WWWWWWWW").setWidth(2400);
    }
    Label lbName{*this, "lbName"};
    TextBox tbFile{*this, "tbFile"};
    CommandButton cmdPrint{*this, "cmdPrint"};
    CheckBox chkFile{*this, "chkFile"};
    OptionButton optPage{*this, "optPage"};
    Frame fraCopies{*this, "fraCopies"};
    ComboBox cbSize{*this, "cbSize"};
    ListBox lstFiles{*this, "lstFiles"};
    Toolbar tbTools{*this, "tbTools"};
    StatusBar sbStatus{*this, "sbStatus"};
};

// Pixels of a rendering that are clearly the red of the ForeColor (antialiasing included).
int redPixels(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += c.red() > 150 && c.green() < 90 && c.blue() < 90;
        }
    return n;
}

// Pixels within a few steps of a colour.
int pixelsNear(const QImage& img, const QColor& colour)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) < 8 && std::abs(c.green() - colour.green()) < 8 &&
                 std::abs(c.blue() - colour.blue()) < 8;
        }
    return n;
}

} // namespace

TEST(DisabledLook, EveryControlKindDrawsItsTextGreyedWhenDisabled)
{
    ft::onProgramEnd([] {});
    DisabledForm f;
    f.Show();
    // The focus stays in the text box (a focused list shows its item selected, in the highlight
    // colours); the list's second item is never selected.
    f.tbFile.SetFocus();
    Control* const controls[] = {&f.lbName, &f.tbFile, &f.cmdPrint, &f.chkFile, &f.optPage,
                                 &f.fraCopies, &f.cbSize, &f.lstFiles, &f.tbTools, &f.sbStatus};
    // The scheme's grey text, which stands out from the button face as from a white field.
    const QColor greyed = toQColor(vbGrayText);
    for (Control* c : controls) {
        SCOPED_TRACE(c->Name().toStdString());
        c->setForeColor(kRed);
        QWidget* w = internal::widget(*c);
        ASSERT_NE(w, nullptr);
        QApplication::processEvents();
        const QImage enabled = w->grab().toImage();
        EXPECT_GT(redPixels(enabled), 10) << "an enabled control draws its text in its ForeColor";

        c->setEnabled(false);
        QApplication::processEvents();
        const QImage disabled = w->grab().toImage();
        EXPECT_EQ(redPixels(disabled), 0) << "a disabled control draws no text in its ForeColor";
        EXPECT_GT(pixelsNear(disabled, greyed), 3) << "its text is greyed";

        // Enabled again, it looks as it did (a text box's caret may blink meanwhile).
        c->setEnabled(true);
        QApplication::processEvents();
        EXPECT_NEAR(redPixels(w->grab().toImage()), redPixels(enabled), 25);
    }
}

// The colours survive an unload and load: a control that starts disabled is drawn greyed at once.
TEST(DisabledLook, AControlDisabledBeforeItsWindowExistsIsGreyedWhenShown)
{
    ft::onProgramEnd([] {});
    DisabledForm f;
    f.chkFile.setForeColor(kRed);
    f.chkFile.setEnabled(false);
    f.Show();
    QApplication::processEvents();
    QWidget* w = internal::widget(f.chkFile);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(redPixels(w->grab().toImage()), 0);
}

// A label is drawn by its own Enabled: on a disabled form or frame it keeps its ForeColor (the
// engine writes its progress into labels of a dialog it has disabled), while the inputs there are
// greyed as their window is disabled.
TEST(DisabledLook, ALabelOnADisabledFormOrFrameKeepsItsColours)
{
    ft::onProgramEnd([] {});
    struct ProgressForm : Form {
        ProgressForm() : Form("frmProgress")
        {
            Move(0, 0, 9000, 7000);
            for (Label* l : {&lbPage, &lbInFrame}) {
                l->setCaption("Page 12");
                l->setForeColor(kRed);
                l->setBorderStyle(1);
                l->Move(120, 120, 2400, 495);
            }
            lbPage.Move(120, 2000, 2400, 495);
            fraCopies.Move(120, 120, 3000, 1200);
            cmdPrint.setCaption("&Print now");
            cmdPrint.setForeColor(kRed);
            cmdPrint.Move(120, 3000, 1500, 400);
        }
        Frame fraCopies{*this, "fraCopies"};
        Label lbInFrame{fraCopies, "lbInFrame"};
        Label lbPage{*this, "lbPage"};
        CommandButton cmdPrint{*this, "cmdPrint"};
    } f;
    f.Show();
    auto look = [](Control& c) {
        QApplication::processEvents();
        return internal::widget(c)->grab().toImage();
    };
    const QImage page = look(f.lbPage);
    const QImage inFrame = look(f.lbInFrame);
    ASSERT_GT(redPixels(page), 10);

    f.fraCopies.setEnabled(false);
    EXPECT_EQ(look(f.lbInFrame), inFrame);
    f.setEnabled(false);
    EXPECT_EQ(look(f.lbPage), page);
    EXPECT_EQ(look(f.lbInFrame), inFrame);
    EXPECT_EQ(redPixels(look(f.cmdPrint)), 0) << "the button is greyed with its window";

    // Its own Enabled still greys it, and enabled again on the disabled form it is drawn as before.
    f.lbPage.setEnabled(false);
    EXPECT_EQ(redPixels(look(f.lbPage)), 0);
    f.lbPage.setEnabled(true);
    EXPECT_EQ(look(f.lbPage), page);
}
