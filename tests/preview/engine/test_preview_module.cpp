// The library's shared helper routines: key filters, padding, replacement, centimetres, the OEM
// conversion and opening files and addresses with the desktop.
#include "preview/engine/Preview_Module.h"

#include "platform/runtime/CodePage.h"
#include "platform/runtime/Errors.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace platform::runtime;
using namespace Preview_Module;

namespace {

std::string str(const QString& s)
{
    return s.toStdString();
}

int errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}

} // namespace

TEST(PreviewModule, KeyFiltersKeepBackspaceAndDigits)
{
    for (int k = 0; k < 256; ++k) {
        const bool digitOrBack = k == 8 || (k >= '0' && k <= '9');
        int16_t key = int16_t(k);
        OnlyDigitsKey(key);
        EXPECT_EQ(key, digitOrBack ? k : 0) << k;
        key = int16_t(k);
        PageRangeKey(key);
        EXPECT_EQ(key, digitOrBack || k == ',' || k == '-' ? k : 0) << k;
    }
}

TEST(PreviewModule, CentimetresToTwips)
{
    struct Case {
        double cm;
        int16_t twips;
    };
    const Case cases[] = {
        {1, 567}, {0, 0}, {2.5, 1417}, {100, 0}, {57.79, 32766}, {57.8, 0},
        {-1, -567}, {-2.5, -1418}, {-57.79, -32767}, {-100, 0}, {0.001, 0}, {std::nan(""), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cmToTwips(c.cm), c.twips) << c.cm;
}

TEST(PreviewModule, Padding)
{
    struct Case {
        std::function<QString()> call;
        const char* expected;
    };
    const Case cases[] = {
        {[] { return PadRight("ab  ", 4); }, "ab  "},
        {[] { return PadRight("abcdef", 4); }, "abcd"},
        {[] { return PadRight(" ab", 5); }, " ab  "},  // leading blanks kept
        {[] { return PadRight("ab", 0); }, ""},
        {[] { return AlignRight(" ab ", 4); }, "  ab"},
        {[] { return AlignRight("abcdef", 4); }, "cdef"},
        {[] { return AlignRight("", 3); }, "   "},
        {[] { return AlignRightFill("7", 4, "0"); }, "0007"},
        {[] { return AlignRightFill("-5", 6, "0"); }, "0000-5"},
        {[] { return AlignRightFill("123456789", 4, "0"); }, "6789"},
        {[] { return AlignRightFill(" 12 ", 4, "0"); }, "0012"},
        {[] { return AlignRightFill("12", 4, "*-"); }, "**12"}, // first character of the fill
        {[] { return AlignRightFill("12", 0, "0"); }, ""},
        {[] { return RepeatString("&nbsp;", 3); }, "&nbsp;&nbsp;&nbsp;"},
        {[] { return RepeatString("&nbsp;", 0); }, ""},
        {[] { return RepeatString("&nbsp;", -3); }, ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(str(cases[i].call()), cases[i].expected) << "case " << i;

    EXPECT_EQ(errorOf([] { PadRight("ab", -1); }), 5);
    EXPECT_EQ(errorOf([] { AlignRight("ab", -1); }), 5);
    EXPECT_EQ(errorOf([] { AlignRightFill("ab", 4, ""); }), 5);
}

TEST(PreviewModule, ReplaceText)
{
    struct Case {
        const char* text;
        const char* find;
        const char* replacement;
        int32_t start, count, compare;
        const char* expected;
    };
    const Case cases[] = {
        {"a\nb\n", "\n", "", 1, -1, 0, "ab"},
        {"a\nb\n", "\n", "", 1, 1, 0, "ab\n"},
        {"aaa", "a", "b", 1, 2, 0, "bba"},
        {"aa", "a", "aa", 1, -1, 0, "aaaa"},       // replaced text is not searched again
        {"xaxa", "x", "", 3, -1, 0, "xaa"},        // from position 3 on
        {"abc", "x", "y", 1, -1, 0, "abc"},        // not found
        {"abc", "c", "y", 4, -1, 0, "abc"},        // start past the end
        {"abc", "c", "y", 99, -1, 0, "abc"},
        {"aXbx", "x", "-", 1, -1, 0, "aXb-"},      // binary comparison
        {"aXbx", "x", "-", 1, -1, 1, "a-b-"},      // text comparison
        {"page\x0c", "\x0c", "", 1, -1, 0, "page"},
        {"aaa", "a", "b", 1, 0, 0, "bbb"},         // a count never reached replaces all
        {"abc", "", "x", 1, -1, 0, "abc"},         // an empty find text changes nothing
        {"", "", "x", 1, -1, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(ReplaceText(c.text, c.find, c.replacement, c.start, c.count, c.compare)), c.expected)
            << c.text << " / " << c.find << " -> " << c.replacement;

    EXPECT_EQ(errorOf([] { ReplaceText("abc", "b", "", 0, -1, 0); }), 5);
    EXPECT_EQ(errorOf([] { ReplaceText("abc", "b", "", 1, -1, 2); }), 5);
}

TEST(PreviewModule, OemToAnsi)
{
    struct Case {
        QByteArray oem; // the line as the file holds it
        QString expected;
    };
    const Case cases[] = {
        {"\x82", "é"},                                       // é
        {"Caf\x82 \x81\x94\x84 \xE1", "Café üöä ß"},
        {"\x9B\x9C\xF8\xF1\xFD", "¢£°±²"}, // signs ANSI has
        {"\xDA\xC4\xC2\xBF", "+-++"},                                 // box drawing
        {"\xB3 \xBA", "| |"},
        {"\xC9\xCD\xBB", "+=+"},
        {"\xC3\xC5\xB4\xC0\xC1\xD9", "++++++"},
        {"\xB0\xB1\xB2\xDB", "####"},
        {"\xE0\xE3\xE4\xF7\xF3", "apS~<"},
        {"plain ASCII 123", "plain ASCII 123"},
        {"", ""},
    };
    for (const Case& c : cases)
        // The file's line reaches the loader as ANSI text, as every text read from a file does.
        EXPECT_EQ(str(OemToAnsi(fromAnsi(c.oem))), str(c.expected)) << c.oem.toHex().toStdString();

    // A character taken byte for byte from the upper half converts the same way.
    EXPECT_EQ(str(OemToAnsi(QString(QChar(0x82)))), "é");
    EXPECT_EQ(str(OemToAnsi(Chr(0x82))), "é");
    // Whatever the input, the output fits the ANSI code page.
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        all += char(b);
    for (QChar ch : OemToAnsi(fromAnsi(all)))
        EXPECT_EQ(ansiChar(uint8_t(ansiByte(ch))), ch) << int(ch.unicode());
}

class ShellOpenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = setShellLauncher([this](const ShellLaunch& l) {
            launches.push_back(l);
            return accept;
        });
        Err().Clear();
        folder = testenv::makeTempSubdir("shell");
    }
    void TearDown() override { setShellLauncher(previous); }

    QString makeFile(const QString& name, bool executable = false)
    {
        const QString path = folder + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        return path;
    }

    ShellLauncher previous;
    std::vector<ShellLaunch> launches;
    bool accept = true;
    QString folder;
};

TEST_F(ShellOpenTest, MissingFileIsFileNotFound)
{
    EXPECT_FALSE(ShellOpen(folder + "/nothing.txt", 10, "", "", "open", 0));
    EXPECT_EQ(Err().Number, 53);
    EXPECT_EQ(str(Err().Description), "File not found");
    EXPECT_EQ(str(Err().Source), "Preview.GShell");
    EXPECT_TRUE(launches.empty());

    EXPECT_FALSE(ShellOpen(folder + "/no/such/folder/x.txt", 10, "", "", "open", 0));
    EXPECT_EQ(Err().Number, 76);
    EXPECT_EQ(str(Err().Description), "Path not found");

    EXPECT_FALSE(ShellOpen("x.txt", 1, "-a", folder + "/missing", "open", 0));
    EXPECT_EQ(Err().Number, 76);
}

TEST_F(ShellOpenTest, OpensDocumentsAndAddressesWithTheDesktop)
{
    const QString doc = makeFile("readme.txt");
    EXPECT_TRUE(ShellOpen(doc, 10, "", "", "open", 0));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].url, QUrl::fromLocalFile(doc));
    EXPECT_EQ(launches[0].showCommand, 1); // without parameters and folder: a normal window
    EXPECT_EQ(Err().Number, 0);

    EXPECT_TRUE(ShellOpen("http://www.example.com/", 10, "", "", "open", 0));
    EXPECT_TRUE(ShellOpen("mailto:someone@example.com", 10, "", "", "open", 0));
    EXPECT_TRUE(ShellOpen("readme.txt", 10, "", folder, "open", 0)); // relative to the folder
    ASSERT_EQ(launches.size(), 4u);
    EXPECT_EQ(str(launches[1].url.toString()), "http://www.example.com/");
    EXPECT_EQ(str(launches[2].url.scheme()), "mailto");
    EXPECT_EQ(launches[3].url, QUrl::fromLocalFile(doc));
    EXPECT_EQ(launches[3].showCommand, 10);
}

