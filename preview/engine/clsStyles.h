#pragma once
// One named text style: the font face, size, bold, underline and italic, the text colour and the
// text background that ApplyStyle puts on the pen in one call.
#include <QString>
#include <cstdint>

struct clsStyles {
    QString sStyle;              // the name as the caller last spelled it
    QString sFontName;
    float dFontSize = 0;         // points
    bool bFontBold = false;
    bool bFontUnderline = false;
    bool bFontItalic = false;
    int32_t nForeColor = 0;      // OLE_COLOR
    int32_t nBackColor = 0;      // OLE_COLOR; 0xFFFFFF means no background
};
