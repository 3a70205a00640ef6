#include "planner/core/clsRecentFiles.h"
#include "platform/runtime/Settings.h"

#include <gtest/gtest.h>

using namespace planner;
using platform::runtime::GetSetting;

namespace {
struct FakeMenu : RecentFilesMenu {
    bool blank = false;
    bool visible[5] = {};
    QString caption[5];
    void setBlankVisible(bool v) override { blank = v; }
    void setLastUsed(int i, bool v, const QString& c) override
    {
        visible[i] = v;
        if (v)
            caption[i] = c;
    }
    QStringList shown() const
    {
        QStringList out;
        for (int i = 0; i < 5; ++i)
            if (visible[i])
                out << caption[i];
        return out;
    }
};
QString stored(int i) { return GetSetting("Kestrane Pro", "LastOpened", QString::number(i), "<none>"); }
} // namespace

TEST(RecentFiles, MostRecentFirstAndFiveShown)
{
    FakeMenu menu;
    clsRecentFiles list;
    list.GetSetting(menu);
    EXPECT_FALSE(menu.blank);

    for (QString f : {"/p/a.fwp", "/p/b.fwp", "/p/c.fwp"})
        list.SetFirst(menu, f);
    EXPECT_EQ(menu.shown(), QStringList({"/p/c.fwp", "/p/b.fwp", "/p/a.fwp"}));

    // The third entry moves to the top; the others keep their order.
    list.SetFirst(menu, "/p/a.fwp");
    EXPECT_EQ(menu.shown(), QStringList({"/p/a.fwp", "/p/c.fwp", "/p/b.fwp"}));

    // Letter case makes another file.
    list.SetFirst(menu, "/p/A.fwp");
    for (QString f : {"/p/d.fwp", "/p/e.fwp"})
        list.SetFirst(menu, f);
    EXPECT_EQ(menu.shown(), QStringList({"/p/e.fwp", "/p/d.fwp", "/p/A.fwp", "/p/a.fwp", "/p/c.fwp"}));
    EXPECT_EQ(list.entries().size(), 6u);  // the sixth stays in memory only
    EXPECT_EQ(stored(0), "/p/e.fwp");
    EXPECT_EQ(stored(4), "/p/c.fwp");
    EXPECT_EQ(stored(5), "<none>");

    // A new list reads back what was stored.
    FakeMenu menu2;
    clsRecentFiles again;
    again.GetSetting(menu2);
    EXPECT_EQ(menu2.shown(), menu.shown());
    EXPECT_TRUE(menu2.blank);
}

TEST(RecentFiles, RemovingTheOnlyEntryHidesEverythingAndDeletesTheKeys)
{
    FakeMenu menu;
    clsRecentFiles list;
    list.SetFirst(menu, "/p/only.fwp");
    EXPECT_TRUE(menu.blank);
    list.Remove(menu, "/p/only.fwp");
    EXPECT_FALSE(menu.blank);
    EXPECT_TRUE(menu.shown().isEmpty());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(stored(i), "<none>");
}
