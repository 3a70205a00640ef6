// The report data: columns, rows, sort levels and calculations, and the three passes that run before
// a report is laid out (sort keys, sort, group results).
#include "preview/control/Report_Module.h"

#include "platform/forms/MsgBox.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Format.h"
#include "preview/control/PreviewLibrary.h"
#include "preview/control/PreviewOptions.h"
#include "preview/control/Report_ModulePrivate.h"
#include "preview/engine/CollectionSortRoutines_Module.h"
#include "preview/engine/Preview_Module.h"

#include <functional>

using namespace platform::runtime;

namespace Report_Module {

namespace {

// The start value of an accumulator: the largest double written with 15 significant digits for a
// minimum, its negative for a maximum, 0 for the others.
constexpr double kMinStart = 1.79769313486231e308;

double startValue(int32_t nCalculationType)
{
    switch (nCalculationType) {
    case prMin: return kMinStart;
    case prMax: return -kMinStart;
    default: return 0;
    }
}

// A step of AddData: a failure is shown to the user, and the row goes on.
void reportedStep(const std::function<void()>& step)
{
    if (skipOnError(step))
        return;
    const QString description = Err().Description;
    skipOnError([&] { platform::forms::MsgBox(description, platform::forms::vbOKOnly, PreviewLibrary::App().Title()); });
}

// The sort-key part of one field, by its column's type, in the column's width.
QString keyPart(const clsColumn& column, const QString& sField)
{
    const int32_t width = column.nWidth;
    switch (column.nColType) {
    case prNumeric: {
        if (!IsNumeric(Variant(sField)))
            return Preview_Module::AlignRightFill(sField, width, QStringLiteral("0"));
        // Only the characters that are numbers by themselves: the digits; signs and separators go.
        QString digits;
        for (QChar c : sField)
            if (IsNumeric(Variant(QString(c))))
                digits += c;
        return Preview_Module::AlignRightFill(digits, width, QStringLiteral("0"));
    }
    case prDate:
        return Format(Variant(sField), QStringLiteral("YYYY/MM/DD"));
    default:
        return Preview_Module::AlignRight(trimBlanks(sField), width);
    }
}

// Closes the group in progress of a calculation: its result is stored and widens its column.
void closeGroup(clsCalculation& calc)
{
    if (calc.nCalculationType == prAvg && calc.nCount != 0)
        calc.dCalculation = calc.dCalculation / calc.nCount;
    clsColumn& column = colColumns().Item(QString::number(calc.nColumn));
    clsCalculation result;
    result.nColumn = calc.nColumn;
    result.nColumnSort = calc.nColumnSort;
    result.nCalculationType = calc.nCalculationType;
    result.dCalculation = calc.dCalculation;
    result.nCount = calc.nCount;
    result.sOldKey = calc.sOldKey;
    const QString pattern = trimBlanks(column.sFormat);
    result.sCalculation = pattern.isEmpty() ? CStr(Variant(calc.dCalculation)) : Format(Variant(calc.dCalculation), pattern);
    const int32_t length = static_cast<int32_t>(result.sCalculation.size());
    colResults().Add(std::move(result), ResultStoreKey(ResultKey(calc.nColumn, calc.sOldKey)));
    const int32_t S = PreviewOptions::nSpaceBetweenColumns;
    if (column.nWidth - S < length)
        column.nWidth = CInt(Variant(length + S));
}

void restartGroup(clsCalculation& calc)
{
    calc.dCalculation = startValue(calc.nCalculationType);
    calc.nCount = 0;
    calc.sOldKey.clear();
}

} // namespace

// ---- shared with the layout ------------------------------------------------------------------------

QString trimBlanks(const QString& sText)
{
    qsizetype first = 0;
    qsizetype last = sText.size();
    while (first < last && sText.at(first) == u' ')
        ++first;
    while (last > first && sText.at(last - 1) == u' ')
        --last;
    return first == 0 && last == sText.size() ? sText : sText.mid(first, last - first);
}

QString formattedField(const clsColumn& column, const QString& sField)
{
    if (column.sFormat.isEmpty())
        return sField;
    const QString pattern = trimBlanks(column.sFormat);
    if (pattern.isEmpty())
        return sField;
    const Variant field(sField);
    if (!IsNumeric(field) && !IsDate(field))
        return sField;
    return Format(field, pattern);
}

// ---- the data ------------------------------------------------------------------------------------

Collection<clsColumn>& colColumns()
{
    static Collection<clsColumn> col;
    return col;
}

Collection<clsData>& colRows()
{
    static Collection<clsData> col;
    return col;
}

Collection<clsCalculation>& colCalculations()
{
    static Collection<clsCalculation> col;
    return col;
}

Collection<clsCalculation>& colResults()
{
    static Collection<clsCalculation> col;
    return col;
}

QString ResultKey(int16_t nColumn, const QString& sGroup)
{
    const qsizetype digits = QString::number(colColumns().Count()).size();
    return QString::number(nColumn).leftJustified(digits, u' ') + sGroup;
}

QString ResultStoreKey(const QString& sResultKey)
{
    if (collectionKeyIsFolded(sResultKey))
        return sResultKey;
    // Hexadecimal digits and the marker are the same in every case, so two keys that differ only in
    // case differ here.
    QString key = sResultKey;
    key += QChar(u'\x01');
    for (QChar c : sResultKey)
        key += QStringLiteral("%1").arg(c.unicode(), 4, 16, QChar(u'0'));
    return key;
}

void AddColumn(const QString& sHeader, const QString& sFormat, int32_t nColType, bool bVisible, int32_t nAlign)
{
    Collection<clsColumn>& columns = colColumns();
    clsColumn column;
    column.nColumn = CInt(Variant(columns.Count() + 1));
    column.sHeader = sHeader;
    column.sFormat = sFormat;
    column.nColType = nColType;
    column.bVisible = bVisible;
    column.nAlign = nAlign;
    column.nSort = 0;
    column.bAscending = true;
    column.nWidth = CInt(Variant(int32_t(sHeader.size()) + 4 * int32_t(PreviewOptions::nSpaceBetweenColumns)));
    const QString key = QString::number(column.nColumn);
    columns.Add(std::move(column), key);
}

void AddData(const QString& sRow)
{
    Collection<clsData>& rows = colRows();
    clsData row;
    row.nRow = rows.Count() + 1;
    const int32_t S = PreviewOptions::nSpaceBetweenColumns;

    // Field j lies between the (j-1)-th and the j-th separator; text after the last one is ignored.
    qsizetype start = 0;
    int32_t j = 0;
    for (qsizetype end = sRow.indexOf(sFieldSeparator); end >= 0; end = sRow.indexOf(sFieldSeparator, start)) {
        ++j;
        QString field = sRow.mid(start, end - start);
        start = end + sFieldSeparator.size();
        // The j-th column decides the formatting, whatever its type.
        reportedStep([&] { field = formattedField(colColumns().Item(j), field); });
        reportedStep([&] { row.colData.Add(field, QString::number(j)); });
        reportedStep([&] {
            clsColumn& column = colColumns().Item(j);
            const int32_t length = static_cast<int32_t>(field.size());
            if (column.nWidth - 2 * S < length)
                column.nWidth = CInt(Variant(length + 2 * S));
        });
    }
    const QString key = QString::number(row.nRow);
    reportedStep([&] { rows.Add(std::move(row), key); });
}

void AddSort(int16_t nColumn)
{
    clsColumn& column = colColumns().Item(QString::number(nColumn));
    nSortCount = CInt(Variant(int32_t(nSortCount) + 1));
    column.nSort = nSortCount;
}

void OrderSort(bool bAscending)
{
    for (clsColumn& column : colColumns())
        column.bAscending = bAscending;
}

void AddCalculation(int16_t nColumn, int16_t nColumnSort, int32_t nCalculationType)
{
    stopOnError([&] {
        const clsColumn& column = colColumns().Item(QString::number(nColumn));
        if (nCalculationType != prCount && column.nColType != prNumeric)
            return;
        clsCalculation calc;
        calc.nColumn = nColumn;
        calc.nColumnSort = nColumnSort;
        calc.nCalculationType = nCalculationType;
        calc.dCalculation = startValue(nCalculationType);
        calc.nCount = 0;
        calc.sOldKey.clear();
        colCalculations().Add(std::move(calc), QString::number(nColumn));
    });
}

// ---- the passes ----------------------------------------------------------------------------------

void BuildSortKeys()
{
    Collection<clsColumn>& columns = colColumns();
    const int32_t nColumns = columns.Count();
    for (clsData& row : colRows()) {
        row.colKey = Collection<QString>();
        Collection<QString> parts;
        for (int32_t j = 1; j <= nColumns; ++j) {
            const clsColumn& column = columns.Item(j);
            if (column.nSort <= 0 || j > row.colData.Count())
                continue;
            // A part that cannot be built is left out of the key.
            skipOnError([&] {
                const QString& field = row.colData.Item(j);
                const QString level = QString::number(column.nSort);
                parts.Add(keyPart(column, field), level);
                row.colKey.Add(field, level);
            });
        }
        // The levels 1, 2, ... up to the number of parts, in order; a level without a part is skipped.
        QString key;
        for (int32_t level = 1; level <= parts.Count(); ++level)
            if (const QString* part = parts.find(QString::number(level)))
                key += *part;
        row.sKey = key;
        if (key.isEmpty())
            break;
    }
}

void SortRows()
{
    Collection<clsData>& rows = colRows();
    // Positions are 16-bit: more rows than that is overflow.
    const int16_t nLast = CInt(Variant(rows.Count()));
    const bool bAscending = colColumns().Item(1).bAscending;
    CollectionSortRoutines_Module::QuickSort(rows, 1, nLast, bAscending);
}

void ComputeCalculations()
{
    Collection<clsCalculation>& calcs = colCalculations();
    if (calcs.Count() == 0)
        return;
    // Every attempt starts afresh, so that a report tried again after a failure neither meets the
    // results of the failed attempt nor carries its last group over.
    colResults().Clear();
    for (clsCalculation& calc : calcs)
        restartGroup(calc);

    Collection<clsData>& rows = colRows();
    const int32_t nRows = rows.Count();
    for (int32_t r = 1; r <= nRows; ++r) {
        const clsData& row = rows.Item(r);
        for (clsCalculation& calc : calcs) {
            const QString& group = row.colData.Item(int32_t(calc.nColumnSort));
            if (calc.sOldKey.isEmpty())
                calc.sOldKey = group;
            if (group != calc.sOldKey) {
                closeGroup(calc);
                restartGroup(calc);
                calc.sOldKey = group;
            }
            const QString& cell = row.colData.Item(int32_t(calc.nColumn));
            const Variant value(cell);
            if (IsNumeric(value)) {
                const double x = CDbl(value);
                switch (calc.nCalculationType) {
                case prCount: calc.dCalculation += 1; break;
                case prSum:
                case prAvg: calc.dCalculation += x; break;
                case prMin:
                    if (x < calc.dCalculation)
                        calc.dCalculation = x;
                    break;
                case prMax:
                    if (x > calc.dCalculation)
                        calc.dCalculation = x;
                    break;
                default: break;
                }
                calc.nCount = CLng(Variant(double(calc.nCount) + 1));
            }
            if (r == nRows)
                closeGroup(calc);
        }
    }
}

void ResetReport()
{
    colColumns().Clear();
    colRows().Clear();
    colCalculations().Clear();
    colResults().Clear();
    nSections = 1;
    nSortCount = 0;
}

} // namespace Report_Module
