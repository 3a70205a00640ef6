// The control's report members: columns, rows, sort and calculation requests handed to the report
// generator, the report of a database query, and the reports of a host's grid controls, which are
// read late-bound by member name.
#include "preview/control/PrintPreview.h"

#include "platform/com/Dispatch.h"
#include "platform/forms/Screen.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"
#include "preview/control/Report_Module.h"

#include <exception>
#include <functional>

using namespace platform::com;
using namespace platform::runtime;
using platform::forms::Screen;

namespace {

constexpr int16_t kHourglass = 11;
constexpr int16_t kDefaultPointer = 0;

// Runs a report source; a failure goes back to the host with its number, the source "Print Preview"
// and its description behind "Print Preview error in " and the member's name.
void reraisedAs(const char* member, const std::function<void()>& body)
{
    try {
        body();
    } catch (...) {
        const RuntimeError e = toRuntimeError(std::current_exception());
        raiseError(e.number(),
                   QStringLiteral("Print Preview error in ") + QString::fromLatin1(member) + u' ' + e.description(),
                   QStringLiteral("Print Preview"));
    }
}

// The grid's members by name.
Variant get(const Variant& object, const char* name)
{
    return CallByName(object, QString::fromLatin1(name), vbGet);
}

Variant getItem(const Variant& object, const char* name, int32_t index)
{
    return CallByName(object, QString::fromLatin1(name), vbGet, index);
}

void let(const Variant& object, const char* name, int32_t value)
{
    CallByName(object, QString::fromLatin1(name), vbLet, value);
}

// The title a grid gives a column without one: "Col " and the 0-based index.
QString madeUpTitle(int32_t i)
{
    return QStringLiteral("Col ") + QString::number(i);
}

// The current row of the grid, every column's "Text" from column 0 on, as a row text.
QString gridRow(const Variant& grid, int32_t nColumns)
{
    QString row;
    for (int32_t j = 0; j < nColumns; ++j) {
        let(grid, "col", j);
        row += CStr(get(grid, "Text"));
        row += Report_Module::sFieldSeparator;
    }
    return row;
}

} // namespace

void PrintPreview::Report_AddColumns(const QString& sHeader, const QString& sFormat, int32_t nColType, bool bVisible,
                                     int32_t nAlign)
{
    if (DocumentGuardHolds())
        return;
    Report_Module::AddColumn(sHeader, sFormat, nColType, bVisible, nAlign);
}

void PrintPreview::Report_AddData(std::span<const Variant> vData)
{
    if (DocumentGuardHolds())
        return;
    const int32_t nColumns = Report_Module::colColumns().Count();
    QString row;
    int32_t n = 0;
    for (const Variant& value : vData) {
        if (++n > nColumns)
            break;
        row += CStr(value);
        row += Report_Module::sFieldSeparator;
    }
    Report_Module::AddData(row);
}

void PrintPreview::Report_AddSort(int16_t nColumn)
{
    if (DocumentGuardHolds())
        return;
    Report_Module::AddSort(nColumn);
}

void PrintPreview::Report_OrderSort(bool bAscending)
{
    if (DocumentGuardHolds())
        return;
    Report_Module::OrderSort(bAscending);
}

void PrintPreview::Report_AddCalculation(int16_t nColumn, int16_t nColumnSort, int32_t nCalculationType)
{
    if (DocumentGuardHolds())
        return;
    Report_Module::AddCalculation(nColumn, nColumnSort, nCalculationType);
}

void PrintPreview::Report_PreviewReport()
{
    if (DocumentGuardHolds())
        return;
    Report_Module::bReportBoxHeader = m_ShowBoxHeader;
    Report_Module::bReportColumnUnderline = m_ShowColumNameUnderLine;
    Report_Module::PreviewReport();
}

void PrintPreview::Report_Query(const Variant& DB, const QString& sQuery)
{
    if (DocumentGuardHolds())
        return;
    Screen::setMousePointer(kHourglass);
    try {
        Report_Module::Query(DB, sQuery);
    } catch (...) {
        const RuntimeError e = toRuntimeError(std::current_exception());
        skipOnError([] { Screen::setMousePointer(kDefaultPointer); });
        raiseError(e.number(), QStringLiteral("Print Preview error ") + e.description(), QStringLiteral("Report_Query"));
    }
    Screen::setMousePointer(kDefaultPointer);
}

void PrintPreview::GridPreview(const Variant& grdGrid)
{
    if (DocumentGuardHolds())
        return;
    reraisedAs("GridPreview", [&] {
        const int32_t nRows = CLng(get(grdGrid, "Rows"));
        if (nRows == 0)
            return;
        let(grdGrid, "Row", 0);
        const int32_t nColumns = CLng(get(grdGrid, "Cols"));
        for (int32_t i = 0; i < nColumns; ++i) {
            let(grdGrid, "col", i);
            const QString title = CLng(get(grdGrid, "FixedRows")) > 0 ? CStr(get(grdGrid, "Text")) : madeUpTitle(i);
            Report_AddColumns(title, QString(), prString, true, prLeft);
        }
        // Only the first fixed row gives titles; any other is read as data.
        const int32_t nFirst = CLng(get(grdGrid, "FixedRows")) > 0 ? 1 : 0;
        for (int32_t r = nFirst; r < nRows; ++r) {
            let(grdGrid, "Row", r);
            Report_Module::AddData(gridRow(grdGrid, nColumns));
        }
        Report_PreviewReport();
    });
}

void PrintPreview::DBGridPreview(const Variant& grdGrid)
{
    if (DocumentGuardHolds())
        return;
    reraisedAs("DBGridPreview", [&] {
        const int32_t nRows = CLng(get(grdGrid, "ApproxCount"));
        if (nRows == 0)
            return;
        let(grdGrid, "Row", 0);
        const Variant columns = get(grdGrid, "Columns");
        const int32_t nColumns = CLng(get(columns, "Count"));
        for (int32_t i = 0; i < nColumns; ++i) {
            let(grdGrid, "col", i);
            QString title = CStr(get(getItem(columns, "Item", i), "Caption"));
            if (title.isEmpty())
                title = madeUpTitle(i);
            Report_AddColumns(title, QString(), prString, true, prLeft);
        }
        for (int32_t r = 0; r < nRows; ++r) {
            let(grdGrid, "Row", r);
            Report_Module::AddData(gridRow(grdGrid, nColumns));
        }
        Report_PreviewReport();
    });
}

void PrintPreview::MSFlexGridPreview(const Variant& grdGrid)
{
    if (DocumentGuardHolds())
        return;
    reraisedAs("MSFlexGridPreview", [&] {
        const int32_t nRows = CLng(get(grdGrid, "Rows"));
        if (nRows == 0)
            return;
        let(grdGrid, "Row", 0);
        const int32_t nColumns = CLng(get(grdGrid, "Cols"));
        for (int32_t i = 0; i < nColumns; ++i) {
            let(grdGrid, "col", i);
            QString title = CStr(get(grdGrid, "Text"));
            if (title.isEmpty())
                title = madeUpTitle(i);
            Report_AddColumns(title, QString(), prString, true, prLeft);
        }
        // Row 0 gives the titles and is the first data row as well.
        for (int32_t r = 0; r < nRows; ++r) {
            let(grdGrid, "Row", r);
            Report_Module::AddData(gridRow(grdGrid, nColumns));
        }
        Report_PreviewReport();
    });
}
