#pragma once
// The gdi32 functions the system calls, on the layer's device contexts: a picture box's (its hDC,
// drawing on the box's persistent surface, one device unit per screen pixel) and the current
// printer's (its hDC, drawing on the open page in printer dots; the first output opens the job).
//
// A device context carries what these functions read and set: the selected font (at first the
// device's own: the box's font, or the printer's), the text colour (the box's or printer's
// ForeColor), the text background colour (SetBkColor) and the background mode (opaque when the box's
// or printer's FontTransparent is False, else transparent).
//
// Handles are opaque numbers; a handle that names no device context or font makes the function fail
// the Windows way (a return value of 0, or CLR_INVALID), never with a runtime error.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace platform::win32 {

using HDC = int64_t;
using HGDIOBJ = int64_t;
using HFONT = int64_t;
using COLORREF = uint32_t;

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// GetDeviceCaps indexes.
inline constexpr int32_t LOGPIXELSX = 88;
inline constexpr int32_t LOGPIXELSY = 90;

// Font weights.
inline constexpr int32_t FW_DONTCARE = 0;
inline constexpr int32_t FW_NORMAL = 400;
inline constexpr int32_t FW_BOLD = 700;

// CreateFontA precisions, quality and character sets.
inline constexpr uint32_t OUT_DEFAULT_PRECIS = 0;
inline constexpr uint32_t CLIP_DEFAULT_PRECIS = 0;
inline constexpr uint32_t CLIP_LH_ANGLES = 16;
inline constexpr uint32_t DEFAULT_QUALITY = 0;
inline constexpr uint32_t ANSI_CHARSET = 0;
inline constexpr uint32_t DEFAULT_CHARSET = 1;

// LOGPIXELSX / LOGPIXELSY: the device's dots per inch (the screen's for a picture box). 0 for
// another index or an unknown device context.
int32_t GetDeviceCaps(HDC hdc, int32_t nIndex);

// Sets the text background colour (0x00BBGGRR; a system colour is taken as it resolves) and returns
// the previous one; CLR_INVALID for an unknown device context.
COLORREF SetBkColor(HDC hdc, COLORREF crColor);

// A logical font. nHeight < 0: the character height in device units; > 0: the cell height; 0: a
// default size. nWidth 0 keeps the face's own aspect, else the average character width. nEscapement
// turns the text counter-clockwise in tenths of a degree (nOrientation is kept but the baseline
// follows the escapement). fnWeight 1 to 1000 (0 normal). The face is matched by the font mapper;
// precisions, quality and pitch are accepted and kept. Returns 0 for a weight outside 0 to 1000.
HFONT CreateFontA(int32_t nHeight, int32_t nWidth, int32_t nEscapement, int32_t nOrientation, int32_t fnWeight,
                  uint32_t fdwItalic, uint32_t fdwUnderline, uint32_t fdwStrikeOut, uint32_t fdwCharSet,
                  uint32_t fdwOutputPrecision, uint32_t fdwClipPrecision, uint32_t fdwQuality,
                  uint32_t fdwPitchAndFamily, const QString& lpszFace);

// Selects a font into the device context and returns the font it replaces (the device's own font
// has a handle of its own, which can be selected back). 0 when either handle is unknown.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);

// Writes cbString bytes of lpString (the ANSI code page) with the text's top-left corner at (x, y)
// in device units, in the selected font turned by its escapement, in the device context's text
// colour, over its background colour when the background mode is opaque. Nonzero on success; a
// count of 0 writes nothing and succeeds; a negative count or one beyond the bytes given fails.
int32_t TextOutA(HDC hdc, int32_t x, int32_t y, const QByteArray& lpString, int32_t cbString);

// Deletes a font made by CreateFontA. Fails (0) for an unknown handle, a device's own font, and a
// font that is still selected into a device context.
int32_t DeleteObject(HGDIOBJ hObject);

// The fonts created and not deleted yet (for tests that look for leaks).
int32_t liveFontCount();

// Stretch modes of SetStretchBltMode: how StretchBlt joins the source pixels that a reduction drops.
inline constexpr int32_t BLACKONWHITE = 1;  // AND of the dropped pixels: dark lines on white survive
inline constexpr int32_t WHITEONBLACK = 2;  // OR of the dropped pixels: light lines on black survive
inline constexpr int32_t COLORONCOLOR = 3;  // the dropped pixels are simply left out
inline constexpr int32_t HALFTONE = 4;      // the average of the pixels that make each target pixel
// Raster operation of StretchBlt: the source is copied onto the target.
inline constexpr uint32_t SRCCOPY = 0x00CC0020;

// Sets the stretch mode of a picture box's device context and returns the previous one
// (BLACKONWHITE until set); 0 for an unknown device context or a mode outside 1 to 4.
int32_t SetStretchBltMode(HDC hdc, int32_t iStretchMode);
// The device context's stretch mode; 0 for an unknown device context.
int32_t GetStretchBltMode(HDC hdc);

// Copies the source rectangle of one picture box's surface onto the target rectangle of another's
// (or the same one's), stretched or reduced to fit, in device units (pixels). A reduction joins the
// dropped pixels by the target's stretch mode; an enlargement repeats pixels. Source pixels outside
// the source surface count as the nearest edge pixel; target pixels outside the target surface are
// left out. Only SRCCOPY is offered. Nonzero on success; 0 for an unknown device context (the
// printer's included), a width or height of 0 or less, or another raster operation.
int32_t StretchBlt(HDC hdcDest, int32_t xDest, int32_t yDest, int32_t nWidthDest, int32_t nHeightDest, HDC hdcSrc,
                   int32_t xSrc, int32_t ySrc, int32_t nWidthSrc, int32_t nHeightSrc, uint32_t dwRop);

} // namespace platform::win32
