// Forms-layer pieces that windows with picture pages rely on: control arrays whose elements sit on
// different containers, the form's custom pointer picture, keys kept by picture boxes, and the
// activation that a modal form gives back when it closes.
#include "platform/forms/Forms.h"
#include "platform/forms/Internal.h"
#include "platform/forms/Testing.h"
#include "platform/runtime/Errors.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform::forms;
namespace ft = platform::forms::testing;

namespace {

struct Host : Form {
    Host() : Form("frmHost")
    {
        Move(0, 0, 6000, 4500);
        panel.Move(120, 120, 3000, 2000);
        pict.Move(0, 0, 1500, 1500);
        panel.KeyDown = [this](int16_t& k, int16_t) { panelKeys.push_back(k); };
        pict.KeyDown = [this](int16_t& k, int16_t) {
            pictKeys.push_back(k);
            panel.SetFocus();  // a handler that moves the focus to the container
        };
    }
    Toolbar bar{*this, "bar"};
    PictureBox panel{*this, "panel"};
    PictureBox pict{panel, "pict"};
    ControlArray<TextBox> boxes{"boxes", {{0, panel}, {1, bar}}};
    std::vector<int16_t> panelKeys, pictKeys;
    int activations = 0;

protected:
    void Form_Activate() override { ++activations; }
};

struct Dialog : Form {
    Dialog() : Form("frmDialog") { Move(0, 0, 3000, 2000); }
};

} // namespace

// Each element of the array sits on its own container; an index given twice is refused.
TEST(PreviewSupport, ControlArrayElementsOnDifferentContainers)
{
    ft::onProgramEnd([] {});
    Host f;
    EXPECT_EQ(f.boxes.Count(), 2);
    EXPECT_EQ(&f.boxes(0).ParentContainer(), static_cast<Container*>(&f.panel));
    EXPECT_EQ(&f.boxes(1).ParentContainer(), static_cast<Container*>(&f.bar));
    EXPECT_EQ(f.boxes(1).Index(), 1);
    EXPECT_EQ(f.boxes(1).Name(), QStringLiteral("boxes"));
    try {
        ControlArray<TextBox> twice{"twice", {{0, f.panel}, {0, f.bar}}};
        ADD_FAILURE() << "no error";
    } catch (const platform::runtime::RuntimeError& e) {
        EXPECT_EQ(e.number(), 360);
    }
    f.Load();
    QWidget* bar = internal::widget(f.bar);
    QWidget* panel = internal::widget(f.panel);
    ASSERT_TRUE(bar && panel);
    EXPECT_TRUE(bar->isAncestorOf(internal::widget(f.boxes(1))));
    EXPECT_TRUE(panel->isAncestorOf(internal::widget(f.boxes(0))));
    f.Unload();
}

// The form's custom pointer shows its MouseIcon picture; other pointers keep theirs.
TEST(PreviewSupport, FormMouseIconIsTheCustomPointer)
{
    ft::onProgramEnd([] {});
    Host f;
    f.Load();
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const Picture icon = internal::makePicture(image);
    f.setMouseIcon(icon);
    f.setMousePointer(vbCustom);
    EXPECT_EQ(f.MouseIcon(), icon);
    QWidget* window = internal::window(f);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->cursor().shape(), Qt::BitmapCursor);
    f.setMousePointer(vbHourglass);
    EXPECT_EQ(window->cursor().shape(), Qt::WaitCursor);
    f.setMousePointer(vbDefault);
    f.Unload();
}

// A key given to a picture box stays there, even when its handler moves the focus to the box's
// container: the container never sees it as well.
TEST(PreviewSupport, APictureBoxKeepsItsKeys)
{
    ft::onProgramEnd([] {});
    Host f;
    f.Show();
    QApplication::processEvents();
    f.pict.SetFocus();
    QTest::keyClick(internal::widget(f.pict), Qt::Key_Down);
    EXPECT_EQ(f.pictKeys, std::vector<int16_t>{vbKeyDown});
    EXPECT_TRUE(f.panelKeys.empty());
    // The container takes the keys while it has the focus itself.
    QTest::keyClick(internal::widget(f.panel), Qt::Key_Up);
    EXPECT_EQ(f.panelKeys, std::vector<int16_t>{vbKeyUp});
    f.Unload();
}

// A modal form that closes gives the activation back to the form that was active before it.
TEST(PreviewSupport, AClosedModalFormReactivatesItsPredecessor)
{
    ft::onProgramEnd([] {});
    Host f;
    Dialog d;
    f.Show();
    QApplication::processEvents();
    ASSERT_EQ(Screen::ActiveForm(), &f);
    const int before = f.activations;
    ft::onNextModal([&] {
        EXPECT_EQ(Screen::ActiveForm(), &d);
        d.Hide();
    });
    d.Show(vbModal, &f);
    EXPECT_EQ(Screen::ActiveForm(), &f);
    EXPECT_EQ(f.activations, before + 1);
    d.Unload();
    f.Unload();
}
