#pragma once
// The print document of the control library: the pen (the record under construction), the output
// mode and file, and the cached printable size. One instance per process, PreviewGlobals::vPreview().
//
// Failure styles: the property members skip a failing step (a getter then gives 0, False or an empty
// text, a setter leaves the value); the figure commands and NewPages try every step; Preview stops at
// its first failure; only Count lets a failure reach its caller.
#include "platform/runtime/Variant.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/StructuredRecord.h"
#include "preview/engine/clsPreviewLine.h"

#include <QString>
#include <cstdint>
#include <vector>

// Output modes of EndDocument: the public OutputType values and the library's internal modes.
enum OutputType : int16_t {
    PREVIEW_PRINTER = 0,
    PREVIEW_SCREEN = 1,
    PREVIEW_STRUCTURED = 2,
    PREVIEW_TEXTFILE = 3,
    PREVIEW_HTMLFILE = 4,
    PREVIEW_PRINTER_DIALOG = 5,
};
inline constexpr int16_t PREVIEW_PRINTER_KEEP_OPEN = 6;
inline constexpr int16_t PREVIEW_PRINTER_KEEP = 7;
inline constexpr int16_t PREVIEW_STRUCTURED_KEEP = 8;
inline constexpr int16_t PREVIEW_TEXTFILE_KEEP = 9;
inline constexpr int16_t PREVIEW_HTMLFILE_KEEP = 10;
inline constexpr int16_t PREVIEW_BITMAPFILES = 13;

class clsvPreview {
public:
    using Variant = platform::runtime::Variant;

    clsvPreview();   // Class_Initialize
    ~clsvPreview();  // Class_Terminate
    clsvPreview(const clsvPreview&) = delete;
    clsvPreview& operator=(const clsvPreview&) = delete;

    int32_t MarginWidth();
    int32_t MarginHeight();
    // Number of records of the document; the one member whose failure reaches the caller.
    int32_t Count();
    int32_t CurrentPage();

    int16_t CurrentX();
    void setCurrentX(int16_t value);
    int16_t CurrentY();
    void setCurrentY(int16_t value);
    int16_t DrawWidth();
    void setDrawWidth(int16_t value);
    int16_t DrawStyle();
    void setDrawStyle(int16_t value);
    QString FontName();
    void setFontName(const QString& value);
    bool FontBold();
    void setFontBold(bool value);
    bool FontItalic();
    void setFontItalic(bool value);
    float FontSize();
    void setFontSize(float value);
    bool FontStrikethru();
    void setFontStrikethru(bool value);
    bool FontUnderline();
    void setFontUnderline(bool value);
    int32_t BackColor();
    void setBackColor(int32_t value);
    int32_t ForeColor();
    void setForeColor(int32_t value);
    int16_t Orientation();
    void setOrientation(int16_t value);
    int16_t TextRotation();
    void setTextRotation(int16_t value);
    int16_t Page();
    void setPage(int16_t value);
    QString OutputFile();
    void setOutputFile(const QString& value);
    int16_t Output();
    void setOutput(int16_t value);
    QString Text();
    void setText(const QString& value);
    QString System();
    void setSystem(const QString& value);

    // Recording and the end of the document. Omitted optional arguments are Variant::missing().
    void EndDocument(const Variant& vOutput = Variant::missing(), const Variant& vPaperBin = Variant::missing());
    void NewPages(const Variant& vPaperBin = Variant::missing());
    void TraceLine(int16_t nDebutX, int16_t nDebutY, int16_t nFinX, int16_t nFinY,
                   const Variant& vColor = Variant::missing(), const Variant& vStyle = Variant::missing());
    void TracePSet(int16_t nX, int16_t nY, const Variant& vColor = Variant::missing());
    void TraceCircle(int16_t nX, int16_t nY, float sRadius, const Variant& vColor = Variant::missing(),
                     const Variant& vStart = Variant::missing(), const Variant& vEnd = Variant::missing(),
                     const Variant& vAspect = Variant::missing());
    void Preview(const Variant& vNewValue = Variant::missing());
    void PreviewAlign(const Variant& vNewValue = Variant::missing(), const Variant& vAlign = Variant::missing());

    // Text measured in twips on the preview window in the pen's font.
    int32_t TextHeightPreview(const QString& sText);
    int32_t TextWidthPreview(const QString& sText);
    // Printable size in twips, recomputed from the printer and cached.
    int32_t Height();
    int32_t Width();
    int32_t TwipsPerPixelX();
    int32_t TwipsPerPixelY();

