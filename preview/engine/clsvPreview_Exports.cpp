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
#include <QFile>
#include <QHash>
#include <cstring>
#include <memory>
#include <vector>

using namespace platform::runtime;
using namespace PreviewGlobals;
namespace forms = platform::forms;

namespace {

// Characters of one row of the text grid.
constexpr int32_t kGridWidth = 132;
// The exported files are written in blocks of about this many bytes.
constexpr qsizetype kWriteBlock = 64 * 1024;

void setPointer(int16_t pointer)
{
    skipOnError([&] { forms::Screen::setMousePointer(pointer); });
}

// A kind of blanks only, or none, is a text record.
bool isTextRecord(const clsPreviewLine& line)
{
    for (QChar c : line.sSystem)
        if (c != u' ')
            return false;
    return true;
}

// A position in whole cells, halves to the even cell. A cell that could not be measured places every
// record in cell 0.
int32_t cellOf(int16_t position, int32_t cell)
{
    if (cell == 0)
        return 0;
    return int32_t(Round(double(position) / double(cell)));
}

// Appends the ANSI bytes of `text`: ASCII as it is, anything else through the code page.
void appendAnsi(QByteArray& out, QStringView text)
{
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char* d = out.data() + at;
    for (QChar c : text)
        *d++ = c.unicode() < 0x80 ? char(c.unicode()) : ansiByte(c);
}

// An ANSI text file for output, put together line by line, each line ending in CR LF, and written
// when it is closed: beside the old file first, which it replaces only when every byte is on disk, so
// a full disk or a file that cannot be written leaves the file as it was and takes no report. A line
// is put together piece by piece and ended with endLine.
class AnsiTextFile {
public:
    explicit AnsiTextFile(const QString& name) : m_name(name), m_open(!name.isEmpty())
    {
        m_buffer.reserve(kWriteBlock);
    }
    ~AnsiTextFile() { close(); }

    void line(QStringView text)
    {
        append(text);
        endLine();
    }

    // A piece of the current line.
    void append(QStringView text)
    {
        if (m_open)
            appendAnsi(m_buffer, text);
    }
    void appendLatin1(QLatin1StringView text)
    {
        if (m_open)
            m_buffer.append(text.data(), text.size());
    }
    void endLine()
    {
        if (m_open)
            m_buffer += "\r\n";
    }

    void close()
    {
        if (!m_open)
            return;
        m_open = false;
        (void)platform::runtime::saveFileReplacing(m_name, m_buffer);
        m_buffer.clear();
    }

private:
    QString m_name;
    QByteArray m_buffer;
    bool m_open = false;
};

// Appends a position as 10 zero-filled digits.
void appendPosition(QString& key, uint32_t position)
{
    char16_t digits[10];
    for (int i = 9; i >= 0; --i) {
        digits[i] = char16_t(u'0' + position % 10);
        position /= 10;
    }
    key.append(QStringView(digits, 10));
}

} // namespace

// ---- the sorted record list ------------------------------------------------------------------------

std::vector<clsPreviewLinePtr> clsvPreview::SortCollection()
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
    struct SortedRecord {
        QString sKey;
        clsPreviewLinePtr line;
    };
    setPointer(forms::vbHourglass);
    Collection<SortedRecord> sorted;
    std::vector<clsPreviewLinePtr> result;
    skipOnError([&] {
        PreviewLineCollection& lines = colPreviewLines();
        sorted.reserve(lines.Count());
        for (const clsPreviewLinePtr& line : lines) {
            if (!line)
                continue;
            QString key = line->sKey.isEmpty() ? PreviewSortKey(line->nPage, line->nCurrentY) : line->sKey;
            appendPosition(key, uint32_t(sorted.Count() + 1));
            sorted.Add(SortedRecord{std::move(key), line});
        }
        // Every record of the document takes part, however many there are.
        CollectionSortRoutines_Module::QuickSort(sorted, 1, sorted.Count(), true);
        result.reserve(size_t(sorted.Count()));
        for (const SortedRecord& entry : sorted)
            result.push_back(entry.line);
    });
    setPointer(forms::vbDefault);
    return result;
}

// ---- the text file ---------------------------------------------------------------------------------

// The text grid: rows of exactly 132 characters, one per page and row number, in the order they were
// created, except that a row that receives text moves behind all others. The rows' characters live in
// blocks, a row's place in the order is a link between row numbers, and a row is found by its page
// and row number through one table: a record costs no allocation of its own.
class clsvPreview::TextFileGrid {
public:
    TextFileGrid(int32_t cellWidth, int32_t cellHeight) : nCellWidth(cellWidth), nCellHeight(cellHeight) {}

    const int32_t nCellWidth;
    const int32_t nCellHeight;

    // The rows 1 to nRow - 1 of a page that do not exist yet, each added blank at the end. Row 0 is
    // made only by a text that falls on it.
    void addRowsAbove(int32_t nPage, int32_t nRow)
    {
        int32_t& complete = m_completeUpTo[nPage];  // rows 1..complete of this page all exist
        for (int32_t r = complete + 1; r < nRow; ++r)
            if (!m_index.contains(key(nPage, r)))
                add(nPage, r);
        complete = std::max(complete, nRow - 1);
    }

