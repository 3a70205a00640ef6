// The control's life cycle with its container: a newly placed instance, an instance loaded from a
// bag (empty, full, in lower case), saving, the font, and the size it keeps.
#include "platform/printing/Printer.h"
#include "platform/runtime/OleDate.h"
#include "preview/control/PreviewOptions.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/clsvPreview.h"
#include "tests/preview/control/ControlTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace platform::com;
using platform::runtime::OleDate;
using platform::runtime::Variant;

namespace {

const QDate kToday(2024, 3, 5);

class ControlPersistence : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::printing::usePdfPrinter(testenv::makeTempSubdir(QStringLiteral("pdf")));
        platform::runtime::setTodayForTests(kToday);
    }
    void TearDown() override { platform::runtime::setTodayForTests(std::nullopt); }

    Variant get(controltest::HostedControl& c, DISPID id) { return callByDispId(c.dispatch(), id, vbGet); }

    // A bag in which every key the control reads holds a value other than its default.
    static PropertyBag fullBag()
    {
        PropertyBag bag;
        auto put = [&bag](const char* key, const Variant& v) { bag.WriteProperty(QString::fromLatin1(key), v); };
        FontDesc font;
        font.name = QStringLiteral("Arial");
        font.size = platform::runtime::Currency(12.5);
        font.setBold(true);
        font.italic = true;
        put("Font", Variant(newStdFont(font)));
        put("ForeColor", Variant(int32_t(0x0000FF)));
        put("BackColor", Variant(int32_t(0x00FF00)));
        put("Output", Variant(int32_t(2)));
        put("PaperBin", Variant(int32_t(2)));
        put("PaperSize", Variant(int32_t(5)));
        put("Orientation", Variant(int32_t(2)));
        put("TextRotation", Variant(int16_t(90)));
        put("WindowState", Variant(int32_t(0)));
        put("DrawStyle", Variant(int32_t(3)));
        put("OutputFile", Variant(QStringLiteral("/tmp/plan.str")));
        put("AppName", Variant(QStringLiteral("Planner")));
        put("ReportTitle", Variant(QStringLiteral("Schedule")));
        put("ShowDate", Variant(false));
        put("ShowPage", Variant(false));
        put("ReportDate", Variant(OleDate::fromDateTime(QDate(2023, 12, 31))));
        put("ReportLines", Variant(true));
        put("SpaceBetweenColumns", Variant(int16_t(3)));
        put("ShowBoxHeader", Variant(false));
        put("ShowCustomButton", Variant(true));
        put("ShowColumNameUnderLine", Variant(true));
        put("EnableSaveFileOption", Variant(false));
        put("ShowHidePrintButton", Variant(false));
        put("ShowHideFindButton", Variant(false));
        put("ShowHideZoomButton", Variant(false));
        put("ShowToolbar", Variant(false));
        put("WordWrap", Variant(true));
        put("UseGradientTitleBar", Variant(false));
        put("Caption", Variant(QStringLiteral("My plan")));
        put("ModifyInterfaceText", Variant(true));
        put("PrintCopies", Variant(int16_t(3)));
        put("Charset", Variant(int16_t(238)));
        put("PreviewModal", Variant(false));
        put("ShowHideIconStatusbar", Variant(false));
        put("ZoomCursor", Variant(false));
        put("ToolbarIE4", Variant(false));
        put("PrintQuality", Variant(int32_t(-2)));
        put("ColorMode", Variant(int32_t(1)));
        put("DeviceName", Variant(QStringLiteral("Office")));
        put("DriverName", Variant(QStringLiteral("winspool")));
        put("Port", Variant(QStringLiteral("LPT1:")));
        put("AllowDialogPrinter", Variant(false));
        return bag;
    }

    static QString textOf(const PropertyBag& bag, const QString& key)
    {
        const Variant v = bag.ReadProperty(key);
        if (v.isObject()) {
            const auto font = fontDescOf(v.toObject().get());
            return font ? font->name + QLatin1Char('/') + QString::number(font->size.toDouble()) + QLatin1Char('/')
                              + QString::number(font->weight) + QLatin1Char('/') + QString::number(font->italic)
                        : QStringLiteral("?");
        }
        return v.toString();
    }
};

} // namespace

