// The report layout: the page header, one text line per row, the group lines with the calculation
// results, the vertical column lines, and the horizontal sections of a report wider than the page,
// recorded into the library's one document.
//
// Every body line is one text record in the fixed-pitch report font, its cells padded to their
// columns' widths in characters. Columns that do not fit the page width go to further sections: each
// page of section 1 is followed by one page per further section holding the same lines, built from
// that section's columns.
#include "preview/control/Report_Module.h"

#include "platform/forms/MsgBox.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Format.h"
#include "preview/control/PreviewLibrary.h"
#include "preview/control/PreviewOptions.h"
#include "preview/control/Report_ModulePrivate.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/Preview_Module.h"
#include "preview/engine/clsvPreview.h"

#include <QHash>
#include <algorithm>
#include <vector>

using namespace platform::runtime;
using PreviewGlobals::vPreview;

namespace Report_Module {

namespace {

// Left edge of the body lines and of the first column title; gap above the header and the body.
constexpr int32_t kLeft = 50;
constexpr int32_t kGap = 50;
// Inset of the header box from the right edge, and its depth below the titles.
constexpr int32_t kBoxInset = 250;
constexpr float kTitleSize = 14;
const QString kReportFont = QStringLiteral("Courier New");

int16_t i2(int32_t value)
{
    return CInt(Variant(value));
}

void message(const QString& prompt)
{
    platform::forms::MsgBox(prompt, platform::forms::vbOKOnly, PreviewLibrary::App().Title());
}

void place(const QString& text)
{
    vPreview().Preview(Variant(text));
}

// The width of n character cells of the pen's font, in twips.
int32_t cellsWidth(int32_t n)
{
    return vPreview().TextWidthPreview(QString(std::max(n, 0), u'W'));
}

// Right-aligned in n characters with blanks added on the left, a longer text kept whole: what a
// pattern of n text placeholders makes of it.
QString placeholders(const QString& text, int32_t n)
{
    return text.size() >= n ? text : QString(n - text.size(), u' ') + text;
}

// The number of placeholders that centre a text of `length` characters in `width`.
int32_t centredPlaceholders(qsizetype length, int32_t width)
{
    return CInt(Variant((double(length) + width) / 2.0));
}

// A title as it stands above its column.
QString alignedTitle(const clsColumn& column)
{
    switch (column.nAlign) {
    case prRight: return placeholders(column.sHeader, column.nWidth);
    case prCenter: return placeholders(column.sHeader, centredPlaceholders(column.sHeader.size(), column.nWidth));
    default: return column.sHeader;
    }
}

// A text aligned in its column's width, as cells and results are.
QString alignedCell(const clsColumn& column, const QString& text)
{
    switch (column.nAlign) {
    case prRight: return placeholders(text, column.nWidth);
    case prCenter:
        return Preview_Module::PadRight(placeholders(text, centredPlaceholders(text.size(), column.nWidth)), column.nWidth);
    default: return Preview_Module::PadRight(text, column.nWidth);
    }
}

// One group line as section 1 placed it: the last column it reaches and the aligned result texts of
// the calculated columns whose groups end there. Each section builds its own line from it.
struct GroupLine {
    int32_t nLastColumn = 0;
    QHash<int32_t, QString> results;
};

// A line of a section-1 page, kept so that the further sections can repeat the page.
struct PageLine {
    enum Kind { Row, Group, Empty } kind = Empty;
    int32_t nRow = 0;   // position of the row in colRows
    GroupLine group;
};

class ReportLayout {
public:
    ReportLayout();
    void SplitSections();
    void PrintHeader(int16_t s);
    void PrintBody();

private:
    int32_t usableWidth() const { return m_width - 2 * m_marginWidth; }
    int32_t usableHeight() const { return m_height - 2 * m_marginHeight; }
    QString rowLine(int32_t nRow, int16_t s) const;
    QString groupLine(const GroupLine& group, int16_t s) const;
    QString lineText(const PageLine& line, int16_t s) const;
    void PrintLine(PageLine line, const QString& text);
    void PageFull();
    void PrintGroupTotals(const clsData* row);
    void PrintColumnLines(int16_t s, int32_t top);
    // The last section-1 page again for section s, below its header; returns its body top.
    int32_t RepeatPage(int16_t s);

    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_marginWidth = 0;
    int32_t m_marginHeight = 0;
    int32_t m_space = 1;          // SpaceBetweenColumns
    QString m_gap;                // the blanks after every cell
    int32_t m_y = 0;              // where the next body line goes
    int32_t m_bodyTop = 0;        // of section 1, from its first page
    bool m_lastTurn = false;      // lines of the last row's turn never break the page
    bool m_calculations = false;
    QHash<int32_t, QString> m_groupValues;   // by group column
    std::vector<PageLine> m_page;            // the lines of the current section-1 page
};

ReportLayout::ReportLayout()
{
    clsvPreview& doc = vPreview();
    // The page does not change while the report is recorded.
    m_width = doc.Width();
    m_height = doc.Height();
    m_marginWidth = doc.MarginWidth();
    m_marginHeight = doc.MarginHeight();
    m_space = PreviewOptions::nSpaceBetweenColumns;
    m_gap = QString(std::max(2 * m_space, 0), u' ');
    m_calculations = colCalculations().Count() > 0;
}

void SetReportFont()
{
    clsvPreview& doc = vPreview();
    doc.setForeColor(0);
    doc.setFontBold(false);
    doc.setFontItalic(false);
    doc.setFontUnderline(false);
    doc.setFontStrikethru(false);
    doc.setFontName(kReportFont);
    doc.setDrawStyle(0);
    doc.setDrawWidth(1);
}

void ReportLayout::SplitSections()
{
    nSections = 1;
    int32_t x = kLeft;
    for (clsColumn& column : colColumns()) {
        if (!column.bVisible) {
            column.nSection = 0;
            continue;
        }
        const int32_t w = cellsWidth(column.nWidth + 2 * m_space);
        x += w;
        if (x >= usableWidth()) {
            nSections = i2(nSections + 1);
            x = w;
        }
        column.nSection = nSections;
    }
}

void ReportLayout::PrintHeader(int16_t s)
{
    clsvPreview& doc = vPreview();
    doc.setCurrentY(i2(doc.CurrentY() + kGap));
    const int16_t y0 = doc.CurrentY();

    const QString appName = trimBlanks(PreviewOptions::sAppName);
    if (!appName.isEmpty()) {
        doc.setCurrentX(kLeft);
        doc.setCurrentY(y0);
        doc.setFontItalic(true);
        doc.setFontUnderline(true);
        doc.setFontBold(true);
        doc.setForeColor(0);
        place(appName);
        doc.setFontItalic(false);
        doc.setFontUnderline(false);
        doc.setFontBold(false);
    }
    if (PreviewOptions::bShowDate) {
        const QString date = CStr(Variant(PreviewOptions::dReportDate));
        doc.setCurrentX(i2(m_width - doc.TextWidthPreview(date) - 2 * m_marginWidth));
        doc.setCurrentY(y0);
        doc.setFontBold(true);
        place(date);
        doc.setFontBold(false);
    }
    if (PreviewOptions::bShowDate || !appName.isEmpty())
        place(QString());

    const QString title = trimBlanks(PreviewOptions::sReportTitle);
    if (!title.isEmpty()) {
        // Centred by the width of the title as given, blanks included.
        const int32_t w = doc.TextWidthPreview(PreviewOptions::sReportTitle);
        doc.setCurrentX(CInt(Variant(double(usableWidth() - w) / 2.0)));
        doc.setFontBold(true);
        const float size = doc.FontSize();
        doc.setFontSize(kTitleSize);
        place(title);
        doc.setFontSize(size);
        doc.setFontBold(false);
        place(QString());
    }

    if (PreviewOptions::bShowPage) {
        const QString page = nSections == 1
                                 ? QStringLiteral(" Page ") + QString::number(doc.Page())
                                 : QStringLiteral("Page %1, Section %2/%3").arg(doc.Page()).arg(s).arg(nSections);
        doc.setCurrentX(i2(m_width - doc.TextWidthPreview(page) - 2 * m_marginWidth));
        doc.setFontBold(true);
        place(page);
        doc.setFontBold(false);
    }
    const int32_t y3 = doc.CurrentY();
    if (PreviewOptions::bShowPage)
        place(QString());

    const int16_t y4 = doc.CurrentY();
    doc.setFontBold(true);
    int32_t x = kLeft;
    for (const clsColumn& column : colColumns()) {
        if (column.nSection != s)
            continue;
        doc.setCurrentX(i2(x));
        doc.setCurrentY(y4);
        place(alignedTitle(column));
        x += cellsWidth(column.nWidth + 2 * m_space);
    }
    doc.setFontBold(false);

    if (bReportBoxHeader) {
        const int32_t h = doc.TextHeightPreview(QStringLiteral("W"));
        const int16_t b = i2(bReportColumnUnderline ? y3 + kBoxInset : y4 + h + kBoxInset);
        const int16_t right = i2(m_width - kBoxInset);
        doc.TraceLine(0, 0, right, 0);
        doc.TraceLine(0, b, right, b);
        doc.TraceLine(0, 0, 0, b);
        doc.TraceLine(right, 0, right, b);
    }
    place(QString());
}

QString ReportLayout::rowLine(int32_t nRow, int16_t s) const
{
    const clsData& row = colRows().Item(nRow);
    const int32_t nFields = row.colData.Count();
    QString text;
    int32_t j = 0;
    for (const clsColumn& column : colColumns()) {
        ++j;
        // A column the row has no field for adds nothing.
        if (column.nSection != s || j > nFields)
            continue;
        text += alignedCell(column, formattedField(column, row.colData.Item(j)));
        text += m_gap;
    }
    return text;
}

QString ReportLayout::groupLine(const GroupLine& group, int16_t s) const
{
    QString text;
    const Collection<clsColumn>& columns = colColumns();
    const int32_t last = std::min(group.nLastColumn, columns.Count());
    for (int32_t j = 1; j <= last; ++j) {
        const clsColumn& column = columns.Item(j);
        if (column.nSection != s)
            continue;
        const auto result = group.results.constFind(j);
        text += result != group.results.cend() ? *result : QString(std::max<int32_t>(column.nWidth, 0), u' ');
        text += m_gap;
    }
    return text;
}

QString ReportLayout::lineText(const PageLine& line, int16_t s) const
{
    switch (line.kind) {
    case PageLine::Row: return rowLine(line.nRow, s);
    case PageLine::Group: return groupLine(line.group, s);
    default: return QString();
    }
}

// Places one body line; a full page (except during the last row's turn) turns the page.
void ReportLayout::PrintLine(PageLine line, const QString& text)
{
    clsvPreview& doc = vPreview();
    doc.setCurrentX(kLeft);
    doc.setCurrentY(i2(m_y));
    place(text);
    m_y = doc.CurrentY();
    m_page.push_back(std::move(line));
    if (!m_lastTurn && m_y >= usableHeight())
        PageFull();
}

// The page is full: its column lines, the same page for every further section, then a fresh page of
// section 1 with its header. A failing step is skipped.
void ReportLayout::PageFull()
{
    clsvPreview& doc = vPreview();
    skipOnError([&] { PrintColumnLines(1, m_bodyTop); });
    skipOnError([&] { doc.NewPages(); });
    for (int16_t k = 2; k <= nSections; ++k) {
        skipOnError([&] { PrintHeader(k); });
        int32_t top = 0;
        skipOnError([&] { top = RepeatPage(k); });
        skipOnError([&] { PrintColumnLines(k, top); });
        skipOnError([&] { doc.NewPages(); });
    }
    m_page.clear();
    skipOnError([&] { PrintHeader(1); });
    m_y = doc.CurrentY() + kGap;
}

int32_t ReportLayout::RepeatPage(int16_t s)
{
    clsvPreview& doc = vPreview();
    const int32_t top = doc.CurrentY() + kGap;
    int32_t y = top;
    for (const PageLine& line : m_page) {
        skipOnError([&] {
            const QString text = lineText(line, s);
            doc.setCurrentX(kLeft);
            doc.setCurrentY(i2(y));
            place(text);
            y = doc.CurrentY();
        });
    }
    return top;
}

// The group line before a row (or, without one, at the end of the report), when a group ends there.
void ReportLayout::PrintGroupTotals(const clsData* row)
{
    if (!m_calculations)
        return;
    const Collection<clsCalculation>& calcs = colCalculations();
    GroupLine group;
    bool ends = false;
    for (const clsCalculation& calc : calcs) {
        const QString& current = m_groupValues[calc.nColumnSort];
        if (row && row->colData.Item(int32_t(calc.nColumnSort)) == current)
            continue;
        ends = true;
        group.nLastColumn = std::max<int32_t>(group.nLastColumn, calc.nColumn);
        QString text;
        if (const clsCalculation* result = colResults().find(ResultStoreKey(ResultKey(calc.nColumn, current)))) {
            // A count shows no decimals, whatever the column's pattern.
            text = calc.nCalculationType == prCount ? Format(Variant(result->dCalculation), QStringLiteral("0"))
                                                    : result->sCalculation;
        }
        group.results.insert(calc.nColumn, alignedCell(colColumns().Item(QString::number(calc.nColumn)), text));
    }
    if (!ends)
        return;
    const QString text = groupLine(group, 1);
    PageLine line;
    line.kind = PageLine::Group;
    line.group = std::move(group);
    PrintLine(std::move(line), text);
    PrintLine(PageLine{}, QString());
    if (row)
        for (const clsCalculation& calc : calcs)
            m_groupValues[calc.nColumnSort] = row->colData.Item(int32_t(calc.nColumnSort));
}

// The vertical lines of a page of section s, 50 twips left of each column's text and after the last.
void ReportLayout::PrintColumnLines(int16_t s, int32_t top)
{
    if (!PreviewOptions::bReportLines)
        return;
    clsvPreview& doc = vPreview();
    const int16_t y1 = i2(top);
    const int16_t y2 = doc.CurrentY();
    int32_t x = 0;
    for (const clsColumn& column : colColumns()) {
        if (column.nSection != s)
            continue;
        doc.TraceLine(i2(x), y1, i2(x), y2);
        x += cellsWidth(column.nWidth + 2 * m_space);
    }
    if (x > 0)
        doc.TraceLine(i2(x), y1, i2(x), y2);
}

void ReportLayout::PrintBody()
{
    clsvPreview& doc = vPreview();
    Collection<clsData>& rows = colRows();
    m_y = doc.CurrentY() + kGap;
    m_bodyTop = m_y;
    if (colResults().Count() > 0 && rows.Count() > 0) {
        const clsData& first = rows.Item(1);
        for (const clsCalculation& calc : colCalculations())
            skipOnError([&] { m_groupValues[calc.nColumnSort] = first.colData.Item(int32_t(calc.nColumnSort)); });
    }

    const int32_t nRows = rows.Count();
    for (int32_t r = 1; r <= nRows; ++r) {
        m_lastTurn = r == nRows;
        skipOnError([&] {
            const QString text = rowLine(r, 1);
            skipOnError([&] { PrintGroupTotals(&rows.Item(r)); });
            PageLine line;
            line.kind = PageLine::Row;
            line.nRow = r;
            PrintLine(std::move(line), text);
        });
    }
    skipOnError([&] { PrintGroupTotals(nullptr); });
    skipOnError([&] { PrintColumnLines(1, m_bodyTop); });

    for (int16_t k = 2; k <= nSections; ++k) {
        skipOnError([&] { doc.NewPages(); });
        skipOnError([&] { PrintHeader(k); });
        int32_t top = 0;
        skipOnError([&] { top = RepeatPage(k); });
        skipOnError([&] { PrintColumnLines(k, top); });
    }
}

} // namespace

void PreviewReport()
{
    if (colColumns().Count() == 0) {
        message(QStringLiteral("Missing columns definition"));
        return;
    }
    if (colRows().Count() == 0) {
        message(QStringLiteral("Missing data"));
        return;
    }
    BuildSortKeys();
    SortRows();
    ComputeCalculations();

    SetReportFont();
    ReportLayout layout;
    layout.SplitSections();
    layout.PrintHeader(1);
    layout.PrintBody();

    vPreview().EndDocument();
    ResetReport();
}

} // namespace Report_Module
