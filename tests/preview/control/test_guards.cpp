// The two guards that keep a shown preview from being changed, and the TotalPages rule.
#include "platform/forms/Form.h"
#include "platform/printing/Printer.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/window/frmPreview.h"
#include "tests/preview/control/ControlTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace platform::com;
using platform::runtime::Variant;
using controltest::errorNumberOf;

namespace {

// Each test starts with one recorded line ("before") and with its output sent to a structured
// file. Ending a document then writes that file and shows no window, so whether the file exists
// tells whether a document was really ended.
class ControlGuards : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::printing::useNoPrinter();
        hosted.host->initNew();
        // This line makes count() start at 1. The tests compare against 1 to prove that later
        // document calls recorded nothing.
        callByDispId(d(), Vellumark::idPreview, vbMethod, QStringLiteral("before"));
        outputFile = testenv::makeTempSubdir(QStringLiteral("guards")) + QStringLiteral("/out.str");
        callByDispId(d(), Vellumark::idOutputFile, vbLet, outputFile);
        // Output must be set after OutputFile here, because the guard tests check for the file at
        // that exact path.
        callByDispId(d(), Vellumark::idOutput, vbLet, int32_t(2));
    }
    // frmPreview::instance() is one window shared by every test and control. A window left shown
    // or minimised would put the guards on in the next test.
    void TearDown() override
    {
        frmPreview::instance().Hide();
        frmPreview::instance().setWindowState(platform::forms::vbNormal);
    }

    IDispatch* d() { return hosted.dispatch(); }
    int32_t count() { return callByDispId(d(), Vellumark::idCount, vbMethod).toLong(); }

    // Modeless, so the test keeps running while the window is shown. The assert makes sure the
    // guard's condition really holds before anything is checked.
    void showModeless()
    {
        frmPreview::instance().Show(platform::forms::vbModeless);
        ASSERT_TRUE(frmPreview::instance().Visible());
    }
    // Minimised to the notification area: hidden, with the window state 1.
    void minimiseToTray()
    {
        // The state is set to minimised before Hide, which leaves the window hidden with state 1.
        // The tray test shows this mix frees the property lets but still holds the document.
        showModeless();
        frmPreview::instance().setWindowState(platform::forms::vbMinimized);
        frmPreview::instance().Hide();
        ASSERT_FALSE(frmPreview::instance().Visible());
        ASSERT_EQ(frmPreview::instance().WindowState(), 1);
    }

    controltest::HostedControl hosted;
    QString outputFile;
};

} // namespace

