#pragma once
// The print-preview control: the one control class of the library. It owns no document of its own:
// its members forward to the process-wide document engine (PreviewGlobals::vPreview()), keep the
// options of the preview window, the printer and the report, and raise the event CustomButton.
//
// Two guards keep a shown preview from being changed. The document guard makes a member return at
// once, silently, while the preview window is visible or minimised to the notification area; the
// property guard makes a let or set return at once, silently, while the window is visible. The C++
// members below are the accessors of the dispatch interface and pass through the same guards, so a
// member that calls another (a style applying its font) meets that member's guard too.
#include "platform/com/Control.h"
#include "platform/com/Server.h"
#include "platform/com/StdFont.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/Variant.h"
#include "preview/control/Vellumark.h"

#include <QString>
#include <cstdint>
#include <span>

class PrintPreview final : public platform::com::ControlObject<Vellumark::_PrintPreview> {
public:
    using Variant = platform::runtime::Variant;

    // Initialize: the gradient-title flag, the interface texts, the predefined styles and a fresh
    // document of the engine.
    PrintPreview();
    // Terminate: drops the style list and resets the engine's document.
    ~PrintPreview() override;

    // The size the control always keeps: that of its icon.
    static constexpr int32_t kIconWidth = 540;
    static constexpr int32_t kIconHeight = 540;

    // The guards (both read the preview window, which loads it hidden when it is not loaded).
    static bool DocumentGuardHolds();
    static bool PropertyGuardHolds();

    // ---- pen and document, forwarded to the engine ------------------------------------------------
    int16_t CurrentX();
    void setCurrentX(int16_t value);
    int16_t CurrentY();
    void setCurrentY(int16_t value);
    int16_t DrawWidth();
    void setDrawWidth(int16_t value);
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
    int16_t Page();
    void setPage(int16_t value);
    QString Text();
    void setText(const QString& value);         // property guard
    QString FontName();
    void setFontName(const QString& value);     // property guard
    int32_t TwipsPerPixelX();
    int32_t TwipsPerPixelY();
    int32_t TextHeightPreview(const QString& sText);
    int32_t TextWidthPreview(const QString& sText);
    int32_t Height();
    int32_t Width();
    int32_t CurrentPage();
    int32_t Count();
    int32_t MarginWidth();
    int32_t MarginHeight();

    // Document commands (document guard).
    void EndDocument(const Variant& vOutput = Variant::missing(), const Variant& vPaperBin = Variant::missing());
    void NewPages(const Variant& vPaperBin = Variant::missing());
    void TraceLine(int16_t nDebutX, int16_t nDebutY, int16_t nFinX, int16_t nFinY,
                   const Variant& vColor = Variant::missing(), const Variant& vStyle = Variant::missing());
    void TracePSet(int16_t nX, int16_t nY, const Variant& vColor = Variant::missing());
    void TraceCircle(int16_t nX, int16_t nY, float sRadius, const Variant& vColor = Variant::missing(),
                     const Variant& vStart = Variant::missing(), const Variant& vEnd = Variant::missing(),
                     const Variant& vAspect = Variant::missing());
    void Preview(const Variant& vNewValue = Variant::missing());
    void PreviewAlign(const Variant& vNewValue = Variant::missing(), int32_t vAlign = 0);
    void LoadStructured(const QString& sInputFile);
    void LoadStructuredAppend(const QString& sInputFile, int16_t& nPage);
    void KillDoc();
    void About();
    // The text-file loader: LoadTextFile breaks pages by height, LoadTextFileCharNewPage at lines that
    // begin with the marker (document guard).
    void LoadTextFile(const QString& sInputFile);
    void LoadTextFileCharNewPage(const QString& sInputFile, const QString& sCharNewPage);
    // Composite figures, pictures and page numbers (document guard). PreviewBMP is DrawPicture at 0, 0.
    void DrawCheckBox(int16_t nX, int16_t nY, int16_t nWidth, int16_t nHeight, bool bValue = false, bool b3D = true);
    void DrawRadio(int16_t nX, int16_t nY, double dWidth, bool bValue = false);
    void DrawPageBorder();
    void DrawPicture(const QString& sPicture, int16_t nX, int16_t nY);
    void PreviewBMP(const QString& szBMPFile);
    void PrintPageNumber(int32_t vAlignVert, int32_t vAlignHoriz);

