#include "platform/runtime/Errors.h"
#include "platform/scripting/RegExp.h"

#include <gtest/gtest.h>

using namespace platform::scripting;
using platform::runtime::RuntimeError;

TEST(RegExp, PostedFieldLookupWithSubMatches)
{
    // The form-field lookup of the planner: case ignored, value in the second group.
    RegExp re;
    re.IgnoreCase = true;
    re.Pattern = "([\\?&])*" + QString("pledge") + "=([^&]*)";
    const QString posted = "startMonth=3&PLEDGE=150%2C00&liquidationplan=1";
    const MatchCollection m = re.Execute(posted);
    ASSERT_EQ(m.Count(), 1);
    EXPECT_EQ(m.Item(0).Value, "&PLEDGE=150%2C00");
    EXPECT_EQ(m.Item(0).FirstIndex, 12);
    EXPECT_EQ(m.Item(0).Length, 16);
    ASSERT_EQ(m.Item(0).SubMatches.Count(), 2);
    EXPECT_EQ(m.Item(0).SubMatches.Item(0), "&");
    EXPECT_EQ(m.Item(0).SubMatches(1), "150%2C00");

    // At the very start no separator precedes: the first group took no part and reads as empty.
    re.Pattern = "([\\?&])*startmonth=([^&]*)";
    const Match first = re.Execute(posted).Item(0);
    EXPECT_TRUE(first.SubMatches(0).isNull());
    EXPECT_EQ(first.SubMatches(1), "3");
    // Not anchored: "plan" also finds the tail of "liquidationplan".
    re.Pattern = "([\\?&])*plan=([^&]*)";
    EXPECT_EQ(re.Execute(posted)[0].SubMatches[1], "1");
    re.IgnoreCase = false;
    re.Pattern = "([\\?&])*Pledge=([^&]*)";
    EXPECT_FALSE(re.Test(posted));
    EXPECT_EQ(re.Execute(posted).Count(), 0);

    try {
        m.Item(1);
        ADD_FAILURE();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 5);
    }
}

TEST(RegExp, GlobalReplaceAndSyntaxDifferences)
{
    RegExp re;
    re.Pattern = "(\\w+)@(\\w+)";
    EXPECT_EQ(re.Replace("a@b c@d", "$2#$1"), "b#a c@d");
    re.Global = true;
    EXPECT_EQ(re.Replace("a@b c@d", "$2#$1"), "b#a d#c");
    EXPECT_EQ(re.Replace("a@b", "[$&|$$|$3|$`|$']"), "[a@b|$|$3||]");
    EXPECT_EQ(re.Execute("a@b c@d e").Count(), 2);

    re.Pattern = "a*";
    const MatchCollection empties = re.Execute("baaa");
    ASSERT_EQ(empties.Count(), 3);
    EXPECT_EQ(empties[1].Value, "aaa");
    EXPECT_EQ(empties[1].FirstIndex, 1);

    struct Case { const char* pattern; bool multiline; const char* text; bool matches; };
    const Case cases[] = {
        {"^b", false, "a\nb", false},
        {"^b", true, "a\nb", true},
        {"^b", true, "a\rb", true},    // CR ends a line too
        {"a$", false, "a\n", false},   // "$" is the end of the text only
        {"a$", true, "a\nb", true},
        {"a.b", false, "a\rb", false}, // "." stops at any line terminator
        {"a.b", false, "a-b", true},
        {"a[^]b", false, "a\nb", true},
        {"a[]b", false, "ab", false},
        {"\\u00e9", false, "caf\u00e9", true},
        {"\\Aa", false, "Aa", true},   // an escaped letter without meaning is the letter
        {"\\x41", false, "A", true},
        {"[[a]+", false, "[a", true},
    };
    for (const Case& c : cases) {
        RegExp r;
        r.Pattern = QString::fromUtf8(c.pattern);
        r.Multiline = c.multiline;
        EXPECT_EQ(r.Test(QString::fromUtf8(c.text)), c.matches) << c.pattern << " on " << c.text;
    }

    RegExp bad;
    bad.Pattern = "(unclosed";
    try {
        bad.Test("x");
        ADD_FAILURE();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), errRegExpSyntax);
    }
}
