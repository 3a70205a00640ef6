#include "planner/core/modModel.h"

#include "planner/core/PlanDocument.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Locale.h"
#include "platform/runtime/Money.h"


#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <string_view>
#include <type_traits>
#include <utility>

namespace modModel {

using platform::runtime::CCur;
using platform::runtime::CDbl;
using platform::runtime::CInt;
using platform::runtime::CLng;
using platform::runtime::CSng;
using platform::runtime::Currency;
using platform::runtime::FormatMoney;
using platform::runtime::raiseError;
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

// Money as the runtime holds it: the value times 10,000. The month loops work on these raw values,
// with the range checks of money (error 6) and its rounding, ties to even.
using Raw = int64_t;

Raw plus(Raw a, Raw b)
{
    Raw r;
    if (__builtin_add_overflow(a, b, &r))
        raiseError(platform::runtime::errOverflow);
    return r;
}

Raw minus(Raw a, Raw b)
{
    Raw r;
    if (__builtin_sub_overflow(a, b, &r))
        raiseError(platform::runtime::errOverflow);
    return r;
}

// The fixed-point product, rounded to four decimals as money multiplies.
Raw times(Raw a, Raw b)
{
    Raw p;
    if (__builtin_mul_overflow(a, b, &p))
        return (Currency::fromRaw(a) * Currency::fromRaw(b)).raw();
    return platform::runtime::divideHalfEven(p, Currency::Scale);
}

// To the cent.
Raw toCents(Raw v) { return platform::runtime::divideHalfEven(v, 100) * 100; }

// v / 1200 to the cent: the monthly interest of a yearly rate in percent.
Raw monthlyCents(Raw v) { return platform::runtime::divideHalfEven(v, 1200 * 100) * 100; }

// A creditor of a working copy, with the elements and values the month loop uses.
struct WorkingCreditor {
    Node element;
    double rateValue = 0;   // yearly rate in percent, as read
    Raw rate = 0;           // the same as money
    Raw minimum = 0;
    Raw balance = 0;        // the value of the balance text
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
        w.balance = CCur(childNumber(c, planner::plan::currentBalance)).raw();
        w.rateValue = childNumber(c, planner::plan::apr);
        w.rate = CCur(w.rateValue).raw();
        w.minimum = CCur(childNumber(c, planner::plan::minimumMonthlyPayment)).raw();
        const std::optional<QString> id = c.getAttribute(planner::plan::creditorID);
        if (!id)
            raiseError(platform::runtime::errInvalidUseOfNull);
        w.creditorId = *id;
        w.done = c.getAttribute(att::done).has_value();
        out.push_back(std::move(w));
    }
    return out;
}

// The creditors of a working copy loaded from the serialised `creditors` element.
std::vector<WorkingCreditor> workingCopy(const Node& creditors)
{
    DOMDocument working = DOMDocument::create();
    if (!working.loadXML(creditors.xml()))
        raiseError(platform::runtime::errInvalidCall, working.parseError());
    return workingCreditors(working.documentElement());
}

// Typed numbers are written with the fewest digits that read back as the same number (at least the
// runtime's own 15 significant digits for a double and 7 for a single, so the texts stay the runtime's
// wherever those are exact): a monthly interest of 17.500000000000004 must not read back as 17.5.
template <class Real>
QString exactText(Real v)
{
    int digits = std::is_same_v<Real, float> ? 7 : 15;
    if (v != 0 && std::isfinite(v)) {
        char buf[64];
        const auto written = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
        const std::string_view sv(buf, size_t(written.ptr - buf));
        int shortest = 0;
        for (char ch : sv.substr(0, sv.find('e')))
            shortest += (ch >= '0' && ch <= '9') ? 1 : 0;
        digits = std::max(digits, shortest);
    }
    return platform::runtime::doubleToText(double(v), digits);
}

