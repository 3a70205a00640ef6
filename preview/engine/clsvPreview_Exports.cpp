// The text, HTML and bitmap exports of an ended document, and the sorted record list that the text and
// HTML exports walk.
//
// Only text records reach the text and HTML files. Both place a record by a character cell measured
// once, in the pen's font: the width of "J" and the height of "W". The text file lays the records out
// on a grid of 132-character rows per page; the HTML file writes one FONT line per record. The bitmap
// export draws every page on the preview canvas and saves it. Every step that fails is skipped quietly;
// a file that cannot be created leaves no output.
#include "preview/engine/clsvPreview.h"

#include "platform/forms/Picture.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Screen.h"
#include "platform/runtime/CodePage.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/SafeSave.h"
#include "preview/control/PreviewLibrary.h"
#include "preview/engine/CollectionSortRoutines_Module.h"
#include "preview/engine/Preview_Module.h"
#include "preview/window/frmPreview.h"

#include <QByteArray>
#include <QFileDevice>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace platform::runtime;
using namespace PreviewGlobals;
namespace forms = platform::forms;

namespace {

// Characters of one row of the text grid.
constexpr int32_t kGridWidth = 132;
// The exported files go to the disk in blocks of this many bytes.
constexpr qsizetype kWriteBlock = 256 * 1024;

void setPointer(int16_t pointer)
{
    skipOnError([&] { forms::Screen::setMousePointer(pointer); });
}

// The working memory of the exports (the sorted list, the text grid) kept from one export for the
// next, as the record blocks of a killed document are kept for the next document: a large document
// exported again, or in the other format, then does not wait for the system to hand it new pages. At
// most kKeptBytes are kept in all; a larger piece goes back to the heap.
constexpr size_t kKeptBytes = size_t(64) << 20;
size_t gKeptBytes = 0;

// A vector of the kept room: taken empty with the capacity it had, given back emptied.
template <class T>
class KeptVector {
public:
    std::vector<T> take()
    {
        gKeptBytes -= m_bytes;
        m_bytes = 0;
        return std::move(m_kept);
    }
    // `v` emptied, or its items reset, by the caller; `bytes` the memory it holds.
    void giveBack(std::vector<T>&& v, size_t bytes)
    {
        if (gKeptBytes + bytes > kKeptBytes)
            return;
        gKeptBytes += bytes;
        m_bytes = bytes;
        m_kept = std::move(v);
    }
    void giveBack(std::vector<T>&& v)
    {
        v.clear();
        giveBack(std::move(v), v.capacity() * sizeof(T));
    }

private:
    std::vector<T> m_kept;
    size_t m_bytes = 0;
};

// A kind of blanks only, or none, is a text record.
bool isTextRecord(const clsPreviewLine& line)
{
    for (QChar c : line.sSystem)
        if (c != u' ')
            return false;
    return true;
}

// A position in whole cells, halves to the even cell. A cell that could not be measured places every
// record in cell 0. Worked out in whole numbers; the quotient rounded in floating point gives the
// same cell, since a quotient of two whole numbers of this size is exactly a half or far from one.
int32_t cellOf(int16_t position, int32_t cell)
{
    if (cell == 0)
        return 0;
    int64_t p = position;
    int64_t c = cell;
    if (c < 0) {
        p = -p;
        c = -c;
    }
    // p / c = q + r / c with 0 <= r < c.
    int64_t q = p / c;
    int64_t r = p % c;
    if (r < 0) {
        --q;
        r += c;
    }
    if (2 * r > c || (2 * r == c && (q & 1) != 0))
        ++q;
    return int32_t(q);
}

// The ANSI byte of one character: ASCII as it is, anything else through the code page.
inline char ansiOf(char16_t c)
{
    return c < 0x80 ? char(c) : ansiByte(QChar(c));
}

void toAnsi(char* out, QStringView text)
{
    const char16_t* from = text.utf16();
    const auto size = size_t(text.size());
    // Mostly ASCII: tested and copied in plain loops, which the compiler does many at a time.
    char16_t all = 0;
    for (size_t i = 0; i < size; ++i)
        all |= from[i];
    if (all < 0x80) {
        for (size_t i = 0; i < size; ++i)
            out[i] = char(from[i]);
        return;
    }
    for (size_t i = 0; i < size; ++i)
        out[i] = ansiOf(from[i]);
}

// Where a text record goes in the text file: its page, row and column, and its text without its
// trailing spaces, cut at the grid's right edge. False for a record that is not a text, and for one
// that starts outside the grid (beyond its right edge, or left of it), which is dropped.
struct GridPlace {
    int32_t page;
    int32_t row;
    int32_t column;
    QStringView text;
};

bool gridPlaceOf(const clsPreviewLine& line, int32_t cellWidth, int32_t cellHeight, GridPlace& place)
{
    if (!isTextRecord(line))
        return false;
    QStringView text = line.sText;
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    const int32_t column = cellOf(line.nCurrentX, cellWidth);
    const int32_t row = cellOf(line.nCurrentY, cellHeight);
    if (column < 0 || column >= kGridWidth)
        return false;
    place = GridPlace{line.nPage, row, column, text.left(kGridWidth - column)};
    return true;
}

// Overwrites a row of `width` characters from `column` on with `text` (which ends within the grid);
// blanks fill the gap when it starts beyond the row's end, and the row grows to hold it. `row` has
// room for it.
void overwrite(char* row, uint8_t& width, int32_t column, QStringView text)
{
    const auto end = uint8_t(column + text.size());
    if (end > width) {
        std::memset(row + width, ' ', size_t(end - width));
        width = end;
    }
    toAnsi(row + column, text);
}

// An ANSI text file being written: lines put together piece by piece, each ending in CR LF, and
// passed to the file in large blocks. The file is one that saveFileReplacing opened: it replaces the
// old file only when every byte is on disk, so a full disk or a file that cannot be written leaves
// the old file as it was. After a failed write nothing more is written; finish answers the failure.
class AnsiTextFile {
public:
    explicit AnsiTextFile(QFileDevice& file) : m_file(file), m_buffer(new char[kWriteBlock]) {}

