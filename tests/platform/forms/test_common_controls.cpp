#include "platform/forms/Forms.h"
#include "platform/forms/Internal.h"
#include "platform/forms/Testing.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/OleDate.h"

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QImage>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace platform::forms;
using platform::runtime::RuntimeError;
using platform::runtime::Variant;
namespace ft = platform::forms::testing;

namespace {

// A 16 x 16 picture of one colour with a frame in the mask colour.
Picture framedPicture(QRgb colour, int size = 16)
{
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(QColor(0xC0, 0xC0, 0xC0));
    for (int y = 1; y < size - 1; ++y)
        for (int x = 1; x < size - 1; ++x)
            img.setPixel(x, y, colour);
    return internal::makePicture(img);
}

int32_t errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}

// The window's bars as the preview window lays them out: a toolbar with images and a zoom combo over
// a placeholder, a status bar with the five panels, and the page area between them.
struct BarsForm : Form {
    BarsForm() : Form("frmBars")
    {
        Move(0, 0, 9480, 6795);
        ImageListTopToolbar.ListImages().Add({}, "", framedPicture(qRgb(255, 0, 0)));
        ImageListTopToolbar.ListImages().Add({}, "", framedPicture(qRgb(0, 255, 0)));
        ImageListTopToolbar.ListImages().Add({}, "CUSTOM", framedPicture(qRgb(0, 0, 255)));
        TopToolbar.setImageList(&ImageListTopToolbar);
        TopToolbar.setHeight(420);
        TopToolbar.Buttons().Add({}, "Design");
        cbSize1.Move(0, 0, 1695, 315);
        StatusBar1.setHeight(315);
        StatusBar1.Panels().Add({}, "ICON").setWidth(500);
        StatusBar1.Panels().Add({}, "Page", "Page 1/1").setWidth(1440);
        StatusBar1.Panels().Add().setAutoSize(sbrSpring);
        StatusBar1.Panels().Add({}, "", "", sbrDate).setWidth(1200);
        StatusBar1.Panels().Add({}, "", "", sbrTime).setWidth(900);
    }
    ImageList ImageListTopToolbar{*this, "ImageListTopToolbar"};
    Toolbar TopToolbar{*this, "TopToolbar"};
    ComboBox cbSize1{TopToolbar, "cbSize", 1};
    StatusBar StatusBar1{*this, "StatusBar"};
    PictureBox Container{*this, "Container"};

    float resizeSawStatusTop = -1;
    float resizeSawToolbarWidth = -1;
    void Form_Resize() override
    {
        resizeSawStatusTop = StatusBar1.Top();
        resizeSawToolbarWidth = TopToolbar.Width();
    }
};

class CommonControlsTest : public ::testing::Test {
protected:
    void SetUp() override { ft::onProgramEnd([] {}); }
    BarsForm f;
};

} // namespace

