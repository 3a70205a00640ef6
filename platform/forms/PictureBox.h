#pragma once
// The picture box: a container and a persistent drawing surface. What is drawn stays until Cls (or a
// new BackColor or Picture) clears it, whether AutoRedraw is set or not, and the box repaints itself
// from it.
//
// Coordinates are in the box's ScaleMode (twips by default, or pixels), with the origin at the top-left
// corner of its client area, and land on the nearest pixel (halves away from zero). Colours are
// 0x00BBGGRR; a colour argument left out means ForeColor. Widths are pixels.
//
// The drawing members follow the runtime's semantics:
// - Line draws from (x1, y1) to (x2, y2) without its end point; Box draws the outline and Filled the
//   rectangle filled in the line's colour, both with their two corners included. A Box is also
//   filled with FillColor when FillStyle is not transparent. CurrentX/CurrentY move to (x2, y2).
// - Circle draws a circle, an ellipse (aspect = height / width) or an arc from `start` to `end`
//   radians, counter-clockwise; a negative angle draws the radius to that end as well. Equal or
//   absent angles draw the whole figure. CurrentX/CurrentY move to the centre.
// - PSet sets a point as large as DrawWidth; CurrentX/CurrentY move to it.
// - Print writes a text with its top-left corner at CurrentX/CurrentY in ForeColor (the background is
//   untouched while FontTransparent is set). Afterwards CurrentX goes back to 0 and CurrentY down by
//   the text's height; with newline false (the runtime's trailing ";") CurrentX moves right by its
//   width instead.
// - DrawStyle 1 to 4 dash lines of width 1; wider lines draw solid. DrawStyle 5 draws no line.
// - DrawMode is the pen's raster operation: 13 copies, 6 inverts, 7 is XOR, and so on (1 to 16).
// A refused property value (DrawWidth below 1, DrawStyle outside 0 to 6, ...) raises error 380 and
// keeps the previous value.
#include "platform/forms/Control.h"

class QImage;

namespace platform::forms {

class PictureBox;
namespace internal {
QImage& surface(PictureBox& box);
}

constexpr int16_t vbSolid = 0;
constexpr int16_t vbDash = 1;
constexpr int16_t vbDot = 2;
constexpr int16_t vbDashDot = 3;
constexpr int16_t vbDashDotDot = 4;
constexpr int16_t vbInvisible = 5;
constexpr int16_t vbInsideSolid = 6;

constexpr int16_t vbBlackness = 1;
constexpr int16_t vbNotMergePen = 2;
constexpr int16_t vbMaskNotPen = 3;
constexpr int16_t vbNotCopyPen = 4;
constexpr int16_t vbMaskPenNot = 5;
constexpr int16_t vbInvert = 6;
constexpr int16_t vbXorPen = 7;
constexpr int16_t vbNotMaskPen = 8;
constexpr int16_t vbMaskPen = 9;
constexpr int16_t vbNotXorPen = 10;
constexpr int16_t vbNop = 11;
constexpr int16_t vbMergeNotPen = 12;
constexpr int16_t vbCopyPen = 13;
constexpr int16_t vbMergePenNot = 14;
constexpr int16_t vbMergePen = 15;
constexpr int16_t vbWhiteness = 16;

// The forms of the Line method: plain, "B" and "BF".
enum class LineKind { Plain, Box, Filled };

class PictureBox : public Control, public Container {
public:
    PictureBox(Container& container, const QString& name, int16_t index = -1);
    ~PictureBox() override;

    // Scale and surface.
    int16_t ScaleMode() const;
    void setScaleMode(int16_t mode);  // 1 twips or 3 pixels, else error 380
    float ScaleWidth() const;         // the client area in ScaleMode
    float ScaleHeight() const;
    bool AutoRedraw() const;
    void setAutoRedraw(bool v);
    bool AutoSize() const;  // the box takes the size of its Picture
    void setAutoSize(bool v);
    int16_t BorderStyle() const;  // 0 none, 1 fixed single (a 2-pixel sunken border, the default)
    void setBorderStyle(int16_t style);
    Picture picture() const;  // the runtime's Picture property
    void setPicture(const Picture& picture);  // shown from the top-left corner; clears the drawing
    Picture Image() const;                    // what is drawn now, for SavePicture
    int64_t hDC() const;                      // an opaque device-context handle

    // Drawing state.
    float CurrentX() const;
    float CurrentY() const;
    void setCurrentX(float x);
    void setCurrentY(float y);
    int16_t DrawWidth() const;
    void setDrawWidth(int16_t width);
    int16_t DrawStyle() const;
    void setDrawStyle(int16_t style);
    int16_t DrawMode() const;
    void setDrawMode(int16_t mode);
    OLE_COLOR FillColor() const;
    void setFillColor(OLE_COLOR c);
    int16_t FillStyle() const;  // 0 solid, 1 transparent (default), 2 to 7 hatches
    void setFillStyle(int16_t style);
    bool FontTransparent() const;
    void setFontTransparent(bool v);
    void setBackColor(OLE_COLOR c) override;  // clears the drawing to the new colour

    // Drawing.
    void Cls();  // clears to BackColor (and Picture); CurrentX = CurrentY = 0
    void Line(float x1, float y1, float x2, float y2, std::optional<OLE_COLOR> color = {},
              LineKind kind = LineKind::Plain);
    void Circle(float x, float y, float radius, std::optional<OLE_COLOR> color = {},
                std::optional<double> start = {}, std::optional<double> end = {},
                std::optional<double> aspect = {});
    void PSet(float x, float y, std::optional<OLE_COLOR> color = {});
    OLE_COLOR Point(float x, float y) const;  // the colour at a point, -1 outside the surface
    void Print(const QString& text, bool newline = true);
    // Paints a picture with its top-left corner at (x, y), at its own size or stretched to width and
    // height; an empty picture raises error 481.
    void PaintPicture(const Picture& picture, float x, float y, std::optional<float> width = {},
                      std::optional<float> height = {});
    float TextWidth(const QString& text) const;  // in ScaleMode, from the font's metrics
    float TextHeight(const QString& text) const;
    void Refresh() override;

    std::function<void()> Resize;

    // Container.
    Form& containerForm() override { return Parent(); }
    double unitsPerPixelX() const override;
    double unitsPerPixelY() const override;
    QWidget* clientWidget() const override;

    // Plumbing.
    struct Surface;
    Surface& surface() const { return *m_surface; }

protected:
    QWidget* createWidget(QWidget* parent) override;
    void applyState() override;
    void applyGeometry() override;
    void saveDesign() override;
    void restoreDesign() override;
    double ownUnitsPerPixelX() const override { return unitsPerPixelX(); }
    double ownUnitsPerPixelY() const override { return unitsPerPixelY(); }

private:
    friend struct PictureBoxPainter;
    friend QImage& internal::surface(PictureBox& box);
    void fit();
    struct State {
        int16_t scaleMode = 1;
        bool autoRedraw = false;
        bool autoSize = false;
        int16_t borderStyle = 1;
        Picture picture;
        double currentX = 0;  // pixels
        double currentY = 0;
        int16_t drawWidth = 1;
        int16_t drawStyle = 0;
        int16_t drawMode = 13;
        OLE_COLOR fillColor = 0;
        int16_t fillStyle = 1;
        bool fontTransparent = true;
    } m, m_design;
    std::unique_ptr<Surface> m_surface;
    int64_t m_hdc = 0;
};

} // namespace platform::forms