TEST_F(ControlGuards, AShownPreviewIgnoresDocumentMembersAndGuardedLets)
{
    showModeless();
    // Clearing here means changedProperties lists only the notices raised in this test.
    hosted.host->clearDirty();

    // Document members: nothing changes, nothing is reported.
    callByDispId(d(), Vellumark::idPreview, vbMethod, QStringLiteral("ignored"));
    callByDispId(d(), Vellumark::idNewPages, vbMethod, int32_t(2));
    callByDispId(d(), Vellumark::idTraceLine, vbMethod, int16_t(0), int16_t(0), int16_t(10), int16_t(10));
    callByDispId(d(), Vellumark::idKillDoc, vbMethod);
    callByDispId(d(), Vellumark::idEndDocument, vbMethod);
    // Members of later parts meet the guard before anything else.
    callByDispId(d(), Vellumark::idAddStyle, vbMethod, QStringLiteral("Body"), QStringLiteral("Arial"), 10.0f);
    // No call here may throw: callByDispId turns a failed call into an exception, which would fail
    // the test.
    callByDispId(d(), Vellumark::idReport_AddData, vbMethod, 1, 2);
    EXPECT_EQ(count(), 1);
    // NewPages(2) added no pages and took over no bin, as PaperBin still 0 below shows.
    EXPECT_EQ(PreviewGlobals::nLastPage, 0);
    EXPECT_FALSE(QFileInfo::exists(outputFile));
    EXPECT_EQ(hosted.control().PaperBin(), 0);

    // Guarded lets and sets: nothing stored, nothing notified.
    callByDispId(d(), Vellumark::idTextRotation, vbLet, int16_t(90));
    callByDispId(d(), Vellumark::idForeColor, vbLet, int32_t(0xFF));
    callByDispId(d(), Vellumark::idPaperBin, vbLet, int32_t(2));
    callByDispId(d(), Vellumark::idWordWrap, vbLet, true);
    callByDispId(d(), Vellumark::idShowDate, vbLet, false);
    callByDispId(d(), Vellumark::idFontName, vbLet, QStringLiteral("Courier New"));
    callByDispId(d(), Vellumark::idFont, vbSet, newStdFont(FontDesc{QStringLiteral("Arial")}));
    // TotalPages is refused in every other case (393 or 382). Here it raises nothing, so the guard
    // answers before that refusal.
    callByDispId(d(), Vellumark::idTotalPages, vbLet, int32_t(7));
    callByDispId(d(), Vellumark::idShowToolbar, vbLet, false);
    // Each read gives back its starting value: rotation 0, colour 0, bin 0, no word wrap, date
    // shown, and the default font name.
    EXPECT_EQ(callByDispId(d(), Vellumark::idTextRotation, vbGet).toInteger(), 0);
    EXPECT_EQ(callByDispId(d(), Vellumark::idForeColor, vbGet).toLong(), 0);
    EXPECT_EQ(callByDispId(d(), Vellumark::idPaperBin, vbGet).toLong(), 0);
    EXPECT_FALSE(callByDispId(d(), Vellumark::idWordWrap, vbGet).toBoolean());
    EXPECT_TRUE(callByDispId(d(), Vellumark::idShowDate, vbGet).toBoolean());
    EXPECT_EQ(callByDispId(d(), Vellumark::idFontName, vbGet).toString(), QStringLiteral("MS Sans Serif"));
    EXPECT_TRUE(hosted.host->changedProperties().isEmpty());

    // Unguarded lets still work.
    callByDispId(d(), Vellumark::idCurrentX, vbLet, int16_t(1234));
    callByDispId(d(), Vellumark::idFontSize, vbLet, 20.0f);
    callByDispId(d(), Vellumark::idOrientation, vbLet, int32_t(2));
    callByDispId(d(), Vellumark::idCaption, vbLet, QStringLiteral("Shown"));
    callByDispId(d(), Vellumark::idPreviewModal, vbLet, false);
    EXPECT_EQ(callByDispId(d(), Vellumark::idCurrentX, vbGet).toInteger(), 1234);
    EXPECT_EQ(callByDispId(d(), Vellumark::idFontSize, vbGet).toSingle(), 20.0f);
    EXPECT_EQ(callByDispId(d(), Vellumark::idOrientation, vbGet).toLong(), 2);
    EXPECT_EQ(callByDispId(d(), Vellumark::idCaption, vbGet).toString(), QStringLiteral("Shown"));
    EXPECT_FALSE(callByDispId(d(), Vellumark::idPreviewModal, vbGet).toBoolean());
    // CurrentX and FontSize are stored but send no notice. Only the three listed send one, in the
    // order they were let.
    EXPECT_EQ(hosted.host->changedProperties(), QStringList({QStringLiteral("Orientation"), QStringLiteral("Caption"),
                                                             QStringLiteral("PreviewModal")}));

    // Once the window is hidden again, the same calls go through.
    frmPreview::instance().Hide();
    callByDispId(d(), Vellumark::idTextRotation, vbLet, int16_t(90));
    callByDispId(d(), Vellumark::idPreview, vbMethod, QStringLiteral("after"));
    EXPECT_EQ(callByDispId(d(), Vellumark::idTextRotation, vbGet).toInteger(), 90);
    // Two lines, "before" and "after": the "ignored" line was never recorded.
    EXPECT_EQ(count(), 2);
}

