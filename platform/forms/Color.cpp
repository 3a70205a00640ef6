#include "platform/forms/Color.h"

namespace platform::forms {

OLE_COLOR resolveColor(OLE_COLOR colour)
{
    const uint32_t c = uint32_t(colour);
    if (!(c & 0x80000000u))
        return OLE_COLOR(c & 0x00FFFFFFu);
    // The classic scheme, as 0x00BBGGRR, by system colour index.
    static const uint32_t scheme[] = {
        0xC0C0C0, // 0 scroll bars
        0x808000, // 1 desktop
        0x800000, // 2 active title bar
        0x808080, // 3 inactive title bar
        0xC0C0C0, // 4 menu bar
        0xFFFFFF, // 5 window background
        0x000000, // 6 window frame
        0x000000, // 7 menu text
        0x000000, // 8 window text
        0xFFFFFF, // 9 active title bar text
        0xC0C0C0, // 10 active border
        0xC0C0C0, // 11 inactive border
        0x808080, // 12 application workspace
        0x800000, // 13 highlight
        0xFFFFFF, // 14 highlight text
        0xC0C0C0, // 15 button face
        0x808080, // 16 button shadow
        0x808080, // 17 grey text
        0x000000, // 18 button text
        0xC0C0C0, // 19 inactive title bar text
        0xFFFFFF, // 20 button highlight
        0x000000, // 21 3D dark shadow
        0xC0C0C0, // 22 3D light
        0x000000, // 23 tooltip text
        0xE1FFFF, // 24 tooltip background
    };
    const uint32_t index = c & 0xFFu;
    return OLE_COLOR(index < sizeof(scheme) / sizeof(scheme[0]) ? scheme[index] : 0);
}

QColor toQColor(OLE_COLOR colour)
{
    const uint32_t c = uint32_t(resolveColor(colour));
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

OLE_COLOR fromQColor(const QColor& colour)
{
    return OLE_COLOR(uint32_t(colour.red()) | (uint32_t(colour.green()) << 8) | (uint32_t(colour.blue()) << 16));
}

} // namespace platform::forms
