// bench-links: Preview
// Resident memory over repeated previews: a one-page document shown in the preview window (modeless,
// top toolbar built) and closed, a few hundred times, with the window's accessibility interfaces
// asked for at every showing as a screen reader does. Memory must level off once the first previews
// have filled the caches: what the later previews add is printed, beside the same work done with plain
// windows of as many tool buttons (the peer).
//
// The toolkit's pixmap cache (what the style and the icons keep of earlier paintings) grows with every
// new window until its bound, 10 MB by default; the bound is set small here, so that a few hundred
// previews reach it and what is left is what nothing bounds.
#include "bench/BenchMemory.h"
#include "platform/forms/Internal.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/Variant.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/clsvPreview.h"
#include "preview/window/frmPreview.h"
#include "tests/support/TestEnvironment.h"

#include <QAccessible>
#include <QApplication>
#include <QPixmapCache>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace PreviewGlobals;
using platform::runtime::Variant;

namespace {

int warmUpRuns = 200;   // previews that fill the caches first
int measuredRuns = 600; // previews whose growth is measured
// What the later previews may add each, on average: nothing beyond the resident size's page-sized
// steps. A preview kept 14 KB and more when the toolbar's interfaces outlived its buttons and every
// showing made new icons for them, and 2 KB more when every loaded combo box and scroll bar left the
// style's drawings new names in the pixmap cache.
constexpr double kPlateauBytesPerPreview = 256;

// Every widget of a window asked for its interface, as an assistive technology walks the window.
void walkInterfaces(QWidget* root)
{
    QAccessible::queryAccessibleInterface(root);
    for (QWidget* w : root->findChildren<QWidget*>())
        QAccessible::queryAccessibleInterface(w);
}

void settle()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void showAndClosePreview()
{
    clsvPreview& doc = vPreview();
    doc.Constructor();
    doc.Preview(Variant(QStringLiteral("A page of the plan")));
    bPreviewModal = false;
    doc.EndDocument(Variant(int16_t(PREVIEW_SCREEN)));
    settle();
    frmPreview& w = frmPreview::instance();
    QWidget* root = platform::forms::internal::window(w);
    if (!root)
        std::abort();  // no preview was shown: nothing would be measured
    walkInterfaces(root);
    w.Unload();
    settle();
}

// The peer: a plain window of 23 tool buttons, shown, walked and deleted.
void showAndClosePlainWindow()
{
    auto* window = new QWidget;
    for (int i = 0; i < 23; ++i)
        (new QToolButton(window))->setGeometry(i * 24, 0, 24, 22);
    window->resize(640, 480);
    window->show();
    settle();
    walkInterfaces(window);
    window->deleteLater();
    settle();
}

// KB added per repetition after the warm-up.
double growthPerRun(const char* name, const std::function<void()>& run)
{
    for (int i = 0; i < warmUpRuns; ++i)
        run();
    const double start = benchmemory::residentKB();
    for (int i = 0; i < measuredRuns; ++i)
        run();
    const double end = benchmemory::residentKB();
    const double perRun = (end - start) * 1024.0 / measuredRuns;
    std::printf("%-28s resident after %3d: %8.1f MB, after %3d more: %8.1f MB, %7.0f bytes each\n", name, warmUpRuns,
                start / 1024.0, measuredRuns, end / 1024.0, perRun);
    std::fflush(stdout);
    return perRun;
}

} // namespace

int main(int argc, char** argv)
{
    testenv::prepareProcess();
    QApplication app(argc, argv);
    // Fewer repetitions for a run under a heap profiler: bench_preview_plateau WARMUP MEASURED
    if (argc > 2) {
        warmUpRuns = std::max(1, std::atoi(argv[1]));
        measuredRuns = std::max(1, std::atoi(argv[2]));
    }
    QPixmapCache::setCacheLimit(1024);  // KB
    platform::printing::usePdfPrinter(testenv::makeTempSubdir("pdf"));
    const double peer = growthPerRun("plain windows (peer)", showAndClosePlainWindow);
    const double previews = growthPerRun("previews shown and closed", showAndClosePreview);
    std::printf("previews keep %.0f bytes each beyond the peer's %.0f (plateau: at most %.0f)\n", previews - peer,
                peer, kPlateauBytesPerPreview);
    return previews - peer <= kPlateauBytesPerPreview ? 0 : 1;
}