TEST_F(ControlGuards, APreviewMinimisedToTheTrayHoldsTheDocumentButNotTheProperties)
{
    minimiseToTray();

    // Hidden in the tray, the property lets are stored as usual.
    callByDispId(d(), Vellumark::idTextRotation, vbLet, int16_t(45));
    callByDispId(d(), Vellumark::idPaperBin, vbLet, int32_t(2));
    callByDispId(d(), Vellumark::idForeColor, vbLet, int32_t(0xFF00));
    EXPECT_EQ(callByDispId(d(), Vellumark::idTextRotation, vbGet).toInteger(), 45);
    EXPECT_EQ(callByDispId(d(), Vellumark::idPaperBin, vbGet).toLong(), 2);
    EXPECT_EQ(callByDispId(d(), Vellumark::idForeColor, vbGet).toLong(), 0xFF00);

    callByDispId(d(), Vellumark::idTraceLine, vbMethod, int16_t(0), int16_t(0), int16_t(10), int16_t(10));
    callByDispId(d(), Vellumark::idEndDocument, vbMethod, int32_t(2));
    // The document is still held: the line, the EndDocument and the file are all dropped, and the
    // window keeps state 1.
    EXPECT_EQ(count(), 1);
    EXPECT_FALSE(QFileInfo::exists(outputFile));
    EXPECT_EQ(frmPreview::instance().WindowState(), 1);
}

// The state 1 set by a host for a document that goes to a file never reaches a shown window: the
// documents after it, on this control or a new one, are recorded and ended.
TEST_F(ControlGuards, AWindowStateOfOneWithoutAShownWindowHoldsNoDocument)
{
    // The window has never been shown, so this state alone must not start the document guard.
    callByDispId(d(), Vellumark::idWindowState, vbLet, int32_t(1));
    callByDispId(d(), Vellumark::idEndDocument, vbMethod, int32_t(2));
    ASSERT_TRUE(QFileInfo::exists(outputFile));
    // The file is removed so that the next check sees only what the second document writes.
    ASSERT_TRUE(QFile::remove(outputFile));
    callByDispId(d(), Vellumark::idPreview, vbMethod, QStringLiteral("second"));
    callByDispId(d(), Vellumark::idEndDocument, vbMethod, int32_t(2));
    ASSERT_TRUE(QFileInfo::exists(outputFile)) << "the second document was dropped";
    ASSERT_TRUE(QFile::remove(outputFile));

    // A second control shares frmPreview and the process-wide state. Its document must not be held
    // by the state 1 that was set above.
    controltest::HostedControl other;
    other.host->initNew();
    callByDispId(other.dispatch(), Vellumark::idOutputFile, vbLet, outputFile);
    callByDispId(other.dispatch(), Vellumark::idPreview, vbMethod, QStringLiteral("third"));
    EXPECT_EQ(callByDispId(other.dispatch(), Vellumark::idCount, vbMethod).toLong(), 1);
    callByDispId(other.dispatch(), Vellumark::idEndDocument, vbMethod, int32_t(2));
    EXPECT_TRUE(QFileInfo::exists(outputFile)) << "a new control's document was dropped";
}

TEST_F(ControlGuards, TotalPagesCannotBeSet)
{
    // One NewPages call on top of the starting page gives 2.
    callByDispId(d(), Vellumark::idNewPages, vbMethod);
    EXPECT_EQ(callByDispId(d(), Vellumark::idTotalPages, vbGet).toLong(), 2);

    hosted.host->setUserMode(true);
    // Run mode and design mode refuse with different numbers: 393, then 382 after design mode is
    // set again.
    EXPECT_EQ(errorNumberOf([&] { callByDispId(d(), Vellumark::idTotalPages, vbLet, int32_t(9)); }), 393);
    hosted.host->setUserMode(false);
    EXPECT_EQ(errorNumberOf([&] { callByDispId(d(), Vellumark::idTotalPages, vbLet, int32_t(9)); }), 382);
    EXPECT_EQ(callByDispId(d(), Vellumark::idTotalPages, vbGet).toLong(), 2);
    EXPECT_FALSE(hosted.host->changedProperties().contains(QStringLiteral("TotalPages")));
}