    void line(QStringView text)
    {
        append(text);
        endLine();
    }
    void line(QLatin1StringView text)
    {
        append(text);
        endLine();
    }

    // A piece of the current line.
    void append(QStringView text) { toAnsi(room(text.size()), text); }
    void append(QLatin1StringView text) { append(text.data(), text.size()); }
    void append(const char* bytes, qsizetype size) { std::memcpy(room(size), bytes, size_t(size)); }
    void endLine() { append("\r\n", 2); }

    // Writes what is left; 0, or the system's error number of the first write that failed.
    int finish()
    {
        flush();
        return m_error;
    }

private:
    // Room for `size` more bytes at the end of the buffer, taken as used.
    char* room(qsizetype size)
    {
        if (m_used + size > m_capacity) {
            flush();
            if (size > m_capacity) {
                m_buffer.reset(new char[size_t(size)]);
                m_capacity = size;
            }
        }
        char* at = m_buffer.get() + m_used;
        m_used += size;
        return at;
    }
    void flush()
    {
        if (m_error == 0 && m_used > 0)
            m_error = writeAll(m_file, m_buffer.get(), m_used);
        m_used = 0;
    }

    QFileDevice& m_file;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_capacity = kWriteBlock;
    qsizetype m_used = 0;
    int m_error = 0;
};

// Writes the file `name` through an AnsiTextFile handed to `fill`; a file without a name is none. A
// file that cannot be written raises its error, and the old file stays as it was.
template <class File, class Fill, class... Args>
void saveAnsiFile(const QString& name, Fill fill, Args... args)
{
    if (name.isEmpty())
        return;
    raiseOnFailure(saveFileReplacing(name, [&](QFileDevice& device) {
        File file(device, args...);
        fill(file);
        return file.finish();
    }));
}

// ---- the sorted record list ------------------------------------------------------------------------

// The records of the sorted list, with the keys they sort on: the record's sort key (or, without
// one, the key its page and height give) followed by its position in the document as 10 digits.
// A key of 10 digits, as every key the recording commands and the loaders make, is held as one
// number, the key's value times 2^29 plus the position: two such keys are texts of 20 digits, which
// compare as texts exactly as those numbers compare. Any other key is held as its text and compared
// as text. (A list of 2^29 records or more holds every key as text.) The sort moves only these
// numbers, 8 bytes a record; the records themselves are found by position once it is done.
class SortList {
public:
    // The key as a number; with kText set, the index of the key's text instead.
    using Entry = uint64_t;