TEST_F(ControlPersistence, ANewlyPlacedInstanceStoresOnlyItsUnsetPaperAndWindowSettings)
{
    controltest::HostedControl c;
    FontDesc ambient;
    ambient.name = QStringLiteral("Arial");   // a face the printer offers, so the pen takes it
    ambient.size = platform::runtime::Currency(9);
    c.host->setAmbientFont(ambient);
    c.host->initNew();
    EXPECT_EQ(get(c, Vellumark::idPaperBin).toLong(), 0);
    EXPECT_EQ(get(c, Vellumark::idPaperSize).toLong(), 0);
    EXPECT_EQ(get(c, Vellumark::idOrientation).toLong(), 0);
    EXPECT_EQ(get(c, Vellumark::idWindowState).toLong(), 0);
    EXPECT_EQ(get(c, Vellumark::idCaption).toString(), QStringLiteral("Print Preview"));
    EXPECT_EQ(get(c, Vellumark::idReportDate).toDate(), OleDate::fromDateTime(kToday));
    // The pen took the container's font and the colours.
    EXPECT_EQ(get(c, Vellumark::idFontName).toString(), QStringLiteral("Arial"));
    EXPECT_EQ(get(c, Vellumark::idFontSize).toSingle(), 9.0f);
    EXPECT_EQ(PreviewGlobals::vPreview().BackColor(), 0xFFFFFF);
    EXPECT_EQ(c.host->changedProperties(),
              QStringList({QStringLiteral("Font"), QStringLiteral("ForeColor"), QStringLiteral("BackColor")}));

    const PropertyBag saved = c.host->save();
    EXPECT_EQ(saved.keys(), QStringList({QStringLiteral("PaperBin"), QStringLiteral("PaperSize"),
                                         QStringLiteral("Orientation"), QStringLiteral("WindowState")}));
    for (const QString& key : saved.keys())
        EXPECT_EQ(saved.ReadProperty(key).toLong(), 0) << qPrintable(key);
}

