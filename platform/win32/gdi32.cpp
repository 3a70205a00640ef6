#include "platform/win32/gdi32.h"

#include "platform/forms/Internal.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Screen.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/CodePage.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace platform::win32 {

namespace {

using platform::forms::PictureBox;
using platform::printing::PrinterObject;

struct LogFont {
    int32_t height = 0;
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    uint32_t charset = 0;
    uint32_t outPrecision = 0;
    uint32_t clipPrecision = 0;
    uint32_t quality = 0;
    uint32_t pitchAndFamily = 0;
    QString face;
};

struct DcState {
    HFONT ownFont = 0;     // the device's own font
    HFONT selected = 0;    // what is selected now (ownFont at first)
    COLORREF printerBack = 0xFFFFFF;  // the printer's text background (a box keeps its own)
};

struct Gdi {
    std::unordered_map<HDC, DcState> dcs;
    std::unordered_map<HFONT, LogFont> fonts;    // fonts made by CreateFontA
    std::unordered_map<HFONT, HDC> ownFonts;     // a device's own font -> its device context
    HFONT nextFont = 0x7E000000;
};

Gdi& gdi()
{
    static Gdi g;
    return g;
}

// The device behind a handle: a picture box or the current printer.
struct Device {
    PictureBox* box = nullptr;
    PrinterObject* printer = nullptr;
    explicit operator bool() const { return box || printer; }
};

Device resolve(HDC hdc)
{
    Device d;
    if (hdc == 0)
        return d;
    d.box = platform::forms::internal::pictureBoxFromHdc(hdc);
    if (!d.box)
        d.printer = platform::printing::printerFromDC(uintptr_t(hdc));
    return d;
}

// The state of a live device context, created on first use; null when the handle names no device
// (a stale state of a device that went away is dropped).
DcState* stateOf(HDC hdc, const Device& dev)
{
    Gdi& g = gdi();
    if (!dev) {
        auto it = g.dcs.find(hdc);
        if (it != g.dcs.end()) {
            g.ownFonts.erase(it->second.ownFont);
            g.dcs.erase(it);
        }
        return nullptr;
    }
    auto [it, fresh] = g.dcs.try_emplace(hdc);
    if (fresh) {
        it->second.ownFont = g.nextFont += 4;
        it->second.selected = it->second.ownFont;
        g.ownFonts.emplace(it->second.ownFont, hdc);
    }
    return &it->second;
}

int dpiY(const Device& dev)
{
    if (dev.box)
        return int(std::lround(1440.0 / platform::forms::Screen::TwipsPerPixelY()));
    return dev.printer->dotsPerInchY();
}

int dpiX(const Device& dev)
{
    if (dev.box)
        return int(std::lround(1440.0 / platform::forms::Screen::TwipsPerPixelX()));
    return dev.printer->dotsPerInchX();
}

// The device's own font as a Qt font for that device.
QFont ownQFont(const Device& dev)
{
    if (dev.box)
        return platform::forms::internal::toQFont(dev.box->font());
    platform::forms::Font f;
    f.Name = dev.printer->FontName();
    f.Bold = dev.printer->FontBold();
    f.Italic = dev.printer->FontItalic();
    f.Underline = dev.printer->FontUnderline();
    f.Strikethrough = dev.printer->FontStrikethru();
    QFont q = platform::forms::internal::toQFont(f);
    q.setPixelSize(std::max(1, int(std::lround(dev.printer->FontSize() * dpiY(dev) / 72.0))));
    return q;
}

// A logical font as a Qt font in device pixels.
QFont logicalQFont(const LogFont& lf, const Device& dev)
{
    platform::forms::Font base;
    base.Name = lf.face;
    base.Italic = lf.italic;
    base.Underline = lf.underline;
    base.Strikethrough = lf.strikeOut;
    QFont q = platform::forms::internal::toQFont(base);  // with the layer's face substitutions
    q.setWeight(QFont::Weight(lf.weight == 0 ? FW_NORMAL : lf.weight));
    int pixels;
    if (lf.height < 0) {
        pixels = -lf.height;
    } else if (lf.height > 0) {
        // The cell height: scale the character height by the face's cell-to-em ratio.
        q.setPixelSize(100);
        const QFontMetricsF fm(q);
        pixels = int(std::lround(lf.height * 100.0 / std::max(1.0, fm.height())));
    } else {
        pixels = int(std::lround(12.0 * dpiY(dev) / 72.0));
    }
    q.setPixelSize(std::max(1, pixels));
    if (lf.width > 0) {
        const QFontMetricsF fm(q);
        const double natural = fm.averageCharWidth();
        if (natural > 0)
            q.setStretch(std::clamp(int(std::lround(100.0 * lf.width / natural)), 1, 4000));
    }
    return q;
}

} // namespace

int32_t GetDeviceCaps(HDC hdc, int32_t nIndex)
{
    const Device dev = resolve(hdc);
    if (!stateOf(hdc, dev))
        return 0;
    switch (nIndex) {
    case LOGPIXELSX:
        return dpiX(dev);
    case LOGPIXELSY:
        return dpiY(dev);
    default:
        return 0;
    }
}

