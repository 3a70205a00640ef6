#include "planner/core/modModel.h"

#include "planner/core/PlanDocument.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Locale.h"

#include <QHash>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace modModel {

using platform::runtime::CCur;
using platform::runtime::CDbl;
using platform::runtime::CInt;
using platform::runtime::CLng;
using platform::runtime::CSng;
using platform::runtime::Currency;
using platform::runtime::Format;
using platform::runtime::raiseError;
using platform::runtime::Round;
using platform::runtime::Variant;
using platform::xml::DOMDocument;
using platform::xml::Node;
using platform::xml::NodeList;

namespace {

namespace att {
const QString normalDebts = QStringLiteral("normal-debts");
const QString normalInterest = QStringLiteral("normal-interest");
const QString normalMonths = QStringLiteral("normal-months");
const QString normalMonthlyPayment = QStringLiteral("normal-monthly-payment");
const QString normalNotPaidOff = QStringLiteral("normal-not-paid-off");
const QString payoffStrategy = QStringLiteral("payoffStrategy");
const QString comment = QStringLiteral("comment");
const QString startMonth = QStringLiteral("startMonth");
const QString pledgeAmount = QStringLiteral("pledgeAmount");
const QString liquidationPlan = QStringLiteral("liquidationPlan");
const QString avgMonths = QStringLiteral("avg-months");
const QString accelInterest = QStringLiteral("accel-interest");
const QString accelMonths = QStringLiteral("accel-months");
const QString notPaidOff = QStringLiteral("not-paid-off");
const QString keep = QStringLiteral("keep");
const QString monthId = QStringLiteral("month_id");
const QString name = QStringLiteral("name");
const QString totalPayments = QStringLiteral("totalPayments");
const QString totalInterest = QStringLiteral("totalInterest");
const QString amount = QStringLiteral("amount");
const QString last = QStringLiteral("last");
const QString sortValue = QStringLiteral("sortValue");
const QString done = QStringLiteral("done");
} // namespace att

const QString standardFormat = QStringLiteral("Standard");

// An attribute as the runtime sees it: its text, or Null when absent (converting Null fails with 94).
Variant attr(const Node& n, const QString& name)
{
    const std::optional<QString> v = n.getAttribute(name);
    return v ? Variant(*v) : Variant::null();
}

Node requiredChild(const Node& n, const QString& name)
{
    const Node c = n.selectSingleNode(name);
    if (c.isNull())
        raiseError(platform::runtime::errObjectNotSet);
    return c;
}

double childNumber(const Node& n, const QString& name) { return CDbl(requiredChild(n, name).text()); }

// A creditor of a working copy, with the elements and values the month loop uses.
struct WorkingCreditor {
    Node element;
    double rateValue = 0;   // yearly rate in percent, as read
    Currency rate;          // the same as money
    Currency minimum;
    Currency balance;       // the value of the balance text
    QString creditorId;
    double sortValue = 0;
    bool done = false;
};

std::vector<WorkingCreditor> workingCreditors(const Node& creditors)
{
    std::vector<WorkingCreditor> out;
    for (const Node& c : creditors.childNodes()) {
        WorkingCreditor w;
        w.element = c;
        w.balance = CCur(childNumber(c, planner::plan::currentBalance));
        w.rateValue = childNumber(c, planner::plan::apr);
        w.rate = CCur(w.rateValue);
        w.minimum = CCur(childNumber(c, planner::plan::minimumMonthlyPayment));
        const std::optional<QString> id = c.getAttribute(planner::plan::creditorID);
        if (!id)
            raiseError(platform::runtime::errInvalidUseOfNull);
        w.creditorId = *id;
        w.done = c.getAttribute(att::done).has_value();
        out.push_back(std::move(w));
    }
    return out;
}

int sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// The value a double reads back as from its attribute text: the runtime writes 15 significant digits
// (correctly rounded) and reads the nearest double, so ties are decided on what the text holds.
double throughText(double v)
{
    if (v == 0 || !std::isfinite(v))
        return v;
    char buf[64];
    const auto written = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    double back = 0;
    std::from_chars(buf, written.ptr, back);
    return back;
}

// Computes the sort values and rebuilds the order table. `writeAttributes` also stores them as the
// creditors' `sortValue` attributes (the month loop keeps them in the table only).
void order(int16_t strategy, OrderTable& orderTable, std::vector<WorkingCreditor>& creditors, bool writeAttributes)
{
    if (strategy < 0 || strategy > 2)
        raiseError(platform::runtime::errInvalidCall);
    const size_t n = creditors.size();
    orderTable.resize(n);
    for (size_t j = 0; j < n; ++j) {
        WorkingCreditor& c = creditors[j];
        double value = 0;
        switch (strategy) {
        case 0: value = c.rateValue; break;
        case 1: value = c.balance.toDouble() * (c.rateValue / 100) / 12; break;
        default: value = c.balance.toDouble(); break;
        }
        if (writeAttributes)
            c.element.setAttribute(att::sortValue, value);
        c.sortValue = throughText(value);
    }
    const int direction = strategy == 2 ? -1 : 1;
    for (size_t j = 0; j < n; ++j) {
        orderTable[j] = OrderRow{creditors[j].sortValue, static_cast<int32_t>(j)};
        for (size_t i = 0; i <= j; ++i)
            if (sign(orderTable[j].sortValue - orderTable[i].sortValue) == direction)
                std::swap(orderTable[i], orderTable[j]);
    }
}

// The month (1-12) of plan month i for a plan starting in month s.
int calendarMonth(int32_t i, int16_t s) { return ((i - 1) % 12 + s - 1) % 12 + 1; }

} // namespace