    explicit SortList(size_t n) : m_entries(s_keptEntries.take()), m_lines(s_keptInput.take())
    {
        m_entries.reserve(n);
        m_lines.reserve(n);
    }
    ~SortList()
    {
        s_keptEntries.giveBack(std::move(m_entries));
        s_keptInput.giveBack(std::move(m_lines));
    }
    SortList(const SortList&) = delete;
    SortList& operator=(const SortList&) = delete;

    void add(const clsPreviewLine& line)
    {
        m_lines.push_back(&line);
        const auto position = uint64_t(m_lines.size());
        uint64_t number = 0;
        bool digits = position < kPositions;
        QString own;
        QStringView key = line.sKey;
        if (digits && key.isEmpty() && line.nPage >= 0 && line.nCurrentY >= 0) {
            // The key PreviewSortKey gives, as its number: the page's last 4 digits, the height's last 6.
            number = uint64_t(line.nPage % 10000) * 1000000 + uint64_t(line.nCurrentY % 1000000);
        } else {
            if (key.isEmpty()) {
                own = PreviewSortKey(line.nPage, line.nCurrentY);
                key = own;
            }
            digits = digits && key.size() == 10;
            for (qsizetype k = 0; digits && k < key.size(); ++k) {
                const char16_t c = key[k].unicode();
                digits = c >= u'0' && c <= u'9';
                number = number * 10 + (c - u'0');
            }
        }
        if (digits) {
            number = number * kPositions + position;
        } else {
            number = kText | m_texts.size();
            m_texts.push_back(TextKey{key.toString() + digitsOf(position), uint32_t(position)});
        }
        m_entries.push_back(number);
    }
    int32_t count() const { return int32_t(m_entries.size()); }
    // The records in the list's order, in the room that keepRecordList gave back.
    std::vector<const clsPreviewLine*> lines() const
    {
        std::vector<const clsPreviewLine*> out = s_keptLines.take();
        out.reserve(m_entries.size());
        for (const Entry e : m_entries)
            out.push_back(m_lines[size_t((e & kText) ? m_texts[size_t(e & ~kText)].position : e & (kPositions - 1)) - 1]);
        return out;
    }

    // The sort's view of the list.
    // A position outside the list is error 9, as the collection answers it: the sort's step over an
    // empty range ends there, before it seeds the generator.
    Entry key(int32_t position) const
    {
        if (position < 1 || size_t(position) > m_entries.size())
            raiseError(errSubscript);
        return m_entries[size_t(position) - 1];
    }
    bool isEmpty(Entry) const { return false; }  // every key ends in its position's digits
    int16_t compare(Entry a, Entry b, bool bAscending) const
    {
        if (((a | b) & kText) != 0) [[unlikely]]
            return compareTexts(a, b, bAscending);
        return CollectionSortRoutines_Module::InDirection(a == b ? 0 : a < b ? -1 : 1, bAscending);
    }
    void swap(int32_t a, int32_t b) { std::swap(m_entries[size_t(a) - 1], m_entries[size_t(b) - 1]); }

private:
    static constexpr uint64_t kPositions = uint64_t(1) << 29;
    static constexpr uint64_t kText = uint64_t(1) << 63;

    struct TextKey {
        QString text;  // the key and the position's 10 digits
        uint32_t position;
    };

    static QString digitsOf(uint64_t value)
    {
        QString out(10, Qt::Uninitialized);
        for (qsizetype i = 9; i >= 0; --i) {
            out[i] = QChar(char16_t(u'0' + value % 10));
            value /= 10;
        }
        return out;
    }
    // Out of the sort's loop, which mostly compares numbers.
    [[gnu::noinline]] int16_t compareTexts(Entry a, Entry b, bool bAscending) const
    {
        return CollectionSortRoutines_Module::InDirection(textOf(a).compare(textOf(b), Qt::CaseSensitive), bAscending);
    }
    QString textOf(Entry e) const
    {
        if (e & kText)
            return m_texts[size_t(e & ~kText)].text;
        return digitsOf(e / kPositions) + digitsOf(e % kPositions);
    }

    static inline KeptVector<Entry> s_keptEntries;
    static inline KeptVector<const clsPreviewLine*> s_keptInput;
    static inline KeptVector<const clsPreviewLine*> s_keptLines;
    friend void keepRecordList(std::vector<const clsPreviewLine*>&& lines);

