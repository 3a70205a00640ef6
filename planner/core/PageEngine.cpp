#include "planner/core/PageEngine.h"

#include "planner/core/PlanDocument.h"
#include "planner/core/modMain.h"
#include "planner/core/modModel.h"
#include "platform/runtime/App.h"
#include "platform/runtime/CodePage.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Locale.h"
#include "platform/runtime/Money.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

namespace planner {

using namespace platform::runtime;
using modMain::htmlEscape;
using platform::xml::DOMDocument;
using platform::xml::Node;

namespace {

const QString tagOpen = QStringLiteral("<%FW@");
const QString tagClose = QStringLiteral("%>");
const QString detailsCaption = QStringLiteral("Show me the details for this profile");
const QString showPlanPage = QStringLiteral("showplan.htm");

QString attributeText(const Node& n, const QString& name) { return n.getAttribute(name).value_or(QString()); }

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        raiseError(errPathFileAccess, f.errorString());
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        raiseError(errPathFileAccess, f.errorString());
}

// A navigation target as a plain path with its query; `local` is false for any other kind of address.
struct Target {
    bool local = false;
    QString path;
    QUrlQuery query;
};

Target targetOf(const QString& address)
{
    Target t;
    if (address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(address);
        t.local = url.isLocalFile();
        t.path = url.toLocalFile();
        t.query = QUrlQuery(url);
    } else if (address.startsWith(QLatin1Char('/'))) {
        t.local = true;
        t.path = address;
    }
    return t;
}

} // namespace

PageEngine::PageEngine(PageHost& host, PlanFile& plan) : m_host(host), m_plan(plan) {}

void PageEngine::gopage(const QString& page)
{
    QString folder = App().Path();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    m_host.navigatePane(folder + page);
}

bool PageEngine::step(const std::function<void()>& body)
{
    if (m_lastTempPage.isEmpty()) {
        body();
        return true;
    }
    return skipOnError(body);
}

void PageEngine::fail(bool& cancel)
{
    cancel = true;
    m_host.showMessage(pageMessages::error, MessageIcon::Information);
}

// ---------------------------------------------------------------------------------------------
// The router

void PageEngine::BeforeNavigate2(const QString& address, const QByteArray& postedData, bool& cancel,
                                 bool isPaneDocument)
{
    if (!isPaneDocument)
        return;
    try {
        route(address, postedData, cancel);
    } catch (...) {
        // Reached only before the first page was rendered; afterwards each step skips its own failure.
        Err().set(toRuntimeError(std::current_exception()));
        fail(cancel);
    }
}

void PageEngine::route(const QString& address, const QByteArray& postedData, bool& cancel)
{
    const Target target = targetOf(address);
    if (!target.local)
        return;   // a web address: the pane follows it
    const QFileInfo file(target.path);
    if (file.path() != App().Path())
        return;
    const QString extension = file.suffix().toLower();
    const QString name = file.fileName().toLower();

    if (extension == QLatin1String("tmp"))
        return;   // a rendered page: the browser shows it

    if (extension == QLatin1String("asp")) {
        // No pseudo page is a real file: the navigation never goes on, whatever page was posted.
        cancel = true;
        step([&] { process_asp(name, fromAnsi(postedData)); });
        return;
    }

    if (extension != QLatin1String("htm"))
        return;

    if (name == QLatin1String("summary.htm")) {
        bool noCreditor = false;
        step([&] { noCreditor = creditorCount() == 0; });
        if (noCreditor) {
            cancel = true;
            step([&] { gopage(QStringLiteral("creditors.htm")); });
            return;
        }
        step([&] { SaveAsLast(m_plan.document(), QStringLiteral("summary.htm")); });
        render(target.path, cancel);
        return;
    }

    if (name == showPlanPage) {
        cancel = true;
        // The summary's boxes name their profile in the link; a link without one means the first.
        bool ok = false;
        const int number = target.query.queryItemValue(QStringLiteral("profile")).toInt(&ok);
        const int16_t profile = ok && number >= 1 && number <= 32767 ? int16_t(number) : int16_t(1);
        step([&] { m_host.GoShowPlan(profile); });
        return;
    }

    render(target.path, cancel);
}

// ---------------------------------------------------------------------------------------------
// Rendering

