// Translation of tagged interface texts, from the string table and from the replacement list.
#include "preview/engine/Preview_Module.h"
#include "preview/engine/Traduct_Module.h"

#include <gtest/gtest.h>

namespace {

std::string str(const QString& s)
{
    return s.toStdString();
}

} // namespace

TEST(TranslateText, TranslatesFromTheStringTableOfTheCurrentLanguage)
{
    struct Case {
        int32_t base;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {0, "Page@5", "Page"},
        {3000, "Page@5", "Seite"},
        {8000, "Page@5", "Oldal"},
        {9000, "Page@5", "Sayfa"},
        {9000, "Custom button@72", "Custom button"},      // no Turkish 72
        {9000, "Print Preview@0", "Baský ön Ýzleme"},
        {1000, "Custom button@72", "Boutton customizable"},
        {0, "Label2", "Label2"},                          // no tag
        {3000, "Label2", "Label2"},
        {0, "a@b@5", "a@b@5"},                            // the tail "b@5" is no number
        {0, "Mail@home@5", "Mail@home@5"},
        {0, "x@", "x@"},                                  // empty tail
        {0, "Seven@7", "Seven"},                          // number without an entry
        {3000, "Seven@7", "Seven"},
        {0, "Big@99999999999", "Big"},                    // too large for 32 bits: no entry
        {0, "Minus@-5", "Minus"},
        {0, "@5", "Page"},                                // empty English form, the entry exists
        {0, "&Find What : @60", "&Find What :"},
        {3000, "&Find What : @60", "&Suchen nach :"},
        {0, "Quit@ 4 ", "&Quit"},                         // blanks around the number
        {0, "Zoom@2.5", "&Zoom"},                         // halves to even: 2
        {0, "Quit@3.5", "&Quit"},                         // halves to even: 4
        {0, "Wait@35", "Please wait : Reading file"},
        {2000, "Wait@35", "Espere  : Cargando archivo"},  // inner blanks kept
        {0, "Setup@12", "Print Setup"},
    };
    for (const Case& c : cases) {
        Traduct_Module::nLanguageBase = c.base;
        EXPECT_EQ(str(Traduct_Module::TranslateText(QString::fromUtf8(c.text))), c.expected)
            << c.text << " in base " << c.base;
    }
}

TEST(TranslateText, MissingEntryKeepsTheEnglishFormWithItsBlanks)
{
    // With the replacement list switched on but empty, every lookup misses.
    Traduct_Module::bModifyInterfaceText = true;
    EXPECT_EQ(str(Traduct_Module::TranslateText("&Find What : @60")), "&Find What : ");
    EXPECT_EQ(str(Traduct_Module::TranslateText(" Page @5")), " Page ");
    EXPECT_EQ(str(Traduct_Module::TranslateText("@5")), "");
}

TEST(TranslateText, ReplacementListIsUsedWhileTheLanguageIsEnglish)
{
    Preview_Module::LoadInterfaceTexts();
    Traduct_Module::bModifyInterfaceText = true;
    EXPECT_EQ(str(Traduct_Module::TranslateText("Page@5")), "Page");

    auto& col = Preview_Module::colInterfaceTexts();
    col.Remove("ID5");
    col.Add("  Seite ", "ID5");
    EXPECT_EQ(str(Traduct_Module::TranslateText("Page@5")), "Seite"); // trimmed

    // The list holds English keys only: in French every lookup misses.
    Traduct_Module::nLanguageBase = 1000;
    EXPECT_EQ(str(Traduct_Module::TranslateText("Page@5")), "Page");
    EXPECT_EQ(str(Traduct_Module::TranslateText("Please wait : Reading file@35")), "Please wait : Reading file");

    // Switched off again, the string table answers.
    Traduct_Module::bModifyInterfaceText = false;
    EXPECT_EQ(str(Traduct_Module::TranslateText("Please wait : Reading file@35")), "Attendez SVP : Lecture fichier");
}

TEST(LoadInterfaceTexts, FillsTheListOnceWithTheTextsOfTheLanguageInForce)
{
    auto& col = Preview_Module::colInterfaceTexts();
    Preview_Module::LoadInterfaceTexts();
    ASSERT_EQ(col.Count(), 71); // 0..72 without 7 and 52
    EXPECT_EQ(str(col.Item("ID0")), "Print Preview");
    EXPECT_EQ(str(col.Item(1)), "Print Preview");
    EXPECT_EQ(str(col.keyAt(8)), "ID8"); // 7 left out
    EXPECT_EQ(str(col.Item("ID72")), "Custom button");
    EXPECT_FALSE(col.Exists("ID7"));
    EXPECT_FALSE(col.Exists("ID52"));

    // A second call adds nothing, whatever the language is by then.
    Traduct_Module::nLanguageBase = 3000;
    Preview_Module::LoadInterfaceTexts();
    EXPECT_EQ(col.Count(), 71);
    EXPECT_FALSE(col.Exists("ID3005"));
}

TEST(LoadInterfaceTexts, FirstCallInAnotherLanguageKeysTheTextsWithItsBase)
{
    Traduct_Module::nLanguageBase = 9000;
    Preview_Module::LoadInterfaceTexts();
    auto& col = Preview_Module::colInterfaceTexts();
    EXPECT_EQ(col.Count(), 70); // no Turkish 72
    EXPECT_EQ(str(col.Item("ID9005")), "Sayfa");
    EXPECT_FALSE(col.Exists("ID9072"));
    EXPECT_FALSE(col.Exists("ID5"));
}