    // ---- settings of this instance ----------------------------------------------------------------
    int32_t DrawStyle() const { return m_DrawStyle; }
    void setDrawStyle(int32_t value);
    int32_t Orientation() const { return m_Orientation; }
    void setOrientation(int32_t value);
    int16_t TextRotation() const { return m_TextRotation; }
    void setTextRotation(int16_t value);        // property guard
    QString OutputFile() const { return m_OutputFile; }
    void setOutputFile(const QString& value);
    int32_t Output() const { return m_Output; }
    void setOutput(int32_t value);
    int32_t WindowState() const { return m_WindowState; }
    void setWindowState(int32_t value);         // property guard
    int32_t PaperBin() const { return m_PaperBin; }
    void setPaperBin(int32_t value);            // property guard
    int32_t PaperSize() const { return m_PaperSize; }
    // Property guard; the printer first: a size it refuses ends the let quietly, storing nothing.
    void setPaperSize(int32_t value);
    int32_t BackColor() const { return m_BackColor; }
    void setBackColor(int32_t value);           // property guard
    int32_t ForeColor() const { return m_ForeColor; }
    void setForeColor(int32_t value);           // property guard
    bool ShowBoxHeader() const { return m_ShowBoxHeader; }
    void setShowBoxHeader(bool value);          // property guard
    bool ShowColumNameUnderLine() const { return m_ShowColumNameUnderLine; }
    void setShowColumNameUnderLine(bool value); // property guard
    int16_t PrintQuality() const { return m_PrintQuality; }
    // Stored, notified, then put on the printer; failing steps are skipped (PrintPreview_Options.cpp).
    void setPrintQuality(int32_t value);
    int16_t ColorMode() const { return m_ColorMode; }
    void setColorMode(int32_t value);           // applied to the printer by EndDocument
    // The font: reading it puts the persisted font back on the pen; setting it (property guard)
    // stores, notifies and applies it. Reading it with no font stored is error 91.
    platform::com::ComPtr<platform::com::IFontDisp> Font();
    void setFont(const platform::com::ComPtr<platform::com::IFontDisp>& font);

    // ---- process-wide options ---------------------------------------------------------------------
    QString AppName() const;
    void setAppName(const QString& value);      // property guard
    QString ReportTitle() const;
    void setReportTitle(const QString& value);  // property guard
    bool ShowDate() const;
    void setShowDate(bool value);               // property guard
    bool ShowPage() const;
    void setShowPage(bool value);               // property guard
    platform::runtime::OleDate ReportDate() const;
    void setReportDate(platform::runtime::OleDate value);   // property guard
    bool ReportLines() const;
    void setReportLines(bool value);            // property guard
    int16_t SpaceBetweenColumns() const;
    void setSpaceBetweenColumns(int16_t value); // property guard
    bool WordWrap() const;
    void setWordWrap(bool value);               // property guard
    bool EnableSaveFileOption() const;
    void setEnableSaveFileOption(bool value);   // property guard
    bool UseGradientTitleBar() const;
    void setUseGradientTitleBar(bool value);    // property guard
    int16_t Charset() const;
    void setCharset(int16_t value);             // property guard
    QString Caption() const;
    void setCaption(const QString& value);
    bool ModifyInterfaceText() const;
    void setModifyInterfaceText(bool value);
    bool PreviewModal() const;
    void setPreviewModal(bool value);
    bool ShowHideIconStatusbar() const;
    void setShowHideIconStatusbar(bool value);
    bool ZoomCursor() const;
    void setZoomCursor(bool value);
    bool ToolbarIE4() const;
    void setToolbarIE4(bool value);
    bool AllowDialogPrinter() const;
    void setAllowDialogPrinter(bool value);
    // ---- printer and preview-window buttons (PrintPreview_Options.cpp) -----------------------------
    // Stored, notified, then the printer's copies; failing steps are skipped.
    int16_t PrintCopies() const;
    void setPrintCopies(int16_t value);
    // The current printer's device, driver and port; the empty text when the printer cannot tell.
    QString DeviceName() const;
    QString DriverName() const;
    QString Port() const;
    // Property guard; stored and notified, then put on the preview window (failures skipped).
    bool ShowHidePrintButton() const;
    void setShowHidePrintButton(bool value);
    bool ShowHideFindButton() const;
    void setShowHideFindButton(bool value);
    bool ShowHideZoomButton() const;
    void setShowHideZoomButton(bool value);
    // Property guard; stored and notified, then put on the preview window (a failure returns).
    bool ShowToolbar() const;
    void setShowToolbar(bool value);
    bool ShowCustomButton() const;
    void setShowCustomButton(bool value);
    // The initial zoom of the preview window: -1 until set; a let is held to 10..200.
    int16_t Zoom() const;
    void setZoom(int16_t value);
    // The number of pages of the document. It cannot be set: past the property guard the let is
    // error 382 in design mode and 393 at run time.
    int32_t TotalPages() const;
    void setTotalPages(int32_t value);

