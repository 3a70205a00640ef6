#include "platform/win32/kernel32.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

using namespace platform::win32;

TEST(MulDiv, RoundsHalvesAwayFromZeroAndFailsWithMinusOne)
{
    struct Case { int32_t a, b, c, expected; };
    const Case cases[] = {
        {10, 3, 2, 15},  {1, 1, 2, 1},     {-1, 1, 2, -1},   {1, -1, 2, -1},  {-1, -1, 2, 1},
        {1, 1, -2, -1},  {2, 1, 3, 1},     {1, 1, 3, 0},     {-2, 1, 3, -1},  {5, 7, 0, -1},
        {12, 96, 72, 16}, {12, 600, 72, 100}, {INT_MAX, 2, 2, INT_MAX}, {INT_MAX, 2, 1, -1},
        {INT_MIN, 1, 1, INT_MIN}, {INT_MIN, -1, 1, -1}, {0, 0, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(GetVersionExA, ReportsWindowsNt4ServicePack6)
{
    OSVERSIONINFOA info;
    std::memset(&info, 0x55, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_NE(GetVersionExA(&info), 0);
    EXPECT_EQ(info.dwMajorVersion, 4u);
    EXPECT_EQ(info.dwMinorVersion, 0u);
    EXPECT_EQ(info.dwBuildNumber, 1381u);
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_STREQ(info.szCSDVersion, "Service Pack 6");
    EXPECT_EQ(info.szCSDVersion[127], 0);

    info.dwOSVersionInfoSize = 100;
    EXPECT_EQ(GetVersionExA(&info), 0);
    EXPECT_EQ(GetVersionExA(nullptr), 0);
}

TEST(lstrcpyA, CopiesIntoCharactersAndIntoTextBuffers)
{
    char target[8] = "xxxxxxx";
    EXPECT_EQ(lstrcpyA(target, "abc"), target);
    EXPECT_EQ(std::memcmp(target, "abc\0xxx", 8), 0);
    EXPECT_EQ(lstrcpyA(nullptr, "abc"), nullptr);

    QString buffer(6, QLatin1Char('-'));
    lstrcpyA(buffer, "abc");
    EXPECT_EQ(buffer, QString::fromLatin1("abc\0--", 6));
    lstrcpyA(buffer, "longer text");
    EXPECT_EQ(buffer, "longer text");
}

TEST(GetTempFileNameA, GivenNumberNamesWithoutCreating)
{
    const QString dir = testenv::makeTempSubdir("tmpnames");
    QString name;
    EXPECT_EQ(GetTempFileNameA(dir, "fw", 0x1A2B, name), 0x1A2Bu);
    EXPECT_EQ(name, dir + "/fw1A2B.tmp");
    EXPECT_FALSE(QFile::exists(name));
    EXPECT_EQ(GetTempFileNameA(dir + "/", "abcdef", 0x12345, name), 0x2345u);
    EXPECT_EQ(name, dir + "/abc2345.tmp");
    QString shortName;
    EXPECT_EQ(GetTempFileNameA(dir, "fw", 0xA, shortName), 0xAu);
    EXPECT_EQ(shortName, dir + "/fwA.tmp");
    // Into a buffer of 255 characters, as the planner passes it: the path up to the first NUL.
    QString buffer(255, QChar(0));
    GetTempFileNameA(dir, "fw", 0x1A, buffer);
    EXPECT_EQ(buffer.size(), 255);
    EXPECT_EQ(buffer.left(buffer.indexOf(QChar(0))), dir + "/fw1A.tmp");
}

TEST(GetTempFileNameA, NumberZeroCreatesANewEmptyFileEachTime)
{
    const QString dir = testenv::makeTempSubdir("tmpfiles");
    const QRegularExpression pattern("^fw[0-9A-F]{1,4}\\.tmp$");
    QSet<QString> seen;
    for (int i = 0; i < 40; ++i) {
        QString name;
        const uint32_t unique = GetTempFileNameA(dir, "fw", 0, name);
        ASSERT_NE(unique, 0u);
        EXPECT_EQ(name, dir + "/fw" + QString::number(unique, 16).toUpper() + ".tmp");
        EXPECT_TRUE(pattern.match(QFileInfo(name).fileName()).hasMatch()) << name.toStdString();
        EXPECT_EQ(QFileInfo(name).size(), 0);
        seen.insert(name);
    }
    EXPECT_EQ(seen.size(), 40);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 40);
}

TEST(GetTempFileNameA, SkipsExistingFilesAndKeepsThem)
{
    const QString dir = testenv::makeTempSubdir("tmpclash");
    QString first;
    const uint32_t n = GetTempFileNameA(dir, "fw", 0, first);
    ASSERT_NE(n, 0u);
    // Occupy the next numbers the search would try.
    QStringList occupied;
    for (uint32_t k = 1; k <= 3; ++k) {
        const uint32_t next = (n + k - 1) % 0xFFFF + 1;
        QString name;
        GetTempFileNameA(dir, "fw", next, name);
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
        occupied.append(name);
    }
    QString second;
    ASSERT_NE(GetTempFileNameA(dir, "fw", 0, second), 0u);
    EXPECT_FALSE(occupied.contains(second));
    EXPECT_NE(second, first);
    for (const QString& name : occupied) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "keep");
    }
}

TEST(GetTempFileNameA, FailsInAFolderThatDoesNotExist)
{
    const QString dir = testenv::tempDir() + "/missing";
    QString name = "unchanged";
    EXPECT_EQ(GetTempFileNameA(dir, "fw", 0, name), 0u);
    EXPECT_EQ(name, "unchanged");
    EXPECT_FALSE(QDir(dir).exists());
}
