// The control's life cycle, its guards, and the accessors of its properties and methods.
#include "preview/control/PrintPreview.h"

#include "platform/printing/Printer.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"
#include "preview/control/PreviewLibrary.h"
#include "preview/control/PreviewOptions.h"
#include "preview/control/Report_Module.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/Preview_Module.h"
#include "preview/engine/Traduct_Module.h"
#include "preview/engine/clsvPreview.h"
#include "preview/window/frmPreview.h"

#include <algorithm>
#include <optional>

using namespace platform::com;
using namespace platform::runtime;
using platform::printing::Printer;
using PreviewGlobals::vPreview;

namespace {

// The preview window's state minimised to the notification area (hidden there).
constexpr int16_t kMinimisedToTray = 1;

int16_t narrow(int32_t value)
{
    return CInt(Variant(value));
}

} // namespace

// ---- life cycle ---------------------------------------------------------------------------------

PrintPreview::PrintPreview()
    : ControlObject(Vellumark::printPreviewInterface(), &Vellumark::typeLib(), Vellumark::kClassName,
                    Vellumark::kProgId, Vellumark::DIID___PrintPreview),
      m_alive(previewServerModule())
{
    registerHandlers();
    PreviewOptions::bUseGradientTitleBar = true;
    Preview_Module::LoadInterfaceTexts();
    Preview_Module::CreateDefaultStyles();
    vPreview().Constructor();
}

PrintPreview::~PrintPreview()
{
    // Every style goes, the host's included, even while other instances live on.
    Preview_Module::DropStyles();
    skipOnError([] { vPreview().Destructor(); });
    frmPreview::ForgetOCXRef(this);
}

void PrintPreview::Resize()
{
    setSize(kIconWidth, kIconHeight);
}

void PrintPreview::InitProperties()
{
    using namespace PreviewOptions;
    setFont(Ambient().Font);
    setForeColor(0);
    setBackColor(0xFFFFFF);

    sAppName.clear();
    sReportTitle.clear();
    bShowDate = true;
    bShowPage = true;
    dReportDate = Date();
    nSpaceBetweenColumns = 1;
    bReportLines = false;
    bShowHidePrintButton = true;
    bShowHideFindButton = true;
    bShowHideZoomButton = true;
    bShowToolbar = true;
    PreviewGlobals::bWordWrap = false;
    m_ShowBoxHeader = true;
    bShowCustomButton = false;
    m_ShowColumNameUnderLine = false;
    sPreviewCaption = QStringLiteral("Print Preview");
    bEnableSaveFileOption = true;
    Traduct_Module::bModifyInterfaceText = false;
    nPrintCopies = 1;
    PreviewGlobals::nCharset = 0;
    PreviewGlobals::bPreviewModal = true;
    bShowHideIconStatusbar = true;
    bZoomCursor = true;
    bUseGradientTitleBar = true;
    bToolbarIE4 = true;
    m_PrintQuality = -4;
    m_ColorMode = 2;
    m_DeviceName.clear();
    m_DriverName.clear();
    m_Port.clear();
    bAllowDialogPrinter = true;
    // Output, paper bin and size, orientation, text angle, window state, line style and output file
    // keep the fresh object's values, and the engine and the printer are not touched.
}