    // The row, added blank at the end when it does not exist.
    int32_t rowOf(int32_t nPage, int32_t nRow)
    {
        const auto found = m_index.constFind(key(nPage, nRow));
        return found != m_index.cend() ? *found : add(nPage, nRow);
    }

    char16_t* text(int32_t row) { return m_blocks[size_t(row) / kBlockRows].get() + (size_t(row) % kBlockRows) * kGridWidth; }
    const char16_t* text(int32_t row) const
    {
        return m_blocks[size_t(row) / kBlockRows].get() + (size_t(row) % kBlockRows) * kGridWidth;
    }

    void moveToEnd(int32_t row)
    {
        if (row == m_last)
            return;
        unlink(row);
        append(row);
    }

    // Calls f(text) for each row in list order.
    template <class F>
    void forEachRow(F f) const
    {
        for (int32_t r = m_first; r >= 0; r = m_links[size_t(r)].next)
            f(QStringView(text(r), kGridWidth));
    }

private:
    struct Links {
        int32_t prev;
        int32_t next;
    };
    static quint64 key(int32_t nPage, int32_t nRow) { return (quint64(uint32_t(nPage)) << 32) | uint32_t(nRow); }

    int32_t add(int32_t nPage, int32_t nRow)
    {
        const auto row = int32_t(m_links.size());
        if (size_t(row) % kBlockRows == 0)
            m_blocks.emplace_back(new char16_t[kBlockRows * kGridWidth]);
        std::fill_n(text(row), kGridWidth, u' ');
        m_links.push_back(Links{-1, -1});
        append(row);
        m_index.insert(key(nPage, nRow), row);
        return row;
    }
    void append(int32_t row)
    {
        m_links[size_t(row)] = Links{m_last, -1};
        if (m_last >= 0)
            m_links[size_t(m_last)].next = row;
        else
            m_first = row;
        m_last = row;
    }
    void unlink(int32_t row)
    {
        const Links l = m_links[size_t(row)];
        if (l.prev >= 0)
            m_links[size_t(l.prev)].next = l.next;
        else
            m_first = l.next;
        if (l.next >= 0)
            m_links[size_t(l.next)].prev = l.prev;
        else
            m_last = l.prev;
    }

    // The rows' characters, in blocks of kBlockRows rows that never move.
    static constexpr size_t kBlockRows = 256;
    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    std::vector<Links> m_links;
    int32_t m_first = -1;
    int32_t m_last = -1;
    QHash<quint64, int32_t> m_index;
    QHash<int32_t, int32_t> m_completeUpTo;
};

void clsvPreview::PutTextFileLine(const clsPreviewLine& line, TextFileGrid& grid)
{
    if (!isTextRecord(line))
        return;
    // The text without its trailing spaces.
    qsizetype size = line.sText.size();
    while (size > 0 && line.sText.at(size - 1) == u' ')
        --size;
    const int32_t column = cellOf(line.nCurrentX, grid.nCellWidth);
    const int32_t row = cellOf(line.nCurrentY, grid.nCellHeight);
    // A text that starts outside the grid (beyond its right edge, or left of it) is dropped.
    if (column < 0 || column >= kGridWidth)
        return;
    grid.addRowsAbove(line.nPage, row);
    const int32_t target = grid.rowOf(line.nPage, row);
    const qsizetype n = std::min<qsizetype>(size, kGridWidth - column);
    const auto* from = reinterpret_cast<const char16_t*>(line.sText.constData());
    std::copy(from, from + n, grid.text(target) + column);
    grid.moveToEnd(target);
}

void clsvPreview::SaveTextFile(bool bKeep)
{
    setPointer(forms::vbHourglass);
    skipOnError([&] {
        int32_t cellWidth = 0;
        int32_t cellHeight = 0;
        skipOnError([&] { cellWidth = TextWidthPreview(QStringLiteral("J")); });
        skipOnError([&] { cellHeight = TextHeightPreview(QStringLiteral("W")); });
        TextFileGrid grid(cellWidth, cellHeight);
        for (const clsPreviewLinePtr& line : SortCollection())
            skipOnError([&] { PutTextFileLine(*line, grid); });

        AnsiTextFile file(sOutputFile);
        grid.forEachRow([&](QStringView row) {
            qsizetype end = row.size();
            while (end > 0 && row[end - 1] == u' ')
                --end;
            file.line(row.left(end));
        });
        file.close();
    });
    if (!bKeep)
        skipOnError([&] { Destructor(); });
    setPointer(forms::vbDefault);
}

// ---- the HTML file ---------------------------------------------------------------------------------

// The HTML file being written and the cell width that places its records. The indents and the font
// sizes as texts are made once for each distinct value: a document uses few of them.
class clsvPreview::HtmlFileWriter : public AnsiTextFile {
public:
    HtmlFileWriter(const QString& name, int32_t cellWidth) : AnsiTextFile(name), nCellWidth(cellWidth) {}
    const int32_t nCellWidth;

