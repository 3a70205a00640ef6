#pragma once
// Colours as the runtime holds them: 32-bit values 0x00BBGGRR. A value with the high bit set names a
// system colour (0x80000000 + the system colour index, such as vbWindowBackground 0x80000005).
#include <QColor>
#include <cstdint>

namespace platform::forms {

using OLE_COLOR = int32_t;

constexpr OLE_COLOR vbBlack = 0x000000;
constexpr OLE_COLOR vbWhite = 0xFFFFFF;
constexpr OLE_COLOR vbRed = 0x0000FF;
constexpr OLE_COLOR vbGreen = 0x00FF00;
constexpr OLE_COLOR vbBlue = 0xFF0000;
constexpr OLE_COLOR vbYellow = 0x00FFFF;
constexpr OLE_COLOR vbScrollBars = OLE_COLOR(0x80000000);
constexpr OLE_COLOR vbDesktop = OLE_COLOR(0x80000001);
constexpr OLE_COLOR vbApplicationWorkspace = OLE_COLOR(0x8000000C);
constexpr OLE_COLOR vbWindowBackground = OLE_COLOR(0x80000005);
constexpr OLE_COLOR vbWindowText = OLE_COLOR(0x80000008);
constexpr OLE_COLOR vbHighlight = OLE_COLOR(0x8000000D);
constexpr OLE_COLOR vbHighlightText = OLE_COLOR(0x8000000E);
constexpr OLE_COLOR vbButtonFace = OLE_COLOR(0x8000000F);
constexpr OLE_COLOR vbButtonShadow = OLE_COLOR(0x80000010);
constexpr OLE_COLOR vbGrayText = OLE_COLOR(0x80000011);
constexpr OLE_COLOR vbButtonText = OLE_COLOR(0x80000012);
constexpr OLE_COLOR vbInfoText = OLE_COLOR(0x80000017);
constexpr OLE_COLOR vbInfoBackground = OLE_COLOR(0x80000018);

// The RGB colour a runtime colour stands for (system colours resolved through the fixed classic
// scheme, so that drawings are the same on every desktop).
QColor toQColor(OLE_COLOR colour);
// The runtime colour of an RGB colour (alpha dropped).
OLE_COLOR fromQColor(const QColor& colour);
// A system colour resolved to its 0x00BBGGRR value; other values come back unchanged (masked to 24 bits).
OLE_COLOR resolveColor(OLE_COLOR colour);

} // namespace platform::forms
