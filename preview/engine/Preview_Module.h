#pragma once
// The small routines that the library's windows, document engine and report generator share: key
// filters, text padding and replacement, a centimetre conversion, the OEM-to-ANSI conversion,
// opening a file or address with the desktop, window stacking and redraw locking, a picture painted
// on the printer, the preview window's cursor reset, the replacement list of the interface texts and
// the list of named styles.
#include "platform/runtime/Collection.h"
#include "preview/engine/clsStyles.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstdint>
#include <functional>

namespace platform::forms {
class Form;
class ListControl;
class Picture;
} // namespace platform::forms

namespace Preview_Module {

// ---- interface texts ------------------------------------------------------------------------------

// The replacement list of the interface texts: the texts keyed "ID" and the entry number (string
// number + language base). Process-wide, created on first use.
platform::runtime::Collection<QString>& colInterfaceTexts();

// Fills colInterfaceTexts from the string table for the current language, trimmed; does nothing when
// the list already holds any item. Numbers without an entry are left out.
void LoadInterfaceTexts();

// ---- named styles (Preview_Module_Styles.cpp) -----------------------------------------------------

// The named styles of the process, keyed by the style name in upper case, in the order in which they
// were first added. Created empty on first use.
platform::runtime::Collection<clsStyles>& colStyles();
// Drops every style, the host's and the predefined ones alike (a control's Terminate).
void DropStyles();
// Adds the six predefined styles "Normal" and "Heading1" to "Heading5"; a name already in the list
// keeps the values it has.
void CreateDefaultStyles();

// Empties the interface texts and the named styles, as in a process that has not used them yet.
void resetState();

// ---- key filters ----------------------------------------------------------------------------------

// Cancels (sets to 0) every key but Backspace and the digits.
void OnlyDigitsKey(int16_t& KeyAscii);
// As OnlyDigitsKey, also keeping "," and "-".
void PageRangeKey(int16_t& KeyAscii);

// ---- lists ---------------------------------------------------------------------------------------

// Clears the box's selection, then selects and returns the first item that begins with sText (case
// included); -1 and no selection when sText is empty or no item begins with it.
int16_t SelectListPrefix(platform::forms::ListControl& box, const QString& sText);
// As SelectListPrefix, leaving the selection as it is.
int16_t FindListPrefix(const platform::forms::ListControl& box, const QString& sText);
// Index of the first item whose item data is nData; -1 when none.
int16_t FindListItemData(const platform::forms::ListControl& box, int32_t nData);

// ---- windows --------------------------------------------------------------------------------------

// Stores the window's Left and Top (twips) in the settings store: application "PrintPreview", section
// "PreviewPosition", keys "Left" and "Top". Failures are ignored.
void SavePreviewPosition(platform::forms::Form& frm);

// Places the window at the top of the z-order without moving or sizing it; the flag changes nothing.
void BringWindowToTop(platform::forms::Form& frm, bool bFlag);
// bFlag True ends the redraw lock, whichever window holds it, and repaints this window; False locks
// this window's redraw, which does nothing while another window holds the lock.
void LockWindowRedraw(platform::forms::Form& frm, bool bFlag);
// Makes the window topmost (bFlag True) or not; afterwards bFlag tells whether that succeeded.
void SetTopMost(platform::forms::Form& frm, bool& bFlag);

// Returns the preview window's mouse pointer to the default when that window (hWnd) is the active
// window and the mouse is over none of its page canvas and zoom pictures. Failures are ignored.
void ResetZoomCursor(int64_t hWnd);

// ---- the printer ----------------------------------------------------------------------------------

// Paints the picture on the printer's page with its top-left corner at (x, y) twips, at its natural
// size. Failures (no printer, an empty picture, a printer error) are ignored.
void PrinterPaintPicture(const platform::forms::Picture& picture, int16_t x, int16_t y);

// ---- numbers and texts ----------------------------------------------------------------------------

// Centimetres in twips, rounded down; 0 when the result does not fit in 16 bits.
int16_t cmToTwips(double dCentimeters);

// Left-aligned in exactly n characters: trailing blanks removed, filled or cut at the right.
QString PadRight(const QString& sText, int32_t n);
// Right-aligned in exactly n characters: surrounding blanks removed, filled or cut at the left.
QString AlignRight(const QString& sText, int32_t n);
// As AlignRight, filled with the first character of sFill ("0" zero-pads numbers). An empty fill or a
// negative width is error 5.
QString AlignRightFill(const QString& sText, int32_t n, const QString& sFill);
// The text n times; empty when n < 1.
QString RepeatString(const QString& sText, int32_t n);

// Replaces occurrences of sFind in sText from the 1-based position nStart, at most nCount of them
// (-1 for all); replaced text is never searched again. nCompare: 0 binary, 1 without regard to case.
// An empty find text changes nothing. A start below 1 or another comparison mode is error 5.
QString ReplaceText(const QString& sText, const QString& sFind, const QString& sReplace, int32_t nStart,
                    int32_t nCount, int32_t nCompare);

// The text's characters taken as bytes of the OEM code page (437) and converted to the ANSI code page:
// letters and signs that ANSI has are kept, line drawing becomes "-", "=", "|" and "+", shades and
// blocks "#", and the Greek and mathematical signs their nearest ANSI letter or sign.
QString OemToAnsi(const QString& sText);

// ---- the desktop ----------------------------------------------------------------------------------

// Opens a file or address with the desktop, or starts a program. Returns True on success; on failure
// returns False and leaves the reason in Err (number, description, source "Preview.GShell").
bool ShellOpen(const QString& sFile, int32_t nShowCmd, const QString& sParameters, const QString& sFolder,
               const QString& sVerb, int32_t hWndOwner);

// What ShellOpen hands to the desktop once it has checked its arguments: an address or document to
// open (url), or a program to start with its arguments in a folder.
struct ShellLaunch {
    QUrl url;                // a document or address to open; empty when a program is started
    QString program;         // a program to start; empty when url is set
    QStringList arguments;
    QString folder;
    QString verb;
    int32_t showCommand = 1;
};
// The function that performs a launch and tells whether the desktop accepted it. The default opens
// documents and addresses with the desktop's handler and starts programs detached. Tests replace it so
// that nothing is launched. Returns the previous launcher.
using ShellLauncher = std::function<bool(const ShellLaunch&)>;
ShellLauncher setShellLauncher(ShellLauncher launcher);

} // namespace Preview_Module