    // ---- named styles (PrintPreview_Styles.cpp) ----------------------------------------------------
    // Document guard. Adds the style, or overwrites every field of the style of that name (in any
    // case), which keeps its place in the list and takes the new spelling.
    void AddStyle(const QString& sStyleName, const QString& sFontName, float dFontSize, bool bFontBold = false,
                  bool bFontUnderline = false, bool bFontItalic = false, int32_t nForeColor = 0,
                  int32_t nBackColor = 0xFFFFFF);
    // Document guard. Puts the style's font, colour and background on the pen through the control's
    // own lets (strikethrough is left alone); an unknown name changes nothing, and a failing let ends
    // the call quietly with the lets before it done.
    void ApplyStyle(const QString& sStyleName);
    // "Style: Normal,Font: Times New Roman,Size: 10,...", or "Non existing style : " and the name.
    QString GetStyle(const QString& sStyleName) const;
    // The names of all styles in list order, joined by " / "; empty when there are none.
    QString GetAllStyles() const;

    // ---- interface language and texts (PrintPreview_Languages.cpp) ---------------------------------
    // The language of the library's windows from the next time they translate their texts.
    void SetLanguageEnglish();
    void SetLanguageFrench();
    void SetLanguageSpanish();
    void SetLanguageGerman();
    void SetLanguageDutch();
    void SetLanguageItalian();
    void SetLanguageDanish();
    void SetLanguagePortuguese();
    void SetLanguageHungarian();
    void SetLanguageTurkish();
    // The replacement text of string number nTextID (the English entries' numbers, whatever the
    // language); the empty text when there is none.
    QString GetInterfaceText(int32_t nTextID) const;
    // Replaces the text of string number nTextID; a number above 72 or without an entry changes
    // nothing.
    void SetInterfaceText(int32_t nTextID, const QString& sTextID);

    // ---- report generator (PrintPreview_Report.cpp) ------------------------------------------------
    // All under the document guard. The columns, rows, sort levels and calculations go to the
    // process-wide report data; Report_PreviewReport lays the report out with this instance's
    // ShowBoxHeader and ShowColumNameUnderLine.
    void Report_AddColumns(const QString& sHeader, const QString& sFormat = {}, int32_t nColType = 0,
                           bool bVisible = true, int32_t nAlign = 0);
    // One row of the values, matched to the columns by position; values beyond the column count are
    // skipped unconverted. A kept value that has no text (Null) fails the call, adding nothing.
    void Report_AddData(std::span<const Variant> vData);
    void Report_AddSort(int16_t nColumn);
    void Report_OrderSort(bool bAscending);
    void Report_AddCalculation(int16_t nColumn, int16_t nColumnSort, int32_t nCalculationType);
    void Report_PreviewReport();
    // A report of a query's records on a Database of the data layer: one text column per field. A
    // failure reaches the host with its own number, its description behind "Print Preview error ".
    void Report_Query(const Variant& DB, const QString& sQuery);
    // A report of a host grid, read late-bound by member name ("Rows", "Cols", "Row", "col", "Text",
    // "FixedRows"; for a bound grid "ApproxCount" and "Columns" with "Count", "Item" and "Caption").
    // A failure reaches the host with its own number, its description behind "Print Preview error in "
    // and the member's name. The grid's current cell is left on the last cell read.
    void GridPreview(const Variant& grdGrid);
    void DBGridPreview(const Variant& grdGrid);
    void MSFlexGridPreview(const Variant& grdGrid);

    // "v3.5.16": the library's version.
    QString Version() const;
    // Raises CustomButton on the host (the preview window's custom buttons call it).
    void GenerateCustomButton();

protected:
    void InitProperties() override;
    void ReadProperties(const platform::com::PropertyBag& bag) override;
    void WriteProperties(platform::com::PropertyBag& bag) override;
    void Resize() override;

private:
    void registerHandlers();
    // Puts the font's name, size, bold, underline, italic and strikethrough on the pen through the
    // control's own lets.
    void ApplyFont();
    template <class T, class U>
    void storeOption(bool guarded, T& variable, const U& value, const char* name);

    platform::com::ServerObjectCount m_alive;

    platform::com::ComPtr<platform::com::IFontDisp> m_Font;
    int32_t m_ForeColor = 0;
    int32_t m_BackColor = 0;
    int32_t m_Output = 0;
    int32_t m_PaperBin = 0;
    int32_t m_PaperSize = 0;
    int32_t m_Orientation = 0;
    int16_t m_TextRotation = 0;
    int32_t m_WindowState = 0;
    int32_t m_DrawStyle = 0;
    QString m_OutputFile;
    bool m_ShowBoxHeader = false;
    bool m_ShowColumNameUnderLine = false;
    int16_t m_PrintQuality = 0;
    int16_t m_ColorMode = 0;
    QString m_DeviceName;
    QString m_DriverName;
    QString m_Port;
};

// The library's server: its one class, PrintPreview, and its type library. The library's four entry
// points (DllGetClassObject, DllCanUnloadNow, DllRegisterServer, DllUnregisterServer) work on it.
platform::com::ServerModule& previewServerModule();
