// The posted forms of the guided steps: plan basics, pledge and creditors.
#include "planner/core/PageEngine.h"
#include "planner/core/PlanDocument.h"
#include "planner/core/modMain.h"
#include "platform/runtime/Conversions.h"

namespace planner {

using namespace platform::runtime;
using platform::xml::DOMDocument;
using platform::xml::Node;

namespace {

// A field's decoded value as the plan can hold it: a NUL ("%00") is dropped and the rest of the
// value kept, so a value of NULs alone is empty (a creditor row without a name).
QString postedValue(const QString& postedText, const QString& fieldName)
{
    return modMain::getFormValue(postedText, fieldName).remove(QChar(0));
}

} // namespace

bool PageEngine::process_asp(const QString& pageName, const QString& postedText)
{
    QString text = postedText;
    while (text.endsWith(QChar(0)))
        text.chop(1);

    DOMDocument& doc = m_plan.document();
    if (pageName == QLatin1String("set_plan.asp")) {
        configurationOf(doc).setAttribute(plan::startMonth, postedValue(text, QStringLiteral("startMonth")));
        gopage(QStringLiteral("pledge.htm"));
        m_plan.setDirty(true);
        return true;
    }
    if (pageName == QLatin1String("set_creditors.asp")) {
        set_creditors(text);
        m_plan.setDirty(true);
        return true;
    }
    if (pageName == QLatin1String("set_pledge.asp")) {
        Node conf = configurationOf(doc);
        conf.setAttribute(plan::pledgeAmount, postedValue(text, QStringLiteral("pledge")));
        conf.setAttribute(plan::liquidationPlan, postedValue(text, QStringLiteral("liquidationplan")));
        gopage(QStringLiteral("creditors.htm"));
        m_plan.setDirty(true);
        return true;
    }
    return false;
}

void PageEngine::set_creditors(const QString& postedText)
{
    DOMDocument& doc = m_plan.document();
    Node creditors = doc.createElement(plan::creditors);
    bool anyError = false;

    int blankRows = 0;
    for (int32_t k = 0; blankRows < 5; ++k) {
        const QString row = QString::number(k);
        const QString name = modMain::Trim(postedValue(postedText, QStringLiteral("creditor") + row));
        if (name.isEmpty()) {
            ++blankRows;
            continue;
        }
        blankRows = 0;

        Node creditor = doc.createElement(plan::creditor);
        creditor.setAttribute(plan::creditorID, k);
        Node nameElement = doc.createElement(plan::name);
        nameElement.setText(name);
        creditor.appendChild(nameElement);

        const struct {
            const QString& element;
            QString value;
            bool rate;
        } amounts[] = {
            {plan::apr, postedValue(postedText, QStringLiteral("ir") + row).remove(QLatin1Char('%')), true},
            {plan::currentBalance, postedValue(postedText, QStringLiteral("bal") + row), false},
            {plan::minimumMonthlyPayment, postedValue(postedText, QStringLiteral("mmp") + row), false},
        };
        for (const auto& a : amounts) {
            Node e = doc.createElement(a.element);
            QString value = a.value;
            if (modMain::checkAmount(value)) {
                e.setText(value);
                // A rate of 100 percent or more is kept but marked.
                if (a.rate && CDbl(value) >= 100) {
                    e.setAttribute(plan::error, "1");
                    anyError = true;
                }
            } else {
                e.setText(QStringLiteral("0"));
                e.setAttribute(plan::error, "1");
                anyError = true;
            }
            creditor.appendChild(e);
        }
        creditors.appendChild(creditor);
    }

    Node root = doc.documentElement();
    if (const Node old = root.selectSingleNode(plan::creditors))
        root.removeChild(old);
    root.appendChild(creditors);

    // A "needmore" that is empty or no number asks for nothing.
    const QString needmore = postedValue(postedText, QStringLiteral("needmore"));
    const bool more = IsNumeric(needmore) && Round(CDbl(needmore), 0) != 0;
    gopage(more || anyError ? QStringLiteral("creditors.htm") : QStringLiteral("summary.htm"));
}

} // namespace planner
