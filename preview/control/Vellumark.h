#pragma once
// The type library of the control library: the COM identities, the dispatch identifiers of the
// default interface `_PrintPreview`, and the one table that describes the interface, its event
// interface `__PrintPreview`, the public enumerations and the control class. The table drives
// GetIDsOfNames and Invoke of the control and the interface definition file
// preview/resources/Vellumark.idl.
//
// Hosts bind by dispatch identifier, so every identifier below is fixed: properties count down from
// 0x6803003C in declaration order, methods up from 0x60030041, and About and Font carry the standard
// identifiers.
#include "platform/com/Dispatch.h"
#include "platform/com/TypeInfo.h"

#include <QString>

namespace Vellumark {

using platform::com::DISPID;
using platform::com::GUID;

inline constexpr GUID LIBID_Vellumark = {0x1CC6D203, 0x061F, 0x11D3, {0x84, 0x7E, 0x00, 0x80, 0xC7, 0x95, 0x1E, 0x9F}};
inline constexpr GUID CLSID_PrintPreview = {0x1CC6D207, 0x061F, 0x11D3, {0x84, 0x7E, 0x00, 0x80, 0xC7, 0x95, 0x1E, 0x9F}};
inline constexpr GUID IID__PrintPreview = {0x1CC6D248, 0x061F, 0x11D3, {0x84, 0x7E, 0x00, 0x80, 0xC7, 0x95, 0x1E, 0x9F}};
inline constexpr GUID DIID___PrintPreview = {0x1CC6D255, 0x061F, 0x11D3, {0x84, 0x7E, 0x00, 0x80, 0xC7, 0x95, 0x1E, 0x9F}};

inline constexpr uint16_t kMajorVersion = 2;
inline constexpr uint16_t kMinorVersion = 0;
inline constexpr uint32_t kLocale = 0x409;

inline const QString kProgId = QStringLiteral("Vellumark.PrintPreview");
inline const QString kLibraryName = QStringLiteral("Vellumark");
inline const QString kClassName = QStringLiteral("PrintPreview");

// The default interface of the control.
struct _PrintPreview : platform::com::IDispatch {
    static constexpr GUID IID = IID__PrintPreview;
    using Base = platform::com::IDispatch;
};

// Dispatch identifiers of `_PrintPreview`, in declaration order.
enum : DISPID {
    idLoadTextFile = 0x60030041,
    idLoadTextFileCharNewPage = 0x60030042,
    idCurrentX = 0x6803003C,
    idCurrentY = 0x6803003B,
    idDrawWidth = 0x6803003A,
    idDrawStyle = 0x68030039,
    idFontBold = 0x68030038,
    idFontItalic = 0x68030037,
    idFontSize = 0x68030036,
    idFontStrikethru = 0x68030035,
    idFontUnderline = 0x68030034,
    idOrientation = 0x68030033,
    idTextRotation = 0x68030032,
    idPage = 0x68030031,
    idOutputFile = 0x68030030,
    idOutput = 0x6803002F,
    idText = 0x6803002E,
    idEndDocument = 0x60030043,
    idNewPages = 0x60030044,
    idTraceLine = 0x60030045,
    idTracePSet = 0x60030046,
    idTraceCircle = 0x60030047,
    idPreview = 0x60030048,
    idPreviewAlign = 0x60030049,
    idLoadStructured = 0x6003004A,
    idLoadStructuredAppend = 0x6003004B,
    idKillDoc = 0x6003004C,
    idAbout = -552,
    idWindowState = 0x6803002D,
    idSetLanguageEnglish = 0x6003004D,
    idSetLanguageFrench = 0x6003004E,
    idSetLanguageSpanish = 0x6003004F,
    idSetLanguageGerman = 0x60030050,
    idSetLanguageDutch = 0x60030051,
    idSetLanguageItalian = 0x60030052,
    idSetLanguageDanish = 0x60030053,
    idSetLanguagePortuguese = 0x60030054,
    idSetLanguageHungarian = 0x60030055,
    idSetLanguageTurkish = 0x60030056,
    idPaperBin = 0x6803002C,
    idPaperSize = 0x6803002B,
    idTwipsPerPixelX = 0x6803002A,
    idTwipsPerPixelY = 0x68030029,
    idTextHeightPreview = 0x68030028,
    idTextWidthPreview = 0x68030027,
    idHeight = 0x68030026,
    idWidth = 0x68030025,
    idCurrentPage = 0x68030024,
    idCount = 0x60030057,
    idPreviewBMP = 0x60030058,
    idFontName = 0x68030023,
    idFont = -512,
    idBackColor = 0x68030022,
    idForeColor = 0x68030021,
    idReport_AddColumns = 0x6003005C,
    idReport_AddData = 0x6003005D,
    idReport_PreviewReport = 0x6003005E,
    idAppName = 0x68030020,
    idReportTitle = 0x6803001F,
    idShowDate = 0x6803001E,
    idShowPage = 0x6803001D,
    idReportDate = 0x6803001C,
    idReportLines = 0x6803001B,
    idSpaceBetweenColumns = 0x6803001A,
    idDrawCheckBox = 0x6003005F,
    idDrawRadio = 0x60030060,
    idDrawPageBorder = 0x60030061,
    idDrawPicture = 0x60030062,
    idPrintPageNumber = 0x60030063,
    idReport_AddSort = 0x60030064,
    idReport_OrderSort = 0x60030065,
    idReport_AddCalculation = 0x60030066,
    idShowHidePrintButton = 0x68030019,
    idShowHideFindButton = 0x68030018,
    idShowHideZoomButton = 0x68030017,
    idShowToolbar = 0x68030016,
    idAddStyle = 0x60030067,
    idApplyStyle = 0x60030068,
    idGetStyle = 0x60030069,
    idGetAllStyles = 0x6003006A,
    idReport_Query = 0x6003006B,
    idWordWrap = 0x68030015,
    idVersion = 0x6003006C,
    idMarginWidth = 0x6003006D,
    idMarginHeight = 0x6003006E,
    idTotalPages = 0x68030014,
    idZoom = 0x68030013,
    idShowBoxHeader = 0x68030012,
    idEnableSaveFileOption = 0x68030011,
    idShowColumNameUnderLine = 0x68030010,
    idCaption = 0x6803000F,
    idModifyInterfaceText = 0x6803000E,
    idGetInterfaceText = 0x6003006F,
    idSetInterfaceText = 0x60030070,
    idUseGradientTitleBar = 0x6803000D,
    idGridPreview = 0x60030071,
    idDBGridPreview = 0x60030072,
    idMSFlexGridPreview = 0x60030073,
    idPrintCopies = 0x6803000C,
    idCharset = 0x6803000B,
    idPreviewModal = 0x6803000A,
    idShowHideIconStatusbar = 0x68030009,
    idZoomCursor = 0x68030008,
    idToolbarIE4 = 0x68030007,
    idPrintQuality = 0x68030006,
    idColorMode = 0x68030005,
    idDeviceName = 0x68030004,
    idDriverName = 0x68030003,
    idPort = 0x68030002,
    idAllowDialogPrinter = 0x68030001,
    idShowCustomButton = 0x68030000,
    idGenerateCustomButton = 0x60030075,
};

// The event of `__PrintPreview`.
enum : DISPID { idCustomButton = 1 };

// The whole type library; its interfaces are `_PrintPreview` and `__PrintPreview`, in that order.
const platform::com::TypeLibDesc& typeLib();
const platform::com::InterfaceDesc& printPreviewInterface();
const platform::com::InterfaceDesc& printPreviewEvents();

// The interface definition text of the type library (what preview/resources/Vellumark.idl holds).
QString interfaceDefinition();

} // namespace Vellumark