    std::vector<Entry> m_entries;
    std::vector<const clsPreviewLine*> m_lines;  // in document order: position - 1
    std::vector<TextKey> m_texts;
};

// The room of a sorted record list that an export is done with, for the next one.
void keepRecordList(std::vector<const clsPreviewLine*>&& lines)
{
    SortList::s_keptLines.giveBack(std::move(lines));
}

// The sorted records an export walks; their room is kept for the next export.
struct SortedRecords {
    std::vector<const clsPreviewLine*> lines;
    ~SortedRecords() { keepRecordList(std::move(lines)); }
};

} // namespace

std::vector<const clsPreviewLine*> clsvPreview::SortCollection()
{
    // The separate list holds the document's own record objects in document order, each with the key
    // it sorts on; the records' own sort keys stay as they are.
    // - A record recorded without a sort key (a page number, a picture) takes part under the key its
    //   page and height give: under an empty key a page number would come before every text of the
    //   document, and a document that begins with a picture and ends with a page number would not be
    //   sorted at all, so the files would show page numbers and lines away from their pages.
    // - Records that share a key keep their document order: each list key ends in the record's
    //   position. Otherwise the random pivots put two texts of one row (the columns of a report line)
    //   in either order, so the HTML file could show a row's columns swapped, a text recorded over
    //   another would overwrite it or not in the text file, and one document gave different files.
    setPointer(forms::vbHourglass);
    std::vector<const clsPreviewLine*> result;
    skipOnError([&] {
        PreviewLineCollection& lines = colPreviewLines();
        SortList sorted(size_t(lines.Count()));
        for (const clsPreviewLinePtr& line : lines)
            if (line)
                sorted.add(*line);
        // Every record of the document takes part, however many there are.
        CollectionSortRoutines_Module::detail::quickSort(sorted, 1, sorted.count(), true);
        result = sorted.lines();
    });
    setPointer(forms::vbDefault);
    return result;
}

// ---- the text file ---------------------------------------------------------------------------------

namespace {

// A row of the text grid (see TextFileGrid).
struct GridRow {
    // A row that one text alone has written holds that text where it is, in its record (the records
    // stay as they are while the file is made): most rows only ever get one text. A second text
    // gives the row bytes of its own.
    const char16_t* source;
    uint32_t text;   // with own: where its bytes are (see TextFileGrid::bytes)
    int32_t prev;
    int32_t next;
    uint8_t width;   // characters held; the rest of the row is blank
    uint8_t column;  // without own: where the one text starts, blanks before it
    bool own;
};
static_assert(kGridWidth <= 255);

// A page's rows: each row number's row + 1, or 0 while it does not exist.
struct GridPage {
    std::vector<int32_t> rows;
    int32_t complete = 0;
};

constexpr uint32_t kGridBlockBits = 16;
constexpr uint32_t kGridBlockBytes = uint32_t(1) << kGridBlockBits;

// The grid's room kept between exports.
KeptVector<GridRow> gGridRows;
KeptVector<GridPage> gGridPages;
KeptVector<std::unique_ptr<char[]>> gGridBlocks;

} // namespace

// The text grid: rows of exactly 132 characters, one per page and row number, in the order they were
// created, except that a row that receives text moves behind all others. A row holds the text the
// file gets, and only as far as its last text reaches (the rest of its 132 characters are blanks,
// which the file leaves out anyway): the one text that wrote it, or ANSI bytes of its own in blocks
// that never move; a row's place in the order is a link between rows; a row is found by its page and
// row number in a table per page (rows and pages below 0 or far down through one shared table): a
// record costs no allocation of its own.
class clsvPreview::TextFileGrid {
public:
    // `records`: how many records will be placed, as a guess of the number of rows.
    TextFileGrid(int32_t cellWidth, int32_t cellHeight, size_t records)
        : nCellWidth(cellWidth), nCellHeight(cellHeight), m_blocks(gGridBlocks.take()), m_rows(gGridRows.take()),
          m_pages(gGridPages.take())
    {
        m_rows.reserve(records);
    }
    ~TextFileGrid()
    {
        gGridBlocks.giveBack(std::move(m_blocks), m_blocks.size() * kGridBlockBytes);
        gGridRows.giveBack(std::move(m_rows));
        size_t pageBytes = m_pages.capacity() * sizeof(GridPage);
        for (GridPage& page : m_pages) {
            page.rows.clear();
            page.complete = 0;
            pageBytes += page.rows.capacity() * sizeof(int32_t);
        }
        gGridPages.giveBack(std::move(m_pages), pageBytes);
    }
    TextFileGrid(const TextFileGrid&) = delete;
    TextFileGrid& operator=(const TextFileGrid&) = delete;

