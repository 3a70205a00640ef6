#pragma once
// The report generator: columnar reports built from column definitions and data rows, sorted on
// chosen columns, with per-group calculations, laid out on the pages of the library's one document.
//
// The report data (columns, rows, calculations, results) is one set per process, shared by every
// control instance. Filling it: AddColumn, AddData, AddSort, OrderSort, AddCalculation, in any order,
// except that a row is formatted and widens its columns with the columns that exist when it arrives.
// PreviewReport then builds the sort keys, sorts the rows, computes the group results, records the
// report and ends the document; a finished report empties the data again (ResetReport). A report
// stopped by its checks or by an error keeps the data, so that the host may add to it and try again.
//
// A row travels as one text: every field, the last included, followed by sFieldSeparator.
#include "platform/runtime/Collection.h"
#include "platform/runtime/Variant.h"
#include "preview/control/clsCalculation.h"
#include "preview/control/clsColumn.h"
#include "preview/control/clsData.h"

#include <QString>
#include <cstdint>

namespace Report_Module {

// Ends every field of a row text: always the one NUL character.
inline QString sFieldSeparator = QString(QChar(u'\0'));
// Number of horizontal sections of the report layout; 1 after a reset.
inline int16_t nSections = 1;
// The last sort level handed out; 0 after a reset.
inline int16_t nSortCount = 0;
// The box around the page header, and its bottom edge just under the column titles: set from the
// calling control's ShowBoxHeader and ShowColumNameUnderLine before every report it starts.
inline bool bReportBoxHeader = false;
inline bool bReportColumnUnderline = false;

// The report data, each created empty on first use.
// Columns keyed by the decimal text of their number, in creation order (position = number).
platform::runtime::Collection<clsColumn>& colColumns();
// Rows keyed by the decimal text of their arrival number; their order is the report's row order.
platform::runtime::Collection<clsData>& colRows();
// Calculation requests keyed by the decimal text of the calculated column: one per column.
platform::runtime::Collection<clsCalculation>& colCalculations();
// Finished group results, stored under ResultKey (see ResultStoreKey).
platform::runtime::Collection<clsCalculation>& colResults();

// The key of a group result: the column number padded on the right with blanks to as many characters
// as the column count has digits, then the group value ("3 North" with 12 columns, "3North" with 9).
QString ResultKey(int16_t nColumn, const QString& sGroup);
// The collection key a result is stored and found under. Collection keys ignore case, group values
// do not: a key with capitals carries its exact characters as well, so that the groups "Smith" and
// "SMITH" keep results of their own.
QString ResultStoreKey(const QString& sResultKey);

// Defines the next column: its width starts at the title's length plus 4 x SpaceBetweenColumns.
void AddColumn(const QString& sHeader, const QString& sFormat, int32_t nColType, bool bVisible, int32_t nAlign);
// Adds one row from a row text. A field that reads as a number or a date is formatted with its
// column's pattern (when the column has one), and widens the column when it is longer. A failing step
// is shown in a message box and the row goes on with the next step.
void AddData(const QString& sRow);
// Makes a column the next sort column (level 1 is the most significant). A column number that no
// column has is the collection's missing-key error, and no level is handed out.
void AddSort(int16_t nColumn);
// Sets the direction of every column; the first column's direction orders the rows.
void OrderSort(bool bAscending);
// Requests a per-group calculation of column nColumn, groups ending where column nColumnSort
// changes. A count is accepted on any column, the other types only on a numeric one; a second
// request on one column, or a column that does not exist, is ignored.
void AddCalculation(int16_t nColumn, int16_t nColumnSort, int32_t nCalculationType);

// The passes that PreviewReport runs, in this order, before the layout.
// Each row's sort key from its sort columns; the pass stops at the first row whose key is empty.
void BuildSortKeys();
// Sorts the rows on their keys, in the first column's direction. More than 32767 rows is overflow.
void SortRows();
// The group results of every calculation, over the rows in sorted order.
void ComputeCalculations();

// Checks that columns and rows exist (a message box and nothing else when not), runs the passes,
// records the report from wherever the pen stands, ends the document in the current output mode and
// empties the report data. A failure of the passes, the sections or the first header reaches the
// caller with the data kept; inside the body a failing step is skipped.
void PreviewReport();

// A report of a query's records: the query runs on DB (a Database of the data layer) as a dynaset;
// when it has records, every field becomes a visible left-aligned text column titled by its name,
// added after any columns already defined; every record becomes a row (Null as an empty field); then
// PreviewReport. A failure is raised again with its number, the source "Print Preview" and its
// description behind "Print Preview error in Report_Query ".
void Query(const platform::runtime::Variant& DB, const QString& sQuery);

// Drops columns, rows, calculations and results; nSections 1, nSortCount 0. The report options of
// the control are not touched.
void ResetReport();

} // namespace Report_Module
