// The output mode PREVIEW_PRINTER_DIALOG: the preview window's print command, which opens the print
// setup dialog with its orientation preset from the document. The document is kept; the dialog's Ok
// prints or saves it.
#include "preview/engine/clsvPreview.h"

#include "preview/window/frmPreview.h"

void clsvPreview::ShowPrintDialog()
{
    frmPreview::instance().cmdPrint_Click();
}
