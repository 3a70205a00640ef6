/*
 * Turns the planner's HTML templates into the pages the pane shows, and decides what each
 * navigation of the pane does. BeforeNavigate2 receives the pane's navigations and route sorts
 * them. Web addresses, .tmp pages and files outside the program folder pass through. Posts to .asp
 * pseudo pages are cancelled, and the form data goes to process_asp. The summary page is checked
 * before it is shown, and the other .htm templates go to render. render reads the template, adds a
 * base address, replaces each "<%FW@name%>" tag through process_tag, writes the result to a temp
 * page and sends the pane there. The dosummary tag fills m_profilesDocument, which the profile
 * tags after it in the same template read, and m_lastTempPage decides how step handles errors.
 */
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

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>
#include <QRegularExpression>

#include <utility>

namespace planner {

using namespace platform::runtime;
using modMain::htmlEscape;
using platform::xml::DOMDocument;
using platform::xml::Node;

namespace {

// replaceTags matches the opener in any case ("<%fw@" works too), but matches the closer exactly.
const QString tagOpen = QStringLiteral("<%FW@");
const QString tagClose = QStringLiteral("%>");
const QString detailsCaption = QStringLiteral("Show me the details for this profile");
const QString showPlanPage = QStringLiteral("showplan.htm");

// A missing attribute reads as "", so callers cannot tell a missing attribute from an empty one.
QString attributeText(const Node& n, const QString& name) { return n.getAttribute(name).value_or(QString()); }

// A file that cannot be opened raises errPathFileAccess with Qt's own error text.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        raiseError(errPathFileAccess, f.errorString());
    return f.readAll();
}

// A failed open, a short write or a failed flush all raise the same error, so a partly written
// page file counts as a failure.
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

// The rendered pages live in the page folder, not beside their templates: a base address of the program
// folder lets the pages' links, forms, style sheet and pictures resolve as they do from the template.
QString withBase(const QString& html)
{
    QString folder = App().Path();
    // The trailing slash matters: without it the base would name the folder as if it were a file,
    // and relative links would resolve in its parent.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // The URL is fully encoded and then HTML-escaped because it sits inside an attribute.
    const QString base = QStringLiteral("<base href=\"") + htmlEscape(QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded))
                         + QStringLiteral("\">");
    static const QRegularExpression head(QStringLiteral("<head\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(html);
    QString out = html;
    // The base tag goes right after the first <head …> tag, so "<HEAD lang=x><title>" becomes
    // "<HEAD lang=x><base href=…><title>". Without a head it goes at the very start of the text.
    out.insert(m.hasMatch() ? m.capturedEnd() : 0, base);
    return out;
}

// Whether a value converts the way the payoff model converts it.
bool converts(const std::function<void()>& conversion) { return skipOnError(conversion); }

} // namespace

// Both references are kept, not copied, so the host and the plan must outlive the engine.
PageEngine::PageEngine(PageHost& host, PlanFile& plan) : m_host(host), m_plan(plan) {}

// This navigation comes back through BeforeNavigate2 and route like any other, so the target page
// is routed and rendered as usual.
void PageEngine::gopage(const QString& page)
{
    QString folder = App().Path();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    m_host.navigatePane(folder + page);
}

// Before the first page is rendered (m_lastTempPage empty), a failing body throws on to
// BeforeNavigate2, which reports it and cancels. After that, skipOnError absorbs the failure, and
// the return value tells the caller whether the body finished.
bool PageEngine::step(const std::function<void()>& body)
{
    if (m_lastTempPage.isEmpty()) {
        body();
        return true;
    }
    return skipOnError(body);
}

// Cancels and shows the general error message, with the information icon, not the exclamation one.
void PageEngine::fail(bool& cancel)
{
    cancel = true;
    m_host.showMessage(pageMessages::error, MessageIcon::Information);
}

// ---------------------------------------------------------------------------------------------
// The router

void PageEngine::BeforeNavigate2(const QString& address, const QByteArray& postedData, bool& cancel,
                                 bool isPaneDocument, bool postedByPlannerPage)
{
    // Only navigations of the pane's own document are routed; any other document's navigations are
    // left alone.
    if (!isPaneDocument)
        return;
    try {
        route(address, postedData, cancel, postedByPlannerPage);
    } catch (...) {
        // Reached only before the first page was rendered; afterwards each step skips its own failure.
        Err().set(toRuntimeError(std::current_exception()));
        fail(cancel);
    }
}

void PageEngine::route(const QString& address, const QByteArray& postedData, bool& cancel, bool postedByPlannerPage)
{
    const Target target = targetOf(address);
    if (!target.local)
        return;   // a web address: the pane follows it
    // The folder is compared as plain text with App().Path(), so a file in a subfolder is not
    // handled here.
    const QFileInfo file(target.path);
    if (file.path() != App().Path())
        return;
    // Lower-casing lets "Summary.HTM" and "summary.htm" take the same branch.
    const QString extension = file.suffix().toLower();
    const QString name = file.fileName().toLower();

    if (extension == QLatin1String("tmp"))
        return;   // a rendered page: the browser shows it

    if (extension == QLatin1String("asp")) {
        // No pseudo page is a real file: the navigation never goes on, whatever page was posted. Only
        // the forms of the planner's own pages change the plan.
        cancel = true;
        // The posted bytes are decoded from ANSI, and the page name reaches process_asp
        // lower-cased.
        if (postedByPlannerPage)
            step([&] { process_asp(name, fromAnsi(postedData)); });
        return;
    }

    if (extension != QLatin1String("htm"))
        return;

    if (name == QLatin1String("summary.htm")) {
        bool noCreditor = false;
        // If counting fails after the first render, step skips it and noCreditor stays false, so
        // the summary goes on to the value checks.
        step([&] { noCreditor = creditorCount() == 0; });
        if (noCreditor) {
            cancel = true;
            m_host.showMessage(pageMessages::noCreditors, MessageIcon::Information);
            step([&] { gopage(QStringLiteral("creditors.htm")); });
            return;
        }
        // A value the payoff model cannot read: the user hears which one and gets the page to correct it.
        std::optional<Problem> problem;
        // Only the first problem that summaryProblem finds is reported; the user fixes values one
        // at a time.
        step([&] { problem = summaryProblem(); });
        if (problem) {
            cancel = true;
            m_host.showMessage(problem->message, MessageIcon::Exclamation);
            step([&] { gopage(problem->page); });
            return;
        }
        // summary.htm is recorded as the last page only once both checks pass. A page that was
        // turned away is not recorded.
        step([&] { SaveAsLast(m_plan.document(), QStringLiteral("summary.htm")); });
        render(target.path, cancel);
        return;
    }

    if (name == showPlanPage) {
        cancel = true;
        // The summary's boxes name their profile in the link; a link without one means the first.
        bool ok = false;
        const int number = target.query.queryItemValue(QStringLiteral("profile")).toInt(&ok);
        // "?profile=3" gives 3. A missing, non-numeric or out-of-range value such as 0 or 40000
        // gives profile 1.
        const int16_t profile = ok && number >= 1 && number <= 32767 ? int16_t(number) : int16_t(1);
        step([&] { m_host.GoShowPlan(profile); });
        return;
    }

    // Any other .htm in the program folder is a template to render.
    render(target.path, cancel);
}

// ---------------------------------------------------------------------------------------------
// Rendering

void PageEngine::render(const QString& path, bool& cancel)
{
    // The pane is shown first, so it is visible even when rendering then fails.
    step([&] { m_host.showPane(); });
    // A navigation the caller already cancelled, or a path that is not a regular file, gets the
    // general error and no page.
    if (cancel || !QFileInfo(path).isFile()) {
        fail(cancel);
        return;
    }
    step([&] { SaveAsLast(m_plan.document(), QFileInfo(path).fileName()); });

    // Without its page file or its template there is no page to show: the pane keeps the one it has.
    QString pageFile;
    try {
        // A failure to name the page file shows its own description, not the general message.
        pageFile = modMain::newTempFileName();
    } catch (...) {
        const RuntimeError e = toRuntimeError(std::current_exception());
        Err().set(e);
        cancel = true;
        m_host.showMessage(e.description(), MessageIcon::Exclamation);
        return;
    }
    QString text;
    if (!skipOnError([&] { text = fromAnsi(readFile(path)); })) {
        fail(cancel);
        return;
    }
    // Cleared first so that only this render's failures count. The dosummary tag sets it before
    // rethrowing, and replaceTags swallows the exception, so this field is the only way that
    // failure reaches render.
    m_renderFailure.clear();
    text = replaceTags(withBase(text));
    if (!m_renderFailure.isEmpty()) {
        // Content that could not be worked out is not shown as a page.
        cancel = true;
        // std::exchange shows the message and leaves the field empty for the next render in one
        // step.
        m_host.showMessage(std::exchange(m_renderFailure, QString()), MessageIcon::Exclamation);
        return;
    }
    // The page is written in the ANSI code page, mirroring how the template was read.
    if (!skipOnError([&] { writeFile(pageFile, toAnsi(text)); })) {
        cancel = true;
        m_host.showMessage(QStringLiteral("Kestrane Pro cannot write its page file %1 (%2).")
                               .arg(QDir::toNativeSeparators(pageFile), Err().Description),
                           MessageIcon::Exclamation);
        return;
    }
    // Set only after a page file was written. From here on, step skips errors instead of letting
    // them escape.
    m_lastTempPage = pageFile;
    // The template navigation is cancelled and replaced by a navigation to the written page file.
    cancel = true;
    step([&] { m_host.navigatePane(pageFile); });
}

// The name between opener and the next "%>" is lower-cased and the whole tag is replaced by its
// value. Scanning resumes after the inserted value, so values are never scanned for tags. Example:
// "a<%FW@Creditor-Count%>b" with 3 creditors gives name "creditor-count", text "a3b", and from = 1
// + 1 = 2. An opener without a closer ends the scan and leaves the rest, later tags included,
// untouched.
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
        // A tag whose processing raises is replaced by nothing; an unknown name also yields ""
        // from process_tag.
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
    // Counts the creditor nodes under the plan's creditors element; the summary checks and the
    // dosummary tag both rely on it.
    return creditorsOf(m_plan.document()).selectNodes(plan::creditor).length();
}

