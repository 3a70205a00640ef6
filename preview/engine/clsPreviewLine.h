#pragma once
// One recorded drawing command of the document, and the pen: the record under construction is a
// clsPreviewLine too. A plain record of public fields; a new one holds 0, False and empty texts.
#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <utility>

// The fields are those of StructuredRecord (whose order is the image's) and the sort key, grouped here
// by size so that the record packs without holes: a document holds many of them.
struct clsPreviewLine {
    QString sFontName;
    QString sText;              // text, or the picture file of a BITMAP record
    QString sSystem;            // record kind: "" text, "LINE", "PSET", "CIRCLE", "BITMAP"
    QString sKey;               // sort key: page (4 digits) and y (6 digits); not part of the image
    float dFontSize = 0;        // points
    int32_t nForeColor = 0;     // 0x00BBGGRR
    int32_t nBackColor = 0;     // text background; &HFFFFFF means none
    float sOptionLine = 0;      // LINE: 0 line, 1 box, 2 filled box; CIRCLE: aspect
    float sRadius = 0;          // CIRCLE radius, twips
    int16_t nCurrentX = 0;      // x of a text or picture record, twips from the printable origin
    int16_t nCurrentY = 0;      // y (top) of a text or picture record
    int16_t nDrawWidth = 0;     // line width of LINE, PSET and CIRCLE records
    int16_t nDrawStyle = 0;     // line style 0 to 7
    int16_t nPaperBin = 0;      // 0 = none; travels with one record only
    int16_t nPaperSize = 0;
    int16_t nOrientation = 0;   // 1 portrait, 2 landscape, 0 not set
    int16_t nPage = 0;          // 0-based page index
    int16_t nCount = 0;         // 0-based index of the record within its page
    int16_t nX1 = 0;
    int16_t nY1 = 0;
    int16_t nX2 = 0;            // LINE end x; CIRCLE start angle
    int16_t nY2 = 0;            // LINE end y; CIRCLE end angle
    int16_t nTextRotation = 0;  // degrees, 0 to 360
    bool bFontBold = false;
    bool bFontUnderline = false;
    bool bFontItalic = false;
    bool bFontStrikeThru = false;

    // Copies copy every field (a new field must be added to the copy in clsPreviewLine.cpp); a sort
    // key held in the record's own room is copied into the copy's room.
    clsPreviewLine() = default;
    clsPreviewLine(const clsPreviewLine& other) { *this = other; }
    clsPreviewLine(clsPreviewLine&& other) noexcept { *this = std::move(other); }
    clsPreviewLine& operator=(const clsPreviewLine& other);
    clsPreviewLine& operator=(clsPreviewLine&& other) noexcept;

    // Sets sKey to the sort key of a page and a y (PreviewSortKey), held in the record's own room
    // instead of a text of its own. A copy of the record gets its own copy of the key.
    void setSortKey(int32_t page, int32_t y);

private:
    bool keyInRoom() const { return sKey.constData() == reinterpret_cast<const QChar*>(m_keyRoom); }
    void copyKeyFrom(const clsPreviewLine& other);

    char16_t m_keyRoom[10];
};

using clsPreviewLinePtr = std::shared_ptr<clsPreviewLine>;

// A new record (0, False and empty texts), made in blocks of many records: one allocation per block,
// not per record. Each pointer shares the ownership of its block, which goes with its last record;
// the room of a block that has gone is kept for the blocks after it (up to a bound), so that a new
// document takes the memory of the one before it.
clsPreviewLinePtr NewPreviewLine();

// The collection key of a record: page and index within the page as unpadded decimals, "0/12".
QString PreviewLineKey(int32_t page, int32_t count);

// The same key in a buffer of its own, for storing many records without making a text for each key.
class PreviewLineKeyText {
public:
    PreviewLineKeyText(int32_t page, int32_t count);
    QStringView view() const { return QStringView(m_units, m_size); }

private:
    char16_t m_units[24];
    qsizetype m_size = 0;
};

// The sort key of a record: the page right-aligned in 4 characters and the y in 6, both filled with
// "0" on the left and cut to their last characters (page 3, y 1440 give "0003001440").
QString PreviewSortKey(int32_t page, int32_t y);
