// The control's options: the zoom clamp, the printer settings (copies, quality, colour mode, paper
// size, the printer's names), what EndDocument and NewPages take over, the window state a preview
// opens in, and the lets of the preview window's buttons and toolbar.
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/printing/Printer.h"
#include "preview/control/PreviewOptions.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/clsvPreview.h"
#include "preview/window/frmPreview.h"
#include "tests/preview/control/ControlTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace platform::com;
using platform::printing::Printer;
using platform::runtime::Variant;

namespace {

// A PDF printer writing into a temporary folder makes the printer's settings and its job files
// visible to the tests.
class ControlOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = testenv::makeTempSubdir(QStringLiteral("options"));
        platform::printing::usePdfPrinter(folder);
        hosted.host->initNew();
        // Clearing after initNew keeps the notices of the initial load out of notices().
        hosted.host->clearDirty();
    }
    void TearDown() override
    {
        frmPreview::instance().Hide();
        frmPreview::instance().setWindowState(platform::forms::vbNormal);
    }

    IDispatch* d() { return hosted.dispatch(); }
    Variant get(DISPID id) { return callByDispId(d(), id, vbGet); }
    // callByDispId throws when the let fails, so tests that expect a failure wrap this in
    // EXPECT_ANY_THROW.
    void let(DISPID id, const Variant& value) { callByDispId(d(), id, vbLet, value); }
    QStringList notices() const { return hosted.host->changedProperties(); }

    // Records a text and ends the document into a structured file, which shows no window.
    void endIntoStructuredFile()
    {
        callByDispId(d(), Vellumark::idPreview, vbMethod, QStringLiteral("text"));
        let(Vellumark::idOutputFile, folder + QStringLiteral("/out.str"));
        callByDispId(d(), Vellumark::idEndDocument, vbMethod, int32_t(2));
    }

    controltest::HostedControl hosted;
    QString folder;
};

} // namespace

// Zoom starts at -1. After that every let is clamped into 10..200: 5 reads as 10, 250 as 200 and
// -1 as 10, while 10, 75 and 200 stay. The engine's nZoom follows each clamped value.
TEST_F(ControlOptions, ZoomIsHeldBetweenTenAndTwoHundredAndIsNeitherNotifiedNorSaved)
{
    EXPECT_EQ(get(Vellumark::idZoom).toInteger(), -1);
    const struct {
        int16_t set, read;
    } cases[] = {{5, 10}, {250, 200}, {75, 75}, {10, 10}, {200, 200}, {-1, 10}};
    for (const auto& c : cases) {
        let(Vellumark::idZoom, c.set);
        EXPECT_EQ(get(Vellumark::idZoom).toInteger(), c.read) << c.set;
        EXPECT_EQ(PreviewGlobals::nZoom, c.read);
    }
    EXPECT_TRUE(notices().isEmpty());
    EXPECT_FALSE(hosted.host->save().keys().contains(QStringLiteral("Zoom"), Qt::CaseInsensitive));
}

// Both values go straight to the printer. The notices come in the order the lets were made.
TEST_F(ControlOptions, CopiesAndQualityGoToThePrinterAndItsNamesAreRead)
{
    let(Vellumark::idPrintCopies, int16_t(3));
    let(Vellumark::idPrintQuality, int32_t(-2));
    EXPECT_EQ(get(Vellumark::idPrintCopies).toInteger(), 3);
    EXPECT_EQ(get(Vellumark::idPrintQuality).toLong(), -2);
    EXPECT_EQ(Printer().Copies(), 3);
    EXPECT_EQ(Printer().PrintQuality(), -2);
    EXPECT_EQ(notices(), QStringList({QStringLiteral("PrintCopies"), QStringLiteral("PrintQuality")}));

    // Values the printer refuses are still kept (and saved) by the control; the printer keeps its own.
    let(Vellumark::idPrintCopies, int16_t(0));
    let(Vellumark::idPrintQuality, int32_t(333));
    EXPECT_EQ(get(Vellumark::idPrintCopies).toInteger(), 0);
    EXPECT_EQ(get(Vellumark::idPrintQuality).toLong(), 333);
    EXPECT_EQ(Printer().Copies(), 3);
    EXPECT_EQ(Printer().PrintQuality(), -2);
    // A quality past 16 bits cannot be kept: the value stays, the call still succeeds.
    let(Vellumark::idPrintQuality, int32_t(70000));
    // 70000 does not fit in 16 bits. The stored 333 stays, and no error comes back, since the let
    // above did not throw.
    EXPECT_EQ(get(Vellumark::idPrintQuality).toLong(), 333);

    EXPECT_EQ(get(Vellumark::idDeviceName).toString(), QStringLiteral("PDF"));
    EXPECT_EQ(get(Vellumark::idDriverName).toString(), QStringLiteral("pdf"));
    EXPECT_EQ(get(Vellumark::idPort).toString(), QStringLiteral("FILE:"));
}

