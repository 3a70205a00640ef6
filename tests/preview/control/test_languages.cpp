// The interface language and the host's replacements of the interface texts, as a host reaches them
// through the control and as the library's windows then show them.
#include "platform/printing/Printer.h"
#include "preview/engine/Preview_Module.h"
#include "preview/engine/Traduct_Module.h"
#include "preview/window/frmPreview.h"
#include "tests/preview/control/ControlTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace platform::com;
using platform::runtime::Variant;
using Traduct_Module::TranslateText;

namespace {

class ControlLanguages : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::printing::useNoPrinter();
        hosted.host->initNew();
    }
    void TearDown() override { frmPreview::instance().Hide(); }

    IDispatch* d() { return hosted.dispatch(); }
    QString getText(int32_t id) { return callByDispId(d(), Vellumark::idGetInterfaceText, vbMethod, id).toString(); }
    void setText(int32_t id, const QString& text)
    {
        callByDispId(d(), Vellumark::idSetInterfaceText, vbMethod, id, text);
    }
    void modify(bool on) { callByDispId(d(), Vellumark::idModifyInterfaceText, vbLet, on); }

    controltest::HostedControl hosted;
};

} // namespace

TEST_F(ControlLanguages, EachLanguageMemberChoosesItsTexts)
{
    const struct {
        DISPID member;
        int32_t base;
        const char16_t* title;  // text 0
        const char16_t* page;   // text 5
    } cases[] = {
        {Vellumark::idSetLanguageFrench, 1000, u"Print Preview", u"Page"},
        {Vellumark::idSetLanguageSpanish, 2000, u"Presentación Preliminar", u"Página"},
        {Vellumark::idSetLanguageGerman, 3000, u"Seitenansicht", u"Seite"},
        {Vellumark::idSetLanguageDutch, 4000, u"Afdrukvoorbeeld", u"Pagina"},
        {Vellumark::idSetLanguageItalian, 5000, u"Anteprima di Stampa", u"Pagina"},
        {Vellumark::idSetLanguageDanish, 6000, u"Vis udskrift", u"Side"},
        {Vellumark::idSetLanguagePortuguese, 7000, u"Visualizar Impressão", u"Página"},
        {Vellumark::idSetLanguageHungarian, 8000, u"Nyomtatási kép", u"Oldal"},
        {Vellumark::idSetLanguageTurkish, 9000, u"Baský ön Ýzleme", u"Sayfa"},
        {Vellumark::idSetLanguageEnglish, 0, u"Print Preview", u"Page"},
    };
    for (const auto& c : cases) {
        callByDispId(d(), c.member, vbMethod);
        EXPECT_EQ(Traduct_Module::nLanguageBase, c.base);
        EXPECT_EQ(TranslateText(QStringLiteral("Print Preview@0")), QString::fromUtf16(c.title)) << c.base;
        EXPECT_EQ(frmPreview::instance().PageLabel(), QString::fromUtf16(c.page) + QStringLiteral(" 1/1")) << c.base;
    }
    // The language does not change the replacement list, which keeps the English texts.
    EXPECT_EQ(getText(5), QStringLiteral("Page"));
}

TEST_F(ControlLanguages, AGermanPreviewShowsTheGermanPageLabel)
{
    callByDispId(d(), Vellumark::idSetLanguageGerman, vbMethod);
    callByDispId(d(), Vellumark::idPreviewModal, vbLet, false);
    callByDispId(d(), Vellumark::idPreview, vbMethod, QStringLiteral("one"));
    callByDispId(d(), Vellumark::idNewPages, vbMethod);
    callByDispId(d(), Vellumark::idPreview, vbMethod, QStringLiteral("two"));
    callByDispId(d(), Vellumark::idEndDocument, vbMethod, int32_t(1));
    ASSERT_TRUE(frmPreview::instance().Visible());
    EXPECT_EQ(frmPreview::instance().StatusBar.Panels()(QStringLiteral("Page")).Text(), QStringLiteral("Seite 1/2"));
}

TEST_F(ControlLanguages, TheReplacementListHoldsTheTrimmedEnglishTexts)
{
    EXPECT_EQ(getText(0), QStringLiteral("Print Preview"));
    EXPECT_EQ(getText(24),
              QStringLiteral("Enter page numbers and/or page ranges separated by commas.  For example: 1,3,5-12"));
    EXPECT_EQ(getText(72), QStringLiteral("Custom button"));
    // Numbers without a text, out of range, or of another language's entries have none.
    for (int32_t id : {7, 52, 73, -1, 1005})
        EXPECT_EQ(getText(id), QString()) << id;
}

TEST_F(ControlLanguages, ReplacementsShowWhileTheLanguageIsEnglish)
{
    setText(35, QStringLiteral("  Loading the file  "));
    // Stored as given; the windows show it trimmed.
    EXPECT_EQ(getText(35), QStringLiteral("  Loading the file  "));
    const QString tagged = QStringLiteral("Please wait : Reading file@35");

    EXPECT_EQ(TranslateText(tagged), QStringLiteral("Please wait : Reading file"));
    modify(true);
    EXPECT_EQ(TranslateText(tagged), QStringLiteral("Loading the file"));

    // In another language the list has no entry under the language's numbers: the English form shows,
    // neither the replacement nor the language's own text.
    callByDispId(d(), Vellumark::idSetLanguageFrench, vbMethod);
    EXPECT_EQ(TranslateText(tagged), QStringLiteral("Please wait : Reading file"));
    modify(false);
    EXPECT_EQ(TranslateText(tagged), QStringLiteral("Attendez SVP : Lecture fichier"));

    // The page label of the preview window follows the same rule.
    callByDispId(d(), Vellumark::idSetLanguageEnglish, vbMethod);
    setText(5, QStringLiteral("Seite"));
    modify(true);
    EXPECT_EQ(frmPreview::instance().PageLabel(), QStringLiteral("Seite 1/1"));
}

TEST_F(ControlLanguages, OnlyNumbersTheListWasFilledWithCanBeReplaced)
{
    const int32_t before = Preview_Module::colInterfaceTexts().Count();
    setText(73, QStringLiteral("x"));
    setText(-1, QStringLiteral("x"));
    setText(7, QStringLiteral("x"));
    setText(1005, QStringLiteral("x"));
    EXPECT_EQ(Preview_Module::colInterfaceTexts().Count(), before);
    for (int32_t id : {73, -1, 7, 1005})
        EXPECT_EQ(getText(id), QString()) << id;

    setText(72, QString());
    EXPECT_EQ(getText(72), QString());
    // An emptied text falls back to the English form.
    modify(true);
    EXPECT_EQ(TranslateText(QStringLiteral("Custom button@72")), QStringLiteral("Custom button"));
    EXPECT_EQ(Preview_Module::colInterfaceTexts().Count(), before);
}

TEST_F(ControlLanguages, ReplacementsAndTheLanguageBelongToTheWholeProcess)
{
    {
        controltest::HostedControl second;
        second.host->initNew();
        callByDispId(second.dispatch(), Vellumark::idSetInterfaceText, vbMethod, int32_t(59), QStringLiteral("Search text"));
        callByDispId(second.dispatch(), Vellumark::idSetLanguageDutch, vbMethod);
    }
    // The other instance has gone; its replacement and its language stay.
    EXPECT_EQ(getText(59), QStringLiteral("Search text"));
    EXPECT_EQ(Traduct_Module::nLanguageBase, 4000);

    // A control starting later does not refill the list.
    controltest::HostedControl third;
    EXPECT_EQ(getText(59), QStringLiteral("Search text"));
}
