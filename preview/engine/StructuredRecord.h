#pragma once
// The fixed 218-byte image of one record: the pen snapshot of every recording command and the record
// of the structured file. LineToStructure and fromImage leave the three texts cut to their widths and
// filled with spaces, so the snapshot holds exactly what the file record holds; toImage/fromImage turn
// it into the file's bytes (little-endian, texts in the system ANSI code page, flags 0 / -1). A text
// shorter than its width, such as the empty texts of a new record, is written filled with spaces.
#include "preview/engine/clsPreviewLine.h"

#include <QString>
#include <cstdint>
#include <optional>

struct StructuredRecord {
    static constexpr int Size = 218;
    static constexpr int FontNameWidth = 20;
    static constexpr int TextWidth = 132;
    static constexpr int SystemWidth = 10;

    int16_t nCurrentX = 0;        // offset 0
    int16_t nCurrentY = 0;        // 2
    QString sFontName;            // 4, 20 characters
    float dFontSize = 0;          // 24
    int16_t bFontBold = 0;        // 28, flags: 0 False, -1 True
    int16_t bFontUnderline = 0;   // 30
    int16_t bFontItalic = 0;      // 32
    int16_t bFontStrikeThru = 0;  // 34
    int16_t nDrawWidth = 0;       // 36
    int16_t nDrawStyle = 0;       // 38
    int32_t nForeColor = 0;       // 40
    int32_t nBackColor = 0;       // 44
    int16_t nPaperBin = 0;        // 48
    int16_t nPaperSize = 0;       // 50
    int16_t nOrientation = 0;     // 52
    int16_t nPage = 0;            // 54
    int16_t nCount = 0;           // 56
    QString sText;                // 58, 132 characters
    QString sSystem;              // 190, 10 characters
    int16_t nX1 = 0;              // 200
    int16_t nY1 = 0;              // 202
    int16_t nX2 = 0;              // 204
    int16_t nY2 = 0;              // 206
    float sOptionLine = 0;        // 208
    float sRadius = 0;            // 212
    int16_t nTextRotation = 0;    // 216

    // Writes the 218-byte image to `out`.
    void toImage(char* out) const;
    // Reads a 218-byte image.
    void fromImage(const char* in);
};

// `text` cut to `width` characters and filled with spaces to that width, as a fixed-length text
// field holds it.
QString FixedWidthText(const QString& text, int width);

// Blanks (spaces only, as the runtime's Trim does) removed on both sides or on the right.
QString TrimBlanks(const QString& text);
QString RTrimBlanks(const QString& text);

// Copies a line into a record, field by field. The font name is trimmed before it is cut, the text
// and the kind lose their trailing blanks; the paper bin is copied, the sort key is not.
void LineToStructure(const clsPreviewLine& line, StructuredRecord& record);

// Copies a record into a line. The orientation is copied only when the stored one is not 0; the paper
// bin and the sort key are left alone. With a page given, the line's page is that value instead of the
// stored page; a page outside the 16-bit range leaves the line's page unchanged.
void StructureToLine(const StructuredRecord& record, clsPreviewLine& line,
                     std::optional<int32_t> page = std::nullopt);

// The pen after a snapshot of `line` is restored into a fresh record: exactly what LineToStructure
// followed by StructureToLine (without a page) into a new clsPreviewLine gives, without making the
// image. The texts are cut and trimmed as the image would cut them; the paper bin and the sort key are
// those of a fresh record.
clsPreviewLine PenSnapshot(const clsPreviewLine& line);

// The file's two directions in one step, for the structured-file writer and readers: the image of a
// line exactly as LineToStructure and toImage make it, and a line from an image exactly as fromImage and
// StructureToLine make it. `previous`, when given, is the line read before; its font name and kind are
// shared with this line when they are the same text, as they mostly are. The texts ImageToLine makes
// are ordinary strings whose characters lie in large chunks shared by many records.
void LineToImage(const clsPreviewLine& line, char* out);
void ImageToLine(const char* image, clsPreviewLine& line, std::optional<int32_t> page = std::nullopt,
                 const clsPreviewLine* previous = nullptr);