void PrintPreview::ReadProperties(const PropertyBag& bag)
{
    using namespace PreviewOptions;
    auto read = [&bag](const char* key, const Variant& defaultValue) {
        return bag.ReadProperty(QString::fromLatin1(key), defaultValue);
    };
    auto i4 = [](int32_t v) { return Variant(v); };
    auto i2 = [](int16_t v) { return Variant(v); };
    auto text = [](const QString& v) { return Variant(v); };
    auto flag = [](bool v) { return Variant(v); };

    const Variant font = read("Font", Variant(Ambient().Font));
    ComPtr<IFontDisp> fontObject = queryInterface<IFontDisp>(font.toObject());
    if (!fontObject && !font.isNothing())
        raiseError(errTypeMismatch);
    setFont(fontObject);
    setForeColor(read("ForeColor", i4(0)).toLong());
    setBackColor(read("BackColor", i4(0xFFFFFF)).toLong());
    setOutput(read("Output", i4(0)).toLong());
    setPaperBin(read("PaperBin", i4(7)).toLong());
    setPaperSize(read("PaperSize", i4(9)).toLong());
    setOrientation(read("Orientation", i4(1)).toLong());
    setTextRotation(read("TextRotation", i2(0)).toInteger());
    setWindowState(read("WindowState", i4(2)).toLong());
    setDrawStyle(read("DrawStyle", i4(0)).toLong());
    setOutputFile(read("OutputFile", text({})).toString());
    sAppName = read("AppName", text({})).toString();
    sReportTitle = read("ReportTitle", text({})).toString();
    bShowDate = read("ShowDate", flag(true)).toBoolean();
    bShowPage = read("ShowPage", flag(true)).toBoolean();
    dReportDate = read("ReportDate", Variant(Date())).toDate();
    bReportLines = read("ReportLines", flag(false)).toBoolean();
    nSpaceBetweenColumns = read("SpaceBetweenColumns", i2(1)).toInteger();
    m_ShowBoxHeader = read("ShowBoxHeader", flag(true)).toBoolean();
    bShowCustomButton = read("ShowCustomButton", flag(false)).toBoolean();
    m_ShowColumNameUnderLine = read("ShowColumNameUnderLine", flag(false)).toBoolean();
    bEnableSaveFileOption = read("EnableSaveFileOption", flag(true)).toBoolean();
    bShowHidePrintButton = read("ShowHidePrintButton", flag(true)).toBoolean();
    bShowHideFindButton = read("ShowHideFindButton", flag(true)).toBoolean();
    bShowHideZoomButton = read("ShowHideZoomButton", flag(true)).toBoolean();
    bShowToolbar = read("ShowToolbar", flag(true)).toBoolean();
    PreviewGlobals::bWordWrap = read("WordWrap", flag(false)).toBoolean();
    bUseGradientTitleBar = read("UseGradientTitleBar", flag(true)).toBoolean();
    sPreviewCaption = read("Caption", text(QStringLiteral("Print Preview"))).toString();
    Traduct_Module::bModifyInterfaceText = read("ModifyInterfaceText", flag(false)).toBoolean();
    nPrintCopies = read("PrintCopies", i2(1)).toInteger();
    PreviewGlobals::nCharset = read("Charset", i2(0)).toInteger();
    PreviewGlobals::bPreviewModal = read("PreviewModal", flag(true)).toBoolean();
    bShowHideIconStatusbar = read("ShowHideIconStatusbar", flag(true)).toBoolean();
    bZoomCursor = read("ZoomCursor", flag(true)).toBoolean();
    bToolbarIE4 = read("ToolbarIE4", flag(true)).toBoolean();
    m_PrintQuality = CInt(read("PrintQuality", i4(-4)));
    m_ColorMode = CInt(read("ColorMode", i4(2)));
    m_DeviceName = read("DeviceName", text({})).toString();
    m_DriverName = read("DriverName", text({})).toString();
    m_Port = read("Port", text({})).toString();
    bAllowDialogPrinter = read("AllowDialogPrinter", flag(true)).toBoolean();

    Report_Module::sFieldSeparator = QString(QChar(u'\0'));
    Report_Module::nSections = 1;
    Resize();
}

