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

// Records `records` records into the document in the pen's current font as report pages of 200: 150
// texts in three columns and 50 lines.
inline void recordReportPages(int records)
{
    using platform::runtime::Variant;
    clsvPreview& doc = PreviewGlobals::vPreview();
    const Variant text(QStringLiteral("Balance carried forward 1,234.56"));
    const Variant colour(int32_t(0x336699));
    for (int i = 0; i < records; ++i) {
        const int k = i % 200;
        if (i > 0 && k == 0)
            doc.NewPages();
        if (k < 150) {
            doc.setCurrentX(int16_t(720 + (k % 3) * 3600));
            doc.setCurrentY(int16_t(720 + (k / 3) * 280));
            doc.Preview(text);
        } else {
            const int16_t y = int16_t(720 + (k - 150) * 280);
            doc.TraceLine(720, y, 11000, y, colour);
        }
    }
}

} // namespace benchdoc
