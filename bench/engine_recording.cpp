// bench-links: Preview
// Recording speed of the document engine: 100,000 text records with Preview and 100,000 lines with
// TraceLine, on the PDF printer's page, in records per second.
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

constexpr int kRecords = 100000;

void prepareDocument()
{
    clsvPreview& doc = vPreview();
    doc.KillDoc();
    doc.setFontName(QStringLiteral("Arial"));
    doc.setFontSize(10);
    doc.Width();
    doc.Height();
}

void BM_PreviewText(benchmark::State& state)
{
    clsvPreview& doc = vPreview();
    const bool wrap = state.range(0) != 0;
    const Variant text(QStringLiteral("Balance carried forward 1,234.56 to the next month"));
    for (auto _ : state) {
        state.PauseTiming();
        prepareDocument();
        bWordWrap = wrap;
        state.ResumeTiming();
        for (int i = 0; i < kRecords; ++i) {
            if (i % 60 == 59)
                doc.NewPages();
            doc.Preview(text);
        }
        benchmark::DoNotOptimize(doc.Count());
    }
    bWordWrap = false;
    if (doc.Count() != kRecords)
        state.SkipWithError("records lost");
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_PreviewText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TraceLine(benchmark::State& state)
{
    clsvPreview& doc = vPreview();
    const Variant colour(int32_t(0x336699));
    const Variant style(int16_t(1));
    for (auto _ : state) {
        state.PauseTiming();
        prepareDocument();
        state.ResumeTiming();
        for (int i = 0; i < kRecords; ++i) {
            if (i % 1000 == 999)
                doc.NewPages();
            doc.TraceLine(int16_t(i % 1000), 100, 2000, int16_t(i % 16000), colour, style);
        }
        benchmark::DoNotOptimize(doc.Count());
    }
    if (doc.Count() != kRecords)
        state.SkipWithError("records lost");
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_TraceLine)->Unit(benchmark::kMillisecond)->Iterations(3);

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