// A Fenwick tree of counts over positions 0 .. n-1.
class CountTree {
public:
    explicit CountTree(size_t n) : m_tree(n + 1, 0) {}
    void add(size_t pos, int32_t delta)
    {
        for (size_t k = pos + 1; k < m_tree.size(); k += k & (~k + 1))
            m_tree[k] += delta;
    }
    // The count over positions 0 .. pos-1.
    int32_t prefix(size_t pos) const
    {
        int32_t sum = 0;
        for (size_t k = pos; k > 0; k -= k & (~k + 1))
            sum += m_tree[k];
        return sum;
    }
    // The position of the (rank+1)-th counted position (rank 0 is the first).
    size_t find(int32_t rank) const
    {
        size_t pos = 0;
        size_t step = 1;
        while (step * 2 < m_tree.size())
            step *= 2;
        for (; step > 0; step /= 2)
            if (pos + step < m_tree.size() && m_tree[pos + step] <= rank) {
                pos += step;
                rank -= m_tree[pos];
            }
        return pos;
    }

private:
    std::vector<int32_t> m_tree;
};

// The order table of the exchange rule: for j = 0 .. n-1, row j = creditor j, then for i = 0 .. j the
// rows i and j are exchanged when sign(value j - value i) equals the direction. The rule is an insertion
// whose carried row displaces one row of every group of equal values it passes, so equal values do not
// keep their document order; this builds exactly the same table in n log n:
// - the table holds the groups of equal values, best first (highest for direction +1);
// - a group behaves as a queue: a member joins at its back, and every later creditor with a better
//   value moves the group's front member to its back;
// - that queue is a ring whose reading starts at a head: joining inserts just before the head, a move
//   advances the head; the places of the inserts are resolved afterwards, latest first.
// The values are finite (rates and balances are within the range of money), so a difference is 0
// exactly when the values are equal.
void exchangeOrder(const std::vector<WorkingCreditor>& creditors, int direction, OrderTable& orderTable)
{
    const size_t n = creditors.size();
    // Better first: larger key; ties by document position.
    const auto key = [&](size_t k) { return direction > 0 ? creditors[k].sortValue : -creditors[k].sortValue; };
    std::vector<int32_t> byValue(n);
    for (size_t k = 0; k < n; ++k)
        byValue[k] = int32_t(k);
    std::sort(byValue.begin(), byValue.end(), [&](int32_t a, int32_t b) {
        const double ka = key(size_t(a)), kb = key(size_t(b));
        return ka > kb || (!(kb > ka) && a < b);
    });
    // Each creditor's group (numbered best first) and each group's first row.
    std::vector<int32_t> group(n);
    std::vector<size_t> groupStart;
    for (size_t r = 0; r < n; ++r) {
        if (r == 0 || key(size_t(byValue[r - 1])) > key(size_t(byValue[r])))
            groupStart.push_back(r);
        group[size_t(byValue[r])] = int32_t(groupStart.size() - 1);
    }
    groupStart.push_back(n);
    // better[k]: the creditors before k in the document with a better value.
    std::vector<int32_t> better(n);
    {
        CountTree seen(groupStart.size());
        for (size_t k = 0; k < n; ++k) {
            better[k] = seen.prefix(size_t(group[k]));
            seen.add(size_t(group[k]), 1);
        }
    }
    orderTable.resize(n);
    std::vector<int32_t> insertAt;
    std::vector<int32_t> ring;
    for (size_t g = 0; g + 1 < groupStart.size(); ++g) {
        const size_t first = groupStart[g];
        const size_t size = groupStart[g + 1] - first;
        // Members in document order (the sort keeps it within a group).
        const int32_t* member = byValue.data() + first;
        insertAt.assign(size, 0);
        size_t head = 0;
        for (size_t m = 0; m < size; ++m) {
            if (m > 0) {
                insertAt[m] = int32_t(head);
                head += 1;
            }
            // The better creditors after this member and before the next one (or the end).
            const int32_t until = m + 1 < size ? better[size_t(member[m + 1])] : int32_t(first);
            const size_t moves = size_t(until - better[size_t(member[m])]);
            head = (head + moves) % (m + 1);
        }
        // Where each insert ends up in the ring: the latest takes its place among the free ones first.
        ring.assign(size, 0);
        CountTree free(size);
        for (size_t k = 0; k < size; ++k)
            free.add(k, 1);
        for (size_t m = size; m-- > 0;) {
            const size_t place = free.find(insertAt[m]);
            free.add(place, -1);
            ring[place] = member[m];
        }
        for (size_t m = 0; m < size; ++m) {
            const int32_t k = ring[(head + m) % size];
            orderTable[first + m] = OrderRow{creditors[size_t(k)].sortValue, k};
        }
    }
}