TEST_F(CommonControlsTest, ButtonsAreAddedWithKeysStylesImagesAndPositions)
{
    ButtonCollection& buttons = f.TopToolbar.Buttons();
    buttons.Clear();
    buttons.Add({}, "", "", tbrPlaceholder);
    Button& exit = buttons.Add({}, "Exit", "", tbrDefault, 1);
    Button& combo = buttons.Add({}, "ComboZoom", "", tbrPlaceholder);
    buttons.Add({}, "", "", tbrSeparator);
    Button& custom = buttons.Add({}, "CUSTOM", "", tbrDefault, "CUSTOM");
    buttons.Add(2, "First", "", tbrDefault, 2);  // before "Exit"

    EXPECT_EQ(buttons.Count(), 6);
    EXPECT_EQ(exit.Index(), 3);
    EXPECT_EQ(buttons("Exit").Index(), 3);
    EXPECT_EQ(&buttons(Variant(int16_t(2))), &buttons("First"));
    EXPECT_EQ(custom.Image().toString(), "CUSTOM");
    EXPECT_EQ(exit.Image().toInteger(), 1);

    // Buttons stand left to right without gaps; a placeholder takes the width the code gives it and a
    // control laid over it sits exactly there.
    combo.setWidth(f.cbSize1.Width());
    EXPECT_FLOAT_EQ(combo.Width(), 1695);
    for (int16_t i = 2; i <= buttons.Count(); ++i)
        EXPECT_FLOAT_EQ(buttons(i).Left(), buttons(int16_t(i - 1)).Left() + buttons(int16_t(i - 1)).Width()) << i;
    f.cbSize1.Move(combo.Left(), combo.Top());
    EXPECT_FLOAT_EQ(f.cbSize1.Left(), combo.Left());
    EXPECT_GT(exit.Height(), 0);
    EXPECT_LE(exit.Top() + exit.Height(), f.TopToolbar.Height()) << "buttons fit the 420-twip toolbar";

    // A hidden button takes no room: the ones after it move left.
    const float customLeft = custom.Left();
    combo.setVisible(false);
    EXPECT_FLOAT_EQ(custom.Left(), customLeft - 1695);

    // Tooltips reach the button's widget; the combo laid over the toolbar stays above the buttons.
    exit.setToolTipText("Exit the preview display");
    f.Show();
    auto* exitWidget = qobject_cast<QToolButton*>(f.TopToolbar.buttonWidget(exit));
    ASSERT_NE(exitWidget, nullptr);
    EXPECT_EQ(exitWidget->toolTip(), "Exit the preview display");
    EXPECT_FALSE(exitWidget->icon().isNull());
    EXPECT_EQ(f.TopToolbar.buttonWidget(combo), nullptr) << "placeholders have no widget";
    // Buttons added once the window is up still lie below the controls on the toolbar.
    Button& late = buttons.Add(1, "Late", "", tbrDefault, 2);
    f.cbSize1.Move(late.Left(), late.Top());
    QWidget* bar = internal::widget(f.TopToolbar);
    QWidget* comboWidget = internal::widget(f.cbSize1);
    QWidget* hit = bar->childAt(comboWidget->geometry().topLeft() + QPoint(3, 3));
    EXPECT_TRUE(hit == comboWidget || comboWidget->isAncestorOf(hit)) << "the combo is on top";
}

TEST_F(CommonControlsTest, CollectionAndImageErrors)
{
    ButtonCollection& buttons = f.TopToolbar.Buttons();
    struct Case {
        const char* what;
        std::function<void()> action;
        int32_t error;
    };
    const std::vector<Case> cases = {
        {"duplicate key", [&] { buttons.Add({}, "Design"); }, errKeyNotUnique},
        {"missing key", [&] { buttons("Nope"); }, errElementNotFound},
        {"position 0", [&] { buttons(Variant(int16_t(0))); }, errIndexOutOfBounds},
        {"position past the end", [&] { buttons(Variant(int16_t(2))); }, errIndexOutOfBounds},
        {"insert past Count + 1", [&] { buttons.Add(3); }, errIndexOutOfBounds},
        {"image past the list", [&] { buttons.Add({}, "", "", tbrDefault, 4); }, errIndexOutOfBounds},
        {"image key not in the list", [&] { buttons.Add({}, "", "", tbrDefault, "Nope"); }, errElementNotFound},
        {"style", [&] { buttons.Add({}, "", "", 7); }, 380},
        {"width of an ordinary button", [&] { buttons(1).setWidth(600); }, 383},
        {"rekey to a taken key", [&] { buttons.Add({}, "Other").setKey("Design"); }, errKeyNotUnique},
        {"panel key taken", [&] { f.StatusBar1.Panels().Add({}, "Page"); }, errKeyNotUnique},
        {"panel style", [&] { f.StatusBar1.Panels()(1).setStyle(3); }, 380},
        {"remove a missing panel", [&] { f.StatusBar1.Panels().Remove("Nope"); }, errElementNotFound},
        {"image list size once filled", [&] { f.ImageListTopToolbar.setImageWidth(32); }, errImageSizeLocked},
        {"empty picture", [&] { f.ImageListTopToolbar.ListImages().Add(); }, 481},
        {"align", [&] { f.TopToolbar.setAlign(9); }, 380},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.action), c.error) << c.what;
    EXPECT_EQ(buttons.Count(), 2) << "failed Adds add nothing";

    // Without an image list a button can have no image.
    f.TopToolbar.setImageList(nullptr);
    EXPECT_EQ(errorOf([&] { buttons.Add({}, "", "", tbrDefault, 1); }), errImageListNotInitialized);
    EXPECT_EQ(errorOf([&] { buttons.Add({}, "", "", tbrDefault, 0); }), 0);
}

