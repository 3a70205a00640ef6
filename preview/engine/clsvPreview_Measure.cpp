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

struct LastFont {
    bool valid = false;
    PenFont request;
    platform::forms::Font result;
};

LastFont& lastFont()
{
    static LastFont last;
    return last;
}

// Puts the pen's font on the window: face without surrounding blanks, bold, italic, underline and
// size (strikethrough is not measured). A part the window refuses keeps the window's current value.
frmPreview& measuringWindow(const clsPreviewLine& pen)
{
    frmPreview& window = frmPreview::instance();
    const PenFont request{TrimBlanks(pen.sFontName), pen.dFontSize, pen.bFontBold, pen.bFontItalic,
                          pen.bFontUnderline};
    LastFont& last = lastFont();
    if (last.valid && last.request == request && window.font() == last.result)
        return window;
    skipOnError([&] { window.setFontName(request.face); });
    skipOnError([&] { window.setFontBold(request.bold); });
    skipOnError([&] { window.setFontItalic(request.italic); });
    skipOnError([&] { window.setFontUnderline(request.underline); });
    skipOnError([&] { window.setFontSize(request.size); });
    last.valid = true;
    last.request = request;
    last.result = window.font();
    return window;
}

} // namespace

int32_t clsvPreview::TextHeightPreview(const QString& sText)
{
    int32_t height = 0;
    skipOnError([&] { height = CLng(double(measuringWindow(pen()).MeasureTextHeight(sText))); });
    return height;
}

int32_t clsvPreview::TextWidthPreview(const QString& sText)
{
    int32_t width = 0;
    skipOnError([&] { width = CLng(double(measuringWindow(pen()).MeasureTextWidth(sText))); });
    return width;
}