TEST_F(ShellOpenTest, StartsProgramsHiddenWithTheirParameters)
{
    const QString program = makeFile("tool.exe", true);
    EXPECT_TRUE(ShellOpen(program, 1, "-v \"two words\"", folder, "open", 0));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(str(launches[0].program), str(program));
    EXPECT_EQ(launches[0].arguments, QStringList({"-v", "two words"}));
    EXPECT_EQ(str(launches[0].folder), str(folder));
    EXPECT_EQ(launches[0].showCommand, 0); // a name with ".EXE" runs hidden
}

TEST_F(ShellOpenTest, RefusalsMapOntoTheShellErrors)
{
    const QString doc = makeFile("report.xyz");
    accept = false;
    EXPECT_FALSE(ShellOpen(doc, 1, "", "", "open", 0));
    EXPECT_EQ(uint32_t(Err().Number), 0x80040418u + 31);
    EXPECT_EQ(str(Err().Description), "No application is associated with this file type.");
    EXPECT_EQ(str(Err().Source), "Preview.GShell");

    accept = true;
    EXPECT_FALSE(ShellOpen(doc, 1, "", "", "print", 0)); // no verb but opening here
    EXPECT_EQ(uint32_t(Err().Number), 0x80040418u + 31);

    accept = false;
    const QString program = makeFile("broken", true);
    EXPECT_FALSE(ShellOpen(program, 1, "", "", "open", 0));
    EXPECT_EQ(uint32_t(Err().Number), 0x80040418u + 11);
    EXPECT_EQ(str(Err().Description), "The executable file is invalid or corrupt");

    EXPECT_FALSE(ShellOpen("", 1, "", "", "open", 0));
    EXPECT_EQ(Err().Number, 53);
}