COLORREF SetBkColor(HDC hdc, COLORREF crColor)
{
    const Device dev = resolve(hdc);
    DcState* st = stateOf(hdc, dev);
    if (!st)
        return CLR_INVALID;
    const auto colour = platform::forms::resolveColor(platform::forms::OLE_COLOR(crColor));
    if (dev.box) {
        const COLORREF before = COLORREF(platform::forms::resolveColor(platform::forms::internal::textBackColor(*dev.box)));
        platform::forms::internal::setTextBackColor(*dev.box, colour);
        return before;
    }
    const COLORREF before = st->printerBack;
    st->printerBack = COLORREF(colour);
    return before;
}

HFONT CreateFontA(int32_t nHeight, int32_t nWidth, int32_t nEscapement, int32_t nOrientation, int32_t fnWeight,
                  uint32_t fdwItalic, uint32_t fdwUnderline, uint32_t fdwStrikeOut, uint32_t fdwCharSet,
                  uint32_t fdwOutputPrecision, uint32_t fdwClipPrecision, uint32_t fdwQuality,
                  uint32_t fdwPitchAndFamily, const QString& lpszFace)
{
    if (fnWeight < 0 || fnWeight > 1000)
        return 0;
    LogFont lf;
    lf.height = nHeight;
    lf.width = std::abs(nWidth);
    lf.escapement = nEscapement;
    lf.orientation = nOrientation;
    lf.weight = fnWeight;
    lf.italic = fdwItalic != 0;
    lf.underline = fdwUnderline != 0;
    lf.strikeOut = fdwStrikeOut != 0;
    lf.charset = fdwCharSet;
    lf.outPrecision = fdwOutputPrecision;
    lf.clipPrecision = fdwClipPrecision;
    lf.quality = fdwQuality;
    lf.pitchAndFamily = fdwPitchAndFamily;
    lf.face = lpszFace.left(31);  // a face name holds at most 31 characters
    Gdi& g = gdi();
    const HFONT h = g.nextFont += 4;
    g.fonts.emplace(h, std::move(lf));
    return h;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    const Device dev = resolve(hdc);
    DcState* st = stateOf(hdc, dev);
    if (!st)
        return 0;
    Gdi& g = gdi();
    const bool created = g.fonts.count(h) != 0;
    const bool own = h == st->ownFont;
    if (!created && !own)
        return 0;
    const HFONT before = st->selected;
    st->selected = h;
    return before;
}

int32_t TextOutA(HDC hdc, int32_t x, int32_t y, const QByteArray& lpString, int32_t cbString)
{
    const Device dev = resolve(hdc);
    DcState* st = stateOf(hdc, dev);
    if (!st || cbString < 0 || cbString > lpString.size())
        return 0;
    if (cbString == 0)
        return 1;
    const QString text = platform::runtime::fromAnsi(lpString.left(cbString));

    Gdi& g = gdi();
    QFont font;
    int32_t escapement = 0;
    if (auto it = g.fonts.find(st->selected); it != g.fonts.end()) {
        font = logicalQFont(it->second, dev);
        escapement = it->second.escapement;
    } else {
        font = ownQFont(dev);
    }

    QColor textColour;
    QColor backColour;
    bool opaque;
    if (dev.box) {
        textColour = platform::forms::toQColor(dev.box->ForeColor());
        backColour = platform::forms::toQColor(platform::forms::internal::textBackColor(*dev.box));
        opaque = !dev.box->FontTransparent();
    } else {
        textColour = platform::forms::toQColor(dev.printer->ForeColor());
        backColour = platform::forms::toQColor(platform::forms::OLE_COLOR(st->printerBack));
        opaque = !dev.printer->FontTransparent();
    }

    auto draw = [&](QPainter& p, QPaintDevice* device) {
        const QFontMetricsF fm(font, device);
        p.save();
        p.translate(x, y);
        if (escapement % 3600 != 0)
            p.rotate(-escapement / 10.0);
        if (opaque)
            p.fillRect(QRectF(0, 0, fm.horizontalAdvance(text), fm.height()), backColour);
        p.setFont(font);
        p.setPen(textColour);
        p.drawText(QPointF(0, fm.ascent()), text);
        p.restore();
    };

    if (dev.box) {
        QImage& surface = platform::forms::internal::surface(*dev.box);
        if (surface.isNull())
            return 0;
        {
            QPainter p(&surface);
            draw(p, &surface);
        }
        platform::forms::internal::surfaceChanged(*dev.box);
        return 1;
    }
    QPainter* p = nullptr;
    try {
        p = dev.printer->outputPainter();
    } catch (...) {
        return 0;  // the job could not be opened
    }
    if (!p)
        return 0;
    draw(*p, p->device());
    return 1;
}

int32_t DeleteObject(HGDIOBJ hObject)
{
    Gdi& g = gdi();
    auto it = g.fonts.find(hObject);
    if (it == g.fonts.end())
        return 0;
    for (const auto& [dc, st] : g.dcs)
        if (st.selected == hObject)
            return 0;
    g.fonts.erase(it);
    return 1;
}

int32_t liveFontCount() { return int32_t(gdi().fonts.size()); }

} // namespace platform::win32
