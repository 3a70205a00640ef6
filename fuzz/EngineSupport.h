#pragma once
// The engine's side of the fuzz targets: a fresh document with the pen the tests start from, and the
// screen rendering of some of the pages a load produced.
#include "platform/printing/Printer.h"
#include "platform/runtime/Variant.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/clsvPreview.h"

#include <QSet>

namespace fuzz {

inline void freshDocument()
{
    clsvPreview& doc = PreviewGlobals::vPreview();
    doc.KillDoc();
    doc.Constructor();
    doc.setFontName(QStringLiteral("Arial"));
    doc.setFontSize(10);
}

// Renders the first `most` distinct pages of the document's records (and the last one) on the canvas.
inline void renderSomePages(int most = 3)
{
    clsvPreview& doc = PreviewGlobals::vPreview();
    auto& lines = PreviewGlobals::colPreviewLines();
    QSet<int16_t> pages;
    for (int32_t i = 1; i <= lines.Count() && pages.size() < most; ++i)
        pages.insert(lines.Item(i)->nPage);
    pages.insert(PreviewGlobals::nLastPage);
    for (int16_t p : pages)
        doc.Screen_Collection(true, p, platform::runtime::Variant(false));
}

} // namespace fuzz