// Up to this many creditors the order table is built by the exchange rule itself: its n^2 / 2 steps
// over a small table cost less than the n log n build with its sort and work arrays; above, the n log
// n build keeps a plan of thousands of creditors (ordered again every month) fast.
constexpr size_t kPlainOrderLimit = 48;

// The exchange rule as it stands. Row j's creditor is carried down the table: each row i it is better
// than (sign(carried - row i) equals the direction, which for finite values is a plain comparison)
// takes it, and the row's old creditor is carried on; row j keeps what is carried at the end.
template <int Direction>
void exchangeRule(const std::vector<WorkingCreditor>& creditors, OrderTable& orderTable)
{
    const size_t n = creditors.size();
    for (size_t j = 0; j < n; ++j) {
        OrderRow carried{creditors[j].sortValue, static_cast<int32_t>(j)};
        for (size_t i = 0; i < j; ++i) {
            const OrderRow here = orderTable[i];
            const bool better = Direction > 0 ? carried.sortValue > here.sortValue : carried.sortValue < here.sortValue;
            orderTable[i] = better ? carried : here;
            carried = better ? here : carried;
        }
        orderTable[j] = carried;
    }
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
        case 1: value = Currency::fromRaw(c.balance).toDouble() * (c.rateValue / 100) / 12; break;
        default: value = Currency::fromRaw(c.balance).toDouble(); break;
        }
        // The attribute's text reads back as this very value.
        if (writeAttributes)
            c.element.setAttribute(att::sortValue, exactText(value));
        c.sortValue = value;
    }
    if (n > kPlainOrderLimit)
        exchangeOrder(creditors, strategy == 2 ? -1 : 1, orderTable);
    else if (strategy == 2)
        exchangeRule<-1>(creditors, orderTable);
    else
        exchangeRule<1>(creditors, orderTable);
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
Currency standardInterest(Currency rate, Currency balance) { return Currency::fromRaw(toCents(times(rate.raw(), balance.raw()))); }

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
    Raw debts = 0;
    Raw monthlyPayment = 0;
    Raw interest = 0;
    int32_t months = 0;
    bool notPaid = false;
    for (const Node& c : creditors.childNodes()) {
        Raw balance = CCur(childNumber(c, planner::plan::currentBalance)).raw();
        const Raw minimum = CCur(childNumber(c, planner::plan::minimumMonthlyPayment)).raw();
        const Raw rate = standardRate(c).raw();
        debts = plus(debts, balance);
        monthlyPayment = plus(monthlyPayment, minimum);
        Raw creditorInterest = 0;
        int32_t needed = 0;
        for (int32_t j = 1; balance != 0; ++j) {
            if (j > maxStandardMonths) {
                notPaid = true;
                break;
            }
            if (j > 1) {
                const Raw i = toCents(times(rate, balance));
                // A minimum that does not cover the interest never lets the balance fall again.
                if (i >= minimum) {
                    notPaid = true;
                    break;
                }
                creditorInterest = plus(creditorInterest, i);
                balance = plus(balance, i);
            }
            if (balance < minimum)
                balance = 0;
            else
                balance = minus(balance, minimum);
            needed = j;
        }
        interest = plus(interest, creditorInterest);
        months = std::max(months, needed);
    }
    scenarios.setAttribute(att::normalDebts, FormatMoney(Currency::fromRaw(debts), QStringLiteral("standard")));
    scenarios.setAttribute(att::normalInterest, FormatMoney(Currency::fromRaw(interest), QStringLiteral("standard")));
    scenarios.setAttribute(att::normalMonths, months);
    scenarios.setAttribute(att::normalMonthlyPayment, Currency::fromRaw(monthlyPayment));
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
    sc.setAttribute(att::pledgeAmount, exactText(pledge));
    sc.setAttribute(att::liquidationPlan, int16_t(firstMonthPledge ? 1 : 0));
    scenarios.appendChild(sc);
    return sc;
}

