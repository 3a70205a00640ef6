#pragma once
// Text records turned by an angle (nTextRotation, degrees counter-clockwise), written straight on the
// device context of the preview canvas or of the printer with a font made for the angle. The caller
// sets the surface's text colour and the device context's text background first; these routines
// set neither, and leave the device context with its previous font.
//
// Each routine ends quietly at its first failure: nothing is reported and nothing more is drawn.
#include "platform/com/StdFont.h"
#include "preview/engine/clsPreviewLine.h"

#include <QString>
#include <cstdint>

namespace platform::forms {
class PictureBox;
}
namespace platform::printing {
class PrinterObject;
}

namespace RotateText_Module {

// The record's text on a picture box; x and y in whole twips from the box's top-left corner.
void DrawRotatedLineOnPicture(platform::forms::PictureBox& pict, int32_t x, int32_t y, const clsPreviewLine& line);

// The record's text on the printer's page; x and y in whole twips from the sheet's top-left corner.
void DrawRotatedLineOnPrinter(platform::printing::PrinterObject& printer, int32_t x, int32_t y,
                              const clsPreviewLine& line);

// Writes text on a device context at (x, y) device units, turned by nAngle degrees, in the font
// described (its size rounded to whole points, halves to even). An angle whose tenfold does not fit
// 16 bits draws nothing.
void TextOutRotated(int64_t hdc, const QString& sText, int16_t nAngle, int32_t x, int32_t y,
                    const platform::com::FontDesc& font);

} // namespace RotateText_Module