TEST_F(ControlPersistence, AnEmptyBagGivesTheDefaults)
{
    controltest::HostedControl c;
    c.host->load(PropertyBag());
    EXPECT_EQ(get(c, Vellumark::idPaperBin).toLong(), 7);
    EXPECT_EQ(get(c, Vellumark::idPaperSize).toLong(), 9);
    EXPECT_EQ(get(c, Vellumark::idOrientation).toLong(), 1);
    EXPECT_EQ(get(c, Vellumark::idWindowState).toLong(), 2);
    EXPECT_EQ(get(c, Vellumark::idBackColor).toLong(), 0xFFFFFF);
    EXPECT_EQ(get(c, Vellumark::idCaption).toString(), QStringLiteral("Print Preview"));
    EXPECT_EQ(get(c, Vellumark::idPrintCopies).toInteger(), 1);
    EXPECT_EQ(get(c, Vellumark::idPrintQuality).toLong(), -4);
    EXPECT_EQ(get(c, Vellumark::idColorMode).toLong(), 2);
    EXPECT_EQ(get(c, Vellumark::idReportDate).toDate(), OleDate::fromDateTime(kToday));
    EXPECT_EQ(get(c, Vellumark::idSpaceBetweenColumns).toInteger(), 1);
    EXPECT_TRUE(get(c, Vellumark::idShowBoxHeader).toBoolean());
    EXPECT_TRUE(get(c, Vellumark::idPreviewModal).toBoolean());
    EXPECT_FALSE(get(c, Vellumark::idWordWrap).toBoolean());
    EXPECT_EQ(fontDescOf(get(c, Vellumark::idFont).toObject().get())->name, QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(platform::printing::Printer().PaperSize(), 9);
    // Reading the bag ends with the control at the size of its icon.
    EXPECT_EQ(c.host->width(), 540);
    EXPECT_EQ(c.host->height(), 540);
    // Saved again, the defaults store nothing.
    EXPECT_TRUE(c.host->save().isEmpty());
}

TEST_F(ControlPersistence, ABagSavedAndReadAgainRestoresEveryKey)
{
    const PropertyBag original = fullBag();
    ASSERT_EQ(original.keys().size(), 42);

    controltest::HostedControl first;
    first.host->load(original);
    // The setters notify; the keys stored directly do not.
    EXPECT_EQ(first.host->changedProperties(),
              QStringList({QStringLiteral("Font"), QStringLiteral("ForeColor"), QStringLiteral("BackColor"),
                           QStringLiteral("Output"), QStringLiteral("PaperBin"), QStringLiteral("PaperSize"),
                           QStringLiteral("Orientation"), QStringLiteral("TextRotation"), QStringLiteral("WindowState"),
                           QStringLiteral("DrawStyle"), QStringLiteral("OutputFile")}));
    EXPECT_EQ(get(first, Vellumark::idCaption).toString(), QStringLiteral("My plan"));
    EXPECT_EQ(get(first, Vellumark::idCharset).toInteger(), 238);
    EXPECT_EQ(get(first, Vellumark::idPrintQuality).toLong(), -2);
    EXPECT_EQ(get(first, Vellumark::idFontSize).toSingle(), 12.5f);
    EXPECT_TRUE(get(first, Vellumark::idFontBold).toBoolean());
    EXPECT_EQ(PreviewGlobals::vPreview().ForeColor(), 0x0000FF);
    EXPECT_EQ(PreviewGlobals::vPreview().Output(), 2);

    const PropertyBag saved = first.host->save();
    EXPECT_EQ(saved.keys().size(), 42);
    for (const QString& key : original.keys())
        EXPECT_EQ(textOf(saved, key), textOf(original, key)) << qPrintable(key);

    // A second instance reads what the first saved and saves the same bag again.
    controltest::HostedControl second;
    second.host->load(saved);
    EXPECT_EQ(second.host->save().toText(), saved.toText());
}

TEST_F(ControlPersistence, KeysInLowerCaseAreFound)
{
    PropertyBag bag;
    FontDesc font;
    font.name = QStringLiteral("Courier New");
    bag.WriteProperty(QStringLiteral("font"), Variant(newStdFont(font)));
    bag.WriteProperty(QStringLiteral("paperbin"), Variant(int32_t(0)));
    bag.WriteProperty(QStringLiteral("papersize"), Variant(int32_t(1)));
    bag.WriteProperty(QStringLiteral("orientation"), Variant(int32_t(2)));
    bag.WriteProperty(QStringLiteral("windowstate"), Variant(int32_t(0)));
    bag.WriteProperty(QStringLiteral("caption"), Variant(QStringLiteral("lower")));

    controltest::HostedControl c;
    c.host->load(bag);
    EXPECT_EQ(fontDescOf(get(c, Vellumark::idFont).toObject().get())->name, QStringLiteral("Courier New"));
    EXPECT_EQ(get(c, Vellumark::idPaperBin).toLong(), 0);
    EXPECT_EQ(get(c, Vellumark::idPaperSize).toLong(), 1);
    EXPECT_EQ(get(c, Vellumark::idOrientation).toLong(), 2);
    EXPECT_EQ(get(c, Vellumark::idWindowState).toLong(), 0);
    EXPECT_EQ(get(c, Vellumark::idCaption).toString(), QStringLiteral("lower"));
}

TEST_F(ControlPersistence, ARefusedPaperSizeIsSkippedAndTheOtherKeysStillApply)
{
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("PaperSize"), Variant(int32_t(999)));
    bag.WriteProperty(QStringLiteral("Caption"), Variant(QStringLiteral("after")));
    controltest::HostedControl c;
    c.host->load(bag);
    EXPECT_EQ(get(c, Vellumark::idPaperSize).toLong(), 0);
    EXPECT_FALSE(c.host->changedProperties().contains(QStringLiteral("PaperSize")));
    EXPECT_EQ(get(c, Vellumark::idCaption).toString(), QStringLiteral("after"));

    // A value the key's type cannot hold ends the reading with that error.
    PropertyBag bad;
    bad.WriteProperty(QStringLiteral("TextRotation"), Variant(QStringLiteral("ninety")));
    bad.WriteProperty(QStringLiteral("Caption"), Variant(QStringLiteral("never read")));
    controltest::HostedControl d;
    EXPECT_EQ(controltest::errorNumberOf([&] { d.host->load(bad); }), 13);
    EXPECT_EQ(get(d, Vellumark::idCaption).toString(), QStringLiteral("after"));
}