    const int32_t nCellWidth;
    const int32_t nCellHeight;

    // The rows 1 to nRow - 1 of a page that do not exist yet, each added blank at the end. Row 0 is
    // made only by a text that falls on it.
    void addRowsAbove(int32_t nPage, int32_t nRow)
    {
        int32_t& complete = completeOf(nPage);  // rows 1..complete of this page all exist
        for (int32_t r = complete + 1; r < nRow; ++r) {
            int32_t& slot = slotOf(nPage, r);
            if (slot == 0)
                slot = add() + 1;
        }
        complete = std::max(complete, nRow - 1);
    }

    // The row, added blank at the end when it does not exist.
    int32_t rowOf(int32_t nPage, int32_t nRow)
    {
        int32_t& slot = slotOf(nPage, nRow);
        if (slot == 0)
            slot = add() + 1;
        return slot - 1;
    }

    // Overwrites the row's characters from `column` on with `text`, which ends within the row and
    // stays where it is until the file is written.
    void put(int32_t row, int32_t column, QStringView text)
    {
        GridRow& r = m_rows[size_t(row)];
        const auto end = uint8_t(column + text.size());
        if (end == 0)
            return; // nothing at column 0: the row is unchanged
        if (r.width == 0) {
            r.source = text.utf16();
            r.column = uint8_t(column);
            r.width = end;
            return;
        }
        if (!r.own) {
            const uint32_t at = take(kGridWidth);
            char* b = bytes(at);
            std::memset(b, ' ', r.column);
            toAnsi(b + r.column, sourceOf(r));
            r.text = at;
            r.own = true;
        }
        overwrite(bytes(r.text), r.width, column, text);
    }

    void moveToEnd(int32_t row)
    {
        if (row == m_last)
            return;
        unlink(row);
        append(row);
    }

    // Calls f(bytes, size) for each row in list order; the row's characters beyond size are blanks.
    template <class F>
    void forEachRow(F f) const
    {
        char line[kGridWidth];
        for (int32_t r = m_first; r >= 0; r = m_rows[size_t(r)].next) {
            const GridRow& row = m_rows[size_t(r)];
            if (row.own) {
                f(static_cast<const char*>(bytes(row.text)), qsizetype(row.width));
            } else {
                std::memset(line, ' ', row.column);
                toAnsi(line + row.column, sourceOf(row));
                f(static_cast<const char*>(line), qsizetype(row.width));
            }
        }
    }

private:
    static constexpr int32_t kPagesInTable = 32768;
    static constexpr int32_t kRowsInTable = 65536;
    static quint64 key(int32_t nPage, int32_t nRow) { return (quint64(uint32_t(nPage)) << 32) | uint32_t(nRow); }
    static QStringView sourceOf(const GridRow& r) { return QStringView(r.source, r.width - r.column); }

    GridPage* tableOf(int32_t nPage)
    {
        if (nPage < 0 || nPage >= kPagesInTable)
            return nullptr;
        if (size_t(nPage) >= m_pages.size())
            m_pages.resize(size_t(nPage) + 1);
        return &m_pages[size_t(nPage)];
    }
    int32_t& completeOf(int32_t nPage)
    {
        GridPage* page = tableOf(nPage);
        return page ? page->complete : m_otherComplete[nPage];
    }
    int32_t& slotOf(int32_t nPage, int32_t nRow)
    {
        GridPage* page = tableOf(nPage);
        if (!page || nRow < 0 || nRow >= kRowsInTable)
            return m_otherRows[key(nPage, nRow)];
        if (size_t(nRow) >= page->rows.size())
            page->rows.resize(size_t(nRow) + 1);
        return page->rows[size_t(nRow)];
    }

