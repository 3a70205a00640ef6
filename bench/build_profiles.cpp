// bench-links: planner_core
// The payoff model on large plans: buildProfiles for 20 creditors whose slowest payoff order takes about
// 30 years, for 100 creditors, and for 2,000 creditors (the order by monthly interest is built again
// every month). The 20 creditors' order table is built by the exchange rule itself, the larger plans'
// by its n log n build. Reported as the median of the repetitions; the counters give the months of the
// slowest scenario and of the minimum-payments plan.
//
// Its peer, timed in the same run: a plain-array simulation of the same plan (the minimum-payments
// plan and the three payoff orders, month by month, in 64-bit fixed point with the same rounding and
// the same paying order; for the 2,000 creditors, whose values never tie, a plain sort), which writes
// nothing. After the benchmarks the two are timed in interleaved rounds and the median ratio
// model / plain is printed; the plain simulation is checked against the model's months and interest
// first.
#include "planner/core/PlanDocument.h"
#include "planner/core/modModel.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Locale.h"
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QLocale>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

using platform::xml::DOMDocument;
using platform::xml::Node;

namespace {

// n creditors with balances, rates and minimums spread over realistic ranges; the minimums cover the
// interest with little to spare, so the plans run for decades.
// With `distinct`, no two creditors share a rate or a balance (2.00 % .. in steps of 0.01, and whole
// amounts apart), so every payoff order is a plain sort.
DOMDocument makePlan(int n, double pledge, double margin, bool distinct = false)
{
    using platform::runtime::Format;
    DOMDocument doc = DOMDocument::create();
    planner::newPlanRoot(doc, QDate(2024, 3, 1));
    Node conf = planner::configurationOf(doc);
    conf.setAttribute(planner::plan::pledgeAmount, Format(pledge, "0.00"));
    Node creditors = planner::creditorsOf(doc);
    for (int k = 0; k < n; ++k) {
        const double balance = 5000 + (k * 7919 % 23) * 2500.0 + (distinct ? k : 0);   // 5,000 .. 60,000
        const double apr = distinct ? 2 + (k * 7 % n) * 0.01 : 2 + (k * 37 % 9);        // 2 .. 10 %
        const double minimum = balance * (apr / 1200 + margin * (1 + k % 3));   // interest + 1 .. 3 margins
        Node c = doc.createElement(planner::plan::creditor);
        c.setAttribute(planner::plan::creditorID, int32_t(k));
        const std::pair<QString, QString> children[] = {
            {planner::plan::name, QStringLiteral("Creditor %1").arg(k)},
            {planner::plan::apr, Format(apr, "0.00")},
            {planner::plan::currentBalance, Format(balance, "0.00")},
            {planner::plan::minimumMonthlyPayment, Format(std::round(minimum * 100) / 100, "0.00")}};
        for (const auto& [tag, text] : children) {
            Node e = doc.createElement(tag);
            e.setText(text);
            c.appendChild(e);
        }
        creditors.appendChild(c);
    }
    return doc;
}

// ---- the plain-array simulation --------------------------------------------------------------------

// n / d (d > 0) to the nearest whole number, ties to even.
int64_t divideHalfEven(int64_t n, int64_t d)
{
    int64_t q = n / d;
    const int64_t r = n % d;
    const int64_t twice = (r < 0 ? -r : r) * 2;
    if (twice > d || (twice == d && q % 2 != 0))
        q += n < 0 ? -1 : 1;
    return q;
}
// Money is the value times 10,000; the plan's amounts are far from overflowing a product.
int64_t product(int64_t a, int64_t b) { return divideHalfEven(a * b, 10000); }
int64_t cents(int64_t v) { return divideHalfEven(v, 100) * 100; }
int64_t money(double v) { return int64_t(std::nearbyint(v * 10000)); }

struct PlainPlan {
    std::vector<int64_t> balance, minimum, rate, monthlyRate;
    std::vector<double> apr;
    float pledge = 0;
    bool firstMonthPledge = true;
    bool distinct = false;   // the paying orders are plain sorts: no two values tie but balances paid off
};

PlainPlan plainPlan(const DOMDocument& plan, bool distinct = false)
{
    PlainPlan p;
    p.distinct = distinct;
    for (const Node& c : planner::creditorsOf(plan).childNodes()) {
        const double apr = platform::runtime::CDbl(c.selectSingleNode(planner::plan::apr).text());
        p.apr.push_back(apr);
        p.rate.push_back(money(apr));
        p.monthlyRate.push_back(money(apr / 1200));
        p.balance.push_back(money(platform::runtime::CDbl(c.selectSingleNode(planner::plan::currentBalance).text())));
        p.minimum.push_back(
            money(platform::runtime::CDbl(c.selectSingleNode(planner::plan::minimumMonthlyPayment).text())));
    }
    const Node conf = planner::configurationOf(plan);
    p.pledge = platform::runtime::CSng(*conf.getAttribute(planner::plan::pledgeAmount));
    p.firstMonthPledge = conf.getAttribute(planner::plan::liquidationPlan) != QStringLiteral("1");
    return p;
}

struct PlainResult {
    int normalMonths = 0;
    int64_t normalInterest = 0;
    int months[3] = {};
    int64_t interest[3] = {};
    double average[3] = {};
    int64_t payments = 0;
};

PlainResult simulatePlain(const PlainPlan& plan)
{
    PlainResult out;
    const size_t n = plan.balance.size();
    for (size_t k = 0; k < n; ++k) {
        int64_t b = plan.balance[k];
        int needed = 0;
        for (int j = 1; b != 0 && j <= modModel::maxPlanMonths; ++j) {
            if (j > 1) {
                const int64_t i = cents(product(plan.monthlyRate[k], b));
                out.normalInterest += i;
                b += i;
            }
            b = b < plan.minimum[k] ? 0 : b - plan.minimum[k];
            needed = j;
        }
        out.normalMonths = std::max(out.normalMonths, needed);
    }

    std::vector<int64_t> balance(n);
    std::vector<char> done(n);
    std::vector<std::pair<double, size_t>> order(n);
    for (int strategy = 0; strategy <= 2; ++strategy) {
        std::copy(plan.balance.begin(), plan.balance.end(), balance.begin());
        std::fill(done.begin(), done.end(), 0);
        float pledge = plan.pledge;
        int64_t payoffSum = 0;
        int64_t interestTotal = 0;
        int month = 0;
        bool owing = false;
        const int direction = strategy == 2 ? -1 : 1;
        do {
            ++month;
            if ((month == 1 || strategy == 1) && plan.distinct) {
                // Creditors paid off tie at 0 and are never paid again: their order changes nothing.
                for (size_t j = 0; j < n; ++j) {
                    const double b = double(balance[j]) / 10000;
                    order[j] = {strategy == 0 ? plan.apr[j] : strategy == 1 ? b * (plan.apr[j] / 100) / 12 : b, j};
                }
                std::sort(order.begin(), order.end(), [direction](const auto& x, const auto& y) {
                    return direction > 0 ? x.first > y.first : x.first < y.first;
                });
            } else if (month == 1 || strategy == 1) {
                for (size_t j = 0; j < n; ++j) {
                    const double b = double(balance[j]) / 10000;
                    const double v = strategy == 0 ? plan.apr[j] : strategy == 1 ? b * (plan.apr[j] / 100) / 12 : b;
                    order[j] = {v, j};
                    for (size_t i = 0; i <= j; ++i) {
                        const double d = order[j].first - order[i].first;
                        if ((d > 0 ? 1 : d < 0 ? -1 : 0) == direction)
                            std::swap(order[i], order[j]);
                    }
                }
            }
            int64_t extra = (month > 1 || plan.firstMonthPledge) ? money(pledge) : 0;
            int64_t freed = 0;
            int64_t monthInterest = 0;
            owing = false;
            for (const auto& [value, k] : order) {
                int64_t b = balance[k];
                if (month > 1) {
                    const int64_t i = divideHalfEven(product(b, plan.rate[k]), 1200 * 100) * 100;
                    b += i;
                    monthInterest += i;
                }
                int64_t paid = 0;
                const int64_t m = plan.minimum[k];
                if (b > 0) {
                    if (b <= m) {
                        paid = b;
                        extra += m - b;
                    } else if (b < m + extra) {
                        paid = b;
                        extra -= b - m;
                    } else {
                        paid = m + extra;
                        extra = 0;
                    }
                }
                const int64_t remaining = cents(b - paid);
                balance[k] = remaining;
                if (paid > 0) {
                    ++out.payments;
                } else if (!done[k]) {
                    done[k] = 1;
                    payoffSum += month - 1;
                }
                if (remaining == 0 && b > 0)
                    freed += m;
                owing = owing || remaining > 0;
            }
            if (freed > 0)
                pledge = float(double(money(pledge) + freed) / 10000);
            interestTotal += monthInterest;
        } while (owing && month < modModel::maxPlanMonths);
        for (size_t k = 0; k < n; ++k)
            if (!done[k])
                payoffSum += month;
        out.months[strategy] = month;
        out.interest[strategy] = interestTotal;
        out.average[strategy] = double(payoffSum) / double(n);
    }
    return out;
}

// The plain simulation gives the model's months and interest for the same plan.
bool samePlan(const DOMDocument& plan, const PlainResult& plain)
{
    DOMDocument doc = DOMDocument::create();
    Node scenarios = doc.createElement("scenarios");
    const PlainPlan p = plainPlan(plan);
    for (int16_t s = 0; s <= 2; ++s)
        modModel::addScenario(scenarios, s, 3, p.pledge, p.firstMonthPledge, "");
    modModel::standardPayoff(planner::creditorsOf(plan), scenarios);
    bool same = scenarios.getAttribute("normal-months")->toInt() == plain.normalMonths
                && platform::runtime::CCur(*scenarios.getAttribute("normal-interest")).raw() == plain.normalInterest;
    int s = 0;
    for (const Node& sc : scenarios.childNodes()) {
        modModel::simulateScenario(planner::creditorsOf(plan), sc);
        same = same && sc.getAttribute("accel-months")->toInt() == plain.months[s]
               && platform::runtime::CCur(*sc.getAttribute("accel-interest")).raw() == plain.interest[s]
               && platform::runtime::CDbl(*sc.getAttribute("avg-months")) == plain.average[s];
        ++s;
    }
    return same;
}

struct Workload {
    const char* name;
    int creditors;
    double pledge;
    double margin;
    bool distinct = false;
};
const Workload kWorkloads[] = {{"20 creditors, ~30 years", 20, 5, 0.0005},
                               {"100 creditors", 100, 25, 0.0005},
                               {"2,000 creditors", 2000, 50000, 0.002, true}};

void run(benchmark::State& state, const Workload& w)
{
    platform::runtime::setUserLocale(QLocale(QStringLiteral("en_US")));
    const DOMDocument plan = makePlan(w.creditors, w.pledge, w.margin, w.distinct);
    int normal = 0;
    for (auto _ : state) {
        DOMDocument profiles = modModel::buildProfiles(plan);
        benchmark::DoNotOptimize(profiles);
        state.PauseTiming();
        normal = profiles.documentElement().getAttribute("normal-months")->toInt();
        state.ResumeTiming();
    }
    const PlainResult plain = simulatePlain(plainPlan(plan, w.distinct));
    state.counters["slowest_months"] = *std::max_element(std::begin(plain.months), std::end(plain.months));
    state.counters["normal_months"] = normal;
}

void runPlain(benchmark::State& state, const Workload& w)
{
    platform::runtime::setUserLocale(QLocale(QStringLiteral("en_US")));
    const PlainPlan plan = plainPlan(makePlan(w.creditors, w.pledge, w.margin, w.distinct), w.distinct);
    for (auto _ : state) {
        PlainResult r = simulatePlain(plan);
        benchmark::DoNotOptimize(r);
    }
}

void BM_BuildProfiles20Creditors30Years(benchmark::State& state) { run(state, kWorkloads[0]); }
void BM_BuildProfiles100Creditors(benchmark::State& state) { run(state, kWorkloads[1]); }
void BM_PlainSimulation20Creditors30Years(benchmark::State& state) { runPlain(state, kWorkloads[0]); }
void BM_PlainSimulation100Creditors(benchmark::State& state) { runPlain(state, kWorkloads[1]); }
void BM_BuildProfiles2000Creditors(benchmark::State& state) { run(state, kWorkloads[2]); }
void BM_PlainSimulation2000Creditors(benchmark::State& state) { runPlain(state, kWorkloads[2]); }

// Interleaved rounds of the model and its plain peer; the median of the per-round ratios.
void printRatios(const char* condition)
{
    using clock = std::chrono::steady_clock;
    platform::runtime::setUserLocale(QLocale(QStringLiteral("en_US")));
    for (const Workload& w : kWorkloads) {
        const DOMDocument plan = makePlan(w.creditors, w.pledge, w.margin, w.distinct);
        const PlainPlan plain = plainPlan(plan, w.distinct);
        if (!samePlan(plan, simulatePlain(plain))) {
            std::printf("%s: the plain simulation does not match the model\n", w.name);
            continue;
        }
        std::vector<double> ratios, modelTimes, plainTimes;
        const int rounds = w.creditors > 1000 ? 5 : 15;
        const int runs = w.creditors > 1000 ? 1 : 5;
        for (int round = 0; round < rounds; ++round) {
            const auto t0 = clock::now();
            for (int k = 0; k < runs; ++k)
                benchmark::DoNotOptimize(modModel::buildProfiles(plan));
            const auto t1 = clock::now();
            for (int k = 0; k < runs; ++k) {
                PlainResult r = simulatePlain(plain);
                benchmark::DoNotOptimize(r);
            }
            const auto t2 = clock::now();
            const double model = std::chrono::duration<double, std::milli>(t1 - t0).count() / runs;
            const double plainTime = std::chrono::duration<double, std::milli>(t2 - t1).count() / runs;
            modelTimes.push_back(model);
            plainTimes.push_back(plainTime);
            ratios.push_back(model / plainTime);
        }
        for (auto* v : {&ratios, &modelTimes, &plainTimes})
            std::sort(v->begin(), v->end());
        const size_t mid = ratios.size() / 2;
        std::printf("payoff model, %s: %.1fx a plain-array simulation of the same plan (%.2f ms / %.3f ms, "
                    "medians of %zu interleaved rounds%s)\n",
                    w.name, ratios[mid], modelTimes[mid], plainTimes[mid], ratios.size(), condition);
    }
}

} // namespace

BENCHMARK(BM_BuildProfiles20Creditors30Years)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainSimulation20Creditors30Years)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_BuildProfiles100Creditors)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainSimulation100Creditors)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_BuildProfiles2000Creditors)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainSimulation2000Creditors)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    testenv::prepareProcess();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios("");
    // The first touch of a page is a page fault, which costs far more on some machines than others.
    // The XML layer keeps the memory of a freed document for the next one, up to a bound; with the
    // allocator keeping every freed block as well, the ratio shows the model's own work alone.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    printRatios(", freed memory kept by the allocator");
    return 0;
}