void orderCreditors(int16_t strategy, OrderTable& orderTable, const Node& creditors)
{
    std::vector<WorkingCreditor> list = workingCreditors(creditors);
    order(strategy, orderTable, list, true);
}

namespace {

// An attribute value in markup: UTF-8 with the markup characters escaped.
std::string markupValue(const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    std::string out;
    out.reserve(size_t(utf8.size()));
    for (char ch : utf8) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '"': out += "&quot;"; break;
        default: out += ch; break;
        }
    }
    return out;
}

void appendNumber(std::string& out, int64_t v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Money as a plain number text, as the runtime writes it: no grouping, the locale's decimal separator,
// as many decimals as it has (up to four).
void appendMoney(std::string& out, Raw v, const std::string& decimalPoint)
{
    const uint64_t a = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
    if (v < 0)
        out += '-';
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, a / 10000);
    out.append(buf, r.ptr);
    uint64_t fraction = a % 10000;
    if (fraction == 0)
        return;
    int digits = 4;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    out += decimalPoint;
    char frac[4];
    for (int k = digits - 1; k >= 0; --k) {
        frac[k] = char('0' + fraction % 10);
        fraction /= 10;
    }
    out.append(frac, size_t(digits));
}

// The markup of a scenario's month elements: each month's start tag with its totals, its payments,
// its end tag. The texts are the ones the XML component writes for the same elements built one by one.
class MonthMarkup {
public:
    MonthMarkup(std::string& out, const std::vector<QString>& creditorIds) : m_out(out)
    {
        for (int m = 0; m < 12; ++m)
            m_names[m] = markupValue(platform::runtime::MonthName(m + 1, true));
        for (const QString& id : creditorIds)
            m_ids.push_back(markupValue(id));
        m_decimalPoint = platform::runtime::userLocale().decimalPoint().toUtf8().toStdString();
        m_out.clear();
    }

    void beginMonth(int32_t id, int calendar, Raw payments, Raw interest)
    {
        m_out += "<month month_id=\"";
        appendNumber(m_out, id);
        m_out += "\" name=\"";
        m_out += m_names[calendar - 1];
        m_out += "\" totalPayments=\"";
        appendMoney(m_out, payments, m_decimalPoint);
        m_out += "\" totalInterest=\"";
        appendMoney(m_out, interest, m_decimalPoint);
        m_out += "\">";
    }

    void payment(Raw amount, size_t creditor, bool last)
    {
        // Payments repeat (a minimum is the same month after month): each amount is formatted once.
        auto it = m_amounts.find(amount);
        if (it == m_amounts.end())
            it = m_amounts.emplace(amount, markupValue(FormatMoney(Currency::fromRaw(amount), standardFormat))).first;
        m_out += "<payment amount=\"";
        m_out += it->second;
        m_out += last ? "\" last=\"true\" creditorID=\"" : "\" creditorID=\"";
        m_out += m_ids[creditor];
        m_out += "\"/>";
    }

    void endMonth() { m_out += "</month>"; }

private:
    std::string& m_out;
    std::string m_names[12];
    std::vector<std::string> m_ids;
    std::string m_decimalPoint;
    std::unordered_map<Raw, std::string> m_amounts;
};

// The figures of a simulated scenario.
struct Figures {
    Raw interestTotal = 0;
    double average = 0;
    int32_t months = 0;
    bool owing = false;
};

// The months of a simulated scenario as the simulation found them: each month's totals and number
// of payments, and every payment in paying order. The month elements are written from it for the
// scenarios that are kept only.
struct MonthRecord {
    Raw payments = 0;
    Raw interest = 0;
    int32_t paymentCount = 0;
    int calendar = 0;
};
struct PaymentRecord {
    Raw amount = 0;
    int32_t creditor = 0;   // position in the working copy
    bool last = false;
};
struct ScenarioMonths {
    std::vector<QString> creditorIds;   // by position in the working copy
    std::vector<MonthRecord> months;
    std::vector<PaymentRecord> payments;
};