void selectProfiles(Node scenarios)
{
    const NodeList all = scenarios.childNodes();
    // A scenario that does not pay off is no candidate while another one does.
    bool anyPaysOff = false;
    for (const Node& sc : all)
        anyPaysOff = anyPaysOff || !sc.getAttribute(att::notPaidOff);

    Node earliestAverage;
    Node leastInterest;
    Currency lowestAverage(1000000);
    Currency lowestInterest(100000000);
    for (const Node& sc : all) {
        if (anyPaysOff && sc.getAttribute(att::notPaidOff))
            continue;
        const Currency average = CCur(attr(sc, att::avgMonths));
        if (average < lowestAverage) {
            lowestAverage = average;
            earliestAverage = sc;
        }
        const Currency interest = CCur(attr(sc, att::accelInterest));
        if (interest < lowestInterest) {
            lowestInterest = interest;
            leastInterest = sc;
        }
    }
    if (earliestAverage) {
        earliestAverage.setAttribute(att::keep, int16_t(1));
        earliestAverage.setAttribute(att::comment, earliestAverageComment);
    }
    if (leastInterest) {
        leastInterest.setAttribute(att::keep, int16_t(1));
        leastInterest.setAttribute(att::comment, leastInterestComment);
    }
    for (const Node& sc : all)
        if (!sc.getAttribute(att::keep))
            scenarios.removeChild(sc);

    const NodeList kept = scenarios.childNodes();
    int32_t largest = 0;
    int32_t smallest = 1000000;
    for (const Node& sc : kept) {
        const int32_t months = CLng(attr(sc, att::accelMonths));
        largest = std::max(largest, months);
        smallest = std::min(smallest, months);
    }
    if (largest == smallest && kept.length() > 1) {
        scenarios.removeChild(earliestAverage);
        leastInterest.setAttribute(att::comment, bestProfileComment);
    }
    for (Node sc : scenarios.childNodes())
        if (sc.getAttribute(att::notPaidOff))
            sc.setAttribute(att::comment, notPaidOffComment);
}

namespace {

// The minimum-payments plan's interest of one month: the monthly rate as money (rounded to four
// decimals before it is applied) times the balance, rounded to the cent.
Currency standardRate(const Node& creditor) { return CCur(childNumber(creditor, planner::plan::apr) / 1200); }
Currency standardInterest(Currency rate, Currency balance) { return Round(rate * balance, 2); }

} // namespace

std::optional<InterestShortfall> minimumShortfall(const Node& creditor)
{
    const Currency balance = CCur(childNumber(creditor, planner::plan::currentBalance));
    const Currency minimum = CCur(childNumber(creditor, planner::plan::minimumMonthlyPayment));
    const Currency afterFirstMonth = balance - minimum;
    if (afterFirstMonth <= Currency())
        return std::nullopt;
    const Currency interest = standardInterest(standardRate(creditor), afterFirstMonth);
    if (interest < minimum)
        return std::nullopt;
    return InterestShortfall{minimum, interest};
}

