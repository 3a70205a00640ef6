// What the toolkit keeps for a control's widgets goes with them: the accessibility interfaces that an
// assistive technology (or anything asking for them) made are dropped when the widgets are destroyed,
// at an unload and when a toolbar's buttons are removed, so that showing a window again and again does
// not keep memory for every earlier showing.
#include "platform/forms/Forms.h"
#include "platform/forms/Internal.h"
#include "platform/forms/Testing.h"

#include <QAccessible>
#include <QApplication>
#include <QProxyStyle>
#include <QStyleOption>
#include <QWidget>

#include <gtest/gtest.h>
#include <set>
#include <vector>

using namespace platform::forms;
namespace ft = platform::forms::testing;

namespace {

struct ToolbarForm : Form {
    ToolbarForm() : Form("frmToolbar")
    {
        Move(0, 0, 6000, 4000);
        chkFile.setCaption("Print to file");
        cbSize.AddItem("100%");
        for (int i = 0; i < 5; ++i)
            tbTools.Buttons().Add({}, QStringLiteral("B%1").arg(i), QStringLiteral("Button %1").arg(i));
    }
    Toolbar tbTools{*this, "tbTools"};
    CheckBox chkFile{*this, "chkFile"};
    ComboBox cbSize{*this, "cbSize"};
    Menu mnuFile{*this, "mnuFile"};
};

// The ids of the accessibility interfaces of a widget and everything in it, made now.
std::vector<QAccessible::Id> interfacesOf(QWidget* root)
{
    std::vector<QAccessible::Id> ids;
    std::vector<QWidget*> widgets{root};
    for (QWidget* w : root->findChildren<QWidget*>())
        widgets.push_back(w);
    for (QWidget* w : widgets)
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w))
            ids.push_back(QAccessible::uniqueId(iface));
    return ids;
}

int stillKept(const std::vector<QAccessible::Id>& ids)
{
    int n = 0;
    for (QAccessible::Id id : ids)
        n += QAccessible::accessibleInterface(id) != nullptr;
    return n;
}

// The identities of the palettes the style was given to draw combo boxes, scroll bars and buttons
// with: the style names its cached drawings by them.
struct PaletteRecorder : QProxyStyle {
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_PanelButtonCommand)
            keys.push_back(option->palette.cacheKey());
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        if (control == CC_ComboBox || control == CC_ScrollBar)
            keys.push_back(option->palette.cacheKey());
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
    mutable std::vector<qint64> keys;
};

struct ColouredForm : Form {
    ColouredForm() : Form("frmColoured")
    {
        Move(0, 0, 6000, 4000);
        setBackColor(0x00C0C0C0);
        cbZoom.AddItem("100%");
        vsPage.setBackColor(0x00808080);
        cmdPrint.setCaption("&Print");
    }
    ComboBox cbZoom{*this, "cbZoom"};
    VScrollBar vsPage{*this, "vsPage"};
    CommandButton cmdPrint{*this, "cmdPrint"};
};

void deleteLaterObjects()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(WidgetRelease, AnUnloadDropsTheInterfacesOfTheFormsWidgets)
{
    ft::onProgramEnd([] {});
    ToolbarForm f;
    f.mnuFile.setCaption("&File");
    f.Show();
    QWidget* window = internal::window(f);
    ASSERT_NE(window, nullptr);
    const std::vector<QAccessible::Id> ids = interfacesOf(window);
    ASSERT_GT(ids.size(), 8u);
    f.Unload();
    deleteLaterObjects();
    EXPECT_EQ(stillKept(ids), 0);
}

TEST(WidgetRelease, RemovedToolbarButtonsDropTheirInterfaces)
{
    ft::onProgramEnd([] {});
    ToolbarForm f;
    f.Show();
    QWidget* bar = internal::widget(f.tbTools);
    ASSERT_NE(bar, nullptr);
    std::vector<QAccessible::Id> buttons;
    for (QWidget* b : bar->findChildren<QWidget*>())
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(b))
            buttons.push_back(QAccessible::uniqueId(iface));
    ASSERT_EQ(buttons.size(), 5u);
    f.tbTools.Buttons().Clear();
    deleteLaterObjects();
    EXPECT_EQ(stillKept(buttons), 0);
    f.Unload();
}

// Every load gives the widgets palettes of new identities; drawn with those, each showing would leave
// the style's cache names that no later showing uses again.
TEST(WidgetRelease, AShowingAgainDrawsListsScrollBarsAndButtonsUnderTheSameNames)
{
    ft::onProgramEnd([] {});
    PaletteRecorder style;
    ColouredForm f;
    std::vector<std::set<qint64>> showings;  // a drawing found in the cache is not drawn again
    for (int i = 0; i < 3; ++i) {
        f.Show();
        style.keys.clear();
        for (Control* c : {static_cast<Control*>(&f.cbZoom), static_cast<Control*>(&f.vsPage),
                           static_cast<Control*>(&f.cmdPrint)}) {
            QWidget* w = internal::widget(*c);
            ASSERT_NE(w, nullptr);
            w->setStyle(&style);
            w->grab();
        }
        showings.emplace_back(style.keys.begin(), style.keys.end());
        f.Unload();
        deleteLaterObjects();
    }
    ASSERT_GE(showings[0].size(), 3u);
    EXPECT_EQ(showings[1], showings[0]);
    EXPECT_EQ(showings[2], showings[0]);
}
