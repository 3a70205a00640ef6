#pragma once
// The documents the engine benchmarks record.
#include "platform/runtime/Variant.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/clsvPreview.h"

#include <QString>

namespace benchdoc {

// Records `records` records into the document in the pen's current font: mostly text, a line and a
// circle in every ten, pages of 100.
inline void recordMixedRecords(int records)
{
    using platform::runtime::Variant;
    clsvPreview& doc = PreviewGlobals::vPreview();
    for (int i = 0; i < records; ++i) {
        if (i % 100 == 99)
            doc.NewPages();
        switch (i % 10) {
        case 3:
            doc.TraceLine(0, int16_t(i % 100 * 150), 9000, int16_t(i % 100 * 150), Variant(int32_t(0xFF)));
            break;
        case 7:
            doc.TraceCircle(500, 500, 120.0f, Variant(), Variant(1.0), Variant(2.0));
            break;
        default:
            doc.Preview(Variant(QStringLiteral("Payment %1 to creditor, balance 1,234.56").arg(i)));
        }
    }
}

} // namespace benchdoc
