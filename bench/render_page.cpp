// bench-links: Preview
// Drawing one page of 200 records (150 texts, 50 lines) on the preview canvas, out of documents of
// 1,000, 10,000 and 100,000 records, in time per page. A page is found by probing the keys
// "page/0" to "page/N", N the document's record count, so the document's size reaches the cost only
// through those probes: BM_ProbeOnly draws a page that holds no record and so measures the probes
// alone; BM_RenderPage minus BM_ProbeOnly is the drawing, the same for every document size.
#include "bench/BenchDocuments.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/Variant.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/clsvPreview.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace PreviewGlobals;
using platform::runtime::Variant;

namespace {

// A document of `records` records in pages of 200, built once per size.
void buildDocument(int records)
{
    static int built = -1;
    if (built == records)
        return;
    clsvPreview& doc = vPreview();
    doc.KillDoc();
    doc.setOrientation(1);
    doc.setFontName(QStringLiteral("Arial"));
    doc.setFontSize(9);
    benchdoc::recordReportPages(records);
    built = records;
}

void run(benchmark::State& state, bool empty)
{
    const int records = int(state.range(0));
    buildDocument(records);
    clsvPreview& doc = vPreview();
    const int16_t page = empty ? int16_t(nLastPage + 1) : int16_t(nLastPage / 2);
    const Variant noShow(false);
    for (auto _ : state)
        doc.Screen_Collection(true, page, noShow);
    if (doc.Count() != records)
        state.SkipWithError("records lost");
    state.counters["records"] = records;
}

void BM_RenderPage(benchmark::State& state) { run(state, false); }
void BM_ProbeOnly(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_RenderPage)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProbeOnly)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    testenv::prepareProcess();
    QApplication app(argc, argv);
    platform::printing::usePdfPrinter(testenv::makeTempSubdir("pdf"));
    vPreview().Constructor();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