TEST_F(CommonControlsTest, ButtonClickGivesTheButtonAndSkipsGapsAndHiddenButtons)
{
    std::vector<QString> clicked;
    f.TopToolbar.ButtonClick = [&](Button& b) { clicked.push_back(b.Key()); };
    f.Show();
    ButtonCollection& buttons = f.TopToolbar.Buttons();
    Button& gap = buttons.Add({}, "CUSTOM2", "", tbrPlaceholder);
    Button& print = buttons.Add({}, "Print", "", tbrDefault, 2);
    Button& find = buttons.Add({}, "Find", "", tbrDefault, 1);
    ft::click(print);
    ft::click(gap);
    find.setVisible(false);
    ft::click(find);
    find.setVisible(true);
    ft::click(find);
    EXPECT_EQ(clicked, (std::vector<QString>{"Print", "Find"}));

    // A click whose handler rebuilds the toolbar (removing the clicked button) is safe.
    f.TopToolbar.ButtonClick = [&](Button& b) {
        clicked.push_back(b.Key());
        f.TopToolbar.Buttons().Clear();
        f.TopToolbar.Buttons().Add({}, "Exit", "", tbrDefault, 1);
    };
    ft::click(print);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicked.back(), "Print");
    EXPECT_EQ(f.TopToolbar.Buttons().Count(), 1);
    f.TopToolbar.ButtonClick = [&](Button& b) { clicked.push_back(b.Key()); };
    ft::click(f.TopToolbar.Buttons()("Exit"));
    EXPECT_EQ(clicked.back(), "Exit");

    // A hidden toolbar takes no clicks.
    f.TopToolbar.setVisible(false);
    ft::click(f.TopToolbar.Buttons()("Exit"));
    EXPECT_EQ(clicked.size(), 4u);
}

TEST_F(CommonControlsTest, FlatLookAndCaptionsBesideTheImages)
{
    Button& exit = f.TopToolbar.Buttons().Add({}, "Exit", "", tbrDefault, 1);
    f.Show();
    auto* w = qobject_cast<QToolButton*>(f.TopToolbar.buttonWidget(exit));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->autoRaise());
    const float plainWidth = exit.Width();
    f.TopToolbar.setStyle(tbrFlat);
    EXPECT_TRUE(w->autoRaise());
    EXPECT_EQ(f.TopToolbar.Style(), tbrFlat);

    exit.setCaption("Quit");
    f.TopToolbar.setTextAlignment(tbrTextAlignRight);
    EXPECT_EQ(w->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_GT(exit.Width(), plainWidth) << "the caption beside the image widens the button";
    EXPECT_FLOAT_EQ(f.TopToolbar.Buttons()("Design").Width(), exit.Width()) << "all buttons share one size";
    EXPECT_EQ(errorOf([&] { f.TopToolbar.setStyle(2); }), 380);
    EXPECT_EQ(errorOf([&] { f.TopToolbar.setTextAlignment(2); }), 380);
}

TEST_F(CommonControlsTest, AlignedBarsFollowTheWindowAndKeepTheirHeights)
{
    f.Show();
    EXPECT_FLOAT_EQ(f.TopToolbar.Top(), 0);
    EXPECT_FLOAT_EQ(f.TopToolbar.Left(), 0);
    EXPECT_FLOAT_EQ(f.TopToolbar.Height(), 420);
    EXPECT_FLOAT_EQ(f.TopToolbar.Width(), f.ScaleWidth());
    EXPECT_FLOAT_EQ(f.StatusBar1.Height(), 315);
    EXPECT_FLOAT_EQ(f.StatusBar1.Top(), f.ScaleHeight() - 315);
    EXPECT_FLOAT_EQ(f.StatusBar1.Width(), f.ScaleWidth());

    // The window's resize handler already sees the bars at their new places.
    f.Move(0, 0, 6000, 5000);
    EXPECT_FLOAT_EQ(f.TopToolbar.Width(), f.ScaleWidth());
    EXPECT_FLOAT_EQ(f.StatusBar1.Top(), f.ScaleHeight() - 315);
    EXPECT_FLOAT_EQ(f.resizeSawStatusTop, f.ScaleHeight() - 315);
    EXPECT_FLOAT_EQ(f.resizeSawToolbarWidth, f.ScaleWidth());

    // Whatever place the code gives an aligned bar, it stays at its edge.
    f.TopToolbar.Move(500, 700, 1000, 420);
    EXPECT_FLOAT_EQ(f.TopToolbar.Left(), 0);
    EXPECT_FLOAT_EQ(f.TopToolbar.Top(), 0);
    EXPECT_FLOAT_EQ(f.TopToolbar.Width(), f.ScaleWidth());

    // A bar that is not aligned keeps the place the code gives it.
    f.StatusBar1.setAlign(vbAlignNone);
    f.StatusBar1.Move(300, 450, 3000, 315);
    EXPECT_FLOAT_EQ(f.StatusBar1.Left(), 300);
    EXPECT_FLOAT_EQ(f.StatusBar1.Top(), 450);
}