// The names follow SetPrinter's index: 1 picks Beta, 0 picks Alpha.
TEST_F(ControlOptions, TheNamesAreThoseOfTheCurrentPrinter)
{
    platform::printing::usePdfPrinters(folder, {QStringLiteral("Alpha"), QStringLiteral("Beta")});
    platform::printing::SetPrinter(1);
    EXPECT_EQ(get(Vellumark::idDeviceName).toString(), QStringLiteral("Beta"));
    platform::printing::SetPrinter(0);
    EXPECT_EQ(get(Vellumark::idDeviceName).toString(), QStringLiteral("Alpha"));
}

TEST_F(ControlOptions, WithoutAPrinterTheSettingsAreKeptAndTheNamesAreEmpty)
{
    platform::printing::useNoPrinter();
    let(Vellumark::idPrintCopies, int16_t(4));
    let(Vellumark::idPrintQuality, int32_t(-3));
    EXPECT_EQ(get(Vellumark::idPrintCopies).toInteger(), 4);
    EXPECT_EQ(get(Vellumark::idPrintQuality).toLong(), -3);
    // With no printer, the settings are still stored and notified just as before.
    EXPECT_EQ(notices(), QStringList({QStringLiteral("PrintCopies"), QStringLiteral("PrintQuality")}));
    for (DISPID id : {Vellumark::idDeviceName, Vellumark::idDriverName, Vellumark::idPort})
        EXPECT_EQ(get(id).toString(), QString()) << id;
}

TEST_F(ControlOptions, APaperSizeThePrinterRefusesIsNotTakenOver)
{
    let(Vellumark::idPaperSize, int32_t(5));
    EXPECT_EQ(get(Vellumark::idPaperSize).toLong(), 5);
    EXPECT_EQ(Printer().PaperSize(), 5);
    EXPECT_EQ(PreviewGlobals::vPreview().PaperSize(), 5);
    EXPECT_EQ(notices(), QStringList({QStringLiteral("PaperSize")}));

    hosted.host->clearDirty();
    // 300 is refused. The control, the printer and the engine all keep 5, and no notice is sent,
    // so a read after a let can differ from what was set.
    let(Vellumark::idPaperSize, int32_t(300));
    EXPECT_EQ(get(Vellumark::idPaperSize).toLong(), 5);
    EXPECT_EQ(Printer().PaperSize(), 5);
    EXPECT_EQ(PreviewGlobals::vPreview().PaperSize(), 5);
    EXPECT_TRUE(notices().isEmpty());
}

TEST_F(ControlOptions, TheColourModeReachesThePrinterOnlyAtTheEndOfTheDocument)
{
    // The PDF printer starts in colour mode 2. The let below does not touch it until EndDocument
    // runs.
    ASSERT_EQ(Printer().ColorMode(), 2);
    let(Vellumark::idColorMode, int32_t(1));
    EXPECT_EQ(get(Vellumark::idColorMode).toLong(), 1);
    EXPECT_EQ(Printer().ColorMode(), 2);
    endIntoStructuredFile();
    EXPECT_EQ(Printer().ColorMode(), 1);
}

