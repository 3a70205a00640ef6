// The helpers that work on forms and lists: prefix searches, item data, the saved window position and
// the window stacking helpers.
#include "preview/engine/Preview_Module.h"

#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/runtime/Settings.h"

#include <gtest/gtest.h>

using namespace platform::forms;
using namespace Preview_Module;

namespace {

class frmLists : public Form {
public:
    ComboBox cbSize{*this, "cbSize"};
    ListBox lstFind{*this, "lstFind"};
    frmLists() : Form("frmLists")
    {
        cbSize.AddItem("100%");
        cbSize.AddItem("10%");
        cbSize.AddItem("Page Width");
        cbSize.setItemData(0, 100);
        cbSize.setItemData(1, 10);
        cbSize.setItemData(2, -1);
        Move(1500, 900, 4800, 3600);
    }
};

} // namespace

TEST(PreviewModuleLists, PrefixSearches)
{
    frmLists f;
    struct Case {
        const char* text;
        int16_t index;
    };
    const Case cases[] = {
        {"10", 0}, {"10%", 1}, {"100%", 0}, {"1000%", -1}, {"page", -1}, {"Page", 2}, {"", -1}, {"7", -1},
    };
    for (const Case& c : cases) {
        f.cbSize.setListIndex(2);
        EXPECT_EQ(FindListPrefix(f.cbSize, c.text), c.index) << c.text;
        EXPECT_EQ(f.cbSize.ListIndex(), 2) << "FindListPrefix keeps the selection";
        EXPECT_EQ(SelectListPrefix(f.cbSize, c.text), c.index) << c.text;
        EXPECT_EQ(f.cbSize.ListIndex(), c.index) << "SelectListPrefix selects the match or nothing";
    }
    EXPECT_EQ(FindListPrefix(f.lstFind, "a"), -1); // an empty list
}

TEST(PreviewModuleLists, FindListItemData)
{
    frmLists f;
    EXPECT_EQ(FindListItemData(f.cbSize, 10), 1);
    EXPECT_EQ(FindListItemData(f.cbSize, -1), 2);
    EXPECT_EQ(FindListItemData(f.cbSize, 5), -1);
    EXPECT_EQ(FindListItemData(f.lstFind, 0), -1);
}

TEST(PreviewModuleWindows, SavePreviewPositionWritesLeftAndTop)
{
    frmLists f;
    SavePreviewPosition(f);
    using platform::runtime::GetSetting;
    EXPECT_EQ(GetSetting("PrintPreview", "PreviewPosition", "Left").toStdString(), "1500");
    EXPECT_EQ(GetSetting("PrintPreview", "PreviewPosition", "Top").toStdString(), "900");
}

TEST(PreviewModuleWindows, StackingHelpersReportSuccess)
{
    frmLists f;
    f.Show();
    bool flag = true;
    SetTopMost(f, flag);
    EXPECT_TRUE(flag);
    flag = false;
    SetTopMost(f, flag);
    EXPECT_TRUE(flag); // the flag holds the call's success, not the request
    LockWindowRedraw(f, false);
    LockWindowRedraw(f, true);
    BringWindowToTop(f, false);
    EXPECT_TRUE(f.Visible());
    f.Unload();
}