TEST_F(CommonControlsTest, ImageListSizesMasksAndKeys)
{
    ImageList& list = f.ImageListTopToolbar;
    EXPECT_EQ(list.ImageWidth(), 16) << "the first image set the size";
    EXPECT_EQ(list.ImageHeight(), 16);
    ListImage& big = list.ListImages().Add({}, "BIG", framedPicture(qRgb(1, 2, 3), 32));
    EXPECT_FLOAT_EQ(big.picture().Width(), 16 * 15) << "later images take the list's size";
    EXPECT_EQ(list.ListImages()("CUSTOM").Index(), 3);
    EXPECT_EQ(list.ListImages().Count(), 4);
    EXPECT_EQ(list.MaskColor(), 0xC0C0C0);

    // The mask colour is transparent as the image is shown, unless switched off.
    const QImage masked = internal::image(list.shownImage(1));
    EXPECT_EQ(qAlpha(masked.pixel(0, 0)), 0);
    EXPECT_EQ(masked.pixel(5, 5), qRgb(255, 0, 0));
    list.setUseMaskColor(false);
    EXPECT_EQ(internal::image(list.shownImage(1)).pixel(0, 0) & 0xFFFFFF, 0xC0C0C0u);

    list.ListImages().Remove("BIG");
    list.ListImages().Remove(1);
    EXPECT_EQ(list.ListImages()("CUSTOM").Index(), 2);
    list.ListImages().Clear();
    list.setImageWidth(24);
    EXPECT_EQ(list.ImageWidth(), 24);
}

TEST_F(CommonControlsTest, StatusBarPanelsShareTheWidthByKeyAndVisibility)
{
    f.Show();
    PanelCollection& panels = f.StatusBar1.Panels();
    ASSERT_EQ(panels.Count(), 5);
    EXPECT_EQ(panels("Page").Text(), "Page 1/1");
    EXPECT_EQ(panels("Page").Index(), 2);
    EXPECT_FLOAT_EQ(panels("ICON").Width(), 495) << "500 twips land on whole pixels";
    EXPECT_FLOAT_EQ(panels("Page").Left(), 495);
    const float spring = panels(3).Width();
    EXPECT_FLOAT_EQ(panels(3).Left() + spring + 1200 + 900, f.StatusBar1.Width()) << "the spring takes the rest";

    // The icon panel hidden: "Page" moves to the left edge and the spring grows by the icon's width.
    panels("ICON").setVisible(false);
    EXPECT_FLOAT_EQ(panels("Page").Left(), 0);
    EXPECT_FLOAT_EQ(panels(3).Width(), spring + 495);
    panels("ICON").setVisible(true);
    panels("ICON").setPicture(framedPicture(qRgb(0, 0, 0)));
    EXPECT_FALSE(panels("ICON").picture().isEmpty());

    // The page text is written into its panel; the clock panels show the date and time.
    panels("Page").setText("Page 3/12");
    EXPECT_EQ(panels("Page").shownText(), "Page 3/12");
    using platform::runtime::Format;
    EXPECT_EQ(panels(4).shownText(), Format(Variant(platform::runtime::Date()), "Short Date"));
    EXPECT_FALSE(panels(5).shownText().isEmpty());

    // A narrow window leaves the spring nothing, never less.
    f.Move(0, 0, 3000, 3555);
    EXPECT_FLOAT_EQ(panels(3).Width(), 0);

    panels.Remove(1);
    EXPECT_EQ(panels("Page").Index(), 1);
    panels.Add(1, "ICON");
    EXPECT_EQ(panels("Page").Index(), 2);
}