    int32_t add()
    {
        const auto row = int32_t(m_rows.size());
        m_rows.push_back(GridRow{nullptr, 0, -1, -1, 0, 0, false});
        append(row);
        return row;
    }
    void append(int32_t row)
    {
        m_rows[size_t(row)].prev = m_last;
        m_rows[size_t(row)].next = -1;
        if (m_last >= 0)
            m_rows[size_t(m_last)].next = row;
        else
            m_first = row;
        m_last = row;
    }
    void unlink(int32_t row)
    {
        const GridRow& l = m_rows[size_t(row)];
        if (l.prev >= 0)
            m_rows[size_t(l.prev)].next = l.next;
        else
            m_first = l.next;
        if (l.next >= 0)
            m_rows[size_t(l.next)].prev = l.prev;
        else
            m_last = l.prev;
    }
    // Room for `size` characters in the current block, or in the next one (kept from an export
    // before, or new): the block's number and the place in it, as one number.
    uint32_t take(uint32_t size)
    {
        if (m_blocksUsed == 0 || m_used + size > kGridBlockBytes) {
            if (m_blocksUsed == m_blocks.size())
                m_blocks.emplace_back(new char[kGridBlockBytes]);
            ++m_blocksUsed;
            m_used = 0;
        }
        const auto at = uint32_t((m_blocksUsed - 1) << kGridBlockBits) | m_used;
        m_used += size;
        return at;
    }
    char* bytes(uint32_t at) const { return m_blocks[at >> kGridBlockBits].get() + (at & (kGridBlockBytes - 1)); }

    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_blocksUsed = 0;
    uint32_t m_used = 0;
    std::vector<GridRow> m_rows;
    int32_t m_first = -1;
    int32_t m_last = -1;
    std::vector<GridPage> m_pages;
    QHash<quint64, int32_t> m_otherRows;
    QHash<int32_t, int32_t> m_otherComplete;
};

void clsvPreview::PutTextFileLine(const clsPreviewLine& line, TextFileGrid& grid)
{
    GridPlace place;
    if (!gridPlaceOf(line, grid.nCellWidth, grid.nCellHeight, place))
        return;
    grid.addRowsAbove(place.page, place.row);
    const int32_t target = grid.rowOf(place.page, place.row);
    grid.put(target, place.column, place.text);
    grid.moveToEnd(target);
}

namespace {

// The text file of records whose rows come in order, each record's page and row at or after the
// one before, as the sorted records of a document recorded in the usual way come. Then a row is
// complete once a record of a later row comes, and the grid would hold the rows in the order they
// were made: so each row goes to the file as soon as it is complete, the same bytes that the grid
// would give, without holding the grid. The first record out of order is refused.
class TextFileRows {
public:
    explicit TextFileRows(AnsiTextFile& file) : m_file(file) {}

    // False, and nothing placed, for a record whose row lies before the row of the record before.
    bool place(const GridPlace& p)
    {
        if (m_started && (p.page < m_page || (p.page == m_page && p.row < m_row)))
            return false;
        const bool samePage = m_started && p.page == m_page;
        if (!samePage || p.row != m_row) {
            if (m_started)
                finishRow();
            if (!samePage) {
                m_page = p.page;
                m_complete = 0;
            }
            // The rows 1 to row - 1 that do not exist yet, blank: on this page only the row just
            // finished can lie among them.
            for (int32_t r = m_complete + 1; r < p.row; ++r)
                if (!samePage || r != m_row)
                    m_file.endLine();
            m_complete = std::max(m_complete, p.row - 1);
            m_row = p.row;
            m_width = 0;
            m_started = true;
        }
        overwrite(m_text, m_width, p.column, p.text);
        return true;
    }

    void finish()
    {
        if (m_started)
            finishRow();
    }

private:
    void finishRow()
    {
        qsizetype end = m_width;
        while (end > 0 && m_text[end - 1] == ' ')
            --end;
        m_file.append(m_text, end);
        m_file.endLine();
    }

    AnsiTextFile& m_file;
    bool m_started = false;
    int32_t m_page = 0;
    int32_t m_row = 0;
    int32_t m_complete = 0;  // rows 1..m_complete of the page all exist
    uint8_t m_width = 0;
    char m_text[kGridWidth];
};

} // namespace