void PrintPreview::WriteProperties(PropertyBag& bag)
{
    using namespace PreviewOptions;
    auto write = [&bag](const char* key, const Variant& value, const Variant& defaultValue) {
        bag.WriteProperty(QString::fromLatin1(key), value, defaultValue);
    };
    const Variant yes(true), no(false), empty{QString()};

    write("Font", Variant(m_Font), Variant(Ambient().Font));
    write("ForeColor", Variant(m_ForeColor), Variant(int32_t(0)));
    write("BackColor", Variant(m_BackColor), Variant(int32_t(0xFFFFFF)));
    write("Output", Variant(m_Output), Variant(int32_t(0)));
    write("PaperBin", Variant(m_PaperBin), Variant(int32_t(7)));
    write("PaperSize", Variant(m_PaperSize), Variant(int32_t(9)));
    write("Orientation", Variant(m_Orientation), Variant(int32_t(1)));
    write("TextRotation", Variant(m_TextRotation), Variant(int16_t(0)));
    write("WindowState", Variant(m_WindowState), Variant(int32_t(2)));
    write("DrawStyle", Variant(m_DrawStyle), Variant(int32_t(0)));
    write("OutputFile", Variant(m_OutputFile), empty);
    write("AppName", Variant(sAppName), empty);
    write("ReportTitle", Variant(sReportTitle), empty);
    write("ShowDate", Variant(bShowDate), yes);
    write("ShowPage", Variant(bShowPage), yes);
    write("ReportDate", Variant(dReportDate), Variant(Date()));
    write("ReportLines", Variant(bReportLines), no);
    write("SpaceBetweenColumns", Variant(nSpaceBetweenColumns), Variant(int16_t(1)));
    write("ShowHidePrintButton", Variant(bShowHidePrintButton), yes);
    write("ShowHideFindButton", Variant(bShowHideFindButton), yes);
    write("ShowHideZoomButton", Variant(bShowHideZoomButton), yes);
    write("ShowToolbar", Variant(bShowToolbar), yes);
    write("WordWrap", Variant(PreviewGlobals::bWordWrap), no);
    // The last page index; written for the container's benefit and never read back.
    write("TotalPages", Variant(PreviewGlobals::nLastPage), Variant(int16_t(0)));
    write("ShowBoxHeader", Variant(m_ShowBoxHeader), yes);
    write("ShowCustomButton", Variant(bShowCustomButton), no);
    write("ShowColumNameUnderLine", Variant(m_ShowColumNameUnderLine), no);
    write("EnableSaveFileOption", Variant(bEnableSaveFileOption), yes);
    write("Caption", Variant(sPreviewCaption), Variant(QStringLiteral("Print Preview")));
    write("ModifyInterfaceText", Variant(Traduct_Module::bModifyInterfaceText), no);
    write("UseGradientTitleBar", Variant(bUseGradientTitleBar), yes);
    write("PrintCopies", Variant(nPrintCopies), Variant(int16_t(1)));
    write("Charset", Variant(PreviewGlobals::nCharset), Variant(int16_t(0)));
    write("PreviewModal", Variant(PreviewGlobals::bPreviewModal), yes);
    write("ShowHideIconStatusbar", Variant(bShowHideIconStatusbar), yes);
    write("ZoomCursor", Variant(bZoomCursor), yes);
    write("ToolbarIE4", Variant(bToolbarIE4), yes);
    write("PrintQuality", Variant(m_PrintQuality), Variant(int32_t(-4)));
    write("ColorMode", Variant(m_ColorMode), Variant(int32_t(2)));
    write("DeviceName", Variant(m_DeviceName), empty);
    write("DriverName", Variant(m_DriverName), empty);
    write("Port", Variant(m_Port), empty);
    write("AllowDialogPrinter", Variant(bAllowDialogPrinter), yes);
}

// ---- guards -------------------------------------------------------------------------------------

// A shown preview holds its document, also while it is minimised (hidden in the notification area).
// The window state 1 alone holds nothing: a host may set it for a document that never reaches the
// window (a file output), and every later document would be dropped.
bool PrintPreview::DocumentGuardHolds()
{
    frmPreview& preview = frmPreview::instance();
    return preview.Visible() || (preview.WindowState() == kMinimisedToTray && preview.MinimisedWhileShown());
}

// A minimised preview does not hold the properties, whether it is hidden in the notification area or,
// on a desktop without one, still in the task bar.
bool PrintPreview::PropertyGuardHolds()
{
    frmPreview& preview = frmPreview::instance();
    return preview.Visible() && preview.WindowState() != kMinimisedToTray;
}

// ---- pen and document -----------------------------------------------------------------------------