TEST_F(CommonControlsTest, PanelClickAndDoubleClickNameThePanel)
{
    std::vector<QString> events;
    f.StatusBar1.PanelClick = [&](Panel& p) { events.push_back("click " + p.Key()); };
    f.StatusBar1.PanelDblClick = [&](Panel& p) { events.push_back("double " + p.Key()); };
    f.Show();
    PanelCollection& panels = f.StatusBar1.Panels();
    ft::doubleClick(panels("Page"));
    EXPECT_EQ(events, (std::vector<QString>{"click Page", "double Page"})) << "no second click after the double";
    events.clear();
    ft::click(panels("ICON"));
    ft::doubleClick(panels(4));
    EXPECT_EQ(events, (std::vector<QString>{"click ICON", "click ", "double "}));

    // The real mouse on the widget, at the page panel's place.
    events.clear();
    QWidget* bar = internal::widget(f.StatusBar1);
    const QPoint page(int((panels("Page").Left() + 300) / 15), bar->height() / 2);
    QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, page);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "double Page");
    // The tip over the page panel is the panel's own.
    panels("Page").setToolTipText("Double click to choose the page");
    QHelpEvent help(QEvent::ToolTip, page, bar->mapToGlobal(page));
    QApplication::sendEvent(bar, &help);
    EXPECT_EQ(QToolTip::text(), "Double click to choose the page");

    // Hidden panels take no clicks.
    events.clear();
    panels("Page").setVisible(false);
    ft::doubleClick(panels("Page"));
    EXPECT_TRUE(events.empty());
}

TEST_F(CommonControlsTest, UnloadPutsButtonsPanelsAndImagesBackToTheirDesign)
{
    f.Show();
    f.TopToolbar.Buttons().Clear();
    for (const char* key : {"Exit", "Zoom", "UnZoom"})
        f.TopToolbar.Buttons().Add({}, key, "", tbrDefault, 1);
    f.TopToolbar.setStyle(tbrFlat);
    f.StatusBar1.Panels()("Page").setText("Page 7/9");
    f.StatusBar1.Panels().Remove("ICON");
    f.ImageListTopToolbar.ListImages().Remove("CUSTOM");
    f.Unload();

    f.Load();
    EXPECT_EQ(f.TopToolbar.Buttons().Count(), 1);
    EXPECT_EQ(f.TopToolbar.Buttons()(1).Key(), "Design");
    EXPECT_EQ(f.TopToolbar.Style(), tbrStandard);
    EXPECT_EQ(f.StatusBar1.Panels().Count(), 5);
    EXPECT_EQ(f.StatusBar1.Panels()("Page").Text(), "Page 1/1");
    EXPECT_EQ(f.ImageListTopToolbar.ListImages()("CUSTOM").Index(), 3);
    // The rebuilt buttons work as before.
    f.Show();
    QString clicked;
    f.TopToolbar.ButtonClick = [&](Button& b) { clicked = b.Key(); };
    ft::click(f.TopToolbar.Buttons()("Design"));
    EXPECT_EQ(clicked, "Design");
}

// The contrast of a picture on a ground: black on the classic button face is clear, a pale grey
// symbol there is not; a few stray pixels count for little, a faint cover as the grey it shows, and
// pixels of the ground's own colour not at all.
TEST(PictureContrast, OfASymbolOnItsGround)
{
    auto symbol = [](QRgb ink, int inkPixels, QRgb stray = 0, int strayPixels = 0) {
        QImage img(16, 16, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        for (int i = 0; i < inkPixels; ++i)
            img.setPixel(i % 16, i / 16, ink);
        for (int i = 0; i < strayPixels; ++i)
            img.setPixel(15 - i % 16, 15 - i / 16, stray);
        return internal::makePicture(img);
    };
    const OLE_COLOR face = vbButtonFace;  // 0xC0C0C0
    struct Case {
        const char* what;
        Picture picture;
        OLE_COLOR ground;
        double low, high;
    };
    const Case cases[] = {
        {"black on the face", symbol(0xFF000000, 60), face, 11.4, 11.7},
        {"white on black", symbol(0xFFFFFFFF, 60), 0x000000, 20.9, 21.0},
        {"pale grey on the face", symbol(0xFFA0A0A0, 60), face, 1.0, 1.5},
        {"a pale symbol with a few dark pixels", symbol(0xFFA0A0A0, 60, 0xFF000000, 4), face, 1.0, 1.5},
        {"black at a quarter cover", symbol(0x40000000, 60), face, 1.6, 1.9},
        {"black on a ground of the face's colour", symbol(0xFF000000, 20, 0xFFC0C0C0, 200), face, 11.4, 11.7},
        {"nothing covered", symbol(0, 0), face, 1.0, 1.0},
        {"no picture", Picture(), face, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        const double contrast = PictureContrast(c.picture, c.ground);
        EXPECT_GE(contrast, c.low) << c.what;
        EXPECT_LE(contrast, c.high) << c.what;
    }
}