void PageEngine::render(const QString& path, bool& cancel)
{
    step([&] { m_host.showPane(); });
    if (cancel || !QFileInfo(path).isFile()) {
        fail(cancel);
        return;
    }
    step([&] { SaveAsLast(m_plan.document(), QFileInfo(path).fileName()); });

    // Without its page file or its template there is no page to show: the pane keeps the one it has.
    QString pageFile;
    QString text;
    if (!skipOnError([&] {
            pageFile = modMain::newTempFileName();
            text = fromAnsi(readFile(path));
        })) {
        fail(cancel);
        return;
    }
    text = replaceTags(text);
    if (!skipOnError([&] { writeFile(pageFile, toAnsi(text)); })) {
        fail(cancel);
        return;
    }
    m_lastTempPage = pageFile;
    cancel = true;
    step([&] { m_host.navigatePane(pageFile); });
}

QString PageEngine::replaceTags(const QString& templateText)
{
    QString text = templateText;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = text.indexOf(tagOpen, from, Qt::CaseInsensitive);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(tagClose, open);
        if (close < 0)
            break;
        const qsizetype nameStart = open + tagOpen.size();
        const QString name = text.mid(nameStart, close - nameStart).toLower();
        // A tag whose value fails shows nothing.
        QString value;
        if (!skipOnError([&] { value = process_tag(name); }))
            value.clear();
        text.replace(open, close + tagClose.size() - open, value);
        from = open + value.size();
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// Tags

int32_t PageEngine::creditorCount() const
{
    return creditorsOf(m_plan.document()).selectNodes(plan::creditor).length();
}

QString PageEngine::process_tag(const QString& name)
{
    const DOMDocument& doc = m_plan.document();
    const auto profilesRoot = [this] { return m_profilesDocument ? m_profilesDocument.documentElement() : Node(); };

    if (name == QLatin1String("pledge_amount"))
        return htmlEscape(Format(attributeText(configurationOf(doc), plan::pledgeAmount), QStringLiteral("0.00")));
    if (name == QLatin1String("liq_0_checked"))
        return attributeText(configurationOf(doc), plan::liquidationPlan) == QLatin1String("0") ? QStringLiteral("CHECKED")
                                                                                               : QString();
    if (name == QLatin1String("liq_1_checked"))
        return attributeText(configurationOf(doc), plan::liquidationPlan) == QLatin1String("1") ? QStringLiteral("CHECKED")
                                                                                               : QString();
    if (name == QLatin1String("creditors_input"))
        return creditors_input();
    if (name == QLatin1String("start_month"))
        return startMonthSelect();
    if (name == QLatin1String("dosummary")) {
        m_profilesDocument = DOMDocument();
        if (creditorCount() > 0)
            m_profilesDocument = modModel::buildProfiles(doc);
        else
            gopage(QStringLiteral("creditors.htm"));
        return {};
    }
    if (name == QLatin1String("normal-debts") || name == QLatin1String("normal-monthly-payment")
        || name == QLatin1String("normal-interest") || name == QLatin1String("normal-months")) {
        const Node root = profilesRoot();
        return root ? htmlEscape(attributeText(root, name)) : QString();
    }
    if (name == QLatin1String("creditor-count"))
        return QString::number(creditorCount());
    if (name == QLatin1String("show-profiles")) {
        const Node root = profilesRoot();
        return root ? showProfiles(root) : QString();
    }
    if (name == QLatin1String("payoff-warning"))
        return payoffWarning();
    return {};
}

QString PageEngine::startMonthSelect()
{
    const int16_t month = CInt(QStringLiteral("0") + attributeText(configurationOf(m_plan.document()), plan::startMonth));
    QString out = QStringLiteral("<select name=startMonth>");
    for (int i = 1; i <= 12; ++i) {
        out += QStringLiteral("<option value=") + QString::number(i);
        if (i == month)
            out += QStringLiteral(" SELECTED ");
        out += QStringLiteral(">") + htmlEscape(MonthName(i)) + QStringLiteral("</option>");
    }
    out += QStringLiteral("</select>");
    return out;
}

QString PageEngine::creditors_input()
{
    const auto amount = [](const Node& creditor, const QString& child) {
        return Format(creditor.selectSingleNode(child).text(), QStringLiteral("0.00"));
    };
    QString out;
    int32_t k = 0;
    for (const Node& c : creditorsOf(m_plan.document()).selectNodes(plan::creditor)) {
        out += creditors_line(k, c.selectSingleNode(plan::name).text(), amount(c, plan::apr),
                              amount(c, plan::currentBalance), amount(c, plan::minimumMonthlyPayment));
        ++k;
    }
    for (int i = 0; i < 5; ++i, ++k)
        out += creditors_line(k, {}, {}, {}, {});
    return out;
}

QString PageEngine::creditors_line(int32_t index, const QString& name, const QString& ir, const QString& bal,
                                   const QString& mmp)
{
    const QString k = QString::number(index);
    QString out = QStringLiteral("<tr> <td> <input style=\"width:190;height:26\" type=\"text\" name=\"creditor") + k
                  + QStringLiteral("\" value='") + htmlEscape(name) + QStringLiteral("'> </td> ");
    const std::pair<const char*, const QString*> fields[] = {{"ir", &ir}, {"bal", &bal}, {"mmp", &mmp}};
    for (const auto& [field, value] : fields)
        out += QStringLiteral("<td>&nbsp;</td> <td width=\"100\"> <input style=\"width:90;height:26\" type=\"text\" name=\"")
               + QLatin1String(field) + k + QStringLiteral("\" value='") + htmlEscape(*value) + QStringLiteral("'> </td> ");
    out += QStringLiteral("</tr>");
    return out;
}

QString PageEngine::showProfiles(const Node& scenarios)
{
    const Currency normalInterest = CCur(attributeText(scenarios, QStringLiteral("normal-interest")));
    QString out;
    int b = 0;
    for (const Node& sc : scenarios.selectNodes(QStringLiteral("scenario"))) {
        ++b;
        const Currency saved = normalInterest - CCur(attributeText(sc, QStringLiteral("accel-interest")));
        out += QStringLiteral("<h2>Accelerated Profile ") + QString::number(b) + QStringLiteral("</h2>")
               + htmlEscape(attributeText(sc, QStringLiteral("comment"))) + QStringLiteral("<br><br>");
        out += QStringLiteral("<table border=0 cellpadding=0 cellspacing=0><tr><td>"
                              "<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\"> ");
        out += QStringLiteral("<tr><td>Pledge amount</td><td align=right>")
               + htmlEscape(FormatMoney(attributeText(sc, plan::pledgeAmount), QStringLiteral("currency")))
               + QStringLiteral("</td></tr>");
        out += QStringLiteral("<tr><td>Start pledge in first month</td><td align=right>")
               + htmlEscape(Format(attributeText(sc, plan::liquidationPlan), QStringLiteral("yes/no")))
               + QStringLiteral("</td></tr>");
        out += QStringLiteral("<tr> <td width=\"300\">Total interest paid</td> <td width=\"100\"> <div align=\"right\">")
               + htmlEscape(attributeText(sc, QStringLiteral("accel-interest"))) + QStringLiteral("</div> </td> </tr> ");
        out += QStringLiteral("<tr> <td width=\"300\">Months to pay off debt</td> <td width=\"100\"> "
                              "<div align=\"right\"><font color=red>")
               + htmlEscape(attributeText(sc, QStringLiteral("accel-months")))
               + QStringLiteral("</font></div> </td> </tr> ");
        out += QStringLiteral("<tr> <td width=\"300\">Total money saved</td> <td width=\"100\"> "
                              "<div align=\"right\"><font color=red>")
               + htmlEscape(FormatMoney(saved, QStringLiteral("currency")))
               + QStringLiteral("</font></div> </td> </tr> </table> ");
        out += QStringLiteral("</td><td width=10></td><td valign=top>") + modMain::makeLinkScript(detailsCaption, showPlanPage)
               + QStringLiteral("</td></tr></table>");
    }
    return out;
}

// Says plainly when the figures make no plan that pays off; "" otherwise and when there are no profiles.
QString PageEngine::payoffWarning()
{
    if (!m_profilesDocument)
        return {};
    const Node root = m_profilesDocument.documentElement();
    if (!root)
        return {};
    QStringList lines;
    if (root.selectSingleNode(QStringLiteral("scenario[@not-paid-off='1']")))
        lines << QStringLiteral("<b>With the current figures this plan does not pay off.</b> Even with your pledge "
                                "the debts are not paid off within 100 years. Raise your pledge, or check the rates, "
                                "balances and minimum payments of your creditors.");
    if (root.getAttribute(QStringLiteral("normal-not-paid-off")) == QStringLiteral("1"))
        lines << QStringLiteral("Paying only the minimum payments does not pay these debts off: the totals for the "
                                "minimum payments stop where the planner stops counting.");
    if (lines.isEmpty())
        return {};
    return QStringLiteral("<div class=\"warning\">") + lines.join(QStringLiteral("<br>")) + QStringLiteral("</div>");
}

} // namespace planner