// The markup of the recorded months.
void writeMonths(const ScenarioMonths& record, std::string& out)
{
    MonthMarkup markup(out, record.creditorIds);
    auto payment = record.payments.begin();
    int32_t id = 0;
    for (const MonthRecord& m : record.months) {
        markup.beginMonth(++id, m.calendar, m.payments, m.interest);
        for (int32_t k = 0; k < m.paymentCount; ++k, ++payment)
            markup.payment(payment->amount, size_t(payment->creditor), payment->last);
        markup.endMonth();
    }
}

// Simulates the scenario month by month and records its months in `record`.
// `list` is the scenario's own working copy of the creditors.
Figures simulate(std::vector<WorkingCreditor> list, const Node& scenario, ScenarioMonths& record)
{
    const int16_t strategy = CInt(attr(scenario, att::payoffStrategy));
    const int16_t start = CInt(attr(scenario, att::startMonth));
    float pledge = CSng(attr(scenario, att::pledgeAmount));
    const bool firstMonthPledge = scenario.getAttribute(att::liquidationPlan) == QStringLiteral("1");
    const size_t n = list.size();

    record.creditorIds.clear();
    for (const WorkingCreditor& c : list)
        record.creditorIds.push_back(c.creditorId);
    record.months.clear();
    record.payments.clear();
    Figures figures;
    OrderTable orderTable;
    int64_t payoffMonthSum = 0;
    int32_t i = 0;
    bool owing = false;
    bool neverPaysOff = false;
    // balance x rate / 1200 to the nearest cent, ties to even.
    const auto accelInterest = [](const WorkingCreditor& c, Raw balance) { return monthlyCents(times(balance, c.rate)); };
    do {
        ++i;
        const int calendar = calendarMonth(i, start);
        if (calendar < 1 || calendar > 12)
            raiseError(platform::runtime::errInvalidCall);   // a start month outside 1-12
        // Strategy 1 follows the balances every month; the others keep the order of month 1.
        if (i == 1 || strategy == 1)
            order(strategy, orderTable, list, false);

        Raw extra = (i > 1 || firstMonthPledge) ? CCur(pledge).raw() : 0;
        Raw freed = 0;
        Raw payments = 0;
        Raw monthInterest = 0;
        owing = false;
        bool anyFell = false;
        bool anyStayed = false;
        bool anyPaidOff = false;
        const size_t firstPayment = record.payments.size();
        for (const OrderRow& row : orderTable) {
            WorkingCreditor& c = list[static_cast<size_t>(row.position)];
            const Raw before = c.balance;
            Raw balance = c.balance;
            if (i > 1) {
                const Raw interest = accelInterest(c, balance);
                balance = plus(balance, interest);
                monthInterest = plus(monthInterest, interest);
            }
            Raw paid = 0;
            if (balance > 0) {
                const Raw minimum = c.minimum;
                if (balance <= minimum) {
                    paid = balance;
                    extra = plus(extra, minus(minimum, balance));
                } else if (balance < plus(minimum, extra)) {
                    paid = balance;
                    extra = minus(extra, minus(balance, minimum));
                } else {
                    paid = plus(minimum, extra);
                    extra = 0;
                }
            }
            payments = plus(payments, paid);
            const Raw remaining = toCents(minus(balance, paid));
            // The running balance is kept here rather than rewritten into the working copy's text each
            // month: rounded to the cent, it is exactly what that "0.00" text would read back as.
            c.balance = remaining;
            if (paid > 0) {
                record.payments.push_back(PaymentRecord{paid, row.position, remaining == 0});
            } else if (!c.done) {
                // Not paid this month (owing nothing): its payoff month is the one before.
                c.done = true;
                payoffMonthSum += i - 1;
            }
            if (remaining == 0 && balance > 0) {
                freed = plus(freed, c.minimum);
                anyPaidOff = true;
            }
            if (remaining > 0) {
                owing = true;
                (remaining < before ? anyFell : anyStayed) = true;
            }
        }
        // From the next month on, the minimums of the creditors paid off belong to the pledge.
        if (freed > 0)
            pledge = CSng(Currency::fromRaw(plus(CCur(pledge).raw(), freed)));

        // Whether the plan can still pay off. With a fixed order, a month from the second on (the same
        // extra money every month) that pays nobody off and lowers no balance repeats for ever: interest
        // only grows with a balance. In any order, a balance whose interest is at least all the money of
        // a month, or every balance earning at least its minimum and the pledge, never falls again.
        if (owing && anyStayed) {
            if (strategy != 1 && i > 1 && !anyFell && !anyPaidOff) {
                neverPaysOff = true;
            } else {
                const Raw extra = std::max<Raw>(CCur(pledge).raw(), 0);
                Raw monthMoney = extra;
                for (const WorkingCreditor& c : list)
                    if (c.balance > 0)
                        monthMoney = plus(monthMoney, std::max<Raw>(c.minimum, 0));
                bool allStay = true;
                for (const WorkingCreditor& c : list) {
                    if (c.balance <= 0)
                        continue;
                    const Raw next = accelInterest(c, c.balance);
                    neverPaysOff = neverPaysOff || next >= monthMoney;
                    allStay = allStay && next >= plus(std::max<Raw>(c.minimum, 0), extra);
                }
                neverPaysOff = neverPaysOff || allStay;
            }
        }
        record.months.push_back(
            MonthRecord{payments, monthInterest, int32_t(record.payments.size() - firstPayment), calendar});
        figures.interestTotal = plus(figures.interestTotal, monthInterest);
    } while (owing && i < maxPlanMonths && !neverPaysOff);

    for (const WorkingCreditor& c : list)
        if (!c.done)
            payoffMonthSum += i;
    if (n == 0)
        raiseError(platform::runtime::errOverflow);   // an average over no creditor, as 0 / 0
    figures.average = static_cast<double>(payoffMonthSum) / static_cast<double>(n);
    figures.months = i;
    figures.owing = owing;
    return figures;
}

