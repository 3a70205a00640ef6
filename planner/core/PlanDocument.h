#pragma once
// The plan document: the one open plan of the planner, its schema and the defaults of a new plan.
//
//   <profile>
//     <configuration payoffStrategy="0" liquidationPlan="0" pledgeAmount="0" startMonth="5" lastPage="..."/>
//     <creditors>
//       <creditor creditorID="0"><name/><apr/><currentBalance/><minimumMonthlyPayment/></creditor> ...
//     </creditors>
//   </profile>
//
// Every value is a text. `liquidationPlan` "1" means the pledge starts in the second month; `creditorID`
// is the 0-based row of the creditor form that gave the creditor; `lastPage` is the file name of the last
// page shown and is absent until a page has been rendered.
#include "platform/xml/DOMDocument.h"

#include <QDate>
#include <QString>
#include <cstdint>

namespace planner {

inline const QString programTitle = QStringLiteral("Kestrane Pro");

// Element and attribute names of the plan.
namespace plan {
inline const QString profile = QStringLiteral("profile");
inline const QString configuration = QStringLiteral("configuration");
inline const QString creditors = QStringLiteral("creditors");
inline const QString creditor = QStringLiteral("creditor");
inline const QString name = QStringLiteral("name");
inline const QString apr = QStringLiteral("apr");
inline const QString currentBalance = QStringLiteral("currentBalance");
inline const QString minimumMonthlyPayment = QStringLiteral("minimumMonthlyPayment");
inline const QString payoffStrategy = QStringLiteral("payoffStrategy");
inline const QString liquidationPlan = QStringLiteral("liquidationPlan");
inline const QString pledgeAmount = QStringLiteral("pledgeAmount");
inline const QString startMonth = QStringLiteral("startMonth");
inline const QString lastPage = QStringLiteral("lastPage");
inline const QString creditorID = QStringLiteral("creditorID");
inline const QString error = QStringLiteral("error");
} // namespace plan

// The planner's plan document, created empty on first use and never replaced as an object.
platform::xml::DOMDocument& planDocument();

// The first month of a new plan: this month when today is the 1st, else the next month.
int16_t newPlanStartMonth(const QDate& today);

// Gives `doc` a new `profile` root with a new `configuration` (payoffStrategy "0", liquidationPlan "0",
// pledgeAmount "0", startMonth by newPlanStartMonth) and an empty `creditors`. The runtime's Date()
// gives today unless a date is passed.
void newPlanRoot(platform::xml::DOMDocument& doc);
void newPlanRoot(platform::xml::DOMDocument& doc, const QDate& today);

// The plan's `configuration` and `creditors` elements; error 91 when the plan has none.
platform::xml::Node configurationOf(const platform::xml::DOMDocument& doc);
platform::xml::Node creditorsOf(const platform::xml::DOMDocument& doc);

// Records the file name of the page shown last (`lastPage`); the changed flag is not touched.
void SaveAsLast(platform::xml::DOMDocument& doc, const QString& page);

// The page to show for an opened plan: its `lastPage`, or welcome.htm when it has none.
QString pageToShow(const platform::xml::DOMDocument& doc);

// True when `doc` has the plan's shape: a `profile` root holding a `configuration` and a `creditors`
// element. When false, `why` (if given) says what is missing.
bool isReadablePlan(const platform::xml::DOMDocument& doc, QString* why = nullptr);

} // namespace planner
