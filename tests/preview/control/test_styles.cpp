// Named styles: the six predefined ones, adding and overwriting, applying a style to the pen, the
// text descriptions, the guards, and the list's life with the control instances.
#include "platform/printing/Printer.h"
#include "platform/runtime/Locale.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/clsvPreview.h"
#include "preview/window/frmPreview.h"
#include "tests/preview/control/ControlTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <optional>

using namespace platform::com;
using platform::runtime::Variant;
using PreviewGlobals::vPreview;

namespace {

const QString kPredefinedNames = QStringLiteral("Normal / Heading1 / Heading2 / Heading3 / Heading4 / Heading5");

class ControlStyles : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::printing::useNoPrinter();
        hosted.host->initNew();
    }
    void TearDown() override
    {
        frmPreview::instance().Hide();
        platform::runtime::resetUserLocale();
    }

    IDispatch* d() { return hosted.dispatch(); }
    QString getStyle(const QString& name)
    {
        return callByDispId(d(), Vellumark::idGetStyle, vbMethod, name).toString();
    }
    QString allStyles() { return callByDispId(d(), Vellumark::idGetAllStyles, vbMethod).toString(); }

    controltest::HostedControl hosted;
};

} // namespace

TEST_F(ControlStyles, APreviewStartsWithTheSixPredefinedStyles)
{
    EXPECT_EQ(allStyles(), kPredefinedNames);
    const struct {
        const char* asked;
        const char* description;
    } cases[] = {
        {"normal", "Style: Normal,Font: Times New Roman,Size: 10,Bold: False,Underline: False,Italic: False,Fore: 0,Back: 16777215"},
        {"heading1", "Style: Heading1,Font: Arial,Size: 14,Bold: True,Underline: True,Italic: False,Fore: 0,Back: 16777215"},
        {"HEADING2", "Style: Heading2,Font: Arial,Size: 12,Bold: True,Underline: False,Italic: True,Fore: 0,Back: 16777215"},
        {"Heading3", "Style: Heading3,Font: Arial,Size: 12,Bold: False,Underline: True,Italic: False,Fore: 0,Back: 16777215"},
        {"Heading4", "Style: Heading4,Font: Arial,Size: 12,Bold: True,Underline: False,Italic: True,Fore: 0,Back: 16777215"},
        {"Heading5", "Style: Heading5,Font: Arial,Size: 11,Bold: True,Underline: True,Italic: False,Fore: 0,Back: 16777215"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getStyle(QString::fromLatin1(c.asked)), QString::fromLatin1(c.description)) << c.asked;
    EXPECT_EQ(getStyle(QStringLiteral("Heading6")), QStringLiteral("Non existing style : Heading6"));
}

TEST_F(ControlStyles, AddingANameAgainOverwritesItInPlaceWithTheNewSpelling)
{
    callByDispId(d(), Vellumark::idAddStyle, vbMethod, QStringLiteral("Body"), QStringLiteral("Arial"), 12.0f, true,
                 true, true, int32_t(0xFF), int32_t(0xFFFF));
    callByDispId(d(), Vellumark::idAddStyle, vbMethod, QStringLiteral("Table"), QStringLiteral("Arial"), 8.0f);
    EXPECT_EQ(getStyle(QStringLiteral("BODY")),
              QStringLiteral("Style: Body,Font: Arial,Size: 12,Bold: True,Underline: True,Italic: True,Fore: 255,Back: 65535"));

    // Only the three mandatory arguments: every optional one takes its declared default.
    callByDispId(d(), Vellumark::idAddStyle, vbMethod, QStringLiteral("body"), QStringLiteral("Courier New"), 10.5f);
    EXPECT_EQ(allStyles(), kPredefinedNames + QStringLiteral(" / body / Table"));
    EXPECT_EQ(getStyle(QStringLiteral("Body")),
              QStringLiteral("Style: body,Font: Courier New,Size: 10.5,Bold: False,Underline: False,Italic: False,Fore: 0,Back: 16777215"));

    // The size is written in the user's number format.
    platform::runtime::setUserLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(getStyle(QStringLiteral("body")).contains(QStringLiteral(",Size: 10,5,"))) << qPrintable(getStyle(QStringLiteral("body")));

    // A nameless style could never be reached again: it is not added.
    callByDispId(d(), Vellumark::idAddStyle, vbMethod, QString(), QStringLiteral("Arial"), 9.0f);
    EXPECT_EQ(allStyles(), kPredefinedNames + QStringLiteral(" / body / Table"));
}

TEST_F(ControlStyles, AnOverwrittenPredefinedStyleSurvivesAnotherControlStarting)
{
    callByDispId(d(), Vellumark::idAddStyle, vbMethod, QStringLiteral("Normal"), QStringLiteral("Courier New"), 9.0f);
    {
        controltest::HostedControl second;
        second.host->initNew();
        EXPECT_EQ(allStyles(), kPredefinedNames);
        EXPECT_EQ(getStyle(QStringLiteral("Normal")),
                  QStringLiteral("Style: Normal,Font: Courier New,Size: 9,Bold: False,Underline: False,Italic: False,Fore: 0,Back: 16777215"));
    }
}

TEST_F(ControlStyles, ApplyingAStyleSetsThePenThroughTheControlsOwnLets)
{
    callByDispId(d(), Vellumark::idAddStyle, vbMethod, QStringLiteral("Alert"), QStringLiteral("Courier New"), 9.0f,
                 false, false, true, int32_t(0x0000FF), int32_t(0x00FFFF));
    callByDispId(d(), Vellumark::idFontStrikethru, vbLet, true);
    hosted.host->clearDirty();

    callByDispId(d(), Vellumark::idApplyStyle, vbMethod, QStringLiteral("heading1"));
    EXPECT_EQ(vPreview().FontName(), QStringLiteral("Arial"));
    EXPECT_EQ(vPreview().FontSize(), 14.0f);
    EXPECT_TRUE(vPreview().FontBold());
    EXPECT_TRUE(vPreview().FontUnderline());
    EXPECT_FALSE(vPreview().FontItalic());
    EXPECT_EQ(vPreview().ForeColor(), 0);
    EXPECT_EQ(vPreview().BackColor(), 0xFFFFFF);
    // The colour lets store, notify and forward as they do for the host.
    EXPECT_EQ(callByDispId(d(), Vellumark::idBackColor, vbGet).toLong(), 0xFFFFFF);
    EXPECT_EQ(hosted.host->changedProperties(), QStringList({QStringLiteral("ForeColor"), QStringLiteral("BackColor")}));

    callByDispId(d(), Vellumark::idApplyStyle, vbMethod, QStringLiteral("Alert"));
    EXPECT_EQ(vPreview().FontName(), QStringLiteral("Courier New"));
    EXPECT_EQ(vPreview().FontSize(), 9.0f);
    EXPECT_FALSE(vPreview().FontBold());
    EXPECT_FALSE(vPreview().FontUnderline());
    EXPECT_TRUE(vPreview().FontItalic());
    EXPECT_EQ(callByDispId(d(), Vellumark::idForeColor, vbGet).toLong(), 0x0000FF);
    EXPECT_EQ(callByDispId(d(), Vellumark::idBackColor, vbGet).toLong(), 0x00FFFF);
    // No style touches the strikethrough.
    EXPECT_TRUE(vPreview().FontStrikethru());

    // The recorded text carries the style.
    callByDispId(d(), Vellumark::idPreview, vbMethod, QStringLiteral("styled"));
    const clsPreviewLinePtr record = PreviewGlobals::colPreviewLines().Item(PreviewGlobals::colPreviewLines().Count());
    EXPECT_EQ(record->sFontName, QStringLiteral("Courier New"));
    EXPECT_EQ(record->dFontSize, 9.0f);
    EXPECT_TRUE(record->bFontItalic);

    // An unknown name changes nothing and reports nothing.
    callByDispId(d(), Vellumark::idApplyStyle, vbMethod, QStringLiteral("Nope"));
    EXPECT_EQ(vPreview().FontName(), QStringLiteral("Courier New"));
    EXPECT_TRUE(vPreview().FontItalic());
}

TEST_F(ControlStyles, AShownPreviewHoldsAddingAndApplyingButStillDescribes)
{
    callByDispId(d(), Vellumark::idFontName, vbLet, QStringLiteral("Courier New"));
    frmPreview::instance().Show(platform::forms::vbModeless);
    ASSERT_TRUE(frmPreview::instance().Visible());

    callByDispId(d(), Vellumark::idAddStyle, vbMethod, QStringLiteral("Late"), QStringLiteral("Arial"), 20.0f);
    callByDispId(d(), Vellumark::idApplyStyle, vbMethod, QStringLiteral("Heading1"));
    EXPECT_EQ(vPreview().FontName(), QStringLiteral("Courier New"));
    EXPECT_NE(vPreview().FontSize(), 14.0f);
    EXPECT_EQ(allStyles(), kPredefinedNames);
    EXPECT_EQ(getStyle(QStringLiteral("Late")), QStringLiteral("Non existing style : Late"));
    EXPECT_TRUE(getStyle(QStringLiteral("Heading1")).startsWith(QStringLiteral("Style: Heading1,")));
}

TEST_F(ControlStyles, AnyTerminateDropsEveryStyleUntilTheNextControlStarts)
{
    callByDispId(d(), Vellumark::idAddStyle, vbMethod, QStringLiteral("Mine"), QStringLiteral("Arial"), 9.0f);
    std::optional<controltest::HostedControl> second(std::in_place);
    second->host->initNew();
    EXPECT_EQ(allStyles(), kPredefinedNames + QStringLiteral(" / Mine"));

    second.reset();
    EXPECT_EQ(allStyles(), QString());
    EXPECT_EQ(getStyle(QStringLiteral("Normal")), QStringLiteral("Non existing style : Normal"));
    callByDispId(d(), Vellumark::idApplyStyle, vbMethod, QStringLiteral("Normal"));

    // The list starts again empty: a style added now is the first.
    callByDispId(d(), Vellumark::idAddStyle, vbMethod, QStringLiteral("After"), QStringLiteral("Arial"), 9.0f);
    EXPECT_EQ(allStyles(), QStringLiteral("After"));

    // Another control brings back the predefined styles only, behind what is there.
    controltest::HostedControl third;
    EXPECT_EQ(allStyles(), QStringLiteral("After / ") + kPredefinedNames);
}
