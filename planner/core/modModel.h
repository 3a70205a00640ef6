#pragma once
// The payoff model: turns the plan document into the profiles document, the totals of paying only the
// minimum payments and three accelerated payoff orders simulated month by month with the pledge.
//
// Profiles document:
//   <scenarios normal-debts normal-interest normal-months normal-monthly-payment [normal-not-paid-off="1"]>
//     <scenario payoffStrategy comment startMonth pledgeAmount liquidationPlan avg-months accel-interest
//               accel-months [not-paid-off="1"] keep>
//       <month month_id name totalPayments totalInterest>
//         <payment amount [last="true"] creditorID/> ...
//
// Money is the runtime's Currency; the pledge is carried as a single-precision number; interest and
// balances are rounded to the cent, halves to even; texts and numbers convert by the user's locale.
//
// A plan that never pays off ends as soon as that is certain, and says so with "normal-not-paid-off" /
// "not-paid-off" = "1" (absent otherwise):
// - the minimum-payments plan, for each creditor whose minimum does not cover the interest of the month
//   after the first (the balance then never falls again: interest only grows with it);
// - a scenario, in a month that pays nobody off and in which no balance falls while the payoff order
//   stays the same (strategies 0 and 2), or in which a balance earns at least as much interest as all
//   the money of a month (the minimums and the pledge) or, for every creditor, at least its minimum and
//   the pledge.
// Every plan whose balances keep falling runs to its end. Only as a guard against runaway input do the
// minimum-payments plan stop after maxStandardMonths and each scenario after maxPlanMonths, marked the
// same way: no real plan takes that long.
// A scenario that does not pay off takes part in the choice of profiles only when no scenario pays off,
// and a profile that does not pay off carries the comment notPaidOffComment.
#include "platform/xml/DOMDocument.h"

#include "platform/runtime/Currency.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace modModel {

inline constexpr int32_t maxPlanMonths = 12'000;          // 1,000 years
inline constexpr int32_t maxStandardMonths = 1'200'000;    // 100,000 years

inline const QString earliestAverageComment = QStringLiteral(
    "This is the profile with which your credit score will start to change sooner - but you may pay more interest.");
inline const QString leastInterestComment =
    QStringLiteral("This is the profile with which you will pay the least amount of interest.");
inline const QString bestProfileComment = QStringLiteral(
    "This is the best profile in consideration of interest paid and impact to your credit score.");
inline const QString notPaidOffComment =
    QStringLiteral("With these payments the debts are never paid off: this profile does not pay off.");

// One row of the order table: the sort value and the creditor's 0-based position in the working
// copy's `creditors` element. Row 0 is paid first.
struct OrderRow {
    double sortValue = 0;
    int32_t position = 0;
};
using OrderTable = std::vector<OrderRow>;

// The new profiles document for `planDocument`. Any failure (a text that is no number, an overflow)
// reaches the caller as the runtime's error.
platform::xml::DOMDocument buildProfiles(const platform::xml::DOMDocument& planDocument);

// A creditor whose minimum payment does not cover its interest: paying only the minimum, the balance
// left after the first month earns at least the minimum in interest every month and never falls.
struct InterestShortfall {
    platform::runtime::Currency minimum;
    platform::runtime::Currency interest;   // the interest of the month after the first
};
std::optional<InterestShortfall> minimumShortfall(const platform::xml::Node& creditor);

// Writes the four normal-* attributes on `scenarios` from the plan's `creditors` element.
void standardPayoff(const platform::xml::Node& creditors, platform::xml::Node scenarios);

// Appends a `scenario` with payoffStrategy, comment, startMonth, pledgeAmount and liquidationPlan
// (1 when firstMonthPledge, else 0) and returns it.
platform::xml::Node addScenario(platform::xml::Node scenarios, int16_t strategy, int16_t startMonth, float pledge,
                                bool firstMonthPledge, const QString& comment);

// Writes `sortValue` on each creditor of the working copy and rebuilds the order table (strategy 0 the
// yearly rate and 1 the monthly interest, highest first; 2 the balance, lowest first).
void orderCreditors(int16_t strategy, OrderTable& orderTable, const platform::xml::Node& creditors);

// Appends the `month` elements to `scenario` and writes its avg-months, accel-interest and accel-months.
void simulateScenario(const platform::xml::Node& creditors, platform::xml::Node scenario);

// The selection of buildProfiles: marks the earliest-average and the least-interest scenario with `keep`
// and their comments, removes the others, and keeps only the least-interest one (the best profile) when
// the kept ones take the same number of months.
void selectProfiles(platform::xml::Node scenarios);

} // namespace modModel