void clsvPreview::SaveTextFile(bool bKeep)
{
    setPointer(forms::vbHourglass);
    skipOnError([&] {
        int32_t cellWidth = 0;
        int32_t cellHeight = 0;
        skipOnError([&] { cellWidth = TextWidthPreview(QStringLiteral("J")); });
        skipOnError([&] { cellHeight = TextHeightPreview(QStringLiteral("W")); });
        const SortedRecords sorted{SortCollection()};
        const std::vector<const clsPreviewLine*>& records = sorted.lines;

        if (sOutputFile.isEmpty())
            return;
        raiseOnFailure(saveFileReplacing(sOutputFile, [&](QFileDevice& device) {
            // Rows in order need no grid.
            {
                AnsiTextFile file(device);
                TextFileRows rows(file);
                GridPlace place;
                bool inOrder = true;
                for (size_t i = 0; inOrder && i < records.size(); ++i)
                    if (gridPlaceOf(*records[i], cellWidth, cellHeight, place))
                        inOrder = rows.place(place);
                if (inOrder) {
                    rows.finish();
                    return file.finish();
                }
            }
            // A row came out of order: the file starts again, from the grid.
            if (::ftruncate(device.handle(), 0) != 0 || ::lseek(device.handle(), 0, SEEK_SET) < 0)
                return errno;
            TextFileGrid grid(cellWidth, cellHeight, records.size());
            for (const clsPreviewLine* line : records)
                skipOnError([&] { PutTextFileLine(*line, grid); });
            AnsiTextFile file(device);
            grid.forEachRow([&](const char* row, qsizetype end) {
                while (end > 0 && row[end - 1] == ' ')
                    --end;
                file.append(row, end);
                file.endLine();
            });
            return file.finish();
        }));
    });
    if (!bKeep)
        skipOnError([&] { Destructor(); });
    setPointer(forms::vbDefault);
}

// ---- the HTML file ---------------------------------------------------------------------------------

// The HTML file being written and the cell width that places its records. The indent, and the start
// of the FONT line (colour, face and size), are made again only when they differ from the record
// before: a document uses few of them.
class clsvPreview::HtmlFileWriter : public AnsiTextFile {
public:
    HtmlFileWriter(QFileDevice& file, int32_t cellWidth) : AnsiTextFile(file), nCellWidth(cellWidth) {}
    const int32_t nCellWidth;

    QLatin1StringView indent(int32_t column)
    {
        if (column != m_indentColumn) {
            m_indent = Preview_Module::RepeatString(QStringLiteral("&nbsp;"), column).toLatin1();
            m_indentColumn = column;
        }
        return QLatin1StringView(m_indent);
    }

    // <FONT Color = "#RRGGBB" Face = "name" Point-Size = "size">, the size as the user's locale
    // writes that number (10, 8.25).
    QLatin1StringView fontStart(const clsPreviewLine& line)
    {
        const float size = line.dFontSize;
        if (!m_fontKnown || line.nForeColor != m_colour || std::memcmp(&size, &m_size, sizeof size) != 0 ||
            line.sFontName != m_face) {
            m_colour = line.nForeColor;
            m_size = size;
            m_face = line.sFontName;
            m_fontKnown = true;
            const QString sizeText = CStr(Variant(size));
            m_fontStart = "<FONT Color = \"#" + colourText(m_colour) + "\" Face = \"";
            const qsizetype at = m_fontStart.size();
            m_fontStart.resize(at + m_face.size());
            toAnsi(m_fontStart.data() + at, m_face);
            m_fontStart += "\" Point-Size = \"";
            const qsizetype sizeAt = m_fontStart.size();
            m_fontStart.resize(sizeAt + sizeText.size());
            toAnsi(m_fontStart.data() + sizeAt, sizeText);
            m_fontStart += "\">";
        }
        return QLatin1StringView(m_fontStart);
    }

private:
    // A colour 0x00BBGGRR as six upper-case hexadecimal digits red, green, blue: red gives FF0000.
    static QByteArray colourText(int32_t colour)
    {
        static constexpr char kHex[] = "0123456789ABCDEF";
        const uint32_t c = uint32_t(colour);
        const uint32_t parts[3] = {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF};
        QByteArray out(6, Qt::Uninitialized);
        for (int i = 0; i < 3; ++i) {
            out[2 * i] = kHex[parts[i] >> 4];
            out[2 * i + 1] = kHex[parts[i] & 0xF];
        }
        return out;
    }

    int32_t m_indentColumn = 0;
    QByteArray m_indent;
    bool m_fontKnown = false;
    int32_t m_colour = 0;
    float m_size = 0;
    QString m_face;
    QByteArray m_fontStart;
};

