#pragma once
// The printed plan: lays one profile of the profiles document out as a month-by-creditor payment table
// on the preview control that the main window hosts, and shows it in the control's modal preview
// window, from which the user can print it.
//
// The control is reached only late-bound, by the dispatch identifiers of its interface below; only
// numbers and texts cross, and the control owns the recorded document and the preview window. Nothing of
// the layout is kept once the preview has closed: every showing lays the plan out anew.
//
// Layout (inches; the pen positions sent are twips, 1440 to the inch): each band of the table holds up
// to `cols` one-inch month columns beside the creditor names, framed from x = 0.75; the month names stand
// in the row above the frame, creditor j in row j + 1, each amount right-aligned 0.1 inch inside its
// column, bold in the month that pays the creditor off. Bands follow each other 1/3 inch apart while
// they fit on the page; a band that does not fit starts a new page under a new title.
#include "platform/com/Control.h"
#include "platform/com/Dispatch.h"
#include "platform/xml/DOMDocument.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace modPrint {

// Dispatch identifiers of the preview control's members that the printed plan calls.
namespace dispid {
using platform::com::DISPID;
inline constexpr DISPID AllowDialogPrinter = 0x68030001;
inline constexpr DISPID ColorMode = 0x68030005;
inline constexpr DISPID EnableSaveFileOption = 0x68030011;
inline constexpr DISPID PreviewModal = 0x6803000A;
inline constexpr DISPID UseGradientTitleBar = 0x6803000D;
inline constexpr DISPID Orientation = 0x68030033;
inline constexpr DISPID Output = 0x6803002F;
inline constexpr DISPID SetLanguageEnglish = 0x6003004D;
inline constexpr DISPID AddStyle = 0x60030067;
inline constexpr DISPID ApplyStyle = 0x60030068;
inline constexpr DISPID TextWidthPreview = 0x68030027;
inline constexpr DISPID TextHeightPreview = 0x68030028;
inline constexpr DISPID Width = 0x68030025;
inline constexpr DISPID MarginWidth = 0x6003006D;
inline constexpr DISPID NewPages = 0x60030044;
inline constexpr DISPID CurrentX = 0x6803003C;
inline constexpr DISPID CurrentY = 0x6803003B;
inline constexpr DISPID FontBold = 0x68030038;
inline constexpr DISPID FontSize = 0x68030036;
inline constexpr DISPID Preview = 0x60030048;
inline constexpr DISPID TraceLine = 0x60030045;
inline constexpr DISPID Height = 0x68030026;
inline constexpr DISPID WindowState = 0x6803002D;
inline constexpr DISPID EndDocument = 0x60030043;
inline constexpr DISPID KillDoc = 0x6003004C;
} // namespace dispid

inline const QString printPreviewProgId = QStringLiteral("Vellumark.PrintPreview");
inline const QString planTitle = QStringLiteral("Kestrane Pro - Your Personal Consolidation Plan");
inline const QString bodyStyle = QStringLiteral("Body");
inline const QString monthNameStyle = QStringLiteral("MonthName");

// The main window's side of the printed plan.
class PrintHost {
public:
    virtual ~PrintHost() = default;
    // The hosted preview control.
    virtual platform::com::IDispatch& PrintPreview1() = 0;
    // The main window's mouse pointer (11 hourglass, 0 default).
    virtual void setMousePointer(int16_t pointer) = 0;
    // Shows or hides the browser pane; it is hidden while the plan is laid out and shown.
    virtual void setPaneVisible(bool visible) = 0;
};

// PrintPreview1 as the main window carries it: created by ProgID through the class registry and loaded
// with the properties saved with the window (font "MS Sans Serif" 8.25, PaperBin, PaperSize, Orientation
// and WindowState 0). CreateObject's error 429 when the control library is not registered or cannot be
// loaded.
std::unique_ptr<platform::com::ControlHost> createPrintPreview1();

// Lays profile `profileNumber` (1 = the first scenario of `profiles`) out on the host's control and shows
// it in the modal preview window; returns once the user has closed that window. The pointer is busy and
// the browser pane hidden meanwhile; both are restored whatever happens. A failure (no profiles, no such
// profile, a plan whose values do not fit the page's coordinates) discards what was recorded of the plan
// and reaches the caller as the runtime's error.
void printPlan(PrintHost& host, const platform::xml::DOMDocument& plan, const platform::xml::DOMDocument& profiles,
               int16_t profileNumber = 1);

// The recording part of printPlan: the control's options, its styles and the whole payment table; the
// document is left open, not ended.
void layoutPlan(platform::com::IDispatch& PrintPreview1, const platform::xml::DOMDocument& plan,
                const platform::xml::DOMDocument& profiles, int16_t profileNumber = 1);

// The number of one-inch month columns of a band: the whole part of the printable width less the
// non-printable width (both in twips), the name column `nameWidth` (inches) and 1.5 inches, and at least
// one column, so that a page too narrow for any still shows every month, one to a band.
int32_t monthColumns(int32_t printableWidth, int32_t marginWidth, double nameWidth);

} // namespace modPrint
