#include "platform/runtime/Format.h"

#include "platform/runtime/Conversions.h"
#include "test_variant_support.h"

using namespace platform::runtime;

namespace {

struct Case {
    Variant value;
    const char* format;
    const char* expected;
};

void check(std::initializer_list<Case> cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.expected))
            << "format \"" << c.format << "\" of " << (c.value.isNull() ? QString("Null") : CStr(c.value)).toStdString();
}

const OleDate sample = OleDate::fromDateTime(QDate(2024, 1, 15), QTime(14, 5, 9));   // a Monday

} // namespace

class FormatTest : public runtimetest::LocaleTest {};

TEST_F(FormatTest, NamedNumberFormatsUnderEnUs)
{
    use("en_US");
    check({
        {1234.5, "Currency", "$1,234.50"},
        {-1234.5, "Currency", "($1,234.50)"},
        {Currency(0.005), "currency", "$0.01"},
        {"1234.5", "CURRENCY", "$1,234.50"},
        {1234.5, "Fixed", "1234.50"},
        {0.5, "Fixed", "0.50"},
        {1234567.891, "Standard", "1,234,567.89"},
        {-1234.567, "standard", "-1,234.57"},
        {0, "Standard", "0.00"},
        {0.1234, "Percent", "12.34%"},
        {1234.5, "Scientific", "1.23E+03"},
        {0.000123, "Scientific", "1.23E-04"},
        {1234.5, "General Number", "1234.5"},
        {"1,234.5", "General Number", "1234.5"},
        {"1/15/2024", "General Number", "45306"},
        {true, "General Number", "-1"},
        {0, "Yes/No", "No"},
        {5, "yes/no", "Yes"},
        {true, "Yes/No", "Yes"},
        {"0", "Yes/No", "No"},
        {0.1, "True/False", "True"},
        {0, "On/Off", "Off"},
        {"abc", "Standard", "abc"},
        {"abc", "Yes/No", "abc"},
    });
}

TEST_F(FormatTest, NamedNumberFormatsUnderDeDe)
{
    use("de_DE");
    check({
        {1234.5, "Currency", "1.234,50 €"},
        {-1234.5, "Currency", "-1.234,50 €"},
        {"1234,5", "currency", "1.234,50 €"},
        {1234.5, "Fixed", "1234,50"},
        {1234567.891, "Standard", "1.234.567,89"},
        {0.1234, "Percent", "12,34%"},
        {1234.5, "General Number", "1234,5"},
        {"1,5", "0.00", "1,50"},
        {3.14159, "0.00", "3,14"},
    });
}

TEST_F(FormatTest, NamedDateFormats)
{
    use("en_US");
    check({
        {sample, "General Date", "1/15/2024 2:05:09 PM"},
        {sample, "Long Date", "Monday, January 15, 2024"},
        {sample, "Medium Date", "15-Jan-24"},
        {sample, "short date", "1/15/2024"},
        {sample, "Long Time", "2:05:09 PM"},
        {sample, "Medium Time", "02:05 PM"},
        {sample, "Short Time", "14:05"},
        {"1/15/2024", "Long Date", "Monday, January 15, 2024"},
        {"abc", "Short Date", "abc"},
    });
    use("de_DE");
    check({
        {sample, "General Date", "15.01.2024 14:05:09"},
        {sample, "Long Date", "Montag, 15. Januar 2024"},
        {sample, "Short Date", "15.01.2024"},
        {sample, "Long Time", "14:05:09"},
        {sample, "Short Time", "14:05"},
    });
}