void clsvPreview::PutHtmlFileLine(HtmlFileWriter& file, const clsPreviewLine& line)
{
    if (!isTextRecord(line))
        return;
    // The indent stands for the record's column; its row is not used.
    const int32_t column = cellOf(line.nCurrentX, file.nCellWidth);
    const QLatin1StringView fontStart = file.fontStart(line);
    file.line(file.indent(column));

    file.append(fontStart);
    if (line.bFontBold)
        file.append(QLatin1StringView("<b>"));
    if (line.bFontItalic)
        file.append(QLatin1StringView("<i>"));
    if (line.bFontUnderline)
        file.append(QLatin1StringView("<u>"));
    if (line.bFontStrikeThru)
        file.append(QLatin1StringView("<strike>"));
    file.append(QStringView(line.sText));
    if (line.bFontBold)
        file.append(QLatin1StringView("</b>"));
    if (line.bFontItalic)
        file.append(QLatin1StringView("</i>"));
    if (line.bFontUnderline)
        file.append(QLatin1StringView("</u>"));
    if (line.bFontStrikeThru)
        file.append(QLatin1StringView("</strike>"));
    file.append(QLatin1StringView("</FONT><BR>"));
    file.endLine();
}

void clsvPreview::SaveHtmlFile(bool bKeep)
{
    setPointer(forms::vbHourglass);
    skipOnError([&] {
        int32_t cellWidth = 0;
        skipOnError([&] { cellWidth = TextWidthPreview(QStringLiteral("J")); });
        const SortedRecords sorted{SortCollection()};
        const std::vector<const clsPreviewLine*>& records = sorted.lines;
        const AppObject& app = PreviewLibrary::App();
        const QString generator = QStringLiteral("   <META NAME=\"GENERATOR\" CONTENT=\"Print Preview %1.%2.%3\">")
                                      .arg(app.Major)
                                      .arg(app.Minor)
                                      .arg(app.Revision);
        saveAnsiFile<HtmlFileWriter>(sOutputFile, [&](HtmlFileWriter& file) {
            file.line(QLatin1StringView("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">"));
            file.line(QLatin1StringView("<HTML>"));
            file.line(QLatin1StringView("<HEAD>"));
            file.line(QStringView(generator));
            file.line(QLatin1StringView("</HEAD>"));
            file.line(QLatin1StringView("<BODY>"));
            file.line(QLatin1StringView("<P>"));
            for (const clsPreviewLine* line : records)
                skipOnError([&] { PutHtmlFileLine(file, *line); });
            file.line(QLatin1StringView("</P>"));
            file.line(QLatin1StringView("</BODY>"));
            file.line(QLatin1StringView("</HTML>"));
        }, cellWidth);
    });
    if (!bKeep)
        skipOnError([&] { Destructor(); });
    setPointer(forms::vbDefault);
}

// ---- the bitmap files ------------------------------------------------------------------------------

void clsvPreview::SaveBitmapFiles(bool bKeep)
{
    setPointer(forms::vbHourglass);
    frmPreview& window = frmPreview::instance();
    const int16_t lastPage = nLastPage;
    int16_t shownPage = 0;
    skipOnError([&] { shownPage = window.nCurrentPage; });

    // "report.BMP" and "report" both give report0.bmp, report1.bmp, ...
    QString base = sOutputFile;
    if (base.right(4).compare(QLatin1String(".BMP"), Qt::CaseInsensitive) == 0)
        base.chop(4);

    // The renderer leaves the canvas untouched for a document without records; such a document is
    // one blank sheet, not whatever page the canvas showed last.
    if (colPreviewLines().Count() == 0) {
        skipOnError([&] { window.pictPreview(0).Cls(); });
        skipOnError([&] { window.pictPreview(0).setWidth(float(nPrintableWidth + nMarginWidth)); });
        skipOnError([&] { window.pictPreview(0).setHeight(float(nPrintableHeight + nMarginHeight)); });
    }
    // A file that cannot be written ends the export there, its failure kept as the error: the next
    // pages would fail the same way (a full disk, a folder that is gone), and a document of thousands
    // of pages would go on drawing each of them for nothing.
    for (int32_t page = 0; page <= lastPage; ++page) {
        skipOnError([&] { Screen_Collection(bKeep, int16_t(page), Variant(false)); });
        const bool saved = skipOnError([&] {
            forms::SavePicture(window.pictPreview(0).Image(), base + QString::number(page) + QStringLiteral(".bmp"));
        });
        if (!saved)
            break;
    }

    // The canvas shows again the page the window showed.
    skipOnError([&] { Screen_Collection(bKeep, shownPage, Variant(false)); });
    skipOnError([&] { window.setMaxPages(lastPage); });
    setPointer(forms::vbDefault);
}