int16_t PrintPreview::CurrentX() { return vPreview().CurrentX(); }
void PrintPreview::setCurrentX(int16_t value) { vPreview().setCurrentX(value); }
int16_t PrintPreview::CurrentY() { return vPreview().CurrentY(); }
void PrintPreview::setCurrentY(int16_t value) { vPreview().setCurrentY(value); }
int16_t PrintPreview::DrawWidth() { return vPreview().DrawWidth(); }
void PrintPreview::setDrawWidth(int16_t value) { vPreview().setDrawWidth(value); }
bool PrintPreview::FontBold() { return vPreview().FontBold(); }
void PrintPreview::setFontBold(bool value) { vPreview().setFontBold(value); }
bool PrintPreview::FontItalic() { return vPreview().FontItalic(); }
void PrintPreview::setFontItalic(bool value) { vPreview().setFontItalic(value); }
float PrintPreview::FontSize() { return vPreview().FontSize(); }
void PrintPreview::setFontSize(float value) { vPreview().setFontSize(value); }
bool PrintPreview::FontStrikethru() { return vPreview().FontStrikethru(); }
void PrintPreview::setFontStrikethru(bool value) { vPreview().setFontStrikethru(value); }
bool PrintPreview::FontUnderline() { return vPreview().FontUnderline(); }
void PrintPreview::setFontUnderline(bool value) { vPreview().setFontUnderline(value); }
int16_t PrintPreview::Page() { return vPreview().Page(); }
void PrintPreview::setPage(int16_t value) { vPreview().setPage(value); }
QString PrintPreview::Text() { return vPreview().Text(); }
QString PrintPreview::FontName() { return vPreview().FontName(); }
int32_t PrintPreview::TwipsPerPixelX() { return vPreview().TwipsPerPixelX(); }
int32_t PrintPreview::TwipsPerPixelY() { return vPreview().TwipsPerPixelY(); }
int32_t PrintPreview::TextHeightPreview(const QString& sText) { return vPreview().TextHeightPreview(sText); }
int32_t PrintPreview::TextWidthPreview(const QString& sText) { return vPreview().TextWidthPreview(sText); }
int32_t PrintPreview::Height() { return vPreview().Height(); }
int32_t PrintPreview::Width() { return vPreview().Width(); }
int32_t PrintPreview::CurrentPage() { return vPreview().CurrentPage(); }
int32_t PrintPreview::Count() { return vPreview().Count(); }
int32_t PrintPreview::MarginWidth() { return vPreview().MarginWidth(); }
int32_t PrintPreview::MarginHeight() { return vPreview().MarginHeight(); }

void PrintPreview::setText(const QString& value)
{
    if (PropertyGuardHolds())
        return;
    vPreview().setText(value);
}

void PrintPreview::setFontName(const QString& value)
{
    if (PropertyGuardHolds())
        return;
    vPreview().setFontName(value);
}

// Every step is tried: a failing one is skipped and the document still ends.
void PrintPreview::EndDocument(const Variant& vOutput, const Variant& vPaperBin)
{
    bool held = false;
    skipOnError([&] { held = DocumentGuardHolds(); });
    if (held)
        return;
    // The preview window's custom button raises this control's event.
    skipOnError([&] { frmPreview::instance().GetOCXRef(*this); });
    if (!vOutput.isMissing()) {
        skipOnError([&] { m_Output = CLng(vOutput); });
        skipOnError([&] { PropertyChanged(QStringLiteral("Output")); });
    }
    if (!vPaperBin.isMissing()) {
        skipOnError([&] { m_PaperBin = CLng(vPaperBin); });
        skipOnError([&] { PropertyChanged(QStringLiteral("PaperBin")); });
    }
    skipOnError([&] { frmPreview::instance().setWindowState(narrow(m_WindowState)); });
    skipOnError([&] { Printer().setColorMode(m_ColorMode); });
    skipOnError([&] { vPreview().EndDocument(vOutput, vPaperBin); });
}

