#include "planner/core/PlanDocument.h"

#include "platform/runtime/Errors.h"
#include "platform/runtime/OleDate.h"

namespace planner {

using platform::xml::DOMDocument;
using platform::xml::Node;

DOMDocument& planDocument()
{
    static DOMDocument doc = DOMDocument::create();
    return doc;
}

int16_t newPlanStartMonth(const QDate& today)
{
    const int month = today.month();
    return static_cast<int16_t>(today.day() == 1 ? month : month % 12 + 1);
}

void newPlanRoot(DOMDocument& doc) { newPlanRoot(doc, platform::runtime::Date().date()); }

void newPlanRoot(DOMDocument& doc, const QDate& today)
{
    Node root = doc.createElement(plan::profile);
    Node conf = doc.createElement(plan::configuration);
    conf.setAttribute(plan::payoffStrategy, "0");
    conf.setAttribute(plan::liquidationPlan, "0");
    conf.setAttribute(plan::pledgeAmount, "0");
    conf.setAttribute(plan::startMonth, newPlanStartMonth(today));
    root.appendChild(conf);
    root.appendChild(doc.createElement(plan::creditors));
    doc.setDocumentElement(root);
}

namespace {

Node requiredChild(const DOMDocument& doc, const QString& name)
{
    const Node root = doc.documentElement();
    if (root.isNull())
        platform::runtime::raiseError(platform::runtime::errObjectNotSet);
    const Node n = root.selectSingleNode(name);
    if (n.isNull())
        platform::runtime::raiseError(platform::runtime::errObjectNotSet);
    return n;
}

} // namespace

Node configurationOf(const DOMDocument& doc) { return requiredChild(doc, plan::configuration); }
Node creditorsOf(const DOMDocument& doc) { return requiredChild(doc, plan::creditors); }

void SaveAsLast(DOMDocument& doc, const QString& page)
{
    configurationOf(doc).setAttribute(plan::lastPage, page);
}

QString pageToShow(const DOMDocument& doc)
{
    const Node last = configurationOf(doc).attributes().getNamedItem(plan::lastPage);
    return last.isNull() ? QStringLiteral("welcome.htm") : last.text();
}

bool isReadablePlan(const DOMDocument& doc, QString* why)
{
    const auto no = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    const Node root = doc.documentElement();
    if (root.isNull())
        return no(QStringLiteral("The file holds no XML document."));
    if (root.nodeName() != plan::profile)
        return no(QStringLiteral("The document is no plan (its root is '%1').").arg(root.nodeName()));
    const Node conf = root.selectSingleNode(plan::configuration);
    if (conf.isNull() || conf.nodeType() != platform::xml::NodeType::Element)
        return no(QStringLiteral("The plan has no configuration."));
    const Node creditors = root.selectSingleNode(plan::creditors);
    if (creditors.isNull() || creditors.nodeType() != platform::xml::NodeType::Element)
        return no(QStringLiteral("The plan has no creditor list."));
    return true;
}

} // namespace planner
