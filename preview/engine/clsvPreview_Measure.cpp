// Text measuring: every layout decision of the library measures in twips on the preview window, in
// the pen's font.
#include "preview/engine/clsvPreview.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"
#include "preview/window/frmPreview.h"

using namespace platform::runtime;

namespace {

// The font a measurement asks for, and what the window's font became for it. Setting a font on the
// window is far dearer than measuring, so a request equal to the last one, with the window's font
// still as that request left it, goes straight to the measurement.
struct PenFont {
    QString face;
    float size = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const PenFont&) const = default;
};

// The last height measured, valid while the request, the window's font and its twips per pixel stay
// those it was measured with: a height is the text's lines times the font's line height in pixels,
// scaled to twips, so the same text measures the same again. Recording measures the line advance of
// every text record this way.
struct LastHeight {
    bool valid = false;
    QString text;
    double unitsPerPixel = 0;
    int32_t height = 0;
};

struct LastFont {
    bool valid = false;
    QString givenFace; // the pen's face as it was, before trimming
    PenFont request;
    platform::forms::Font result;
    LastHeight height;
};

// One for the process, as there is one window; a plain static, which every measurement reaches
// without a first-use check.
LastFont gLastFont;

inline LastFont& lastFont() { return gLastFont; }

// Same text; the same characters in the same place are the common case and need no comparing.
inline bool sameText(const QString& a, const QString& b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// True when the pen asks for the font of the last request, compared as the pen gives it (the face
// as it was given, before trimming).
bool sameRequest(const LastFont& last, const clsPreviewLine& pen)
{
    return last.valid && pen.dFontSize == last.request.size && pen.bFontBold == last.request.bold &&
           pen.bFontItalic == last.request.italic && pen.bFontUnderline == last.request.underline &&
           sameText(pen.sFontName, last.givenFace);
}

// Puts the pen's font on the window: face without surrounding blanks, bold, italic, underline and
// size (strikethrough is not measured). A part the window refuses keeps the window's current value.
frmPreview& measuringWindow(const clsPreviewLine& pen)
{
    frmPreview& window = frmPreview::instance();
    LastFont& last = lastFont();
    if (sameRequest(last, pen) && window.font() == last.result)
        return window;
    const PenFont request{TrimBlanks(pen.sFontName), pen.dFontSize, pen.bFontBold, pen.bFontItalic,
                          pen.bFontUnderline};
    if (last.valid && last.request == request && window.font() == last.result) {
        last.givenFace = pen.sFontName;
        return window;
    }
    last.height.valid = false;
    skipOnError([&] { window.setFontName(request.face); });
    skipOnError([&] { window.setFontBold(request.bold); });
    skipOnError([&] { window.setFontItalic(request.italic); });
    skipOnError([&] { window.setFontUnderline(request.underline); });
    skipOnError([&] { window.setFontSize(request.size); });
    last.valid = true;
    last.givenFace = pen.sFontName;
    last.request = request;
    last.result = window.font();
    return window;
}

int32_t measureHeight(const clsPreviewLine& pen, const QString& sText)
{
    frmPreview& window = measuringWindow(pen);
    LastHeight& memo = lastFont().height;
    const double unitsPerPixel = window.unitsPerPixelY();
    if (memo.valid && memo.unitsPerPixel == unitsPerPixel && sameText(sText, memo.text))
        return memo.height;
    memo.valid = false;
    const int32_t height = CLng(double(window.MeasureTextHeight(sText)));
    memo = LastHeight{true, sText, unitsPerPixel, height};
    return height;
}

} // namespace

int32_t clsvPreview::TextHeightPreview(const QString& sText)
{
    int32_t height = 0;
    skipOnError([&] { height = measureHeight(pen(), sText); });
    return height;
}

int32_t clsvPreview::TextWidthPreview(const QString& sText)
{
    int32_t width = 0;
    skipOnError([&] { width = CLng(double(measuringWindow(pen()).MeasureTextWidth(sText))); });
    return width;
}