void PrintPreview::NewPages(const Variant& vPaperBin)
{
    if (DocumentGuardHolds())
        return;
    if (!vPaperBin.isMissing()) {
        m_PaperBin = CLng(vPaperBin);
        PropertyChanged(QStringLiteral("PaperBin"));
    }
    vPreview().NewPages(vPaperBin);
}

void PrintPreview::TraceLine(int16_t nDebutX, int16_t nDebutY, int16_t nFinX, int16_t nFinY, const Variant& vColor,
                             const Variant& vStyle)
{
    if (DocumentGuardHolds())
        return;
    vPreview().TraceLine(nDebutX, nDebutY, nFinX, nFinY, vColor, vStyle);
}

void PrintPreview::TracePSet(int16_t nX, int16_t nY, const Variant& vColor)
{
    if (DocumentGuardHolds())
        return;
    vPreview().TracePSet(nX, nY, vColor);
}

void PrintPreview::TraceCircle(int16_t nX, int16_t nY, float sRadius, const Variant& vColor, const Variant& vStart,
                               const Variant& vEnd, const Variant& vAspect)
{
    if (DocumentGuardHolds())
        return;
    vPreview().TraceCircle(nX, nY, sRadius, vColor, vStart, vEnd, vAspect);
}

void PrintPreview::Preview(const Variant& vNewValue)
{
    if (DocumentGuardHolds())
        return;
    vPreview().Preview(vNewValue);
}

void PrintPreview::PreviewAlign(const Variant& vNewValue, int32_t vAlign)
{
    if (DocumentGuardHolds())
        return;
    vPreview().PreviewAlign(vNewValue, Variant(vAlign));
}

void PrintPreview::LoadStructured(const QString& sInputFile)
{
    if (DocumentGuardHolds())
        return;
    vPreview().LoadStructured(sInputFile);
}

void PrintPreview::LoadStructuredAppend(const QString& sInputFile, int16_t& nPage)
{
    if (DocumentGuardHolds())
        return;
    vPreview().LoadStructuredAppend(sInputFile, nPage);
}

void PrintPreview::KillDoc()
{
    if (DocumentGuardHolds())
        return;
    vPreview().KillDoc();
}

void PrintPreview::About()
{
    vPreview().About();
}

void PrintPreview::LoadTextFile(const QString& sInputFile)
{
    if (DocumentGuardHolds())
        return;
    PreviewGlobals::sCharNewPage.clear();
    vPreview().LoadTextFile(sInputFile);
}

void PrintPreview::LoadTextFileCharNewPage(const QString& sInputFile, const QString& sCharNewPage)
{
    if (DocumentGuardHolds())
        return;
    PreviewGlobals::sCharNewPage = sCharNewPage;
    vPreview().LoadTextFile(sInputFile);
}

void PrintPreview::DrawCheckBox(int16_t nX, int16_t nY, int16_t nWidth, int16_t nHeight, bool bValue, bool b3D)
{
    if (DocumentGuardHolds())
        return;
    vPreview().DrawCheckBox(nX, nY, nWidth, nHeight, bValue, b3D);
}

void PrintPreview::DrawRadio(int16_t nX, int16_t nY, double dWidth, bool bValue)
{
    if (DocumentGuardHolds())
        return;
    vPreview().DrawRadio(nX, nY, dWidth, bValue);
}

void PrintPreview::DrawPageBorder()
{
    if (DocumentGuardHolds())
        return;
    vPreview().DrawPageBorder();
}

void PrintPreview::DrawPicture(const QString& sPicture, int16_t nX, int16_t nY)
{
    if (DocumentGuardHolds())
        return;
    vPreview().DrawPicture(sPicture, nX, nY);
}

void PrintPreview::PreviewBMP(const QString& szBMPFile)
{
    if (DocumentGuardHolds())
        return;
    vPreview().DrawPicture(szBMPFile, 0, 0);
}

void PrintPreview::PrintPageNumber(int32_t vAlignVert, int32_t vAlignHoriz)
{
    if (DocumentGuardHolds())
        return;
    vPreview().PrintPageNumber(vAlignVert, vAlignHoriz);
}

