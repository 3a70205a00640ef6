// bench-links: planner_core
// The payoff model on large plans: buildProfiles for 20 creditors whose slowest payoff order takes about
// 30 years, and for 100 creditors. Reported as the median of the repetitions; the counters give the
// months of the slowest scenario and of the minimum-payments plan.
#include "planner/core/PlanDocument.h"
#include "planner/core/modModel.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Locale.h"
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <QLocale>

#include <algorithm>
#include <cmath>

using platform::xml::DOMDocument;
using platform::xml::Node;

namespace {

// n creditors with balances, rates and minimums spread over realistic ranges; the minimums cover the
// interest with little to spare, so the plans run for decades.
DOMDocument makePlan(int n, double pledge, double margin)
{
    using platform::runtime::Format;
    DOMDocument doc = DOMDocument::create();
    planner::newPlanRoot(doc, QDate(2024, 3, 1));
    Node conf = planner::configurationOf(doc);
    conf.setAttribute(planner::plan::pledgeAmount, Format(pledge, "0.00"));
    Node creditors = planner::creditorsOf(doc);
    for (int k = 0; k < n; ++k) {
        const double balance = 5000 + (k * 7919 % 23) * 2500.0;         // 5,000 .. 60,000
        const double apr = 2 + (k * 37 % 9);                            // 2 .. 10 %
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

void run(benchmark::State& state, int creditors, double pledge, double margin)
{
    platform::runtime::setUserLocale(QLocale(QStringLiteral("en_US")));
    const DOMDocument plan = makePlan(creditors, pledge, margin);
    int slowest = 0;
    int normal = 0;
    for (auto _ : state) {
        DOMDocument profiles = modModel::buildProfiles(plan);
        benchmark::DoNotOptimize(profiles);
        state.PauseTiming();
        normal = profiles.documentElement().getAttribute("normal-months")->toInt();
        state.ResumeTiming();
    }
    // The slowest of the three orders, before the selection drops it.
    DOMDocument doc = DOMDocument::create();
    Node scenarios = doc.createElement("scenarios");
    for (int16_t s = 0; s <= 2; ++s)
        modModel::addScenario(scenarios, s, 3, float(pledge), true, "");
    for (const Node& sc : scenarios.childNodes()) {
        modModel::simulateScenario(planner::creditorsOf(plan), sc);
        slowest = std::max(slowest, sc.getAttribute("accel-months")->toInt());
    }
    state.counters["slowest_months"] = slowest;
    state.counters["normal_months"] = normal;
}

void BM_BuildProfiles20Creditors30Years(benchmark::State& state) { run(state, 20, 5, 0.0005); }
void BM_BuildProfiles100Creditors(benchmark::State& state) { run(state, 100, 25, 0.0005); }

} // namespace

BENCHMARK(BM_BuildProfiles20Creditors30Years)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_BuildProfiles100Creditors)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    testenv::prepareProcess();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
