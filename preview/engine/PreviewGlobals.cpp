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

clsvPreview& vPreview()
{
    // Lives as long as the process: its Class_Terminate would reach the printer and the preview
    // window, which are already gone while statics are destroyed.
    static clsvPreview* document = new clsvPreview;
    return *document;
}

} // namespace PreviewGlobals
