// The preview window's activation with a host's zoom: applying that zoom pumps window events, which
// must never happen inside the toolkit's own activation handling.
#include "platform/com/Dispatch.h"
#include "platform/forms/Internal.h"
#include "platform/forms/Testing.h"
#include "platform/printing/Printer.h"
#include "preview/control/Vellumark.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/window/frmPreview.h"
#include "preview/window/frmWait.h"
#include "tests/preview/control/ControlTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <gtest/gtest.h>

using namespace platform::com;
namespace forms = platform::forms;

namespace {

class PreviewActivation : public ::testing::Test {
protected:
    void SetUp() override
    {
        forms::testing::onProgramEnd([] {});
        platform::printing::usePdfPrinter(testenv::makeTempSubdir(QStringLiteral("pdf")));
        hosted.host->initNew();
    }
    void TearDown() override
    {
        if (frmPreview::instance().isLoaded())
            frmPreview::instance().Unload();
    }

    // A text file of `lines` lines with a page marker every 60 lines.
    static QString textFile(int lines)
    {
        const QString path = testenv::makeTempSubdir(QStringLiteral("activation")) + QStringLiteral("/report.txt");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < lines; ++i) {
            if (i > 0 && i % 60 == 0)
                f.write("--PAGE--");
            f.write(QStringLiteral("Line %1 of the report\r\n").arg(i + 1).toLatin1());
        }
        return path;
    }

    IDispatch* d() { return hosted.dispatch(); }
    controltest::HostedControl hosted;
};

} // namespace

// A loaded text file (the wait window comes and goes while it loads), a maximised window and a host's
// zoom, then the modal preview: its first activation applies the zoom, and the program survives it.
TEST_F(PreviewActivation, AHostZoomOnAMaximisedPreviewAfterATextFileLoad)
{
    frmPreview& w = frmPreview::instance();
    callByDispId(d(), Vellumark::idLoadTextFileCharNewPage, vbMethod, textFile(300), QStringLiteral("--PAGE--"));
    ASSERT_FALSE(frmWait::instance().isLoaded()) << "the load ends with its wait window gone";
    callByDispId(d(), Vellumark::idWindowState, vbLet, int32_t(2));
    callByDispId(d(), Vellumark::idZoom, vbLet, int16_t(50));

    int16_t state = -1;
    double zoom = 0;
    int16_t maxPages = -1;
    forms::testing::onNextModal([&] {
        QApplication::processEvents();
        state = w.WindowState();
        zoom = w.CurrentZoom();
        maxPages = w.MaxPages();
        w.Unload();
    });
    callByDispId(d(), Vellumark::idEndDocument, vbMethod, int32_t(1));
    EXPECT_EQ(state, forms::vbMaximized);
    EXPECT_EQ(zoom, 50) << "the host's zoom reaches the shown preview";
    EXPECT_EQ(maxPages, 4) << "300 lines with a marker every 60 make five pages";
}

// The host's zoom is applied again at every activation, also one that comes from the toolkit.
TEST_F(PreviewActivation, AnActivationByTheToolkitAppliesTheHostZoomAgain)
{
    frmPreview& w = frmPreview::instance();
    callByDispId(d(), Vellumark::idLoadTextFileCharNewPage, vbMethod, textFile(120), QStringLiteral("--PAGE--"));
    callByDispId(d(), Vellumark::idZoom, vbLet, int16_t(75));
    double shown = 0, unzoomed = 0, again = 0;
    forms::testing::onNextModal([&] {
        QApplication::processEvents();
        shown = w.CurrentZoom();
        forms::testing::click(w.cmdUnZoom);
        unzoomed = w.CurrentZoom();
        // Another window takes the activation, then the toolkit gives it back to the preview.
        QWidget other;
        other.show();
        other.activateWindow();
        QApplication::processEvents();
        other.hide();
        if (QWidget* window = forms::internal::window(w))
            window->activateWindow();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        again = w.CurrentZoom();
        w.Unload();
    });
    callByDispId(d(), Vellumark::idEndDocument, vbMethod, int32_t(1));
    EXPECT_EQ(shown, 75);
    EXPECT_EQ(unzoomed, 50);
    EXPECT_EQ(again, 75);
}