QString PageEngine::process_tag(const QString& name)
{
    const DOMDocument& doc = m_plan.document();
    // A null Node when there is no profiles document: before dosummary ran, or after it found no
    // creditors or failed.
    const auto profilesRoot = [this] { return m_profilesDocument ? m_profilesDocument.documentElement() : Node(); };

    if (name == QLatin1String("pledge_amount")) {
        // A text that is no number stays as the user typed it (the format would read "12.5.3" as a date).
        const QString pledge = attributeText(configurationOf(doc), plan::pledgeAmount);
        // A numeric pledge "450" shows as "450.00".
        return htmlEscape(IsNumeric(pledge) ? Format(pledge, QStringLiteral("0.00")) : pledge);
    }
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
        // Reset first, so a skipped or failed build leaves the later profile tags empty instead of
        // showing stale figures.
        m_profilesDocument = DOMDocument();
        if (creditorCount() == 0) {
            // With no creditors the pane is sent to creditors.htm from within the render, and the
            // tag shows nothing.
            gopage(QStringLiteral("creditors.htm"));
            return {};
        }
        try {
            m_profilesDocument = modModel::buildProfiles(doc);
        } catch (...) {
            const RuntimeError e = toRuntimeError(std::current_exception());
            m_renderFailure = QStringLiteral("The summary cannot be worked out for this plan (%1).\r\n\r\nCheck your "
                                             "pledge and the amounts of your creditors: they may be too large.")
                                  .arg(e.description());
            // Rethrown so that replaceTags clears the tag's value; render then sees
            // m_renderFailure and shows the message instead of the page.
            throw;
        }
        return {};
    }
    if (name == QLatin1String("normal-debts") || name == QLatin1String("normal-monthly-payment")
        || name == QLatin1String("normal-interest") || name == QLatin1String("normal-months")) {
        const Node root = profilesRoot();
        if (!root)
            return {};
        // Interest and months of a plan that does not pay off are no figures to show.
        const bool figure = name == QLatin1String("normal-interest") || name == QLatin1String("normal-months");
        // The mere presence of the normal-not-paid-off attribute, whatever its value, marks the
        // plan as not paying off. Then interest and months show normalFigure, while debts and
        // monthly payment still show their attributes.
        if (figure && root.getAttribute(QStringLiteral("normal-not-paid-off")))
            return normalFigure();
        // Each of these tags reads the profiles root attribute of the same name.
        return htmlEscape(attributeText(root, name));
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
    // The "0" prefix makes an empty attribute convert to 0, so no option is SELECTED; "3" becomes
    // "03", which is 3. A value CInt refuses fails the whole tag.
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
    // k runs on past the creditors, so the five blank rows are numbered after them. With 3
    // creditors, rows 0–2 are filled and rows 3–7 are blank.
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
    // Each input's name is its prefix plus the row index, such as ir2, bal2 and mmp2, next to
    // creditor2.
    const std::pair<const char*, const QString*> fields[] = {{"ir", &ir}, {"bal", &bal}, {"mmp", &mmp}};
    for (const auto& [field, value] : fields)
        out += QStringLiteral("<td>&nbsp;</td> <td width=\"100\"> <input style=\"width:90;height:26\" type=\"text\" name=\"")
               + QLatin1String(field) + k + QStringLiteral("\" value='") + htmlEscape(*value) + QStringLiteral("'> </td> ");
    out += QStringLiteral("</tr>");
    return out;
}

