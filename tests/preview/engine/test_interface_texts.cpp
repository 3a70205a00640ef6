// The interface-text table: complete in every language, the shipped rows exact, and every text
// fit for the ANSI code page the windows show it in.
#include "preview/resources/InterfaceTexts.h"

#include "platform/runtime/CodePage.h"

#include <gtest/gtest.h>

#include <map>

using namespace platform::runtime;

namespace {

const char* const kLanguages[] = {"English", "French", "Spanish", "German", "Dutch",
                                  "Italian", "Danish", "Portuguese", "Hungarian", "Turkish"};

// The English texts that hosts and windows rely on, by string number.
const std::map<int32_t, QString> kEnglish = {
    {0, "Print Preview"}, {1, "&Unzoom"}, {2, "&Zoom"}, {3, "&Print"}, {4, "&Quit"}, {5, "Page"},
    {6, "About"}, {8, "Dri&ves :"}, {9, "&Directories :"}, {10, "List Files of &Type :"},
    {11, "File &Name :"}, {12, "Print Setup"}, {13, "Copies"}, {14, "Number of &copies"},
    {15, "Orientation"}, {16, "L&andscape"}, {17, "P&ortrait"}, {18, "Paper"}, {19, "&Source"},
    {20, "Si&ze"}, {21, "Page range"}, {22, "&All"}, {23, "Curr&ent page"},
    {24, "Enter page numbers and/or page ranges separated by commas.  For example: 1,3,5-12"},
    {25, "Printer"}, {26, "Print to fi&le"}, {27, "&Name"}, {28, "Paper from the upper bin"},
    {29, "Paper from the lower bin"}, {30, "Paper from the middle bin"},
    {31, "Manual insertion of each sheet"}, {32, "Envelopes from the envelope feeder"},
    {33, "Paper from the current default bin"}, {34, "Please wait"}, {35, "Please wait : Reading file"},
    {36, "Change the current page"}, {37, "Display the first page"}, {38, "Display the previous page"},
    {39, "Display the next page"}, {40, "Display the last page"}, {41, "Make an unzoom of the document"},
    {42, "Make a zoom of the document"}, {43, "Print the document"}, {44, "Exit the preview display"},
    {45, "&Ok"}, {46, "&Cancel"}, {47, "Select File"}, {48, "Pa&ges"}, {49, "Structured file"},
    {50, "Text file"}, {51, "Printing..."}, {53, "Double click to choose the page"}, {54, "Page Width"},
    {55, "Whole Page"}, {56, "Two Pages"}, {57, "Zoom control"}, {58, "&Find"}, {59, "Find"},
    {60, "&Find What :"}, {61, "Search"}, {62, "Current &Page"}, {63, "&All pages"},
    {64, "Find Whole Word &Only"}, {65, "Match Ca&se"}, {66, "Find &Next"}, {67, "Not found"},
    {68, "Find text in the document"}, {69, "Please wait : Printing"}, {70, "HTML file"},
    {71, "Bitmap file"}, {72, "Custom button"},
};

QString entryOr(int64_t id, const QString& missing = QStringLiteral("<none>"))
{
    return InterfaceTexts::entry(id).value_or(missing);
}

std::string str(const QString& s)
{
    return s.toStdString();
}

} // namespace

TEST(InterfaceTexts, EnglishTextsAreExactlyTheShippedOnes)
{
    for (int32_t n = 0; n <= InterfaceTexts::kLastStringNumber; ++n) {
        auto it = kEnglish.find(n);
        if (it == kEnglish.end()) {
            EXPECT_FALSE(InterfaceTexts::entry(n)) << "string " << n << " has no English text";
        } else {
            EXPECT_EQ(str(entryOr(n)), str(it->second)) << "string " << n;
        }
    }
}