void standardPayoff(const Node& creditors, Node scenarios)
{
    Currency debts;
    Currency monthlyPayment;
    Currency interest;
    int32_t months = 0;
    bool notPaid = false;
    for (const Node& c : creditors.childNodes()) {
        Currency balance = CCur(childNumber(c, planner::plan::currentBalance));
        const Currency minimum = CCur(childNumber(c, planner::plan::minimumMonthlyPayment));
        const Currency rate = standardRate(c);
        debts += balance;
        monthlyPayment += minimum;
        Currency creditorInterest;
        int32_t needed = 0;
        for (int32_t j = 1; balance != Currency(); ++j) {
            if (j > maxStandardMonths) {
                notPaid = true;
                break;
            }
            if (j > 1) {
                const Currency i = standardInterest(rate, balance);
                // A minimum that does not cover the interest never lets the balance fall again.
                if (i >= minimum) {
                    notPaid = true;
                    break;
                }
                creditorInterest += i;
                balance += i;
            }
            if (balance < minimum)
                balance = Currency();
            else
                balance -= minimum;
            needed = j;
        }
        interest += creditorInterest;
        months = std::max(months, needed);
    }
    scenarios.setAttribute(att::normalDebts, Format(debts, QStringLiteral("standard")));
    scenarios.setAttribute(att::normalInterest, Format(interest, QStringLiteral("standard")));
    scenarios.setAttribute(att::normalMonths, months);
    scenarios.setAttribute(att::normalMonthlyPayment, monthlyPayment);
    if (notPaid)
        scenarios.setAttribute(att::normalNotPaidOff, "1");
}

Node addScenario(Node scenarios, int16_t strategy, int16_t startMonth, float pledge, bool firstMonthPledge,
                 const QString& comment)
{
    Node sc = scenarios.ownerDocument().createElement(QStringLiteral("scenario"));
    sc.setAttribute(att::payoffStrategy, strategy);
    sc.setAttribute(att::comment, comment);
    sc.setAttribute(att::startMonth, startMonth);
    sc.setAttribute(att::pledgeAmount, pledge);
    sc.setAttribute(att::liquidationPlan, int16_t(firstMonthPledge ? 1 : 0));
    scenarios.appendChild(sc);
    return sc;
}

void orderCreditors(int16_t strategy, OrderTable& orderTable, const Node& creditors)
{
    std::vector<WorkingCreditor> list = workingCreditors(creditors);
    order(strategy, orderTable, list, true);
}

