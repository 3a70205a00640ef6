// The outputs of EndDocument that are not built yet. Each does nothing at all, so a document ended
// in one of these modes is neither shown, printed nor written, and it is not cleared either: nothing
// claims an output that did not happen. Each routine moves to its own file with its output.
#include "preview/engine/clsvPreview.h"

// The preview window's print command, which opens the print-setup dialog.
void clsvPreview::ShowPrintDialog()
{
}
