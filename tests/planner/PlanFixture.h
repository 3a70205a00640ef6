#pragma once
// Plans for the planner's tests: a plan document built the way the posted forms build it.
#include "planner/core/PlanDocument.h"

#include <QString>
#include <QStringList>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(QStringLiteral(" | ")).toStdString(); }

namespace plantest {

struct CreditorRow {
    QString name;
    QString apr;
    QString balance;
    QString minimum;
    int creditorId = -1;   // -1: the row's index
};

// A new plan (start month from `today`) with the given pledge, timing and creditors; every value is
// stored as given, like the posted forms store their checked texts.
inline platform::xml::DOMDocument makePlan(const std::vector<CreditorRow>& rows, const QString& pledge = "0",
                                           const QString& liquidationPlan = "0", int startMonth = 5)
{
    using platform::xml::Node;
    platform::xml::DOMDocument doc = platform::xml::DOMDocument::create();
    planner::newPlanRoot(doc, QDate(2024, startMonth, 1));
    Node conf = planner::configurationOf(doc);
    conf.setAttribute(planner::plan::pledgeAmount, pledge);
    conf.setAttribute(planner::plan::liquidationPlan, liquidationPlan);
    Node creditors = planner::creditorsOf(doc);
    int k = 0;
    for (const CreditorRow& r : rows) {
        Node c = doc.createElement(planner::plan::creditor);
        c.setAttribute(planner::plan::creditorID, int32_t(r.creditorId < 0 ? k : r.creditorId));
        const std::pair<QString, QString> children[] = {{planner::plan::name, r.name},
                                                        {planner::plan::apr, r.apr},
                                                        {planner::plan::currentBalance, r.balance},
                                                        {planner::plan::minimumMonthlyPayment, r.minimum}};
        for (const auto& [tag, text] : children) {
            Node e = doc.createElement(tag);
            e.setText(text);
            c.appendChild(e);
        }
        creditors.appendChild(c);
        ++k;
    }
    return doc;
}

} // namespace plantest