TEST_F(ControlOptions, EndDocumentTakesOverOnlyTheArgumentsItIsGiven)
{
    let(Vellumark::idOutput, int32_t(2));
    let(Vellumark::idPaperBin, int32_t(4));
    let(Vellumark::idOutputFile, folder + QStringLiteral("/kept.str"));
    callByDispId(d(), Vellumark::idPreview, vbMethod, QStringLiteral("kept"));
    hosted.host->clearDirty();
    // With no arguments, EndDocument keeps the stored Output 2 and bin 4, sends no notice and
    // writes the structured file.
    callByDispId(d(), Vellumark::idEndDocument, vbMethod);
    EXPECT_EQ(get(Vellumark::idOutput).toLong(), 2);
    EXPECT_EQ(get(Vellumark::idPaperBin).toLong(), 4);
    EXPECT_TRUE(notices().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/kept.str")));

    // Printer output: the new mode is taken over and notified before anything is printed.
    callByDispId(d(), Vellumark::idPreview, vbMethod, QStringLiteral("printed"));
    QStringList jobAtNotice;
    // Each notice records the job file that exists at that moment. An empty job file name shows
    // the notice came before printing began.
    hosted.host->onPropertyChanged = [&](const QString& name) {
        jobAtNotice << name + QLatin1Char('=') + platform::printing::lastPdfJobFile();
    };
    callByDispId(d(), Vellumark::idEndDocument, vbMethod, int32_t(0), int32_t(2));
    // Output is taken over and notified before PaperBin, and both come before the job is printed.
    EXPECT_EQ(jobAtNotice, QStringList({QStringLiteral("Output="), QStringLiteral("PaperBin=")}));
    EXPECT_EQ(get(Vellumark::idOutput).toLong(), 0);
    EXPECT_EQ(get(Vellumark::idPaperBin).toLong(), 2);
    EXPECT_TRUE(QFileInfo::exists(platform::printing::lastPdfJobFile()));
}

TEST_F(ControlOptions, NewPagesTakesOverAGivenPaperBin)
{
    let(Vellumark::idPaperBin, int32_t(1));
    hosted.host->clearDirty();
    // Without an argument, NewPages leaves the bin as it is and sends no notice.
    callByDispId(d(), Vellumark::idNewPages, vbMethod);
    EXPECT_EQ(get(Vellumark::idPaperBin).toLong(), 1);
    EXPECT_TRUE(notices().isEmpty());
    callByDispId(d(), Vellumark::idNewPages, vbMethod, int32_t(2));
    EXPECT_EQ(get(Vellumark::idPaperBin).toLong(), 2);
    EXPECT_EQ(notices(), QStringList({QStringLiteral("PaperBin")}));
    // The starting page plus two NewPages calls gives 3 pages.
    EXPECT_EQ(get(Vellumark::idTotalPages).toLong(), 3);
}

TEST_F(ControlOptions, APreviewOpensInTheWindowStateSetBeforehand)
{
    let(Vellumark::idWindowState, int32_t(2));
    // With PreviewModal off, EndDocument returns while the window stays shown, so the test can
    // check its state.
    let(Vellumark::idPreviewModal, false);
    let(Vellumark::idOutput, int32_t(1));
    callByDispId(d(), Vellumark::idPreview, vbMethod, QStringLiteral("shown"));
    callByDispId(d(), Vellumark::idEndDocument, vbMethod);
    ASSERT_TRUE(frmPreview::instance().Visible());
    EXPECT_EQ(frmPreview::instance().WindowState(), platform::forms::vbMaximized);
}

TEST_F(ControlOptions, TheButtonAndToolbarFlagsAreHeldWhileAPreviewIsShown)
{
    // variable refers to the process-wide PreviewOptions flag behind each let. It shows what was
    // stored, separate from what the get returns.
    struct Flag {
        DISPID id;
        const char* name;
        const bool& variable;
        bool initial;
    };
    const Flag flags[] = {
        {Vellumark::idShowHidePrintButton, "ShowHidePrintButton", PreviewOptions::bShowHidePrintButton, true},
        {Vellumark::idShowHideFindButton, "ShowHideFindButton", PreviewOptions::bShowHideFindButton, true},
        {Vellumark::idShowHideZoomButton, "ShowHideZoomButton", PreviewOptions::bShowHideZoomButton, true},
        {Vellumark::idShowToolbar, "ShowToolbar", PreviewOptions::bShowToolbar, true},
        {Vellumark::idShowCustomButton, "ShowCustomButton", PreviewOptions::bShowCustomButton, false},
    };

    // While the window is shown, each flipped let is dropped and the get still gives the starting
    // value.
    frmPreview::instance().Show(platform::forms::vbModeless);
    for (const Flag& f : flags) {
        let(f.id, !f.initial);
        EXPECT_EQ(get(f.id).toBoolean(), f.initial) << f.name;
    }
    EXPECT_TRUE(notices().isEmpty());

    // Minimised to the notification area the window is hidden: the flags are taken again.
    frmPreview::instance().setWindowState(platform::forms::vbMinimized);
    frmPreview::instance().Hide();
    QStringList expected;
    for (const Flag& f : flags) {
        // The toolbar was never built, so it has no custom buttons: that let fails after storing.
        if (f.id == Vellumark::idShowCustomButton)
            EXPECT_ANY_THROW(let(f.id, !f.initial));
        else
            let(f.id, !f.initial);
        EXPECT_EQ(get(f.id).toBoolean(), !f.initial) << f.name;
        EXPECT_EQ(f.variable, !f.initial) << f.name;
        expected << QString::fromLatin1(f.name);
    }
    // Every flag is notified, including the custom button whose let threw.
    EXPECT_EQ(notices(), expected);
    // They are what the next instance's bag starts from too.
    const PropertyBag saved = hosted.host->save();
    // The default given to ReadProperty is each flag's starting value. So these results can only
    // come from what the save wrote.
    EXPECT_FALSE(saved.ReadProperty(QStringLiteral("ShowToolbar"), Variant(true)).toBoolean());
    EXPECT_TRUE(saved.ReadProperty(QStringLiteral("ShowCustomButton"), Variant(false)).toBoolean());
}

namespace {

// A window that carries the preview window's buttons and its two toolbars under their names.
class ButtonWindow : public platform::forms::Form {
public:
    static ButtonWindow& instance() { return defaultInstance<ButtonWindow>(); }
    // The frames and buttons carry the same names that the Apply functions look for in the preview
    // window.
    platform::forms::Frame TopToolbar{*this, QStringLiteral("TopToolbar")};
    platform::forms::Frame Toolbar{*this, QStringLiteral("Toolbar")};
    platform::forms::CommandButton cmdPrint{Toolbar, QStringLiteral("cmdPrint")};
    platform::forms::CommandButton cmdFind{Toolbar, QStringLiteral("cmdFind")};
    platform::forms::CommandButton cmdZoom{Toolbar, QStringLiteral("cmdZoom")};
    platform::forms::CommandButton cmdUnZoom{Toolbar, QStringLiteral("cmdUnZoom")};

protected:
    ButtonWindow() : Form(QStringLiteral("ButtonWindow")) {}
    friend class platform::forms::Form;
};

} // namespace

// These flags are process-wide, so the values set here stay for any later test. ApplyZoomButtons
// drives both zoom buttons, and ApplyToolbarChoice shows TopToolbar and hides Toolbar when
// bShowToolbar is true, and the other way round when it is false.
TEST(PreviewWindowOptions, TheFlagsShowAndHideTheNamedButtonsAndChooseTheToolbar)
{
    ButtonWindow& w = ButtonWindow::instance();
    PreviewOptions::bShowHidePrintButton = false;
    PreviewOptions::bShowHideFindButton = true;
    PreviewOptions::bShowHideZoomButton = false;
    PreviewOptions::bShowToolbar = false;
    PreviewOptions::ApplyPrintButton(w);
    PreviewOptions::ApplyFindButton(w);
    PreviewOptions::ApplyZoomButtons(w);
    PreviewOptions::ApplyToolbarChoice(w);
    EXPECT_FALSE(w.cmdPrint.Visible());
    EXPECT_TRUE(w.cmdFind.Visible());
    EXPECT_FALSE(w.cmdZoom.Visible());
    EXPECT_FALSE(w.cmdUnZoom.Visible());
    EXPECT_FALSE(w.TopToolbar.Visible());
    EXPECT_TRUE(w.Toolbar.Visible());

    PreviewOptions::bShowHidePrintButton = true;
    PreviewOptions::bShowToolbar = true;
    PreviewOptions::ApplyPrintButton(w);
    PreviewOptions::ApplyToolbarChoice(w);
    EXPECT_TRUE(w.cmdPrint.Visible());
    EXPECT_TRUE(w.TopToolbar.Visible());
    EXPECT_FALSE(w.Toolbar.Visible());

    // A window without those controls is left as it is.
    EXPECT_NO_THROW(PreviewOptions::ApplyToolbarChoice(frmPreview::instance()));
}
