// bench-links: Preview
// The record sort and the text and HTML exports of a 100,000-record document.
//
// - QuickSort on 100,000 distinct keys and on 10,000 keys of only five values, against std::sort of
//   the same keys in a plain vector in the same run. Keys equal to the pivot stop neither scan of the
//   partition and all go to its left side, so a run of k equal keys costs about k * k / 2 comparisons:
//   five values over 100,000 keys would take minutes.
// - Report-sized input (2,000 rows in three groups, as a group column gives them), against
//   std::stable_sort of the same keys.
// - The text and HTML exports of 100,000 records (sorting, laying out, writing), kept modes.
#include "platform/printing/Printer.h"
#include "platform/runtime/Collection.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Variant.h"
#include "preview/engine/CollectionSortRoutines_Module.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/clsvPreview.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QStringList>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>

using namespace PreviewGlobals;
using platform::runtime::Collection;
using platform::runtime::Variant;
namespace sort = CollectionSortRoutines_Module;

namespace {

struct Row {
    QString sKey;
};
using RowPtr = std::shared_ptr<Row>;

QStringList makeKeys(int n, int distinct)
{
    std::mt19937 gen(7);
    QStringList keys;
    keys.reserve(n);
    for (int i = 0; i < n; ++i)
        keys << PreviewSortKey(int32_t(gen() % 1000), int32_t(gen() % uint32_t(distinct)));
    if (distinct <= 5) {
        for (QString& k : keys)
            k = PreviewSortKey(0, int32_t(gen() % uint32_t(distinct)));
    }
    return keys;
}

Collection<RowPtr> makeRows(const QStringList& keys)
{
    Collection<RowPtr> c;
    c.reserve(keys.size());
    for (const QString& k : keys)
        c.Add(std::make_shared<Row>(Row{k}));
    return c;
}

bool isSorted(Collection<RowPtr>& c)
{
    for (int32_t i = 2; i <= c.Count(); ++i)
        if (c.Item(i - 1)->sKey > c.Item(i)->sKey)
            return false;
    return true;
}

void BM_QuickSort(benchmark::State& state, int distinct)
{
    const QStringList keys = makeKeys(int(state.range(0)), distinct);
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        Collection<RowPtr> c = makeRows(keys);
        state.ResumeTiming();
        sort::QuickSort(c, 1, c.Count(), true);
        state.PauseTiming();
        ok = ok && isSorted(c);
        state.ResumeTiming();
    }
    if (!ok)
        state.SkipWithError("not sorted");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdSort(benchmark::State& state, int distinct)
{
    const QStringList keys = makeKeys(int(state.range(0)), distinct);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<RowPtr> v;
        for (const QString& k : keys)
            v.push_back(std::make_shared<Row>(Row{k}));
        state.ResumeTiming();
        std::sort(v.begin(), v.end(), [](const RowPtr& a, const RowPtr& b) { return a->sKey < b->sKey; });
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReportGroups(benchmark::State& state, bool stable)
{
    const QStringList keys = makeKeys(2000, 3);
    for (auto _ : state) {
        state.PauseTiming();
        Collection<RowPtr> c = makeRows(keys);
        std::vector<RowPtr> v;
        for (const RowPtr& r : c)
            v.push_back(r);
        state.ResumeTiming();
        if (stable)
            std::stable_sort(v.begin(), v.end(), [](const RowPtr& a, const RowPtr& b) { return a->sKey < b->sKey; });
        else
            sort::QuickSort(c, 1, c.Count(), true);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}

// 100,000 records over 1,000 pages: rows of three columns, recorded column by column, and a page
// number at the foot of each page.
void recordDocument()
{
    clsvPreview& doc = vPreview();
    doc.KillDoc();
    doc.setFontName(QStringLiteral("Arial"));
    doc.setFontSize(10);
    const int height = doc.TextHeightPreview(QStringLiteral("A"));
    for (int page = 0; page < 1000; ++page) {
        if (page > 0)
            doc.NewPages();
        for (int column = 2; column >= 0; --column)
            for (int row = 0; row < 33; ++row) {
                doc.setCurrentX(int16_t(column * 3000));
                doc.setCurrentY(int16_t(row * height));
                doc.Preview(Variant(QStringLiteral("Row %1 column %2, 1,234.56").arg(row).arg(column)));
            }
        doc.setCurrentX(5000);
        doc.setCurrentY(15000);
        doc.Preview(Variant(QStringLiteral("Page %1").arg(page + 1)));
    }
}

void BM_Export(benchmark::State& state, int16_t mode)
{
    clsvPreview& doc = vPreview();
    doc.setOutputFile(testenv::tempDir() + (mode == PREVIEW_TEXTFILE_KEEP ? "/doc.txt" : "/doc.htm"));
    for (auto _ : state)
        doc.EndDocument(Variant(mode));
    if (doc.Count() != 100000)
        state.SkipWithError("records lost");
    state.SetItemsProcessed(state.iterations() * doc.Count());
}

} // namespace

int main(int argc, char** argv)
{
    testenv::prepareProcess();
    QApplication app(argc, argv);
    platform::printing::useNoPrinter();
    sort::bRandomized = true;
    platform::runtime::setRndSeed(12345);

    benchmark::RegisterBenchmark("BM_QuickSort/distinct", BM_QuickSort, 1 << 30)->Arg(100000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_StdSort/distinct", BM_StdSort, 1 << 30)->Arg(100000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_QuickSort/five_keys", BM_QuickSort, 5)->Arg(10000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_StdSort/five_keys", BM_StdSort, 5)->Arg(10000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ReportGroups/QuickSort", BM_ReportGroups, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ReportGroups/stable_sort", BM_ReportGroups, true)->Unit(benchmark::kMillisecond);

    vPreview().Constructor();
    vPreview().Width();
    vPreview().Height();
    recordDocument();
    benchmark::RegisterBenchmark("BM_Export/text", BM_Export, PREVIEW_TEXTFILE_KEEP)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Export/html", BM_Export, PREVIEW_HTMLFILE_KEEP)->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
