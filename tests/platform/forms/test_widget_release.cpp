// What the toolkit keeps for a control's widgets goes with them: the accessibility interfaces that an
// assistive technology (or anything asking for them) made are dropped when the widgets are destroyed,
// at an unload and when a toolbar's buttons are removed, so that showing a window again and again does
// not keep memory for every earlier showing.
#include "platform/forms/Forms.h"
#include "platform/forms/Internal.h"
#include "platform/forms/Testing.h"

#include <QAccessible>
#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>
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