    // Draws one page on the preview canvas and shows the window when bShow (the page renderer).
    void Screen_Collection(bool bKeep, int16_t nPage, const Variant& bShow);

    // The structured file: the file replaces the document, or its pages go from page nPage on (nPage
    // then holds the page of the last record read).
    void LoadStructuredAppend(const QString& sInputFile, int16_t& nPage);
    void LoadStructured(const QString& sInputFile);

    void KillDoc();
    void About();
    void Constructor();
    void Destructor();

    // Printing for the print-setup dialog: one page (0-based index) as one print job, and the pages
    // that a range text lists ("1,3,5-7"), each page as its own job in the order listed. The whole
    // document as one job is EndDocument in PREVIEW_PRINTER_KEEP.
    void PrintPage(int16_t page);
    void PrintPageRange(const QString& szRange);

    int16_t PaperBin();
    void setPaperBin(int16_t value);
    int16_t PaperSize();
    void setPaperSize(int16_t value);

    // Ready-made figures: a check box (shadow, face, frame, cross), a radio button (ring and dot), a
    // box around the printable area, a picture drawn at its own size, and the page number.
    void DrawCheckBox(int16_t nX, int16_t nY, int16_t nWidth, int16_t nHeight, bool bValue = false, bool b3D = false);
    void DrawRadio(int16_t nX, int16_t nY, double dWidth, bool bValue = false);
    void DrawPageBorder();
    void DrawPicture(const QString& sPicture, int16_t nX, int16_t nY);
    // vAlignVert: 0 top, else bottom; vAlignHoriz: 0 left, 1 right, else centred.
    void PrintPageNumber(int32_t vAlignVert, int32_t vAlignHoriz);

    // Replaces the document with the lines of an OEM text file, one text record per line; pages break
    // at the page-break marker sCharNewPage, or by height when it is empty.
    void LoadTextFile(const QString& sInputFile);

    // The cached printable size, as the page canvas, alignment and word wrap read it.
    int32_t nPrintableWidth = 0;
    int32_t nPrintableHeight = 0;

    // The pen, created when there is none.
    clsPreviewLine& pen();

private:
    void Class_Initialize();
    void ResetPen(bool bDrawWidth);
    // A fresh record's figure fields: black on white, no text, kind, coordinates, option, radius or rotation.
    static void ClearFigureFields(clsPreviewLine& line);
    void MeasureMargins();
    void StoreFigure(clsPreviewLine&& snapshot);
    // StoreFigure without the sort key: pictures and page numbers keep the pen's (empty) one.
    void StoreUnsortedRecord(clsPreviewLine&& snapshot);
    // Draws one record on the preview canvas.
    void Screen_Line(const clsPreviewLine& line);

    // Outputs of EndDocument.
    void Printer_Collection(bool bKeep, bool bEndJob);
    // Printing: the progress window, one record replayed on the printer (turning the page when the
    // record belongs to another page), and the printer set up for a record's page (position 1-based).
    class ProgressWindow;
    void Printer_Line(const clsPreviewLine& line, int16_t& nCurrentPage, int16_t& nLastBin,
                      ProgressWindow* progress);
    void Printer_StartPage(int32_t nPosition);
    // One page as one job (PrintPage without its report): why the job did not go out, or empty.
    QString Printer_PageJob(int16_t page);
    class StructuredWriter;
    void SaveStructured(bool bKeep);
    void PutStructuredRecord(StructuredWriter& writer, const clsPreviewLine& line);
    // The text and HTML exports: the text grid and the HTML file being written, one record each.
    class TextFileGrid;
    class HtmlFileWriter;
    void SaveTextFile(bool bKeep);
    void PutTextFileLine(const clsPreviewLine& line, TextFileGrid& grid);
    void SaveHtmlFile(bool bKeep);
    void PutHtmlFileLine(HtmlFileWriter& file, const clsPreviewLine& line);
    void SaveBitmapFiles(bool bKeep);
    // The document's records in ascending sort-key order, as a separate list; the document keeps
    // its order and keys.
    std::vector<const clsPreviewLine*> SortCollection();
    void ShowPrintDialog();

    bool TextOverflows(const QString& sText);
    QString NextWrapChunk(const QString& sText, int32_t& nStart, int32_t nLength);

    int16_t nOutput = PREVIEW_SCREEN;
    QString sOutputFile;
    clsPreviewLinePtr vCurrentLine;
};
