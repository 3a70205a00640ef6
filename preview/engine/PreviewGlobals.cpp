#include "preview/engine/PreviewGlobals.h"

#include "preview/engine/clsvPreview.h"

namespace PreviewGlobals {

PreviewLineCollection& colPreviewLines()
{
    static PreviewLineCollection lines;
    return lines;
}

void releasePreviewLines()
{
    colPreviewLines().Clear();
}

namespace {
// Lives as long as the process: its Class_Terminate would reach the printer and the preview window,
// which are already gone while statics are destroyed.
clsvPreview*& document()
{
    static clsvPreview* d = nullptr;
    return d;
}
} // namespace

clsvPreview& vPreview()
{
    if (!document())
        document() = new clsvPreview;
    return *document();
}

void resetState()
{
    delete document();
    document() = nullptr;
    releasePreviewLines();
    nMarginWidth = 0;
    nMarginHeight = 0;
    nLastPage = 0;
    nPrintPaperBin = -1;
    nFoundLine = -1;
    bWordWrap = false;
    bPreviewModal = true;
    nZoom = -1;
    nCharset = 0;
    sCharNewPage.clear();
}

} // namespace PreviewGlobals