TEST(InterfaceTexts, EveryLanguageHasEveryEnglishNumberButTurkish72)
{
    for (size_t lang = 0; lang < InterfaceTexts::kLanguageBases.size(); ++lang) {
        const int32_t base = InterfaceTexts::kLanguageBases[lang];
        for (int32_t n = 0; n <= InterfaceTexts::kLastStringNumber; ++n) {
            const bool expected = kEnglish.count(n) && !(base == 9000 && n == 72);
            const std::optional<QString> text = InterfaceTexts::entry(base + n);
            EXPECT_EQ(bool(text), expected) << kLanguages[lang] << " " << n;
            if (text) {
                EXPECT_FALSE(text->trimmed().isEmpty()) << kLanguages[lang] << " " << n;
            }
        }
    }
    // Nothing beyond the ten languages' numbers.
    for (int32_t id : InterfaceTexts::ids()) {
        EXPECT_LE(id % 1000, InterfaceTexts::kLastStringNumber) << id;
        EXPECT_LE(id / 1000, 9) << id;
    }
    EXPECT_FALSE(InterfaceTexts::entry(73));
    EXPECT_FALSE(InterfaceTexts::entry(-1));
    EXPECT_FALSE(InterfaceTexts::entry(10005));
    EXPECT_FALSE(InterfaceTexts::entry(int64_t(1) << 40));
}

TEST(InterfaceTexts, ShippedRowsOfTheOtherLanguagesAreKeptAsTheyWere)
{
    struct Row {
        int32_t base;
        const char* texts[6]; // numbers 0, 5, 35, 51, 69, 72; nullptr for no entry
    };
    const Row rows[] = {
        {1000, {"Print Preview", "Page", "Attendez SVP : Lecture fichier", "Impression...",
                "Attendez SVP : Impression en cours", "Boutton customizable"}},
        {2000, {"Presentación Preliminar", "Página", "Espere  : Cargando archivo", "Imprimiendo...",
                "Espere: Imprimiendo", "Custom button"}},
        {3000, {"Seitenansicht", "Seite", "Bitte warten : Datei wird gelesen", "Ausdrucken...",
                "Bitte warten : Drucke", "Custom button"}},
        {4000, {"Afdrukvoorbeeld", "Pagina", "Wacht eventjes A.U.B. : Lezen bestand", "Afdrukken...",
                "Wacht eventjes A.U.B. : Afdrukken is bezig", "Custom button"}},
        {5000, {"Anteprima di Stampa", "Pagina", "Attendere prego : Lettura archivio", "Stampa in corso...",
                "Attendere prego : Stampa in corso", "Custom button"}},
        {6000, {"Vis udskrift", "Side", "Vent venligst : Læser fil", "Udskriver...", "Vent venligst: Udskriver",
                "Custom button"}},
        {7000, {"Visualizar Impressão", "Página", "Por favor aguarde : Lendo arquivo", "Imprimindo...",
                "Por favor aguarde : Imprimindo", "Custom button"}},
        {8000, {"Nyomtatási kép", "Oldal", "Kérem várjon : Állomány olvasása", "Nyomtatás...",
                "Kérem várjon : Nyomtatás", "Custom button"}},
        {9000, {"Baský ön Ýzleme", "Sayfa", "Lütfen Bekleyiniz : Dosya Okunuyor", "Yazdýrýlýyor",
                "Lütfen Bekleyiniz : Yazdýrýlýyor", nullptr}},
    };
    const int32_t numbers[] = {0, 5, 35, 51, 69, 72};
    for (const Row& row : rows)
        for (int i = 0; i < 6; ++i) {
            const QString expected = row.texts[i] ? QString::fromUtf8(row.texts[i]) : QStringLiteral("<none>");
            EXPECT_EQ(str(entryOr(row.base + numbers[i])), str(expected)) << row.base + numbers[i];
        }
    // The Turkish letters are the Windows-1252 ones (U+00FD, U+00DD), not the Turkish dotless i.
    EXPECT_EQ(entryOr(9000), QString::fromUtf16(u"Bask\u00FD \u00F6n \u00DDzleme"));
}

TEST(InterfaceTexts, TranslationsKeepTheAccessKeysAndFitTheAnsiCodePage)
{
    for (int32_t id : InterfaceTexts::ids()) {
        const QString text = entryOr(id);
        const QString english = entryOr(id % 1000);
        for (QChar ch : text)
            EXPECT_EQ(ansiChar(uint8_t(ansiByte(ch))), ch)
                << id << ": U+" << QString::number(ch.unicode(), 16).toStdString() << " has no ANSI form";
        const bool englishHasKey = english.contains(u'&');
        EXPECT_EQ(text.count(u'&'), englishHasKey ? 1 : 0) << id << " " << text.toStdString();
        if (englishHasKey) {
            const qsizetype at = text.indexOf(u'&');
            ASSERT_LT(at + 1, text.size()) << id;
            EXPECT_TRUE(text[at + 1].isLetterOrNumber()) << id << " marks no letter: " << text.toStdString();
        }
    }
}