TEST_F(ControlPersistence, SavingWritesTheLastPageIndexAndReadingIgnoresIt)
{
    controltest::HostedControl c;
    c.host->load(PropertyBag());
    callByDispId(c.dispatch(), Vellumark::idNewPages, vbMethod);
    callByDispId(c.dispatch(), Vellumark::idNewPages, vbMethod);
    const PropertyBag saved = c.host->save();
    EXPECT_EQ(saved.keys(), QStringList({QStringLiteral("TotalPages")}));
    EXPECT_EQ(saved.ReadProperty(QStringLiteral("TotalPages")).toInteger(), 2);

    PreviewGlobals::vPreview().KillDoc();
    controltest::HostedControl other;
    other.host->load(saved);
    EXPECT_EQ(get(other, Vellumark::idTotalPages).toLong(), 1);
}

TEST_F(ControlPersistence, TwoInstancesShareTheProcessOptionsButNotTheirOwnSettings)
{
    PropertyBag bagA;
    bagA.WriteProperty(QStringLiteral("Output"), Variant(int32_t(2)));
    bagA.WriteProperty(QStringLiteral("Caption"), Variant(QStringLiteral("A")));
    PropertyBag bagB;
    bagB.WriteProperty(QStringLiteral("Orientation"), Variant(int32_t(2)));
    bagB.WriteProperty(QStringLiteral("Caption"), Variant(QStringLiteral("B")));

    controltest::HostedControl a;
    a.host->load(bagA);
    controltest::HostedControl b;
    b.host->load(bagB);
    EXPECT_EQ(get(a, Vellumark::idCaption).toString(), QStringLiteral("B"));
    EXPECT_EQ(get(a, Vellumark::idOutput).toLong(), 2);
    EXPECT_EQ(get(b, Vellumark::idOutput).toLong(), 0);
    EXPECT_EQ(get(a, Vellumark::idOrientation).toLong(), 1);
    EXPECT_EQ(get(b, Vellumark::idOrientation).toLong(), 2);
}

TEST_F(ControlPersistence, ReadingTheFontPutsItBackOnThePen)
{
    controltest::HostedControl c;
    c.host->initNew();
    FontDesc desc;
    desc.name = QStringLiteral("Arial");
    desc.size = platform::runtime::Currency(14);
    desc.underline = true;
    const ComPtr<IFontDisp> font = newStdFont(desc);
    callByDispId(c.dispatch(), Vellumark::idFont, vbSet, font);
    callByDispId(c.dispatch(), Vellumark::idFontSize, vbLet, 30.0f);
    callByDispId(c.dispatch(), Vellumark::idFontUnderline, vbLet, false);
    callByDispId(c.dispatch(), Vellumark::idFontStrikethru, vbLet, true);

    const Variant back = get(c, Vellumark::idFont);
    EXPECT_EQ(identityOf(back.toObject().get()), identityOf(font.get()));
    EXPECT_EQ(get(c, Vellumark::idFontSize).toSingle(), 14.0f);
    EXPECT_TRUE(get(c, Vellumark::idFontUnderline).toBoolean());
    EXPECT_FALSE(get(c, Vellumark::idFontStrikethru).toBoolean());
    EXPECT_EQ(get(c, Vellumark::idFontName).toString(), QStringLiteral("Arial"));
}

TEST_F(ControlPersistence, TheControlKeepsTheSizeOfItsIcon)
{
    controltest::HostedControl c;
    c.host->initNew();
    c.host->setExtent(3000, 1200);
    EXPECT_EQ(c.host->width(), 540);
    EXPECT_EQ(c.host->height(), 540);
}