// ---- settings of this instance ----------------------------------------------------------------------

void PrintPreview::setDrawStyle(int32_t value)
{
    m_DrawStyle = value;
    PropertyChanged(QStringLiteral("DrawStyle"));
    vPreview().setDrawStyle(narrow(value));
}

void PrintPreview::setOrientation(int32_t value)
{
    m_Orientation = value;
    PropertyChanged(QStringLiteral("Orientation"));
    vPreview().setOrientation(narrow(value));
}

void PrintPreview::setTextRotation(int16_t value)
{
    if (PropertyGuardHolds())
        return;
    m_TextRotation = value;
    PropertyChanged(QStringLiteral("TextRotation"));
    vPreview().setTextRotation(value);
}

void PrintPreview::setOutputFile(const QString& value)
{
    m_OutputFile = value;
    PropertyChanged(QStringLiteral("OutputFile"));
    vPreview().setOutputFile(value);
}

void PrintPreview::setOutput(int32_t value)
{
    m_Output = value;
    PropertyChanged(QStringLiteral("Output"));
    vPreview().setOutput(narrow(value));
}

void PrintPreview::setWindowState(int32_t value)
{
    if (PropertyGuardHolds())
        return;
    m_WindowState = value;
    PropertyChanged(QStringLiteral("WindowState"));
}

void PrintPreview::setPaperBin(int32_t value)
{
    if (PropertyGuardHolds())
        return;
    m_PaperBin = value;
    PropertyChanged(QStringLiteral("PaperBin"));
    vPreview().setPaperBin(narrow(value));
}

void PrintPreview::setPaperSize(int32_t value)
{
    if (PropertyGuardHolds())
        return;
    stopOnError([&] {
        Printer().setPaperSize(narrow(value));
        m_PaperSize = value;
        PropertyChanged(QStringLiteral("PaperSize"));
        vPreview().setPaperSize(narrow(value));
    });
}

void PrintPreview::setBackColor(int32_t value)
{
    if (PropertyGuardHolds())
        return;
    m_BackColor = value;
    PropertyChanged(QStringLiteral("BackColor"));
    vPreview().setBackColor(value);
}

void PrintPreview::setForeColor(int32_t value)
{
    if (PropertyGuardHolds())
        return;
    m_ForeColor = value;
    PropertyChanged(QStringLiteral("ForeColor"));
    vPreview().setForeColor(value);
}

void PrintPreview::setShowBoxHeader(bool value)
{
    if (PropertyGuardHolds())
        return;
    m_ShowBoxHeader = value;
    PropertyChanged(QStringLiteral("ShowBoxHeader"));
}

void PrintPreview::setShowColumNameUnderLine(bool value)
{
    if (PropertyGuardHolds())
        return;
    m_ShowColumNameUnderLine = value;
    PropertyChanged(QStringLiteral("ShowColumNameUnderLine"));
}

void PrintPreview::setColorMode(int32_t value)
{
    m_ColorMode = narrow(value);
    PropertyChanged(QStringLiteral("ColorMode"));
}

ComPtr<IFontDisp> PrintPreview::Font()
{
    ApplyFont();
    return m_Font;
}

void PrintPreview::setFont(const ComPtr<IFontDisp>& font)
{
    if (PropertyGuardHolds())
        return;
    m_Font = font;
    PropertyChanged(QStringLiteral("Font"));
    ApplyFont();
}

void PrintPreview::ApplyFont()
{
    const std::optional<FontDesc> font = m_Font ? fontDescOf(m_Font.get()) : std::nullopt;
    if (!font)
        raiseError(errObjectNotSet);
    setFontName(font->name);
    setFontSize(float(font->size.toDouble()));
    setFontBold(font->bold());
    setFontUnderline(font->underline);
    setFontItalic(font->italic);
    setFontStrikethru(font->strikethrough);
}

// ---- process-wide options -----------------------------------------------------------------------------

// The let of a process-wide option: the property guard when `guarded`, then store and notify.
template <class T, class U>
void PrintPreview::storeOption(bool guarded, T& variable, const U& value, const char* name)
{
    if (guarded && PropertyGuardHolds())
        return;
    variable = value;
    PropertyChanged(QString::fromLatin1(name));
}

