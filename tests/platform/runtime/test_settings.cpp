#include "platform/runtime/Errors.h"
#include "platform/runtime/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"

using namespace platform::runtime;

namespace {
using Pairs = QList<QPair<QString, QString>>;
const QString kApp = QStringLiteral("Kestrane Pro");
} // namespace

TEST(Settings, SaveGetDefaultAndCaseOfNames)
{
    EXPECT_EQ(GetSetting(kApp, "Recent", "File0", "none"), "none");
    EXPECT_EQ(GetSetting(kApp, "Recent", "File0"), "");

    SaveSetting(kApp, "Recent", "File0", "/home/u/plan one.kst");
    SaveSetting(kApp, "Recent", "File1", "b");
    EXPECT_EQ(GetSetting(kApp, "Recent", "File0", "none"), "/home/u/plan one.kst");
    // Application, section and key compare without regard to case.
    EXPECT_EQ(GetSetting("KESTRANE pro", "RECENT", "file0"), "/home/u/plan one.kst");
    SaveSetting(kApp, "recent", "FILE1", "c");
    EXPECT_EQ(GetAllSettings(kApp, "Recent"), (Pairs{{"File0", "/home/u/plan one.kst"}, {"File1", "c"}}));

    // One file per application under the configuration folder, named after the application.
    const QString file = settingsFile(kApp);
    EXPECT_EQ(file, qEnvironmentVariable("XDG_CONFIG_HOME") + "/kestrane/settings/Kestrane Pro.ini");
    EXPECT_TRUE(QFileInfo::exists(file));
    // Another application does not see these.
    EXPECT_EQ(GetSetting("Preview", "Recent", "File0", "-"), "-");
    EXPECT_TRUE(GetAllSettings(kApp, "Missing").isEmpty());
}

TEST(Settings, AnyTextSurvivesTheFile)
{
    const QStringList texts = {
        "  leading and trailing  ", "a=b=c", "line\nbreak\r\nand\ttab", "back\\slash\\n", "[not a section]",
        ";not a comment", QString::fromUtf8("Prêt 中文"), ""};
    for (int i = 0; i < texts.size(); ++i)
        SaveSetting("App/With:odd.chars", "Sec]tion", texts[i] + QString::number(i), texts[i]);
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(GetSetting("App/With:odd.chars", "Sec]tion", texts[i] + QString::number(i), "?"), texts[i]) << i;
    EXPECT_EQ(GetAllSettings("App/With:odd.chars", "Sec]tion").size(), texts.size());
    EXPECT_EQ(QFileInfo(settingsFile("App/With:odd.chars")).fileName(), "App%2FWith:odd.chars.ini");
}

TEST(Settings, DeleteKeySectionAndApplication)
{
    // Deleting what is not there is no failure.
    EXPECT_NO_THROW(DeleteSetting("Nobody", "S", "K"));
    EXPECT_NO_THROW(DeleteSetting("Nobody"));

    SaveSetting(kApp, "A", "k1", "1");
    SaveSetting(kApp, "A", "k2", "2");
    SaveSetting(kApp, "B", "k1", "x");
    EXPECT_NO_THROW(DeleteSetting(kApp, "A", "missing"));
    EXPECT_NO_THROW(DeleteSetting(kApp, "Missing"));
    DeleteSetting(kApp, "a", "K1");
    EXPECT_EQ(GetAllSettings(kApp, "A"), (Pairs{{"k2", "2"}}));
    DeleteSetting(kApp, "A");
    EXPECT_TRUE(GetAllSettings(kApp, "A").isEmpty());
    EXPECT_EQ(GetSetting(kApp, "B", "k1"), "x");
    DeleteSetting(kApp);
    EXPECT_EQ(GetSetting(kApp, "B", "k1", "gone"), "gone");
    EXPECT_FALSE(QFileInfo::exists(settingsFile(kApp)));
}

TEST(Settings, EmptyNamesAndUnwritableStore)
{
    for (auto f : {std::function<void()>([] { SaveSetting("", "S", "K", "v"); }),
                   std::function<void()>([] { SaveSetting("A", "", "K", "v"); }),
                   std::function<void()>([] { SaveSetting("A", "S", "", "v"); })}) {
        try {
            f();
            ADD_FAILURE() << "no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), errInvalidCall);
        }
    }
    // A store that cannot be written reports the failure instead of losing the value quietly: here
    // a file stands where the store's folder belongs.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    const QString home = testenv::makeTempSubdir("blocked");
    QFile blocker(home + "/kestrane");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_CONFIG_HOME", home.toUtf8());
    try {
        SaveSetting("A", "S", "K", "v");
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), errPathFileAccess);
    }
    EXPECT_EQ(GetSetting("A", "S", "K", "none"), "none");
    qputenv("XDG_CONFIG_HOME", saved);
}

// A line of the store's file without a name ("=v") names no setting: it is not listed, and the other
// settings of its section read as before.
TEST(Settings, ALineWithoutANameIsNoSetting)
{
    QDir().mkpath(settingsFolder());
    QFile f(settingsFile(kApp));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[A]\n=v\nk=w\n");
    f.close();
    EXPECT_EQ(GetAllSettings(kApp, "A"), (Pairs{{"k", "w"}}));
    EXPECT_EQ(GetSetting(kApp, "A", "k"), "w");
}

TEST(Settings, PlatformSettingsShareTheStore)
{
    EXPECT_EQ(platformSetting("Printing", "PdfFolder", "/default"), "/default");
    setPlatformSetting("Printing", "PdfFolder", "/tmp/jobs");
    EXPECT_EQ(platformSetting("printing", "pdffolder"), "/tmp/jobs");
    EXPECT_EQ(GetSetting(kPlatformSettingsApp, "Printing", "PdfFolder"), "/tmp/jobs");
}