void simulateScenario(const Node& creditors, Node scenario)
{
    const int16_t strategy = CInt(attr(scenario, att::payoffStrategy));
    const int16_t start = CInt(attr(scenario, att::startMonth));
    float pledge = CSng(attr(scenario, att::pledgeAmount));
    const bool firstMonthPledge = scenario.getAttribute(att::liquidationPlan) == QStringLiteral("1");

    DOMDocument working = DOMDocument::create();
    if (!working.loadXML(creditors.xml()))
        raiseError(platform::runtime::errInvalidCall, working.parseError());
    std::vector<WorkingCreditor> list = workingCreditors(working.documentElement());
    const size_t n = list.size();

    DOMDocument profiles = scenario.ownerDocument();
    const QString monthTag = QStringLiteral("month");
    const QString paymentTag = QStringLiteral("payment");
    // Payments repeat (a minimum is the same month after month): each amount is formatted once.
    QHash<int64_t, QString> amounts;
    const auto amountText = [&amounts](Currency v) -> const QString& {
        auto it = amounts.find(v.raw());
        if (it == amounts.end())
            it = amounts.insert(v.raw(), Format(v, standardFormat));
        return *it;
    };
    QString monthNames[12];
    for (int m = 0; m < 12; ++m)
        monthNames[m] = platform::runtime::MonthName(m + 1, true);
    OrderTable orderTable;
    int64_t payoffMonthSum = 0;
    Currency interestTotal;
    int32_t i = 0;
    bool owing = false;
    bool neverPaysOff = false;
    const auto accelInterest = [](const WorkingCreditor& c, Currency balance) {
        return CCur(Round(CDbl(balance * c.rate) / 1200, 2));
    };
    do {
        ++i;
        Node month = profiles.createElement(monthTag);
        month.setAttribute(att::monthId, i);
        const int calendar = calendarMonth(i, start);
        if (calendar < 1 || calendar > 12)
            raiseError(platform::runtime::errInvalidCall);   // a start month outside 1-12
        month.setAttribute(att::name, monthNames[calendar - 1]);
        // Strategy 1 follows the balances every month; the others keep the order of month 1.
        if (i == 1 || strategy == 1)
            order(strategy, orderTable, list, false);

        Currency extra = (i > 1 || firstMonthPledge) ? CCur(pledge) : Currency();
        Currency freed;
        Currency payments;
        Currency monthInterest;
        owing = false;
        bool anyFell = false;
        bool anyStayed = false;
        bool anyPaidOff = false;
        for (const OrderRow& row : orderTable) {
            WorkingCreditor& c = list[static_cast<size_t>(row.position)];
            const Currency before = c.balance;
            Currency balance = c.balance;
            if (i > 1) {
                const Currency interest = accelInterest(c, balance);
                balance += interest;
                monthInterest += interest;
            }
            Currency paid;
            if (balance > Currency()) {
                const Currency minimum = c.minimum;
                if (balance <= minimum) {
                    paid = balance;
                    extra += minimum - balance;
                } else if (balance < minimum + extra) {
                    paid = balance;
                    extra -= balance - minimum;
                } else {
                    paid = minimum + extra;
                    extra = Currency();
                }
            }
            payments += paid;
            const Currency remaining = Round(balance - paid, 2);
            // The running balance is kept here rather than rewritten into the working copy's text each
            // month: rounded to the cent, it is exactly what that "0.00" text would read back as.
            c.balance = remaining;
            if (paid > Currency()) {
                Node payment = profiles.createElement(paymentTag);
                payment.setAttribute(att::amount, amountText(paid));
                if (remaining == Currency())
                    payment.setAttribute(att::last, "true");
                payment.setAttribute(planner::plan::creditorID, c.creditorId);
                month.appendChild(payment);
            } else if (!c.done) {
                // Not paid this month (owing nothing): its payoff month is the one before.
                c.done = true;
                payoffMonthSum += i - 1;
            }
            if (remaining == Currency() && balance > Currency()) {
                freed += c.minimum;
                anyPaidOff = true;
            }
            if (remaining > Currency()) {
                owing = true;
                (remaining < before ? anyFell : anyStayed) = true;
            }
        }
        // From the next month on, the minimums of the creditors paid off belong to the pledge.
        if (freed > Currency())
            pledge = CSng(CCur(pledge) + freed);

        // Whether the plan can still pay off. With a fixed order, a month from the second on (the same
        // extra money every month) that pays nobody off and lowers no balance repeats for ever: interest
        // only grows with a balance. In any order, a balance whose interest is at least all the money of
        // a month, or every balance earning at least its minimum and the pledge, never falls again.
        if (owing && anyStayed) {
            if (strategy != 1 && i > 1 && !anyFell && !anyPaidOff) {
                neverPaysOff = true;
            } else {
                const Currency extra = std::max(CCur(pledge), Currency());
                Currency monthMoney = extra;
                for (const WorkingCreditor& c : list)
                    if (c.balance > Currency())
                        monthMoney += std::max(c.minimum, Currency());
                bool allStay = true;
                for (const WorkingCreditor& c : list) {
                    if (c.balance <= Currency())
                        continue;
                    const Currency next = accelInterest(c, c.balance);
                    neverPaysOff = neverPaysOff || next >= monthMoney;
                    allStay = allStay && next >= std::max(c.minimum, Currency()) + extra;
                }
                neverPaysOff = neverPaysOff || allStay;
            }
        }
        month.setAttribute(att::totalPayments, payments);
        month.setAttribute(att::totalInterest, monthInterest);
        interestTotal += monthInterest;
        scenario.appendChild(month);
    } while (owing && i < maxPlanMonths && !neverPaysOff);

    for (const WorkingCreditor& c : list)
        if (!c.done)
            payoffMonthSum += i;
    if (n == 0)
        raiseError(platform::runtime::errOverflow);   // an average over no creditor, as 0 / 0
    scenario.setAttribute(att::avgMonths, static_cast<double>(payoffMonthSum) / static_cast<double>(n));
    scenario.setAttribute(att::accelInterest, Format(interestTotal, standardFormat));
    scenario.setAttribute(att::accelMonths, i);
    if (owing)
        scenario.setAttribute(att::notPaidOff, "1");
}

DOMDocument buildProfiles(const DOMDocument& planDocument)
{
    DOMDocument doc = DOMDocument::create();
    Node scenarios = doc.createElement(QStringLiteral("scenarios"));

    const Node conf = planner::configurationOf(planDocument);
    const int16_t start = CInt(attr(conf, planner::plan::startMonth));
    const float pledge = CSng(attr(conf, planner::plan::pledgeAmount));
    const bool firstMonthPledge = conf.getAttribute(planner::plan::liquidationPlan) != QStringLiteral("1");

    for (int16_t strategy = 0; strategy <= 2; ++strategy)
        addScenario(scenarios, strategy, start, pledge, firstMonthPledge, QString());

    const Node creditors = planner::creditorsOf(planDocument);
    standardPayoff(creditors, scenarios);
    for (const Node& sc : scenarios.childNodes())
        simulateScenario(creditors, sc);

    selectProfiles(scenarios);
    doc.setDocumentElement(scenarios);
    return doc;
}

} // namespace modModel