QString PageEngine::showProfiles(const Node& scenarios)
{
    const bool normalPaysOff = !scenarios.getAttribute(QStringLiteral("normal-not-paid-off"));
    // The normal interest is read only when the normal plan pays off. If CCur raises there, the
    // whole show-profiles tag shows nothing.
    const Currency normalInterest = normalPaysOff ? CCur(attributeText(scenarios, QStringLiteral("normal-interest"))) : Currency();
    QString out;
    // b numbers the profiles from 1 in their headings.
    int b = 0;
    for (const Node& sc : scenarios.selectNodes(QStringLiteral("scenario"))) {
        ++b;
        const bool paysOff = !sc.getAttribute(QStringLiteral("not-paid-off"));
        // Without a finished minimum-payments plan there is no saving to compare.
        QString saved = paysOff ? pageMessages::noFigure : scenarioFigure(sc);
        // When both plans pay off, the saving is normal interest minus the scenario's: 1200.00 −
        // 800.00 shows 400.00. When only the scenario pays off, the saving is noFigure; when the
        // scenario does not, it is scenarioFigure.
        if (paysOff && normalPaysOff)
            saved = htmlEscape(FormatMoney(normalInterest - CCur(attributeText(sc, QStringLiteral("accel-interest"))),
                                           QStringLiteral("currency")));
        const QString interest = paysOff ? htmlEscape(attributeText(sc, QStringLiteral("accel-interest"))) : scenarioFigure(sc);
        const QString months = paysOff ? htmlEscape(attributeText(sc, QStringLiteral("accel-months"))) : scenarioFigure(sc);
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
               + interest + QStringLiteral("</div> </td> </tr> ");
        out += QStringLiteral("<tr> <td width=\"300\">Months to pay off debt</td> <td width=\"100\"> "
                              "<div align=\"right\"><font color=red>")
               + months + QStringLiteral("</font></div> </td> </tr> ");
        out += QStringLiteral("<tr> <td width=\"300\">Total money saved</td> <td width=\"100\"> "
                              "<div align=\"right\"><font color=red>")
               + saved + QStringLiteral("</font></div> </td> </tr> </table> ");
        out += QStringLiteral("</td><td width=10></td><td valign=top>") + modMain::makeLinkScript(detailsCaption, showPlanPage)
               + QStringLiteral("</td></tr></table>");
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Plans that do not pay off, and plans that cannot be summed up

std::vector<PageEngine::Shortfall> PageEngine::shortfalls()
{
    // Each creditor is checked on its own. A creditor whose check raises is left out without
    // stopping the rest, and only creditors with a shortfall are listed.
    std::vector<Shortfall> out;
    for (const Node& c : creditorsOf(m_plan.document()).selectNodes(plan::creditor))
        skipOnError([&] {
            if (const auto s = modModel::minimumShortfall(c))
                out.push_back({c.selectSingleNode(plan::name).text(), *s});
        });
    return out;
}

QString PageEngine::normalFigure()
{
    // No creditor falls short, so the plan ends, but past the standard bound. Otherwise some debt
    // is never paid off.
    return shortfalls().empty() ? pageMessages::notWithinStandardBound : pageMessages::neverPaidOff;
}

QString PageEngine::scenarioFigure(const Node& scenario) const
{
    // Fewer months than maxPlanMonths means the scenario stopped before the bound, which this code
    // treats as never paying off. At or past the bound it is outside the plan bound. A value CLng
    // refuses raises to the caller.
    return CLng(attributeText(scenario, QStringLiteral("accel-months"))) < modModel::maxPlanMonths
               ? pageMessages::neverPaidOff
               : pageMessages::notWithinPlanBound;
}

// Says plainly which debts the figures do not pay off and why; "" when every plan pays off and when
// there are no profiles.
QString PageEngine::payoffWarning()
{
    // No profiles document, or one without a root, gives no warning.
    if (!m_profilesDocument)
        return {};
    const Node root = m_profilesDocument.documentElement();
    if (!root)
        return {};
    const auto money = [](Currency v) { return htmlEscape(Format(v, QStringLiteral("currency"))); };
    QStringList lines;
    const bool normalPaysOff = !root.getAttribute(QStringLiteral("normal-not-paid-off"));
    // First come the lines for a normal plan that does not pay off: one per short creditor, or a
    // single bound line when none falls short.
    if (!normalPaysOff) {
        const std::vector<Shortfall> list = shortfalls();
        for (const Shortfall& s : list)
            lines << QStringLiteral("The minimum payment of <b>%1</b> (%2) does not cover its monthly interest (%3): "
                                    "paying only the minimum payments, this debt is never paid off.")
                         .arg(htmlEscape(s.name), money(s.figures.minimum), money(s.figures.interest));
        if (list.empty())
            lines << QStringLiteral("Paying only the minimum payments, these debts are not paid off within 100,000 years.");
    }
    // Only the first scenario marked not-paid-off gets a line, however many are stuck.
    const Node stuck = root.selectSingleNode(QStringLiteral("scenario[@not-paid-off]"));
    if (stuck) {
        lines << (scenarioFigure(stuck) == pageMessages::neverPaidOff
                      ? QStringLiteral("<b>Even with your pledge this plan does not pay off:</b> the pledge and the minimum "
                                       "payments together do not cover the interest of your debts.")
                      : QStringLiteral("<b>Even with your pledge the debts are not paid off within 1,000 years.</b>"))
                     + QStringLiteral(" Raise your pledge, or check the rates, balances and minimum payments of your "
                                      "creditors.");
    } else if (!normalPaysOff) {
        // Every scenario pays off here while the minimum-payments plan does not, which explains
        // why the saving shows no figure.
        lines << QStringLiteral("With your pledge the debts are paid off as the profiles below show. The minimum "
                                "payments alone do not pay them off, so there is no saving to compare.");
    }
    if (lines.isEmpty())
        return {};
    // The lines are joined with <br> inside one warning div.
    return QStringLiteral("<div class=\"warning\">") + lines.join(QStringLiteral("<br>")) + QStringLiteral("</div>");
}

// The checks run in order: the pledge, then the start month, then each creditor's rate, balance
// and minimum payment in document order. The first failure returns its message and the page where
// it can be corrected.
std::optional<PageEngine::Problem> PageEngine::summaryProblem()
{
    const DOMDocument& doc = m_plan.document();
    const Node conf = configurationOf(doc);
    // A missing attribute is passed as Null, not as "", so the conversion sees a missing value
    // rather than an empty text.
    const auto attr = [&conf](const QString& name) {
        const std::optional<QString> v = conf.getAttribute(name);
        return v ? Variant(*v) : Variant::null();
    };
    if (!converts([&] { CSng(attr(plan::pledgeAmount)); }))
        return Problem{QStringLiteral("Your pledge \"%1\" is not an amount, so the summary cannot be worked out."
                                      "\r\n\r\nOn the pledge page, enter the extra amount you can pay each month as a "
                                      "number, for example 450.00.")
                           .arg(attributeText(conf, plan::pledgeAmount)),
                       QStringLiteral("pledge.htm")};
    int16_t month = 0;
    // "13" converts but is out of range; "abc" does not convert. Both give the same problem.
    if (!converts([&] { month = CInt(attr(plan::startMonth)); }) || month < 1 || month > 12)
        return Problem{QStringLiteral("The start month \"%1\" of your plan is not a month from 1 to 12, so the summary "
                                      "cannot be worked out.\r\n\r\nOn the plan basics page, choose the month in "
                                      "which your plan starts.")
                           .arg(attributeText(conf, plan::startMonth)),
                       QStringLiteral("start_plan.htm")};
    const std::pair<const QString*, const char*> fields[] = {{&plan::apr, "rate"},
                                                             {&plan::currentBalance, "balance"},
                                                             {&plan::minimumMonthlyPayment, "minimum payment"}};
    for (const Node& c : creditorsOf(doc).selectNodes(plan::creditor)) {
        for (const auto& [field, label] : fields) {
            const Node value = c.selectSingleNode(*field);
            // A missing field node counts as not a number; the message then quotes an empty value
            // next to the creditor's name.
            if (!value || !converts([&] { CDbl(value.text()); }))
                return Problem{QStringLiteral("The %1 of your creditor \"%2\" (\"%3\") is not a number, so the summary "
                                              "cannot be worked out.\r\n\r\nOn the creditors page, enter it as a "
                                              "number, for example 1250.00.")
                                   .arg(QLatin1String(label), c.selectSingleNode(plan::name).text(),
                                        value ? value.text() : QString()),
                               QStringLiteral("creditors.htm")};
        }
    }
    return std::nullopt;
}

} // namespace planner