void writeFigures(Node scenario, const Figures& figures)
{
    scenario.setAttribute(att::avgMonths, exactText(figures.average));
    scenario.setAttribute(att::accelInterest, FormatMoney(Currency::fromRaw(figures.interestTotal), standardFormat));
    scenario.setAttribute(att::accelMonths, figures.months);
    if (figures.owing)
        scenario.setAttribute(att::notPaidOff, "1");
}

// Appends the recorded month elements to the scenario.
void appendMonths(Node scenario, const ScenarioMonths& record)
{
    // The markup buffer keeps its room from one run to the next.
    thread_local std::string markup;
    writeMonths(record, markup);
    if (!scenario.appendXML(QByteArrayView(markup.data(), qsizetype(markup.size()))))
        raiseError(platform::runtime::errInvalidCall);
}

// The records of the three payoff orders; they keep their room from one run to the next.
ScenarioMonths& scenarioRecord(size_t k)
{
    thread_local ScenarioMonths records[3];
    return records[k % 3];
}

} // namespace

void simulateScenario(const Node& creditors, Node scenario)
{
    ScenarioMonths& record = scenarioRecord(0);
    writeFigures(scenario, simulate(workingCopy(creditors), scenario, record));
    appendMonths(scenario, record);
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
    // The selection reads only the scenarios' figures. The months of the profiles it keeps are
    // written after it, from the record of their simulation: the months of the scenarios it drops
    // are never built, and the kept ones hold the same elements they would have held all along.
    // The creditors are read once; every scenario starts from a copy of them.
    const std::vector<WorkingCreditor> working = workingCopy(creditors);
    const NodeList all = scenarios.childNodes();
    for (int k = 0; k < all.length(); ++k)
        writeFigures(all.item(k), simulate(working, all.item(k), scenarioRecord(size_t(k))));
    selectProfiles(scenarios);
    for (const Node& sc : scenarios.childNodes())
        for (int k = 0; k < all.length(); ++k)
            if (all.item(k) == sc)
                appendMonths(sc, scenarioRecord(size_t(k)));
    doc.setDocumentElement(scenarios);
    return doc;
}

} // namespace modModel
