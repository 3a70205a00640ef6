#include "platform/runtime/App.h"
#include "platform/runtime/DoEvents.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/Timer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTime>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform::runtime;

TEST(App, PathNameAndTitle)
{
    AppObject app;
    EXPECT_EQ(app.Path(), QCoreApplication::applicationDirPath());
    EXPECT_FALSE(app.Path().endsWith('/'));
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    EXPECT_EQ(app.EXEName(), exe);
    EXPECT_EQ(app.Title(), exe);
    app.setPath("/opt/kestrane/");
    EXPECT_EQ(app.Path(), "/opt/kestrane");
    app.setPath("/");
    EXPECT_EQ(app.Path(), "/");
    AppObject preview("Preview", 3, 5, 16);
    EXPECT_EQ(preview.Title(), "Preview");
    EXPECT_EQ(preview.Minor, 5);
    EXPECT_EQ(&App(), &App());
}

TEST(App, DoEventsRunsPendingEventsAndCountsForms)
{
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    EXPECT_EQ(DoEvents(), 0);
    EXPECT_TRUE(ran);
    setOpenFormsCounter([] { return 2; });
    EXPECT_EQ(DoEvents(), 2);
    setOpenFormsCounter({});
}

TEST(App, TimerIsSecondsSinceMidnight)
{
    const float before = float(QTime::currentTime().msecsSinceStartOfDay()) / 1000.0f;
    const float t = Timer();
    EXPECT_GE(t, 0.0f);
    EXPECT_LT(t, 86400.0f);
    // Allow for midnight passing between the two readings.
    EXPECT_TRUE(t - before < 1.0f || before > 86399.0f);
}

TEST(App, StringTableResources)
{
    try {
        LoadResString(5);
        ADD_FAILURE() << "no error without a table";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), errResourceNotFound);
    }
    registerStringTable("Preview", QHash<int, QString>{{5, "Page"}, {1005, "Page (fr)"}});
    registerStringTable("Other", [](int id) { return id == 1 ? QStringLiteral("one") : QString(); });
    EXPECT_EQ(LoadResString(5), "Page");          // the first table is the default one
    EXPECT_EQ(LoadResString(1005, "preview"), "Page (fr)");
    EXPECT_EQ(LoadResString(1, "Other"), "one");
    EXPECT_FALSE(StringTable::find(2, "Other"));
    try {
        LoadResString(73);
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), errResourceNotFound);
        EXPECT_EQ(e.description(), "Resource with identifier '73' not found");
    }
}
