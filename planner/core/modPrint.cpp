/*
 * Lays one profile of the profiles document out as a month-by-creditor payment table on the
 * preview control, then shows the control's modal preview. printPlan sets the busy pointer and
 * hides the pane, then calls layoutPlan. layoutPlan reads the scenario and the creditors first,
 * sets the control's options and styles, measures the names, and records the table band by band,
 * opening pages as needed. All layout maths is done in inches; Control turns positions into twips
 * for the late-bound calls. On any failure the recorded document is killed and the window state
 * restored before the error is rethrown.
 */
#include "planner/core/modPrint.h"

#include "planner/core/PlanDocument.h"
#include "platform/com/PropertyBag.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/DoEvents.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Locale.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace modPrint {

using namespace platform::runtime;
using platform::com::callByDispId;
using platform::com::IDispatch;
using platform::com::vbGet;
using platform::com::vbLet;
using platform::com::vbMethod;
using platform::xml::DOMDocument;
using platform::xml::Node;

namespace {

constexpr double twipsPerInch = 1440.0;

// The control, called late-bound by dispatch identifier.
class Control {
public:
    explicit Control(IDispatch& d) : m_d(&d) {}

    template <class T>
    void let(platform::com::DISPID id, T value)
    {
        callByDispId(m_d, id, vbLet, value);
    }
    template <class... A>
    Variant call(platform::com::DISPID id, A&&... args)
    {
        return callByDispId(m_d, id, vbMethod, std::forward<A>(args)...);
    }
    int32_t get(platform::com::DISPID id) { return callByDispId(m_d, id, vbGet).toLong(); }

    // The control measures in the currently applied style; toLong makes the result whole twips,
    // and callers divide by twipsPerInch.
    double textWidth(const QString& text) { return callByDispId(m_d, dispid::TextWidthPreview, vbGet, text).toLong(); }
    double textHeight(const QString& text) { return callByDispId(m_d, dispid::TextHeightPreview, vbGet, text).toLong(); }

    // The pen at a position given in twips; the control keeps whole twips.
    void moveTo(double x, double y)
    {
        let(dispid::CurrentX, x);
        let(dispid::CurrentY, y);
    }
    void text(const QString& s) { call(dispid::Preview, s); }

    // A line between two points given in inches, each coordinate as whole twips (halves to even); without
    // a colour the line takes the pen's.
    void line(double x1, double y1, double x2, double y2, std::optional<int32_t> colour = {})
    {
        const int16_t a = twips(x1), b = twips(y1), c = twips(x2), d = twips(y2);
        if (colour)
            call(dispid::TraceLine, a, b, c, d, *colour);
        else
            call(dispid::TraceLine, a, b, c, d);
    }

private:
    // An int16_t holds at most 32767 twips, about 22.75 inches, so coordinates beyond that cannot
    // be sent.
    static int16_t twips(double inches) { return CInt(Variant(inches * twipsPerInch)); }
    IDispatch* m_d;
};

// An absent attribute reads as an empty text.
QString attributeText(const Node& n, const QString& name) { return n.getAttribute(name).value_or(QString()); }

// The scenario that profile `profileNumber` stands for; error 91 without profiles, 9 for a number that
// names none.
Node profileOf(const DOMDocument& profiles, int16_t profileNumber)
{
    // A null document and a document without a root element both end in error 91.
    const Node root = profiles ? profiles.documentElement() : Node();
    if (!root)
        raiseError(errObjectNotSet, QStringLiteral("There are no profiles to show."));
    // Profile numbers count from 1 and items from 0: profile 2 is item 1.
    const Node scenario = root.selectNodes(QStringLiteral("scenario")).item(profileNumber - 1);
    if (!scenario)
        raiseError(errSubscript, QStringLiteral("There is no profile %1.").arg(profileNumber));
    return scenario;
}

// The name labels a row; the id matches a payment's creditorID.
struct Creditor {
    QString name;
    QString id;
};

} // namespace

std::unique_ptr<platform::com::ControlHost> createPrintPreview1()
{
    using namespace platform::com;
    auto host = std::make_unique<ControlHost>(printPreviewProgId);
    host->setAmbientFont(FontDesc{});
    // The container keeps the keys in its own letter case.
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("font"), newStdFont(FontDesc{}));   // "MS Sans Serif" 8.25
    bag.WriteProperty(QStringLiteral("paperbin"), int32_t(0));
    bag.WriteProperty(QStringLiteral("papersize"), int32_t(0));
    bag.WriteProperty(QStringLiteral("orientation"), int32_t(0));
    bag.WriteProperty(QStringLiteral("windowstate"), int32_t(0));
    host->load(bag);
    return host;
}

