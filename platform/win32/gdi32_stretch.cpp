// StretchBlt and the stretch mode, on the persistent surfaces of picture boxes.
#include "platform/win32/gdi32.h"

#include "platform/forms/Internal.h"
#include "platform/forms/PictureBox.h"

#include <QImage>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace platform::win32 {

namespace {

using platform::forms::PictureBox;

// The stretch mode of each device context that has been given one (the others have BLACKONWHITE).
std::unordered_map<HDC, int32_t>& modes()
{
    static std::unordered_map<HDC, int32_t> m;
    return m;
}

PictureBox* boxOf(HDC hdc)
{
    return hdc == 0 ? nullptr : platform::forms::internal::pictureBoxFromHdc(hdc);
}

// The source pixels [first, last) that make target pixel d of a run of `to` pixels taken from `from`.
struct Span {
    int64_t first;
    int64_t last;
};

Span spanOf(int64_t d, int64_t from, int64_t to)
{
    int64_t first = d * from / to;
    int64_t last = (d + 1) * from / to;
    if (last <= first)
        last = first + 1;  // an enlargement repeats the pixel
    return {first, last};
}

QRgb join(QRgb a, QRgb b, int32_t mode)
{
    return mode == WHITEONBLACK ? (a | b) : (a & b);
}

// One run of pixels, `from` long, stretched to `to` pixels by the mode (HALFTONE is done elsewhere).
void stretchRun(const QRgb* src, int64_t from, int64_t srcStep, QRgb* dst, int64_t to, int64_t dstStep, int32_t mode)
{
    for (int64_t d = 0; d < to; ++d) {
        const Span s = spanOf(d, from, to);
        QRgb v = src[s.first * srcStep];
        if (mode != COLORONCOLOR)
            for (int64_t i = s.first + 1; i < s.last; ++i)
                v = join(v, src[i * srcStep], mode);
        dst[d * dstStep] = v;
    }
}

// The source rectangle as an image of its own, edge pixels repeated where it leaves the surface.
QImage sourceRect(const QImage& surface, int32_t x, int32_t y, int32_t w, int32_t h)
{
    QImage out(w, h, QImage::Format_RGB32);
    if (surface.isNull() || out.isNull()) {
        out.fill(Qt::white);
        return out;
    }
    for (int32_t row = 0; row < h; ++row) {
        const int sy = std::clamp(y + row, 0, surface.height() - 1);
        const QRgb* line = reinterpret_cast<const QRgb*>(surface.constScanLine(sy));
        QRgb* target = reinterpret_cast<QRgb*>(out.scanLine(row));
        for (int32_t col = 0; col < w; ++col)
            target[col] = line[std::clamp(x + col, 0, surface.width() - 1)];
    }
    return out;
}

QImage stretched(const QImage& src, int32_t w, int32_t h, int32_t mode)
{
    if (src.width() == w && src.height() == h)
        return src;
    if (mode == HALFTONE)
        return src.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    // Rows first, then columns: joining by AND or OR over a rectangle is the same either way.
    QImage wide(w, src.height(), QImage::Format_RGB32);
    for (int row = 0; row < src.height(); ++row)
        stretchRun(reinterpret_cast<const QRgb*>(src.constScanLine(row)), src.width(), 1,
                   reinterpret_cast<QRgb*>(wide.scanLine(row)), w, 1, mode);
    QImage out(w, h, QImage::Format_RGB32);
    const int64_t srcStride = wide.bytesPerLine() / int64_t(sizeof(QRgb));
    const int64_t dstStride = out.bytesPerLine() / int64_t(sizeof(QRgb));
    for (int col = 0; col < w; ++col)
        stretchRun(reinterpret_cast<const QRgb*>(wide.constBits()) + col, wide.height(), srcStride,
                   reinterpret_cast<QRgb*>(out.bits()) + col, h, dstStride, mode);
    return out;
}

} // namespace

int32_t SetStretchBltMode(HDC hdc, int32_t iStretchMode)
{
    if (!boxOf(hdc) || iStretchMode < BLACKONWHITE || iStretchMode > HALFTONE)
        return 0;
    const int32_t before = GetStretchBltMode(hdc);
    modes()[hdc] = iStretchMode;
    return before;
}

int32_t GetStretchBltMode(HDC hdc)
{
    if (!boxOf(hdc))
        return 0;
    const auto it = modes().find(hdc);
    return it == modes().end() ? BLACKONWHITE : it->second;
}

int32_t StretchBlt(HDC hdcDest, int32_t xDest, int32_t yDest, int32_t nWidthDest, int32_t nHeightDest, HDC hdcSrc,
                   int32_t xSrc, int32_t ySrc, int32_t nWidthSrc, int32_t nHeightSrc, uint32_t dwRop)
{
    PictureBox* target = boxOf(hdcDest);
    PictureBox* source = boxOf(hdcSrc);
    if (!target || !source || dwRop != SRCCOPY || nWidthDest <= 0 || nHeightDest <= 0 || nWidthSrc <= 0
        || nHeightSrc <= 0)
        return 0;
    // The source is read in full before the target is written, so the two may be one surface.
    const QImage src = sourceRect(platform::forms::internal::surface(*source), xSrc, ySrc, nWidthSrc, nHeightSrc);
    const QImage copy = stretched(src, nWidthDest, nHeightDest, GetStretchBltMode(hdcDest));
    if (copy.isNull())
        return 0;
    QImage& surface = platform::forms::internal::surface(*target);
    const int left = std::max(0, xDest), top = std::max(0, yDest);
    const int right = std::min(surface.width(), xDest + nWidthDest);
    const int bottom = std::min(surface.height(), yDest + nHeightDest);
    for (int y = top; y < bottom; ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(copy.constScanLine(y - yDest)) + (left - xDest);
        QRgb* to = reinterpret_cast<QRgb*>(surface.scanLine(y)) + left;
        std::copy(from, from + std::max(0, right - left), to);
    }
    platform::forms::internal::surfaceChanged(*target);
    return 1;
}

} // namespace platform::win32
