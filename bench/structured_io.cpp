// bench-links: Preview
// The structured file: saving and loading 100,000 records (21.8 MB) against a plain write and read of
// the same bytes in the same run.
#include "bench/BenchDocuments.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/Variant.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/clsvPreview.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>

using namespace PreviewGlobals;
using platform::runtime::Variant;

namespace {

constexpr int kRecords = 100000;
QString gDir;
QByteArray gImage; // the saved file's bytes

QString savedFile() { return gDir + "/document.str"; }

// 100,000 records: mostly text, with lines and circles among them, over many pages.
void recordDocument()
{
    clsvPreview& doc = vPreview();
    doc.KillDoc();
    doc.setFontName(QStringLiteral("Arial"));
    doc.setFontSize(10);
    benchdoc::recordMixedRecords(kRecords);
}

void BM_SaveStructured(benchmark::State& state)
{
    clsvPreview& doc = vPreview();
    doc.setOutputFile(savedFile());
    for (auto _ : state)
        doc.EndDocument(Variant(int16_t(PREVIEW_STRUCTURED_KEEP)));
    state.SetBytesProcessed(state.iterations() * int64_t(kRecords) * 218);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_PlainWrite(benchmark::State& state)
{
    const QString name = gDir + "/plain.bin";
    for (auto _ : state) {
        QFile::remove(name);
        QFile f(name);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(gImage);
        f.close();
    }
    state.SetBytesProcessed(state.iterations() * gImage.size());
}

void BM_LoadStructured(benchmark::State& state)
{
    clsvPreview& doc = vPreview();
    for (auto _ : state) {
        doc.LoadStructured(savedFile());
        benchmark::DoNotOptimize(doc.Count());
    }
    if (doc.Count() != kRecords)
        state.SkipWithError("records lost");
    state.SetBytesProcessed(state.iterations() * int64_t(kRecords) * 218);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The same load into an empty document: what reading costs without clearing the one before it.
void BM_LoadStructuredIntoEmpty(benchmark::State& state)
{
    clsvPreview& doc = vPreview();
    for (auto _ : state) {
        state.PauseTiming();
        doc.KillDoc();
        state.ResumeTiming();
        doc.LoadStructured(savedFile());
        benchmark::DoNotOptimize(doc.Count());
    }
    if (doc.Count() != kRecords)
        state.SkipWithError("records lost");
    state.SetBytesProcessed(state.iterations() * int64_t(kRecords) * 218);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_PlainRead(benchmark::State& state)
{
    for (auto _ : state) {
        QFile f(savedFile());
        f.open(QIODevice::ReadOnly);
        QByteArray bytes = f.readAll();
        benchmark::DoNotOptimize(bytes.data());
        f.close();
    }
    state.SetBytesProcessed(state.iterations() * gImage.size());
}

} // namespace

int main(int argc, char** argv)
{
    testenv::prepareProcess();
    QApplication app(argc, argv);
    platform::printing::usePdfPrinter(testenv::makeTempSubdir("pdf"));
    gDir = testenv::makeTempSubdir("structured");
    vPreview().Constructor();
    vPreview().Width();
    vPreview().Height();
    recordDocument();
    vPreview().setOutputFile(savedFile());
    vPreview().EndDocument(Variant(int16_t(PREVIEW_STRUCTURED_KEEP)));
    {
        QFile f(savedFile());
        f.open(QIODevice::ReadOnly);
        gImage = f.readAll();
    }
    if (gImage.size() != qsizetype(kRecords) * 218)
        qFatal("the saved document has %lld bytes", qlonglong(gImage.size()));

    benchmark::RegisterBenchmark("BM_PlainWrite", BM_PlainWrite)->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::RegisterBenchmark("BM_SaveStructured", BM_SaveStructured)->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::RegisterBenchmark("BM_PlainRead", BM_PlainRead)->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::RegisterBenchmark("BM_LoadStructured", BM_LoadStructured)->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::RegisterBenchmark("BM_LoadStructuredIntoEmpty", BM_LoadStructuredIntoEmpty)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
