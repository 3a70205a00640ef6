#pragma once
// The page engine: renders the planner's HTML templates with the values of the plan and of the payoff
// profiles into temporary page files, and routes every navigation of the browser pane: the next
// template, a posted form (set_plan.asp, set_pledge.asp, set_creditors.asp) or the printed plan
// (showplan.htm).
//
// Template tags are "<%FW@" name "%>"; the opening is found in any letter case, the name is compared in
// lower case. Rendering replaces each tag by its value and goes on after the value, so a value is never
// searched for tags. Every value is HTML-escaped.
//
// The window supplies the pane through PageHost; the engine needs no window or browser of its own.
#include "planner/core/PlanFile.h"
#include "planner/core/modModel.h"
#include "platform/xml/DOMDocument.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace planner {

namespace pageMessages {
inline const QString error = QStringLiteral("An error occurred.");
inline const QString noCreditors = QStringLiteral(
    "Your plan has no creditors yet, so there is no summary to show.\r\n\r\nEnter at least one debt with the "
    "creditor's name, its rate, balance and minimum payment, then choose \"Next: summary\" again.");
// What the summary's figures show for a plan that is never paid off, or not within the model's guard.
inline const QString neverPaidOff = QStringLiteral("does not pay off");
inline const QString notWithinStandardBound = QStringLiteral("not within 100,000 years");
inline const QString notWithinPlanBound = QStringLiteral("not within 1,000 years");
inline const QString noFigure = QStringLiteral("&ndash;");
} // namespace pageMessages

// The window's side of the page engine.
class PageHost {
public:
    virtual ~PageHost() = default;
    // Navigates the browser pane to a file path. The browser raises BeforeNavigate2 for it. The engine
    // calls this from inside BeforeNavigate2 too: the window starts that navigation once the current
    // event has returned.
    virtual void navigatePane(const QString& path) = 0;
    // Makes the browser pane visible.
    virtual void showPane() = 0;
    // A message box titled programTitle.
    virtual void showMessage(const QString& text, MessageIcon icon) = 0;
    // The printed plan of profile `profileNumber` (1 = the first box of the summary).
    virtual void GoShowPlan(int16_t profileNumber) {}
};

class PageEngine {
public:
    // `plan` holds the plan document and its changed flag.
    PageEngine(PageHost& host, PlanFile& plan);

    // The full path of the last rendered page file; "" until the first page is rendered.
    const QString& lastTempPage() const { return m_lastTempPage; }
    // The profiles of the last summary; Nothing when the plan has none.
    const platform::xml::DOMDocument& profilesDocument() const { return m_profilesDocument; }

    // Shows a page of the program folder (a file name such as "summary.htm").
    void gopage(const QString& page);

    // The router: the browser's before-navigate event with the target address (a file: URL or a plain
    // path), the request body of a posted form, the cancel flag, whether the navigation belongs to
    // the pane's own document (false: nothing is done), and whether it is a form posted by one of the
    // planner's own pages. Only such a post reaches a pseudo page; any other navigation to one (a link,
    // a page from elsewhere) is cancelled and changes nothing.
    void BeforeNavigate2(const QString& address, const QByteArray& postedData, bool& cancel,
                         bool isPaneDocument = true, bool postedByPlannerPage = false);

    // Renders a template of the program folder into a new page file and navigates the pane there. A
    // template that does not exist (or a navigation already cancelled): cancel and "An error occurred.".
    void render(const QString& path, bool& cancel);
    // The template text with every tag replaced.
    QString replaceTags(const QString& templateText);

    // The value of one tag (its name in lower case); a failing value is raised to the caller.
    QString process_tag(const QString& name);
    // The rows of the creditor form: one per creditor of the plan, then 5 blank rows.
    QString creditors_input();
    QString creditors_line(int32_t index, const QString& name, const QString& ir, const QString& bal,
                           const QString& mmp);
    // The profile boxes of the summary, one per scenario of `scenarios`.
    QString showProfiles(const platform::xml::Node& scenarios);

    // A posted form: `pageName` is the pseudo page's file name in lower case. True when it was one of
    // set_plan.asp, set_pledge.asp and set_creditors.asp (the plan is then updated and marked changed,
    // and the next page is shown); false for any other name, nothing changed.
    bool process_asp(const QString& pageName, const QString& postedText);
    // Rebuilds the plan's creditors from the creditor form and shows the next page.
    void set_creditors(const QString& postedText);

private:
    // One step of the router: once a page has been rendered a failing step is skipped (its failure is
    // recorded in Err); before that the failure ends the event, which reports it.
    bool step(const std::function<void()>& body);
    void fail(bool& cancel);
    void route(const QString& address, const QByteArray& postedData, bool& cancel, bool postedByPlannerPage);
    int32_t creditorCount() const;
    QString startMonthSelect();
    QString payoffWarning();
    // Why the plan has no summary: a value the payoff model cannot read, named for the user, with the
    // page on which it is put right; std::nullopt when the plan can be summed up.
    struct Problem {
        QString message;
        QString page;
    };
    std::optional<Problem> summaryProblem();
    // The creditors whose minimum payment does not cover their interest, by name.
    struct Shortfall {
        QString name;
        modModel::InterestShortfall figures;
    };
    std::vector<Shortfall> shortfalls();
    // What stands for the interest and the months of a plan that does not pay off.
    QString normalFigure();
    QString scenarioFigure(const platform::xml::Node& scenario) const;

    PageHost& m_host;
    PlanFile& m_plan;
    QString m_lastTempPage;
    platform::xml::DOMDocument m_profilesDocument;
    // Set while a page is rendered when its content failed in a way the user must hear about; the
    // page is then not shown.
    QString m_renderFailure;
};

} // namespace planner
