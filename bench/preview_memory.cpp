// bench-links: Preview
// Resident memory of a 10,000-page document of 30 text lines a page shown in the preview window
// (modeless), against the 150 MB it may take, and what the process held before recording it.
#include "bench/BenchMemory.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/Variant.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/clsvPreview.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

using namespace PreviewGlobals;
using platform::runtime::Variant;

namespace {

double residentMB() { return benchmemory::residentKB() / 1024.0; }

} // namespace

int main(int argc, char** argv)
{
    testenv::prepareProcess();
    QApplication app(argc, argv);
    platform::printing::usePdfPrinter(testenv::makeTempSubdir("pdf"));
    clsvPreview& doc = vPreview();
    doc.Constructor();
    doc.setOrientation(1);
    doc.setFontName(QStringLiteral("Arial"));
    doc.setFontSize(10);
    const double before = residentMB();
    for (int page = 0; page < 10000; ++page) {
        if (page > 0)
            doc.NewPages();
        for (int line = 0; line < 30; ++line)
            doc.Preview(Variant(QStringLiteral("Payment %1 of page %2: balance 1,234.56").arg(line).arg(page)));
    }
    const double recorded = residentMB();
    bPreviewModal = false;
    doc.EndDocument(Variant(int16_t(PREVIEW_SCREEN)));
    app.processEvents();
    const double shown = residentMB();
    std::printf("records %d\nresident before recording %8.1f MB\nafter recording           %8.1f MB (%.0f bytes a record)\n"
                "shown in the preview      %8.1f MB (limit 150 MB)\n",
                doc.Count(), before, recorded, (recorded - before) * 1048576.0 / doc.Count(), shown);
    return shown <= 150.0 ? 0 : 1;
}