TEST_F(FormatTest, NumberPatterns)
{
    use("en_US");
    check({
        {3.14159, "0.00", "3.14"},
        {2.675, "0.00", "2.68"},          // Format rounds the decimal form, halves away from zero
        {0.125, "0.00", "0.13"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {Currency(1.5), "0", "2"},
        {7, "000", "007"},
        {0, "#", ""},
        {0.5, "#.##", ".5"},
        {1, "0.##", "1."},
        {1.5, "0.##", "1.5"},
        {12.5, ".00", "12.50"},
        {1234567, "#,##0", "1,234,567"},
        {123, "#,##0", "123"},
        {1234567, "#,##0,", "1,235"},
        {0.256, "0%", "26%"},
        {12345, "0.00E+00", "1.23E+04"},
        {0.00012345, "0.00E-00", "1.23E-04"},
        {12345, "0.0e+0", "1.2e+4"},
        {5551234567.0, "(###) ###-####", "(555) 123-4567"},
        {5, "\\$0.00", "$5.00"},
        {5, "\"Total: \"0", "Total: 5"},
        {-5, "$#,##0.00;($#,##0.00)", "($5.00)"},
        {5, "$#,##0.00;($#,##0.00)", "$5.00"},
        {0, "0.00;-0.00;\"zero\"", "zero"},
        {-1, "0.00;;\"zero\"", "-1.00"},
        {-0.001, "0.00", "0.00"},
        {true, "0", "-1"},
        {CSng(16.66), "0.00", "16.66"},
        {"12.5", "0.00", "12.50"},
        {"abc", "0.00", "abc"},
        {OleDate(45306.5), "0.0", "45306.5"},
        {Variant::null(), "0.00", ""},
        {Variant::null(), "0;0;0;\"none\"", "none"},
    });
    use("de_DE");
    check({
        {1234567.5, "#,##0.00", "1.234.567,50"},
        {0.5, "0.0%", "50,0%"},
    });
}

TEST_F(FormatTest, TextPatterns)
{
    use("en_US");
    check({
        {"ab", "@@@@@", "   ab"},
        {"ab", "!@@@@@", "ab   "},
        {"ab", "&&&&&", "ab"},
        {"abcdef", "@@@", "abcdef"},      // a longer text is kept whole
        {"abcdef", "!@@@", "abcdef"},
        {"abc", ">@", "ABC"},
        {"ABC", "<&&&", "abc"},
        {"abcd", "&&-&&", "ab-cd"},
        {12.5, "@@@@@@", "  12.5"},
        {"", "@;\"empty\"", "empty"},
        {Variant::null(), "@;\"none\"", "none"},
    });
}

TEST_F(FormatTest, DatePatterns)
{
    use("en_US");
    check({
        {sample, "YYYY/MM/DD", "2024/01/15"},
        {sample, "yyyy-mm-dd", "2024-01-15"},
        {sample, "dd/mm/yyyy hh:nn:ss", "15/01/2024 14:05:09"},
        {sample, "d mmmm yyyy", "15 January 2024"},
        {sample, "ddd dd mmm yy", "Mon 15 Jan 24"},
        {sample, "dddd", "Monday"},
        {sample, "h:mm AM/PM", "2:05 PM"},
        {sample, "hh:mm:ss am/pm", "02:05:09 pm"},
        {sample, "h:nn a/p", "2:05 p"},
        {sample, "h:n:s", "14:5:9"},
        {sample, "mmm-yy", "Jan-24"},
        {sample, "\"Q\"q w ww y", "Q1 2 3 15"},
        {45306, "yyyy-mm-dd", "2024-01-15"},
        {"1/15/2024", "YYYY/MM/DD", "2024/01/15"},
        {"abc", "YYYY/MM/DD", "abc"},
    });
    use("de_DE");
    check({
        {sample, "YYYY/MM/DD", "2024.01.15"},     // "/" is the locale's date separator
        {sample, "dd mmmm yyyy", "15 Januar 2024"},
        {sample, "dddd", "Montag"},
        {sample, "ddd d mmm", "Mo 15 Jan"},
        {OleDate::fromDateTime(QDate(2024, 3, 1)), "Medium Date", "01-Mär-24"},
    });
}

TEST_F(FormatTest, NoFormatIsTheDefaultText)
{
    use("en_US");
    EXPECT_EQ(Format(5.5), "5.5");
    EXPECT_EQ(Format(Variant::null()), "");
    EXPECT_EQ(Format(true), "True");
    EXPECT_EQ(Format(sample), "1/15/2024 2:05:09 PM");
}