int32_t monthColumns(int32_t printableWidth, int32_t marginWidth, double nameWidth)
{
    // Example: an 11-inch width (15840), a 1-inch margin (1440) and names 2.0 inches wide leave 11
    // - 1 - 2 - 1.5 = 6.5, so Int gives 6 columns. The 32767 cap keeps the int32_t conversion in
    // range.
    const double room = printableWidth / twipsPerInch - marginWidth / twipsPerInch - nameWidth - 0.75 - 0.75;
    // A page too narrow for one month column would never advance through the months: one per band then.
    return std::max<int32_t>(1, int32_t(std::min(Int(room), 32767.0)));
}

void layoutPlan(IDispatch& PrintPreview1, const DOMDocument& plan, const DOMDocument& profiles, int16_t profileNumber)
{
    // What the table shows, read before the control is touched: a plan without profiles records nothing.
    const Node scenario = profileOf(profiles, profileNumber);
    // The number of month columns laid out; with 0 the band loop never runs and only options and
    // styles are recorded.
    const int32_t months = CLng(attributeText(scenario, QStringLiteral("accel-months")));
    const int16_t startMonth = CInt(attributeText(scenario, planner::plan::startMonth));
    std::vector<Creditor> creditors;
    // Rows follow the plan's creditor order, not the payoff order.
    for (const Node& c : planner::creditorsOf(plan).selectNodes(planner::plan::creditor))
        creditors.push_back({c.selectSingleNode(planner::plan::name).text(), attributeText(c, planner::plan::creditorID)});
    const int32_t n = int32_t(creditors.size());

    Control pp(PrintPreview1);

    pp.let(dispid::AllowDialogPrinter, true);
    pp.let(dispid::ColorMode, int32_t(2));   // colour
    pp.let(dispid::EnableSaveFileOption, false);
    pp.let(dispid::PreviewModal, true);
    pp.let(dispid::UseGradientTitleBar, true);
    pp.let(dispid::Orientation, int32_t(2));   // landscape
    pp.let(dispid::Output, int32_t(1));        // screen
    pp.call(dispid::SetLanguageEnglish);
    DoEvents();

    pp.call(dispid::AddStyle, bodyStyle, QStringLiteral("Times New Roman"), 10.0f, false);
    pp.call(dispid::AddStyle, monthNameStyle, QStringLiteral("Times New Roman"), 10.0f, true);
    pp.call(dispid::ApplyStyle, bodyStyle);

    // The widest name is measured in bodyStyle, applied just above, plus a 0.2-inch gap before the
    // first month column.
    double W = 0;
    for (const Creditor& c : creditors) {
        W = std::max(W, pp.textWidth(c.name) / twipsPerInch);
        DoEvents();
    }
    W += 0.2;

    const double rowH = pp.textHeight(QStringLiteral("a")) / twipsPerInch;
    // Example: 3 creditors with a row height of 0.2 inch give a header row plus 3 rows, 0.8 inch.
    const float tableH = float((n + 1) * rowH);
    const int32_t cols = monthColumns(pp.get(dispid::Width), pp.call(dispid::MarginWidth).toLong(), W);

    int32_t i = 0;
    float top = 0;
    bool pageOpen = false;
    // i counts months across all bands; a page is opened only when a band needs one.
    while (i < months) {
        if (!pageOpen) {
            // The first page is the control's own, so only later pages need NewPages.
            if (i > 0)
                pp.call(dispid::NewPages);
            DoEvents();
            pp.moveTo(1080, 1080);
            pp.let(dispid::FontBold, true);
            pp.let(dispid::FontSize, 16.0f);
            pp.text(planTitle);
            // The title's line height and a quarter inch.
            top = float(pp.textHeight(QStringLiteral("a")) / twipsPerInch + 0.25);
            pageOpen = true;
        }
        pp.call(dispid::ApplyStyle, bodyStyle);
        // The last band may be narrower: 14 months with 6 columns give bands of 6, 6 and 2.
        const int32_t bandCols = std::min(cols, months - i);

        // The frame starts one row below the month-name row; yB lies n creditor rows further down.
        const double yT = top + 0.75 + rowH;
        const double yB = top + 0.75 + (n + 1) * rowH;
        const double xR = W + 0.75 + bandCols + 0.2;
        pp.line(0.75, yT, xR, yT);
        pp.line(0.75, yB, xR, yB);
        // The vertical lines pass colour 0; the horizontal ones take the pen's colour.
        pp.line(0.75, yT, 0.75, yB, 0);
        pp.line(xR, yT, xR, yB, 0);

        for (int32_t j = 0; j < n; ++j) {
            DoEvents();
            // 1224 twips is 0.85 inch, 0.1 inch inside the frame's left edge.
            pp.moveTo(1224, ((j + 1) * rowH + 0.75 + top) * twipsPerInch);
            pp.text(creditors[size_t(j)].name);
        }

        // k is the column within the band and i the month overall; both advance together, so the
        // next band resumes at the next month.
        for (int32_t k = 0; k != cols && i < months; ++k, ++i) {
            // month_id counts from 1.
            const Node month = scenario.selectSingleNode(QStringLiteral("month[@month_id='%1']").arg(i + 1));
            if (!month)
                raiseError(errSubscript, QStringLiteral("The profile has no month %1.").arg(i + 1));

            // The name column ends at 0.75 + W + 0.2, so column k spans W + 0.95 + k to W + 1.95 +
            // k.
            const double x = W + 0.95 + k;
            pp.line(x, yT, x, yB, 0);

            pp.call(dispid::ApplyStyle, monthNameStyle);
            // Example: startMonth 11 and i = 3 give (11 + 3 - 1) % 12 + 1 = 2, February.
            const QString name = MonthName((startMonth + i - 1) % 12 + 1);
            // Centred on the middle of column k.
            pp.moveTo((W + 1.45 + k) * twipsPerInch - pp.textWidth(name) / 2, (top + 0.75) * twipsPerInch);
            pp.text(name);
            pp.call(dispid::ApplyStyle, bodyStyle);

            for (int32_t l = 0; l < n; ++l) {
                const Node payment = month.selectSingleNode(
                    QStringLiteral("payment[@creditorID='%1']").arg(creditors[size_t(l)].id));
                if (!payment)
                    continue;   // nothing paid to this creditor this month: an empty cell
                const QString amount = attributeText(payment, QStringLiteral("amount"));
                // Only the presence of "last" matters, not its value.
                pp.let(dispid::FontBold, payment.getAttribute(QStringLiteral("last")).has_value());
                // Right-aligned at the column's right edge less 0.1 inch.
                pp.moveTo((W + 0.85 + k + 1) * twipsPerInch - pp.textWidth(amount),
                          ((l + 1) * rowH + 0.75 + top) * twipsPerInch);
                pp.text(amount);
            }
            DoEvents();
        }

        // The next band's top; its table then lies 0.75 inch lower.
        top = float(top + 1.0 / 3.0 + tableH);
        // When the page height in inches does not exceed the next band's bottom, the next loop
        // pass opens a new page with a fresh title.
        if (!(pp.get(dispid::Height) / twipsPerInch > top + 0.75 + tableH)) {
            pageOpen = false;
            top = 0;
        }
    }
}

void printPlan(PrintHost& host, const DOMDocument& plan, const DOMDocument& profiles, int16_t profileNumber)
{
    IDispatch& control = host.PrintPreview1();
    // Each step is guarded on its own, so one failing neither skips the other nor replaces the
    // error being rethrown.
    const auto restore = [&] {
        skipOnError([&] { host.setPaneVisible(true); });
        skipOnError([&] { host.setMousePointer(0); });
    };

    host.setMousePointer(11);
    host.setPaneVisible(false);
    try {
        layoutPlan(control, plan, profiles, profileNumber);
        Control pp(control);
        pp.let(dispid::WindowState, int32_t(2));   // maximized
        // Screen output with a modal preview: returns when the user closes the preview window.
        pp.call(dispid::EndDocument);
    } catch (...) {
        // A half-recorded plan would otherwise stay in the control's document and open the next one.
        skipOnError([&] { Control(control).call(dispid::KillDoc); });
        // The original error is rethrown after the pointer and the pane are restored.
        restore();
        throw;
    }
    restore();
}

} // namespace modPrint