#define PREVIEW_OPTION(Name, Type, variable, guarded)                                                       \
    Type PrintPreview::Name() const { return variable; }                                                   \
    void PrintPreview::set##Name(Type value)                                                               \
    {                                                                                                      \
        storeOption(guarded, variable, value, #Name);                                                      \
    }

PREVIEW_OPTION(ShowDate, bool, PreviewOptions::bShowDate, true)
PREVIEW_OPTION(ShowPage, bool, PreviewOptions::bShowPage, true)
PREVIEW_OPTION(ReportLines, bool, PreviewOptions::bReportLines, true)
PREVIEW_OPTION(SpaceBetweenColumns, int16_t, PreviewOptions::nSpaceBetweenColumns, true)
PREVIEW_OPTION(WordWrap, bool, PreviewGlobals::bWordWrap, true)
PREVIEW_OPTION(EnableSaveFileOption, bool, PreviewOptions::bEnableSaveFileOption, true)
PREVIEW_OPTION(UseGradientTitleBar, bool, PreviewOptions::bUseGradientTitleBar, true)
PREVIEW_OPTION(Charset, int16_t, PreviewGlobals::nCharset, true)
PREVIEW_OPTION(ModifyInterfaceText, bool, Traduct_Module::bModifyInterfaceText, false)
PREVIEW_OPTION(PreviewModal, bool, PreviewGlobals::bPreviewModal, false)
PREVIEW_OPTION(ShowHideIconStatusbar, bool, PreviewOptions::bShowHideIconStatusbar, false)
PREVIEW_OPTION(ZoomCursor, bool, PreviewOptions::bZoomCursor, false)
PREVIEW_OPTION(ToolbarIE4, bool, PreviewOptions::bToolbarIE4, false)
PREVIEW_OPTION(AllowDialogPrinter, bool, PreviewOptions::bAllowDialogPrinter, false)

#undef PREVIEW_OPTION

QString PrintPreview::AppName() const { return PreviewOptions::sAppName; }
void PrintPreview::setAppName(const QString& value)
{
    storeOption(true, PreviewOptions::sAppName, value, "AppName");
}
QString PrintPreview::ReportTitle() const { return PreviewOptions::sReportTitle; }
void PrintPreview::setReportTitle(const QString& value)
{
    storeOption(true, PreviewOptions::sReportTitle, value, "ReportTitle");
}
OleDate PrintPreview::ReportDate() const { return PreviewOptions::dReportDate; }
void PrintPreview::setReportDate(OleDate value)
{
    storeOption(true, PreviewOptions::dReportDate, value, "ReportDate");
}
QString PrintPreview::Caption() const { return PreviewOptions::sPreviewCaption; }
void PrintPreview::setCaption(const QString& value)
{
    storeOption(false, PreviewOptions::sPreviewCaption, value, "Caption");
}

// The copies, the printer's names and the preview window's buttons: PrintPreview_Options.cpp.

int16_t PrintPreview::Zoom() const
{
    return PreviewGlobals::nZoom;
}

void PrintPreview::setZoom(int16_t value)
{
    PreviewGlobals::nZoom = std::clamp<int16_t>(value, 10, 200);
}

int32_t PrintPreview::TotalPages() const
{
    return int32_t(PreviewGlobals::nLastPage) + 1;
}

void PrintPreview::setTotalPages(int32_t)
{
    if (PropertyGuardHolds())
        return;
    if (Ambient().UserMode)
        raiseError(errGetNotSupportedAtRuntime);
    raiseError(errSetNotSupportedAtRuntime);
}

QString PrintPreview::Version() const
{
    const AppObject& app = PreviewLibrary::App();
    return QStringLiteral("v%1.%2.%3").arg(app.Major).arg(app.Minor).arg(app.Revision);
}

void PrintPreview::GenerateCustomButton()
{
    RaiseEvent(Vellumark::idCustomButton);
}
