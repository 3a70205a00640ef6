#include "preview/control/Vellumark.h"

#include "platform/com/IdlWriter.h"

namespace Vellumark {

using namespace platform::com;
using platform::runtime::Variant;

namespace {

constexpr GUID enumGuid(uint32_t data1)
{
    return {data1, 0x061F, 0x11D3, {0x84, 0x7E, 0x00, 0x80, 0xC7, 0x95, 0x1E, 0x9F}};
}

std::vector<EnumDesc> enumerations()
{
    auto e = [](const char* name, uint32_t data1, std::vector<EnumConstant> constants) {
        return EnumDesc{QString::fromLatin1(name), enumGuid(data1), std::move(constants), {}};
    };
    auto c = [](const char* name, int32_t value) { return EnumConstant{QString::fromLatin1(name), value}; };
    return {
        e("ColorModeType", 0x1CC6D249, {c("prPRCMMonochrome", 1), c("prPRCMColor", 2)}),
        e("PrintQualityType", 0x1CC6D24A,
          {c("prPRPQDraft", -1), c("prPRPQLow", -2), c("prPRPQMedium", -3), c("prPRPQHigh", -4)}),
        e("WindowStateType", 0x1CC6D24B, {c("Normal", 0), c("Maximized", 2)}),
        e("OrientationType", 0x1CC6D24C, {c("prPortrait", 1), c("prLandscape", 2)}),
        e("PaperBinType", 0x1CC6D24D,
          {c("prUpper", 1), c("prLower", 2), c("prMiddle", 3), c("prManual", 4), c("prAuto", 7)}),
        // The values are the paper codes; the declaration order puts EnvC5 (28) after EnvC4 (30).
        e("PaperSizeType", 0x1CC6D24E,
          {c("prPRPSLetter", 1),         c("prPRPSLetterSmall", 2),      c("prPRPSTabloid", 3),
           c("prPRPSLedger", 4),         c("prPRPSLegal", 5),            c("prPRPSStatement", 6),
           c("prPRPSExecutive", 7),      c("prPRPSA3", 8),               c("prPRPSA4", 9),
           c("prPRPSA4Small", 10),       c("prPRPSA5", 11),              c("prPRPSB4", 12),
           c("prPRPSB5", 13),            c("prPRPSFolio", 14),           c("prPRPSQuarto", 15),
           c("prPRPS10x14", 16),         c("prPRPS11x17", 17),           c("prPRPSNote", 18),
           c("prPRPSEnv9", 19),          c("prPRPSEnv10", 20),           c("prPRPSEnv11", 21),
           c("prPRPSEnv12", 22),         c("prPRPSEnv14", 23),           c("prPRPSCSheet", 24),
           c("prPRPSDSheet", 25),        c("prPRPSESheet", 26),          c("prPRPSEnvDL", 27),
           c("prPRPSEnvC3", 29),         c("prPRPSEnvC4", 30),           c("prPRPSEnvC5", 28),
           c("prPRPSEnvC6", 31),         c("prPRPSEnvC65", 32),          c("prPRPSEnvB4", 33),
           c("prPRPSEnvB5", 34),         c("prPRPSEnvB6", 35),           c("prPRPSEnvItaly", 36),
           c("prPRPSEnvMonarch", 37),    c("prPRPSEnvPersonal", 38),     c("prPRPSFanfoldUS", 39),
           c("prPRPSFanfoldStdGerman", 40), c("prPRPSFanfoldLglGerman", 41)}),
        e("OutputType", 0x1CC6D24F,
          {c("PREVIEW_PRINTER", 0), c("PREVIEW_SCREEN", 1), c("PREVIEW_STRUCTURED", 2), c("PREVIEW_TEXTFILE", 3),
           c("PREVIEW_HTMLFILE", 4), c("PREVIEW_PRINTER_DIALOG", 5)}),
        e("DrawStyleType", 0x1CC6D250,
          {c("prSolid", 0), c("prDash", 1), c("prDot", 2), c("prDash_Dot", 3), c("prDash_Dot_Dot", 4),
           c("prInvisible", 5), c("prInside_Solid", 6), c("prUnchanged", 7)}),
        e("ALIGN", 0x1CC6D251, {c("prLeft", 0), c("prRight", 1), c("prCenter", 2)}),
        e("ALIGNVERT", 0x1CC6D252, {c("prTop", 0), c("prBottom", 1)}),
        e("COLTYPE", 0x1CC6D253, {c("prString", 0), c("prNumeric", 1), c("prDate", 2)}),
        e("CALCULATIONTYPE", 0x1CC6D254,
          {c("prCount", 0), c("prSum", 1), c("prMin", 2), c("prMax", 3), c("prAvg", 4)}),
    };
}

InterfaceDesc defaultInterface()
{
    const TypeRef i2 = AutoType::I2, i4 = AutoType::I4, r4 = AutoType::R4, r8 = AutoType::R8;
    const TypeRef boolean = AutoType::Bool, bstr = AutoType::Bstr, date = AutoType::Date;
    const TypeRef variant = AutoType::Variant, color = AutoType::Color;
    auto en = [](const char* name) { return TypeRef::enumeration(QString::fromLatin1(name)); };
    auto p = [](const char* name, TypeRef type) { return param(QString::fromLatin1(name), std::move(type)); };
    auto opt = [](const char* name, TypeRef type) { return optionalParam(QString::fromLatin1(name), std::move(type)); };
    auto optDef = [](const char* name, TypeRef type, Variant value) {
        return optionalParam(QString::fromLatin1(name), std::move(type), std::move(value));
    };
    auto m = [](const char* name, DISPID id, std::vector<ParamDesc> params = {}, TypeRef result = {},
                uint8_t flags = NoFlags) { return method(QString::fromLatin1(name), id, std::move(params), result, flags); };
    const uint8_t rw = AccessGet | AccessLet;
    // A read-write property whose let takes its value by reference, or by value.
    auto prop = [rw](const char* name, DISPID id, TypeRef type, uint8_t flags = NoFlags) {
        return property(QString::fromLatin1(name), id, std::move(type), rw, flags);
    };
    auto propByVal = [rw](const char* name, DISPID id, TypeRef type, uint8_t flags = NoFlags) {
        return property(QString::fromLatin1(name), id, std::move(type), rw, uint8_t(flags | LetByVal));
    };
    auto readOnly = [](const char* name, DISPID id, TypeRef type, std::vector<ParamDesc> index = {}) {
        return property(QString::fromLatin1(name), id, std::move(type), AccessGet, NoFlags, std::move(index));
    };

    InterfaceDesc i;
    i.name = QStringLiteral("_PrintPreview");
    i.iid = IID__PrintPreview;
    i.dual = true;
    i.hidden = true;
    i.nonExtensible = true;
    i.members = {
        m("LoadTextFile", idLoadTextFile, {p("sInputFile", bstr)}),
        m("LoadTextFileCharNewPage", idLoadTextFileCharNewPage, {p("sInputFile", bstr), p("sCharNewPage", bstr)}),
        prop("CurrentX", idCurrentX, i2),
        prop("CurrentY", idCurrentY, i2),
        prop("DrawWidth", idDrawWidth, i2),
        prop("DrawStyle", idDrawStyle, en("DrawStyleType")),
        prop("FontBold", idFontBold, boolean),
        prop("FontItalic", idFontItalic, boolean),
        prop("FontSize", idFontSize, r4),
        prop("FontStrikethru", idFontStrikethru, boolean),
        prop("FontUnderline", idFontUnderline, boolean),
        prop("Orientation", idOrientation, en("OrientationType")),
        prop("TextRotation", idTextRotation, i2),
        prop("Page", idPage, i2),
        prop("OutputFile", idOutputFile, bstr),
        prop("Output", idOutput, en("OutputType")),
        prop("Text", idText, bstr),
        m("EndDocument", idEndDocument, {opt("vOutput", variant), opt("vPaperBin", variant)}),
        m("NewPages", idNewPages, {opt("vPaperBin", variant)}),
        m("TraceLine", idTraceLine,
          {p("nDebutX", i2), p("nDebutY", i2), p("nFinX", i2), p("nFinY", i2), opt("vColor", variant),
           opt("vStyle", variant)}),
        m("TracePSet", idTracePSet, {p("nX", i2), p("nY", i2), opt("vColor", variant)}),
        m("TraceCircle", idTraceCircle,
          {p("nX", i2), p("nY", i2), p("sRadius", r4), opt("vColor", variant), opt("vStart", variant),
           opt("vEnd", variant), opt("vAspect", variant)}),
        m("Preview", idPreview, {opt("vNewValue", variant)}),
        m("PreviewAlign", idPreviewAlign, {opt("vNewValue", variant), opt("vAlign", en("ALIGN"))}),
        m("LoadStructured", idLoadStructured, {p("sInputFile", bstr)}),
        m("LoadStructuredAppend", idLoadStructuredAppend, {p("sInputFile", bstr), p("nPage", i2)}),
        m("KillDoc", idKillDoc),
        m("About", idAbout),
        prop("WindowState", idWindowState, en("WindowStateType")),
        m("SetLanguageEnglish", idSetLanguageEnglish),
        m("SetLanguageFrench", idSetLanguageFrench),
        m("SetLanguageSpanish", idSetLanguageSpanish),
        m("SetLanguageGerman", idSetLanguageGerman),
        m("SetLanguageDutch", idSetLanguageDutch),
        m("SetLanguageItalian", idSetLanguageItalian),
        m("SetLanguageDanish", idSetLanguageDanish),
        m("SetLanguagePortuguese", idSetLanguagePortuguese),
        m("SetLanguageHungarian", idSetLanguageHungarian),
        m("SetLanguageTurkish", idSetLanguageTurkish),
        prop("PaperBin", idPaperBin, en("PaperBinType")),
        prop("PaperSize", idPaperSize, en("PaperSizeType")),
        readOnly("TwipsPerPixelX", idTwipsPerPixelX, i4),
        readOnly("TwipsPerPixelY", idTwipsPerPixelY, i4),
        readOnly("TextHeightPreview", idTextHeightPreview, i4, {p("sText", bstr)}),
        readOnly("TextWidthPreview", idTextWidthPreview, i4, {p("sText", bstr)}),
        readOnly("Height", idHeight, i4),
        readOnly("Width", idWidth, i4),
        readOnly("CurrentPage", idCurrentPage, i4),
        m("Count", idCount, {}, i4),
        m("PreviewBMP", idPreviewBMP, {p("szBMPFile", bstr)}),
        prop("FontName", idFontName, bstr),
        property(QStringLiteral("Font"), idFont, AutoType::Font, AccessGet | AccessSet),
        propByVal("BackColor", idBackColor, color),
        propByVal("ForeColor", idForeColor, color),
        m("Report_AddColumns", idReport_AddColumns,
          {p("sHeader", bstr), optDef("sFormat", bstr, Variant(QString())), opt("nColType", en("COLTYPE")),
           optDef("bVisible", boolean, Variant(true)), optDef("nAlign", en("ALIGN"), Variant(int32_t(0)))}),
        m("Report_AddData", idReport_AddData, {paramArray(QStringLiteral("vData"))}),
        m("Report_PreviewReport", idReport_PreviewReport),
        propByVal("AppName", idAppName, bstr),
        propByVal("ReportTitle", idReportTitle, bstr),
        propByVal("ShowDate", idShowDate, boolean),
        propByVal("ShowPage", idShowPage, boolean),
        propByVal("ReportDate", idReportDate, date),
        propByVal("ReportLines", idReportLines, boolean),
        propByVal("SpaceBetweenColumns", idSpaceBetweenColumns, i2),
        m("DrawCheckBox", idDrawCheckBox,
          {p("nX", i2), p("nY", i2), p("nWidth", i2), p("nHeight", i2), optDef("bValue", boolean, Variant(false)),
           optDef("b3D", boolean, Variant(true))}),
        m("DrawRadio", idDrawRadio, {p("nX", i2), p("nY", i2), p("dWidth", r8), optDef("bValue", boolean, Variant(false))}),
        m("DrawPageBorder", idDrawPageBorder),
        m("DrawPicture", idDrawPicture, {p("sPicture", bstr), p("nX", i2), p("nY", i2)}),
        m("PrintPageNumber", idPrintPageNumber, {p("vAlignVert", en("ALIGNVERT")), p("vAlignHoriz", en("ALIGN"))}),
        m("Report_AddSort", idReport_AddSort, {p("nColumn", i2)}),
        m("Report_OrderSort", idReport_OrderSort, {p("bAscending", boolean)}),
        m("Report_AddCalculation", idReport_AddCalculation,
          {p("nColumn", i2), p("nColumnSort", i2), p("nCalculationType", en("CALCULATIONTYPE"))}),
        propByVal("ShowHidePrintButton", idShowHidePrintButton, boolean),
        propByVal("ShowHideFindButton", idShowHideFindButton, boolean),
        propByVal("ShowHideZoomButton", idShowHideZoomButton, boolean),
        propByVal("ShowToolbar", idShowToolbar, boolean),
        m("AddStyle", idAddStyle,
          {p("sStyleName", bstr), p("sFontName", bstr), p("dFontSize", r4),
           optDef("bFontBold", boolean, Variant(false)), optDef("bFontUnderline", boolean, Variant(false)),
           optDef("bFontItalic", boolean, Variant(false)), optDef("nForeColor", color, Variant(int32_t(0))),
           optDef("nBackColor", color, Variant(int32_t(0xFFFFFF)))}),
        m("ApplyStyle", idApplyStyle, {p("sStyleName", bstr)}),
        m("GetStyle", idGetStyle, {p("sStyleName", bstr)}, bstr),
        m("GetAllStyles", idGetAllStyles, {}, bstr),
        m("Report_Query", idReport_Query, {p("DB", TypeRef::object(QStringLiteral("Database"))), p("sQuery", bstr)}),
        propByVal("WordWrap", idWordWrap, boolean),
        m("Version", idVersion, {}, bstr),
        m("MarginWidth", idMarginWidth, {}, i4),
        m("MarginHeight", idMarginHeight, {}, i4),
        propByVal("TotalPages", idTotalPages, i4, NonBrowsable),
        propByVal("Zoom", idZoom, i2),
        propByVal("ShowBoxHeader", idShowBoxHeader, boolean),
        propByVal("EnableSaveFileOption", idEnableSaveFileOption, boolean),
        propByVal("ShowColumNameUnderLine", idShowColumNameUnderLine, boolean),
        propByVal("Caption", idCaption, bstr),
        propByVal("ModifyInterfaceText", idModifyInterfaceText, boolean),
        m("GetInterfaceText", idGetInterfaceText, {p("nTextID", i4)}, bstr),
        m("SetInterfaceText", idSetInterfaceText, {p("nTextID", i4), p("sTextID", bstr)}),
        propByVal("UseGradientTitleBar", idUseGradientTitleBar, boolean),
        m("GridPreview", idGridPreview, {p("grdGrid", AutoType::Dispatch)}),
        m("DBGridPreview", idDBGridPreview, {p("grdGrid", AutoType::Dispatch)}),
        m("MSFlexGridPreview", idMSFlexGridPreview, {p("grdGrid", AutoType::Dispatch)}),
        propByVal("PrintCopies", idPrintCopies, i2),
        propByVal("Charset", idCharset, i2),
        propByVal("PreviewModal", idPreviewModal, boolean),
        propByVal("ShowHideIconStatusbar", idShowHideIconStatusbar, boolean),
        propByVal("ZoomCursor", idZoomCursor, boolean),
        propByVal("ToolbarIE4", idToolbarIE4, boolean),
        propByVal("PrintQuality", idPrintQuality, en("PrintQualityType")),
        propByVal("ColorMode", idColorMode, en("ColorModeType")),
        readOnly("DeviceName", idDeviceName, bstr),
        readOnly("DriverName", idDriverName, bstr),
        readOnly("Port", idPort, bstr),
        propByVal("AllowDialogPrinter", idAllowDialogPrinter, boolean),
        propByVal("ShowCustomButton", idShowCustomButton, boolean),
        m("GenerateCustomButton", idGenerateCustomButton, {}, {}, Hidden),
    };
    return i;
}

InterfaceDesc eventInterface()
{
    InterfaceDesc e;
    e.name = QStringLiteral("__PrintPreview");
    e.iid = DIID___PrintPreview;
    e.dual = false;
    e.members = {method(QStringLiteral("CustomButton"), idCustomButton)};
    return e;
}

} // namespace

const TypeLibDesc& typeLib()
{
    static const TypeLibDesc lib = [] {
        TypeLibDesc l;
        l.name = kLibraryName;
        l.libid = LIBID_Vellumark;
        l.majorVersion = kMajorVersion;
        l.minorVersion = kMinorVersion;
        l.lcid = kLocale;
        l.control = true;
        l.help = QStringLiteral("Print preview and report control");
        l.enums = enumerations();
        l.interfaces = {defaultInterface(), eventInterface()};
        CoClassDesc c;
        c.name = kClassName;
        c.clsid = CLSID_PrintPreview;
        c.defaultInterface = QStringLiteral("_PrintPreview");
        c.sourceInterface = QStringLiteral("__PrintPreview");
        c.control = true;
        c.help = QStringLiteral("Print preview control");
        l.classes = {c};
        return l;
    }();
    return lib;
}

const InterfaceDesc& printPreviewInterface()
{
    return typeLib().interfaces[0];
}

const InterfaceDesc& printPreviewEvents()
{
    return typeLib().interfaces[1];
}

QString interfaceDefinition()
{
    return writeIdl(typeLib());
}

} // namespace Vellumark
