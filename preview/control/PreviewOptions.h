#pragma once
// The options that the control's properties set for the whole process: the preview window's title,
// toolbar and buttons, the print dialog's choices, the report page header, and the persisted
// printer copies. One set per process, shared by every control instance: the last instance that
// initialises, or the last setter call, decides a value. (Word wrap, modality, zoom and the printer
// character set are document settings and live with the engine, in PreviewGlobals.)
#include "platform/runtime/OleDate.h"

#include <QString>
#include <cstdint>

namespace platform::forms {
class Form;
}

namespace PreviewOptions {

// Preview window.
inline QString sPreviewCaption = QStringLiteral("Print Preview");
inline bool bShowToolbar = true;
inline bool bShowHidePrintButton = true;
inline bool bShowHideFindButton = true;
inline bool bShowHideZoomButton = true;
inline bool bShowHideIconStatusbar = true;
inline bool bShowCustomButton = false;
inline bool bZoomCursor = true;
inline bool bToolbarIE4 = true;
inline bool bUseGradientTitleBar = true;

// Print setup dialog.
inline bool bAllowDialogPrinter = true;
inline bool bEnableSaveFileOption = true;
inline int16_t nPrintCopies = 1;

// Report page header and columns.
inline QString sAppName;
inline QString sReportTitle;
inline bool bShowDate = true;
inline bool bShowPage = true;
inline platform::runtime::OleDate dReportDate;   // set to the day by InitProperties or ReadProperties
inline bool bReportLines = false;
inline int16_t nSpaceBetweenColumns = 1;

// The window steps of the button and toolbar options: they bring the preview window's controls in
// line with the current flags, reaching each control by its name on the window given (a name the
// window does not carry is left alone). The window applies the same flags again whenever it is
// loaded or activated, so what is in force when a preview is shown decides what the user sees.
//
// The print button `cmdPrint` shows, and the toolbar button keyed "Print" is enabled, when
// bShowHidePrintButton is set; a failing step is skipped.
void ApplyPrintButton(platform::forms::Form& window);
// The find button `cmdFind` and the toolbar button "Find", by bShowHideFindButton; as above.
void ApplyFindButton(platform::forms::Form& window);
// The zoom buttons `cmdZoom` and `cmdUnZoom` and the toolbar buttons "Zoom" and "UnZoom", by
// bShowHideZoomButton; as above.
void ApplyZoomButtons(platform::forms::Form& window);
// The top toolbar `TopToolbar` shows when bShowToolbar is set, the bottom button panel `Toolbar`
// when it is not. A failure returns to the caller.
void ApplyToolbarChoice(platform::forms::Form& window);
// The custom buttons of the top toolbar (keys "CUSTOM" and "CUSTOM2") shown by bShowCustomButton; a
// toolbar without them raises its error (35601).
void ApplyCustomButtons(platform::forms::Form& window);

} // namespace PreviewOptions
