/*
 * Provides a test grid that is reached only late-bound through IDispatch, plus readers for the
 * preview's recorded lines. Three InterfaceDesc tables describe the grid, its Columns collection
 * and a single column. TestGrid, TestColumns and TestColumn register get and let handlers under
 * the same DISPIDs on their dispatcher. The grid is addressed through a current cell: a caller
 * sets Row and Col, then reads or writes Text. textGrid builds a grid from lists of strings.
 * textRecords and lineRecords split PreviewGlobals::colPreviewLines by its sSystem field.
 */
#pragma once
// Shared by the report tests: a small grid object that a host could hand to the grid previews (it
// answers the grid member names late-bound through IDispatch), and the records of the document.
#include "platform/com/Dispatcher.h"
#include "platform/runtime/Variant.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/clsPreviewLine.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace reporttest {

using namespace platform::com;
using platform::runtime::Variant;

struct ITestGrid : IDispatch {
    static constexpr GUID IID = {0x5E0C61A1, 0x7B2D, 0x4C11, {0x9E, 0x2A, 0x31, 0x6B, 0x70, 0x12, 0xA4, 0x01}};
    using Base = IDispatch;
};
struct ITestColumns : IDispatch {
    static constexpr GUID IID = {0x5E0C61A1, 0x7B2D, 0x4C11, {0x9E, 0x2A, 0x31, 0x6B, 0x70, 0x12, 0xA4, 0x02}};
    using Base = IDispatch;
};
struct ITestColumn : IDispatch {
    static constexpr GUID IID = {0x5E0C61A1, 0x7B2D, 0x4C11, {0x9E, 0x2A, 0x31, 0x6B, 0x70, 0x12, 0xA4, 0x03}};
    using Base = IDispatch;
};

// These DISPIDs are used both in the descriptions and in the handler registrations, so the two
// must agree.
enum : DISPID { idRows = 1, idCols, idRow, idCol, idText, idFixedRows, idApproxCount, idColumns };
// Item is DISPID_VALUE, which makes it the default member: Columns(i) calls it.
enum : DISPID { idColumnsCount = 1, idColumnsItem = DISPID_VALUE };
enum : DISPID { idCaption = 1 };

// The grid's members; `withFixedRows` false leaves "FixedRows" out, as a grid that has none.
inline InterfaceDesc gridInterface(bool withFixedRows)
{
    InterfaceDesc i;
    i.name = QStringLiteral("TestGrid");
    i.iid = ITestGrid::IID;
    // rw allows both reading and assigning a property.
    const uint8_t rw = AccessGet | AccessLet;
    i.members = {
        property(QStringLiteral("Rows"), idRows, AutoType::I4, rw),
        property(QStringLiteral("Cols"), idCols, AutoType::I4, rw),
        property(QStringLiteral("Row"), idRow, AutoType::I4, rw),
        property(QStringLiteral("Col"), idCol, AutoType::I4, rw),
        property(QStringLiteral("Text"), idText, AutoType::Variant, rw),
        property(QStringLiteral("ApproxCount"), idApproxCount, AutoType::I4, AccessGet),
        property(QStringLiteral("Columns"), idColumns, AutoType::Dispatch, AccessGet),
    };
    // When FixedRows is left out here, TestGrid also skips its handlers, so the description and
    // the dispatcher agree.
    if (withFixedRows)
        i.members.push_back(property(QStringLiteral("FixedRows"), idFixedRows, AutoType::I4, rw));
    return i;
}

inline const InterfaceDesc& gridInterfaceWith(bool withFixedRows)
{
    // Both descriptions are built once and handed out by reference, so they outlive every grid
    // that uses them.
    static const InterfaceDesc with = gridInterface(true);
    static const InterfaceDesc without = gridInterface(false);
    return withFixedRows ? with : without;
}

inline const InterfaceDesc& columnsInterface()
{
    // The lambda runs once, on first use, and fills the shared description.
    static const InterfaceDesc desc = [] {
        InterfaceDesc i;
        i.name = QStringLiteral("TestColumns");
        i.iid = ITestColumns::IID;
        i.members = {
            property(QStringLiteral("Count"), idColumnsCount, AutoType::I4, AccessGet),
            property(QStringLiteral("Item"), idColumnsItem, AutoType::Dispatch, AccessGet, DefaultMember,
                     {param(QStringLiteral("Index"), AutoType::Variant)}),
        };
        return i;
    }();
    return desc;
}

inline const InterfaceDesc& columnInterface()
{
    static const InterfaceDesc desc = [] {
        InterfaceDesc i;
        i.name = QStringLiteral("TestColumn");
        i.iid = ITestColumn::IID;
        i.members = {property(QStringLiteral("Caption"), idCaption, AutoType::Bstr, AccessGet)};
        return i;
    }();
    return desc;
}

class TestColumn final : public DispatchObject<ITestColumn> {
public:
    explicit TestColumn(QString caption) : DispatchObject(columnInterface()), m_caption(std::move(caption))
    {
        dispatcher().onGet(idCaption, [this](DispatchArgs&) { return Variant(m_caption); });
    }

private:
    QString m_caption;
};