    const QString& indent(int32_t column)
    {
        if (column != m_indentColumn) {
            m_indent = Preview_Module::RepeatString(QStringLiteral("&nbsp;"), column);
            m_indentColumn = column;
        }
        return m_indent;
    }

    // The size as the user's locale writes that number (10, 8.25).
    const QString& pointSize(float size)
    {
        if (!m_sizeKnown || std::memcmp(&size, &m_size, sizeof size) != 0) {
            m_sizeText = CStr(Variant(size));
            m_size = size;
            m_sizeKnown = true;
        }
        return m_sizeText;
    }

private:
    int32_t m_indentColumn = 0;
    QString m_indent;
    bool m_sizeKnown = false;
    float m_size = 0;
    QString m_sizeText;
};

namespace {

// A colour 0x00BBGGRR as six upper-case hexadecimal digits red, green, blue: red gives FF0000.
QLatin1StringView htmlColour(int32_t colour, char (&out)[6])
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const uint32_t c = uint32_t(colour);
    const uint32_t parts[3] = {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF};
    for (int i = 0; i < 3; ++i) {
        out[2 * i] = kHex[parts[i] >> 4];
        out[2 * i + 1] = kHex[parts[i] & 0xF];
    }
    return QLatin1StringView(out, 6);
}

} // namespace

void clsvPreview::PutHtmlFileLine(HtmlFileWriter& file, const clsPreviewLine& line)
{
    if (!isTextRecord(line))
        return;
    // The indent stands for the record's column; its row is not used.
    const int32_t column = cellOf(line.nCurrentX, file.nCellWidth);
    const QString& size = file.pointSize(line.dFontSize);
    file.line(file.indent(column));

    char colour[6];
    file.appendLatin1(QLatin1StringView("<FONT Color = \"#"));
    file.appendLatin1(htmlColour(line.nForeColor, colour));
    file.appendLatin1(QLatin1StringView("\" Face = \""));
    file.append(line.sFontName);
    file.appendLatin1(QLatin1StringView("\" Point-Size = \""));
    file.append(size);
    file.appendLatin1(QLatin1StringView("\">"));
    if (line.bFontBold)
        file.appendLatin1(QLatin1StringView("<b>"));
    if (line.bFontItalic)
        file.appendLatin1(QLatin1StringView("<i>"));
    if (line.bFontUnderline)
        file.appendLatin1(QLatin1StringView("<u>"));
    if (line.bFontStrikeThru)
        file.appendLatin1(QLatin1StringView("<strike>"));
    file.append(line.sText);
    if (line.bFontBold)
        file.appendLatin1(QLatin1StringView("</b>"));
    if (line.bFontItalic)
        file.appendLatin1(QLatin1StringView("</i>"));
    if (line.bFontUnderline)
        file.appendLatin1(QLatin1StringView("</u>"));
    if (line.bFontStrikeThru)
        file.appendLatin1(QLatin1StringView("</strike>"));
    file.appendLatin1(QLatin1StringView("</FONT><BR>"));
    file.endLine();
}

void clsvPreview::SaveHtmlFile(bool bKeep)
{
    setPointer(forms::vbHourglass);
    skipOnError([&] {
        int32_t cellWidth = 0;
        skipOnError([&] { cellWidth = TextWidthPreview(QStringLiteral("J")); });
        const std::vector<clsPreviewLinePtr> records = SortCollection();

        HtmlFileWriter file(sOutputFile, cellWidth);
        const AppObject& app = PreviewLibrary::App();
        file.line(QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">"));
        file.line(QStringLiteral("<HTML>"));
        file.line(QStringLiteral("<HEAD>"));
        file.line(QStringLiteral("   <META NAME=\"GENERATOR\" CONTENT=\"Print Preview %1.%2.%3\">")
                      .arg(app.Major)
                      .arg(app.Minor)
                      .arg(app.Revision));
        file.line(QStringLiteral("</HEAD>"));
        file.line(QStringLiteral("<BODY>"));
        file.line(QStringLiteral("<P>"));
        for (const clsPreviewLinePtr& line : records)
            skipOnError([&] { PutHtmlFileLine(file, *line); });
        file.line(QStringLiteral("</P>"));
        file.line(QStringLiteral("</BODY>"));
        file.line(QStringLiteral("</HTML>"));
        file.close();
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
    for (int32_t page = 0; page <= lastPage; ++page) {
        skipOnError([&] { Screen_Collection(bKeep, int16_t(page), Variant(false)); });
        skipOnError([&] {
            forms::SavePicture(window.pictPreview(0).Image(), base + QString::number(page) + QStringLiteral(".bmp"));
        });
    }

    // The canvas shows again the page the window showed.
    skipOnError([&] { Screen_Collection(bKeep, shownPage, Variant(false)); });
    skipOnError([&] { window.setMaxPages(lastPage); });
    setPointer(forms::vbDefault);
}
