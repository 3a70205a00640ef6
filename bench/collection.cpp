// The ordered keyed collection at the size of a large recorded document: 100,000 items keyed
// "page/count", added at the end, then looked up by key and by index.
#include "platform/runtime/Collection.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using platform::runtime::Collection;

namespace {

constexpr int kItems = 100000;
constexpr int kPerPage = 50;

struct Record {
    int page = 0;
    int count = 0;
};

std::vector<QString> makeKeys()
{
    std::vector<QString> keys;
    keys.reserve(kItems);
    for (int i = 0; i < kItems; ++i)
        keys.push_back(QString::number(i / kPerPage) + '/' + QString::number(i % kPerPage));
    return keys;
}

const std::vector<QString>& keys()
{
    static const std::vector<QString> k = makeKeys();
    return k;
}

void fill(Collection<std::shared_ptr<Record>>& c)
{
    const auto& k = keys();
    for (int i = 0; i < kItems; ++i)
        c.Add(std::make_shared<Record>(Record{i / kPerPage, i % kPerPage}), k[i]);
}

void BM_KeyedAdd(benchmark::State& state)
{
    keys();
    for (auto _ : state) {
        Collection<std::shared_ptr<Record>> c;
        fill(c);
        benchmark::DoNotOptimize(c.Count());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    state.counters["ns/op"] = benchmark::Counter(double(state.iterations()) * kItems,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LookupByKey(benchmark::State& state)
{
    Collection<std::shared_ptr<Record>> c;
    fill(c);
    const auto& k = keys();
    for (auto _ : state) {
        int64_t sum = 0;
        for (int i = 0; i < kItems; ++i)
            sum += c.Item(k[i])->count;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    state.counters["ns/op"] = benchmark::Counter(double(state.iterations()) * kItems,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ProbeMissingKey(benchmark::State& state)
{
    Collection<std::shared_ptr<Record>> c;
    fill(c);
    // The page renderer builds page "/" 0, 1, 2, ... until a key is missing: probes that miss.
    std::vector<QString> missing;
    for (int i = 0; i < kItems; ++i)
        missing.push_back(QString::number(i) + "/" + QString::number(kPerPage));
    for (auto _ : state) {
        int hits = 0;
        for (const QString& key : missing)
            hits += c.find(key) != nullptr;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    state.counters["ns/op"] = benchmark::Counter(double(state.iterations()) * kItems,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LookupByIndex(benchmark::State& state)
{
    Collection<std::shared_ptr<Record>> c;
    fill(c);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int i = 1; i <= kItems; ++i)
            sum += c.Item(i)->count;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    state.counters["ns/op"] = benchmark::Counter(double(state.iterations()) * kItems,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_KeyedAdd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupByKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProbeMissingKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupByIndex)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
