#pragma once
// The document settings of the library: one set per process, shared by the engine, the control and
// the preview window, with the recorded document itself and the one engine object `vPreview`.
#include "preview/engine/PreviewLineCollection.h"
#include "preview/engine/clsPreviewLine.h"

#include <QString>
#include <cstdint>

class clsvPreview;

namespace PreviewGlobals {

// The recorded document: every page's records in recording order, keyed "page/count", with an index
// of the records by page.
using ::PreviewLineCollection;

// Created empty on first use. KillDoc empties it; the object itself stays, so a loop that walks it
// while pending window events run simply ends when the document is cleared underneath it. Such a loop
// should hold each record by value (a clsPreviewLinePtr), not by reference into the collection.
PreviewLineCollection& colPreviewLines();
// Drops every record (KillDoc).
void releasePreviewLines();

// The one document of the process, created on first use.
clsvPreview& vPreview();

// Back to the state of a process that has not used the library yet: the document is ended
// (Class_Terminate) and dropped, and the settings below take their first values again.
void resetState();

inline int16_t nMarginWidth = 0;   // total non-printable width of the sheet, twips (both sides)
inline int16_t nMarginHeight = 0;  // total non-printable height of the sheet, twips
inline int16_t nLastPage = 0;      // 0-based index of the last page
inline int16_t nPrintPaperBin = -1; // paper bin of the whole print, -1 none
inline int32_t nFoundLine = -1;    // nCount of the record the find dialog highlights, -1 none
inline bool bWordWrap = false;     // Preview cuts texts that do not fit
inline bool bPreviewModal = true;  // the preview window is shown modally (the control's default)
inline int16_t nZoom = -1;         // initial zoom percent of the preview window, -1 none
inline int16_t nCharset = 0;       // character set of the printer font
inline QString sCharNewPage;       // page-break marker of the text-file loader, empty none

} // namespace PreviewGlobals