class TestColumns final : public DispatchObject<ITestColumns> {
public:
    explicit TestColumns(const QStringList& captions) : DispatchObject(columnsInterface())
    {
        for (const QString& c : captions)
            m_items.push_back(makeObject<TestColumn>(c));
        dispatcher().onGet(idColumnsCount, [this](DispatchArgs&) { return Variant(int32_t(m_items.size())); });
        dispatcher().onGet(idColumnsItem, [this](DispatchArgs& a) {
            // Indices are zero-based: -1, or a value equal to Count, raises errSubscript.
            const int32_t i = a[0].toLong();
            if (i < 0 || i >= int32_t(m_items.size()))
                platform::runtime::raiseError(platform::runtime::errSubscript);
            // The column is handed out as an IUnknown; m_items keeps it alive.
            return Variant(ComPtr<IUnknown>(m_items[size_t(i)]->unknown()));
        });
    }

private:
    std::vector<ComPtr<TestColumn>> m_items;
};

// A grid of texts, addressed through its current cell. Rows and Cols read the size of `cells`
// unless set; ApproxCount is the row count.
class TestGrid final : public DispatchObject<ITestGrid> {
public:
    explicit TestGrid(std::vector<std::vector<Variant>> cells, int32_t fixedRows = 0, QStringList captions = {},
                      bool withFixedRows = true)
        : DispatchObject(gridInterfaceWith(withFixedRows)), m_cells(std::move(cells)), m_fixedRows(fixedRows)
    {
        // Rows and Cols start at the size of the cells. Setting them later changes only these
        // counters, not m_cells.
        m_rows = int32_t(m_cells.size());
        // The column count is taken from the width of the first row.
        m_cols = m_cells.empty() ? 0 : int32_t(m_cells[0].size());
        m_columns = makeObject<TestColumns>(captions);
        Dispatcher& d = dispatcher();
        d.onGet(idRows, [this](DispatchArgs&) { return Variant(m_rows); });
        d.onLet(idRows, [this](DispatchArgs& a) { m_rows = a.value().toLong(); return Variant(); });
        d.onGet(idCols, [this](DispatchArgs&) { return Variant(m_cols); });
        d.onLet(idCols, [this](DispatchArgs& a) { m_cols = a.value().toLong(); return Variant(); });
        d.onGet(idRow, [this](DispatchArgs&) { return Variant(m_row); });
        d.onLet(idRow, [this](DispatchArgs& a) { m_row = a.value().toLong(); return Variant(); });
        d.onGet(idCol, [this](DispatchArgs&) { return Variant(m_col); });
        d.onLet(idCol, [this](DispatchArgs& a) { m_col = a.value().toLong(); return Variant(); });
        d.onGet(idText, [this](DispatchArgs&) {
            // Each read through Text is counted, so tests can see how many cells the preview
            // fetched.
            ++textReads;
            // at() checks the current cell against the stored cells, so a Row or Col past them
            // throws std::out_of_range.
            return m_cells.at(size_t(m_row)).at(size_t(m_col));
        });
        d.onLet(idText, [this](DispatchArgs& a) {
            m_cells.at(size_t(m_row)).at(size_t(m_col)) = a.value();
            return Variant();
        });
        // ApproxCount reports the same value as Rows, including after Rows is set.
        d.onGet(idApproxCount, [this](DispatchArgs&) { return Variant(m_rows); });
        d.onGet(idColumns, [this](DispatchArgs&) { return Variant(ComPtr<IUnknown>(m_columns->unknown())); });
        if (withFixedRows) {
            d.onGet(idFixedRows, [this](DispatchArgs&) { return Variant(m_fixedRows); });
            d.onLet(idFixedRows, [this](DispatchArgs& a) { m_fixedRows = a.value().toLong(); return Variant(); });
        }
    }

    // Tests read where the preview left the current cell.
    int32_t row() const { return m_row; }
    int32_t col() const { return m_col; }
    int textReads = 0;

private:
    std::vector<std::vector<Variant>> m_cells;
    int32_t m_rows = 0;
    int32_t m_cols = 0;
    int32_t m_row = 0;
    int32_t m_col = 0;
    int32_t m_fixedRows = 0;
    ComPtr<TestColumns> m_columns;
};

// A grid of texts given row by row.
inline ComPtr<TestGrid> textGrid(const std::vector<QStringList>& rows, int32_t fixedRows = 0,
                                 const QStringList& captions = {}, bool withFixedRows = true)
{
    std::vector<std::vector<Variant>> cells;
    for (const QStringList& r : rows) {
        std::vector<Variant> line;
        for (const QString& t : r)
            line.push_back(Variant(t));
        cells.push_back(std::move(line));
    }
    return makeObject<TestGrid>(std::move(cells), fixedRows, captions, withFixedRows);
}

// The text records of the document in recording order, as (page, x, y, text).
struct TextRecord {
    int page = 0;
    int x = 0;
    int y = 0;
    QString text;
    bool bold = false;
    float size = 0;
};

inline std::vector<TextRecord> textRecords()
{
    std::vector<TextRecord> out;
    // Records with an empty sSystem are text records.
    for (const clsPreviewLinePtr& r : PreviewGlobals::colPreviewLines())
        if (r->sSystem.isEmpty())
            out.push_back({r->nPage, r->nCurrentX, r->nCurrentY, r->sText, r->bFontBold, r->dFontSize});
    return out;
}

struct LineRecord {
    int page = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

inline std::vector<LineRecord> lineRecords()
{
    std::vector<LineRecord> out;
    for (const clsPreviewLinePtr& r : PreviewGlobals::colPreviewLines())
        if (r->sSystem == QLatin1String("LINE"))
            out.push_back({r->nPage, r->nX1, r->nY1, r->nX2, r->nY2});
    return out;
}

} // namespace reporttest
