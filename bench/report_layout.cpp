// bench-links: Preview
// The report generator on 20,000 rows of five columns (two text sort columns, a formatted amount, a
// count column and a formatted date), grouped by a region of ten values with a sum and a count:
//
// - fill: the columns and the rows handed over (formatting and width growth per field);
// - passes: sort keys, the sort and the group results;
// - preview: the whole PreviewReport (passes, sections, header, body lines, group lines, page breaks,
//   the end of the document into a kept structured file).
#include "platform/printing/Printer.h"
#include "platform/runtime/Random.h"
#include "preview/control/PreviewOptions.h"
#include "preview/control/Report_Module.h"
#include "preview/engine/CollectionSortRoutines_Module.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/clsvPreview.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <random>

using namespace Report_Module;
using PreviewGlobals::vPreview;

namespace {

constexpr int kRows = 20000;

const QStringList& rowTexts()
{
    static const QStringList rows = [] {
        std::mt19937 gen(11);
        QStringList out;
        out.reserve(kRows);
        const QString sep = sFieldSeparator;
        for (int i = 0; i < kRows; ++i) {
            const QString region = QStringLiteral("Region %1").arg(gen() % 10);
            const QString name = QStringLiteral("Customer %1").arg(gen() % 5000);
            const QString amount = QString::number(double(gen() % 1000000) / 100.0, 'f', 2);
            const QString qty = QString::number(gen() % 50);
            const QString date = QStringLiteral("%1/%2/20%3").arg(gen() % 12 + 1).arg(gen() % 28 + 1).arg(gen() % 30, 2, 10, QLatin1Char('0'));
            out << region + sep + name + sep + amount + sep + qty + sep + date + sep;
        }
        return out;
    }();
    return rows;
}

void fill()
{
    AddColumn(QStringLiteral("Region"), QString(), prString, true, prLeft);
    AddColumn(QStringLiteral("Customer"), QString(), prString, true, prLeft);
    AddColumn(QStringLiteral("Amount"), QStringLiteral("#,##0.00"), prNumeric, true, prRight);
    AddColumn(QStringLiteral("Qty"), QString(), prNumeric, true, prRight);
    AddColumn(QStringLiteral("Date"), QStringLiteral("yyyy-mm-dd"), prDate, true, prCenter);
    AddSort(1);
    AddSort(2);
    AddCalculation(3, 1, prSum);
    AddCalculation(4, 1, prCount);
    for (const QString& row : rowTexts())
        AddData(row);
}

void BM_ReportFill(benchmark::State& state)
{
    for (auto _ : state) {
        fill();
        state.PauseTiming();
        ResetReport();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ReportPasses(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ResetReport();
        fill();
        state.ResumeTiming();
        BuildSortKeys();
        SortRows();
        ComputeCalculations();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ReportPreview(benchmark::State& state)
{
    int32_t records = 0;
    for (auto _ : state) {
        state.PauseTiming();
        vPreview().KillDoc();
        ResetReport();
        fill();
        state.ResumeTiming();
        PreviewReport();
        state.PauseTiming();
        records = PreviewGlobals::colPreviewLines().Count();
        state.ResumeTiming();
    }
    state.counters["records"] = records;
    state.counters["pages"] = PreviewGlobals::nLastPage + 1;
    state.SetItemsProcessed(state.iterations() * kRows);
}

} // namespace

int main(int argc, char** argv)
{
    testenv::prepareProcess();
    QApplication app(argc, argv);
    platform::printing::useNoPrinter();
    CollectionSortRoutines_Module::bRandomized = true;
    platform::runtime::setRndSeed(12345);
    vPreview().Constructor();
    vPreview().setOutputFile(testenv::makeTempSubdir(QStringLiteral("report")) + QStringLiteral("/report.str"));
    vPreview().setOutput(PREVIEW_STRUCTURED_KEEP);
    rowTexts();

    benchmark::RegisterBenchmark("BM_Report/fill", BM_ReportFill)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Report/passes", BM_ReportPasses)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Report/preview", BM_ReportPreview)->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
