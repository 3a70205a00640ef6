#include "platform/forms/PictureBox.h"

#include "platform/forms/Form.h"
#include "platform/forms/Internal.h"
#include "platform/forms/Screen.h"
#include "platform/runtime/Errors.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>

#include <cmath>
#include <numbers>

namespace platform::forms {

using platform::runtime::raiseError;
using platform::runtime::errInvalidPropertyValue;

struct PictureBox::Surface {
    QImage image;
    OLE_COLOR textBack = vbButtonFace;
    QPointer<QWidget> outer;
    QPointer<QWidget> client;
};

namespace {

int border(int16_t borderStyle) { return borderStyle == 1 ? 2 : 0; }

class PictureClient : public QWidget {
public:
    PictureClient(PictureBox* box, QWidget* parent) : QWidget(parent), m_box(box)
    {
        setObjectName(QStringLiteral("client"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        const QImage& img = m_box->surface().image;
        p.fillRect(rect(), toQColor(m_box->BackColor()));
        if (!img.isNull())
            p.drawImage(QPoint(0, 0), img);
    }

private:
    PictureBox* m_box;
};

class PictureWidget : public QWidget {
public:
    PictureWidget(PictureBox* box, QWidget* parent) : QWidget(parent), m_box(box)
    {
        client = new PictureClient(box, this);
    }
    void layoutClient(int b) { client->setGeometry(b, b, std::max(0, width() - 2 * b), std::max(0, height() - 2 * b)); }
    PictureClient* client;
    int borderWidth = 2;

protected:
    void resizeEvent(QResizeEvent*) override { layoutClient(borderWidth); }
    void paintEvent(QPaintEvent*) override
    {
        if (borderWidth == 0)
            return;
        QPainter p(this);
        // A sunken 3D edge: grey and black outside-in at top and left, white and light grey below.
        const QRect r = rect();
        p.setPen(QColor(128, 128, 128));
        p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
        p.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
        p.setPen(Qt::black);
        p.drawLine(r.left() + 1, r.top() + 1, r.right() - 2, r.top() + 1);
        p.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 2);
        p.setPen(Qt::white);
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        p.setPen(QColor(192, 192, 192));
        p.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
        p.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
    }

private:
    PictureBox* m_box;
};

// The pen's raster operation on 0x00RRGGBB values.
uint32_t rop(int16_t mode, uint32_t s, uint32_t d)
{
    uint32_t r;
    switch (mode) {
    case vbBlackness: r = 0; break;
    case vbNotMergePen: r = ~(s | d); break;
    case vbMaskNotPen: r = d & ~s; break;
    case vbNotCopyPen: r = ~s; break;
    case vbMaskPenNot: r = s & ~d; break;
    case vbInvert: r = ~d; break;
    case vbXorPen: r = s ^ d; break;
    case vbNotMaskPen: r = ~(s & d); break;
    case vbMaskPen: r = s & d; break;
    case vbNotXorPen: r = ~(s ^ d); break;
    case vbNop: r = d; break;
    case vbMergeNotPen: r = d | ~s; break;
    case vbMergePen: r = s | d; break;
    case vbMergePenNot: r = s | ~d; break;
    case vbWhiteness: r = 0xFFFFFF; break;
    default: r = s; break;
    }
    return r & 0xFFFFFF;
}

int devRound(double v) { return int(std::lround(internal::fitDevice(v))); }

// Dash patterns of one-pixel lines (on, off, on, off ... in pixels).
const std::vector<int>& dashPattern(int16_t style)
{
    static const std::vector<int> none;
    static const std::vector<int> dash{18, 6};
    static const std::vector<int> dot{3, 3};
    static const std::vector<int> dashDot{9, 6, 3, 6};
    static const std::vector<int> dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case vbDash: return dash;
    case vbDot: return dot;
    case vbDashDot: return dashDot;
    case vbDashDotDot: return dashDotDot;
    default: return none;
    }
}

} // namespace

// Draws on the surface with the box's pen state.
struct PictureBoxPainter {
    PictureBox& box;
    QImage& img;

    explicit PictureBoxPainter(PictureBox& b) : box(b), img(internal::surface(b)) {}

    int16_t mode() const { return box.m.drawMode; }

    uint32_t rgbOf(OLE_COLOR c) const { return toQColor(c).rgb() & 0xFFFFFF; }

    void plot(int x, int y, uint32_t rgb)
    {
        if (x < 0 || y < 0 || x >= img.width() || y >= img.height())
            return;
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        const uint32_t d = line[x] & 0xFFFFFF;
        line[x] = 0xFF000000u | rop(mode(), rgb, d);
    }

    // A one-pixel line without its end point, dashed by the draw style.
    void thinLine(int x1, int y1, int x2, int y2, uint32_t rgb, const std::vector<int>& pattern)
    {
        const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
        const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
        int err = dx + dy;
        size_t seg = 0;
        int left = pattern.empty() ? 0 : pattern[0];
        int x = x1, y = y1;
        while (!(x == x2 && y == y2)) {
            if (pattern.empty() || seg % 2 == 0)
                plot(x, y, rgb);
            if (!pattern.empty() && --left == 0) {
                seg = (seg + 1) % pattern.size();
                left = pattern[seg];
            }
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    }

    // Draws with QPainter: directly for the copy pen, through a mask for the other raster operations.
    void paint(const QRect& bounds, const std::function<void(QPainter&, const QColor&)>& draw, uint32_t rgb)
    {
        const int16_t m = mode();
        if (m == vbNop)
            return;
        if (m == vbCopyPen || m == vbBlackness || m == vbWhiteness || m == vbNotCopyPen) {
            const uint32_t c = rop(m, rgb, 0);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing, false);
            draw(p, QColor::fromRgb(c));
            return;
        }
        const QRect r = bounds.adjusted(-2, -2, 2, 2).intersected(img.rect());
        if (r.isEmpty())
            return;
        QImage mask(r.size(), QImage::Format_ARGB32);
        mask.fill(Qt::transparent);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.translate(-r.topLeft());
            draw(p, QColor(Qt::white));
        }
        for (int y = 0; y < mask.height(); ++y) {
            const auto* mline = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            for (int x = 0; x < mask.width(); ++x)
                if (qAlpha(mline[x]) != 0)
                    plot(r.x() + x, r.y() + y, rgb);
        }
    }

    QPen widePen(const QColor& c) const
    {
        QPen pen(c);
        pen.setWidth(box.m.drawWidth);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        return pen;
    }

    void line(int x1, int y1, int x2, int y2, uint32_t rgb)
    {
        const int16_t style = box.m.drawStyle;
        const int w = box.m.drawWidth;
        if (style == vbInvisible)
            return;
        if (w <= 1) {
            thinLine(x1, y1, x2, y2, rgb, dashPattern(style));
            return;
        }
        const QRect bounds = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)))
                                 .adjusted(-w, -w, w, w);
        paint(bounds, [&](QPainter& p, const QColor& c) {
            p.setPen(widePen(c));
            p.drawLine(x1, y1, x2, y2);
        }, rgb);
    }

    void fillRect(const QRect& r, uint32_t rgb)
    {
        const QRect clipped = r.intersected(img.rect());
        if (clipped.isEmpty())
            return;
        if (mode() == vbCopyPen) {
            QPainter p(&img);
            p.fillRect(clipped, QColor::fromRgb(rgb));
            return;
        }
        for (int y = clipped.top(); y <= clipped.bottom(); ++y)
            for (int x = clipped.left(); x <= clipped.right(); ++x)
                plot(x, y, rgb);
    }

    void hatch(const QRect& r, OLE_COLOR colour, int16_t fillStyle)
    {
        static const Qt::BrushStyle brushes[] = {Qt::SolidPattern, Qt::NoBrush,     Qt::HorPattern,   Qt::VerPattern,
                                                 Qt::BDiagPattern, Qt::FDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        if (fillStyle == 1)
            return;
        if (fillStyle == 0) {
            fillRect(r, rgbOf(colour));
            return;
        }
        paint(r, [&](QPainter& p, const QColor& c) {
            p.fillRect(r, QBrush(c, brushes[fillStyle]));
        }, rgbOf(colour));
    }

    // The rectangle's outline with both corners included.
    void outline(int l, int t, int r, int b, uint32_t rgb)
    {
        const int16_t style = box.m.drawStyle;
        const int w = box.m.drawWidth;
        if (style == vbInvisible)
            return;
        if (w <= 1) {
            const auto& pattern = dashPattern(style);
            if (l == r || t == b) {
                thinLine(l, t, r, b, rgb, pattern);
                plot(r, b, rgb);
                return;
            }
            thinLine(l, t, r, t, rgb, pattern);
            thinLine(r, t, r, b, rgb, pattern);
            thinLine(r, b, l, b, rgb, pattern);
            thinLine(l, b, l, t, rgb, pattern);
            return;
        }
        // A wide pen is centred on the outline, or lies inside it for the inside-solid style.
        QRectF rr(QPointF(l, t), QPointF(r, b));
        if (style == vbInsideSolid)
            rr.adjust(w / 2.0 - 0.5, w / 2.0 - 0.5, -(w / 2.0 - 0.5), -(w / 2.0 - 0.5));
        paint(QRect(l, t, r - l + 1, b - t + 1).adjusted(-w, -w, w, w), [&](QPainter& p, const QColor& c) {
            QPen pen(c);
            pen.setWidth(w);
            pen.setJoinStyle(Qt::MiterJoin);
            pen.setCapStyle(Qt::SquareCap);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(rr);
        }, rgb);
    }
};

PictureBox::PictureBox(Container& c, const QString& name, int16_t index)
    : Control(ControlKind::PictureBox, c, name, index, int(std::lround(1215 / Screen::TwipsPerPixelX())),
              int(std::lround(1215 / Screen::TwipsPerPixelY()))),
      m_surface(std::make_unique<Surface>())
{
    impl().rawClick = true;
    m_hdc = internal::newHandle();
    internal::registerHandle(m_hdc, nullptr, nullptr, this);
    internal::registerHandle(impl().handle, nullptr, this, this);
    m_surface->textBack = impl().s.back;
}

PictureBox::~PictureBox() { internal::unregisterHandle(m_hdc); }

QWidget* PictureBox::createWidget(QWidget* parent)
{
    auto* w = new PictureWidget(this, parent);
    m_surface->outer = w;
    m_surface->client = w->client;
    return w;
}

void PictureBox::applyState()
{
    Control::applyState();
    auto* w = static_cast<PictureWidget*>(widget());
    w->borderWidth = border(m.borderStyle);
    w->layoutClient(w->borderWidth);
}

void PictureBox::applyGeometry()
{
    const QSize before = m_surface->image.size();
    Control::applyGeometry();
    if (auto* w = static_cast<PictureWidget*>(widget()))
        w->layoutClient(border(m.borderStyle));
    if (widget() || !m_surface->image.isNull())
        internal::surface(*this);
    if (m_surface->image.size() != before && !before.isEmpty() && Resize)
        Resize();
}

double PictureBox::unitsPerPixelX() const { return m.scaleMode == vbPixels ? 1.0 : Screen::TwipsPerPixelX(); }
double PictureBox::unitsPerPixelY() const { return m.scaleMode == vbPixels ? 1.0 : Screen::TwipsPerPixelY(); }
QWidget* PictureBox::clientWidget() const { return m_surface->client.data(); }

int16_t PictureBox::ScaleMode() const
{
    touch();
    return m.scaleMode;
}

void PictureBox::setScaleMode(int16_t mode)
{
    touch();
    if (mode != vbTwips && mode != vbPixels)
        raiseError(errInvalidPropertyValue);
    m.scaleMode = mode;
}

float PictureBox::ScaleWidth() const
{
    touch();
    return float(std::max(0, pxWidth() - 2 * border(m.borderStyle)) * unitsPerPixelX());
}

float PictureBox::ScaleHeight() const
{
    touch();
    return float(std::max(0, pxHeight() - 2 * border(m.borderStyle)) * unitsPerPixelY());
}

bool PictureBox::AutoRedraw() const
{
    touch();
    return m.autoRedraw;
}

void PictureBox::setAutoRedraw(bool v)
{
    touch();
    m.autoRedraw = v;
}

bool PictureBox::AutoSize() const
{
    touch();
    return m.autoSize;
}

void PictureBox::setAutoSize(bool v)
{
    touch();
    m.autoSize = v;
    fit();
}

int16_t PictureBox::BorderStyle() const
{
    touch();
    return m.borderStyle;
}

void PictureBox::setBorderStyle(int16_t style)
{
    touch();
    if (style != 0 && style != 1)
        raiseError(errInvalidPropertyValue);
    m.borderStyle = style;
    if (auto* w = static_cast<PictureWidget*>(widget())) {
        w->borderWidth = border(style);
        w->layoutClient(w->borderWidth);
        w->update();
    }
    fit();
    internal::surface(*this);
}

void PictureBox::fit()
{
    if (!m.autoSize || m.picture.isEmpty())
        return;
    const QImage& img = internal::image(m.picture);
    const int b = 2 * border(m.borderStyle);
    setPxSize(img.width() + b, img.height() + b);
}

Picture PictureBox::picture() const
{
    touch();
    return m.picture;
}

void PictureBox::setPicture(const Picture& picture)
{
    touch();
    m.picture = picture;
    fit();
    QImage& img = internal::surface(*this);
    img.fill(toQColor(BackColor()));
    if (!picture.isEmpty()) {
        QPainter p(&img);
        p.drawImage(QPoint(0, 0), internal::image(picture));
    }
    internal::surfaceChanged(*this);
}

Picture PictureBox::Image() const
{
    touch();
    return internal::makePicture(internal::surface(const_cast<PictureBox&>(*this)));
}

int64_t PictureBox::hDC() const
{
    touch();
    return m_hdc;
}

float PictureBox::CurrentX() const
{
    touch();
    return float(m.currentX * unitsPerPixelX());
}

float PictureBox::CurrentY() const
{
    touch();
    return float(m.currentY * unitsPerPixelY());
}

void PictureBox::setCurrentX(float x)
{
    touch();
    m.currentX = x / unitsPerPixelX();
}

void PictureBox::setCurrentY(float y)
{
    touch();
    m.currentY = y / unitsPerPixelY();
}

int16_t PictureBox::DrawWidth() const
{
    touch();
    return m.drawWidth;
}

void PictureBox::setDrawWidth(int16_t width)
{
    touch();
    if (width < 1)
        raiseError(errInvalidPropertyValue);
    m.drawWidth = width;
}

int16_t PictureBox::DrawStyle() const
{
    touch();
    return m.drawStyle;
}

void PictureBox::setDrawStyle(int16_t style)
{
    touch();
    if (style < 0 || style > 6)
        raiseError(errInvalidPropertyValue);
    m.drawStyle = style;
}

int16_t PictureBox::DrawMode() const
{
    touch();
    return m.drawMode;
}

void PictureBox::setDrawMode(int16_t mode)
{
    touch();
    if (mode < 1 || mode > 16)
        raiseError(errInvalidPropertyValue);
    m.drawMode = mode;
}

OLE_COLOR PictureBox::FillColor() const
{
    touch();
    return m.fillColor;
}

void PictureBox::setFillColor(OLE_COLOR c)
{
    touch();
    m.fillColor = c;
}

int16_t PictureBox::FillStyle() const
{
    touch();
    return m.fillStyle;
}

void PictureBox::setFillStyle(int16_t style)
{
    touch();
    if (style < 0 || style > 7)
        raiseError(errInvalidPropertyValue);
    m.fillStyle = style;
}

bool PictureBox::FontTransparent() const
{
    touch();
    return m.fontTransparent;
}

void PictureBox::setFontTransparent(bool v)
{
    touch();
    m.fontTransparent = v;
}

void PictureBox::setBackColor(OLE_COLOR c)
{
    Control::setBackColor(c);
    m_surface->textBack = c;
    const double x = m.currentX, y = m.currentY;
    Cls();
    m.currentX = x;
    m.currentY = y;
}

void PictureBox::Cls()
{
    touch();
    QImage& img = internal::surface(*this);
    img.fill(toQColor(BackColor()));
    if (!m.picture.isEmpty()) {
        QPainter p(&img);
        p.drawImage(QPoint(0, 0), internal::image(m.picture));
    }
    m.currentX = 0;
    m.currentY = 0;
    internal::surfaceChanged(*this);
}

void PictureBox::Line(float x1, float y1, float x2, float y2, std::optional<OLE_COLOR> color, LineKind kind)
{
    touch();
    PictureBoxPainter pen(*this);
    const uint32_t rgb = pen.rgbOf(color ? *color : ForeColor());
    const int X1 = devRound(x1 / unitsPerPixelX()), Y1 = devRound(y1 / unitsPerPixelY());
    const int X2 = devRound(x2 / unitsPerPixelX()), Y2 = devRound(y2 / unitsPerPixelY());
    const int l = std::min(X1, X2), r = std::max(X1, X2), t = std::min(Y1, Y2), b = std::max(Y1, Y2);
    switch (kind) {
    case LineKind::Plain:
        pen.line(X1, Y1, X2, Y2, rgb);
        break;
    case LineKind::Box:
        pen.hatch(QRect(QPoint(l, t), QPoint(r, b)), m.fillColor, m.fillStyle);
        pen.outline(l, t, r, b, rgb);
        break;
    case LineKind::Filled:
        pen.fillRect(QRect(QPoint(l, t), QPoint(r, b)), rgb);
        if (m.drawWidth > 1)
            pen.outline(l, t, r, b, rgb);
        break;
    }
    m.currentX = x2 / unitsPerPixelX();
    m.currentY = y2 / unitsPerPixelY();
    internal::surfaceChanged(*this);
}

void PictureBox::Circle(float x, float y, float radius, std::optional<OLE_COLOR> color, std::optional<double> start,
                        std::optional<double> end, std::optional<double> aspect)
{
    touch();
    constexpr double twoPi = 2 * std::numbers::pi;
    const double a0 = start.value_or(0.0), a1 = end.value_or(twoPi);
    if (std::fabs(a0) > twoPi + 1e-9 || std::fabs(a1) > twoPi + 1e-9 || radius < 0)
        raiseError(platform::runtime::errInvalidCall);
    PictureBoxPainter pen(*this);
    const uint32_t rgb = pen.rgbOf(color ? *color : ForeColor());
    // The aspect is height / width; the radius is the larger of the two half-axes. An aspect of 0 or
    // less (none given) draws a circle.
    const double asp = aspect && *aspect > 0 ? *aspect : 1.0;
    double rx = radius, ry = radius;
    if (asp < 1)
        ry = radius * asp;
    else if (asp > 1)
        rx = radius / asp;
    const double cx = devRound(x / unitsPerPixelX()), cy = devRound(y / unitsPerPixelY());
    rx = internal::fitDevice(rx / unitsPerPixelX());
    ry = internal::fitDevice(ry / unitsPerPixelY());
    const QRectF ellipse(cx - rx, cy - ry, 2 * rx, 2 * ry);
    const bool whole = !start && !end ? true : std::fabs(std::fabs(a0) - std::fabs(a1)) < 1e-12 ||
                                                   (std::fabs(a0) < 1e-12 && std::fabs(std::fabs(a1) - twoPi) < 1e-9);
    const bool radius0 = a0 < 0 || (a0 == 0 && std::signbit(a0));
    const bool radius1 = a1 < 0 || (a1 == 0 && std::signbit(a1));
    QPainterPath path;
    if (whole) {
        path.addEllipse(ellipse);
    } else {
        const double s = std::fabs(a0), e = std::fabs(a1);
        double span = e - s;
        if (span < 0)
            span += twoPi;
        const double sDeg = s * 180 / std::numbers::pi, spanDeg = span * 180 / std::numbers::pi;
        if (radius0) {
            path.moveTo(cx, cy);
            path.arcTo(ellipse, sDeg, spanDeg);
        } else {
            path.arcMoveTo(ellipse, sDeg);
            path.arcTo(ellipse, sDeg, spanDeg);
        }
        if (radius1)
            path.lineTo(cx, cy);
        if (radius0 && radius1)
            path.closeSubpath();
    }
    const bool closed = whole || (radius0 && radius1);
    const int w = m.drawWidth;
    const QRect bounds = ellipse.toAlignedRect().adjusted(-w, -w, w, w);
    if (closed && m.fillStyle != vbFSTransparent) {
        static const Qt::BrushStyle brushes[] = {Qt::SolidPattern, Qt::NoBrush,     Qt::HorPattern,   Qt::VerPattern,
                                                 Qt::BDiagPattern, Qt::FDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        pen.paint(bounds, [&](QPainter& p, const QColor& c) {
            p.setPen(Qt::NoPen);
            p.setBrush(QBrush(c, brushes[m.fillStyle]));
            p.drawPath(path);
        }, pen.rgbOf(m.fillColor));
    }
    if (m.drawStyle != vbInvisible) {
        pen.paint(bounds, [&](QPainter& p, const QColor& c) {
            QPen qp(c);
            qp.setWidth(w);
            if (w <= 1 && m.drawStyle >= vbDash && m.drawStyle <= vbDashDotDot) {
                QList<qreal> dashes;
                for (int v : dashPattern(m.drawStyle))
                    dashes << v;
                qp.setDashPattern(dashes);
                qp.setCapStyle(Qt::FlatCap);
            } else {
                qp.setCapStyle(Qt::RoundCap);
            }
            p.setPen(qp);
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        }, rgb);
    }
    m.currentX = x / unitsPerPixelX();
    m.currentY = y / unitsPerPixelY();
    internal::surfaceChanged(*this);
}

void PictureBox::PSet(float x, float y, std::optional<OLE_COLOR> color)
{
    touch();
    PictureBoxPainter pen(*this);
    const uint32_t rgb = pen.rgbOf(color ? *color : ForeColor());
    const int X = devRound(x / unitsPerPixelX()), Y = devRound(y / unitsPerPixelY());
    const int w = m.drawWidth;
    if (m.drawStyle != vbInvisible) {
        if (w <= 1) {
            pen.plot(X, Y, rgb);
        } else {
            // A round dot of DrawWidth pixels across, centred on the point.
            // Only the part of the dot on the surface is visited, so a huge draw width costs no more
            // than the surface has pixels.
            const int lo = -(w - 1) / 2, hi = w / 2;
            const double c = (lo + hi) / 2.0, r2 = (w / 2.0) * (w / 2.0);
            const QImage& img = internal::surface(*this);
            const int dyLo = std::max(lo, -Y), dyHi = std::min(hi, img.height() - 1 - Y);
            const int dxLo = std::max(lo, -X), dxHi = std::min(hi, img.width() - 1 - X);
            for (int dy = dyLo; dy <= dyHi; ++dy)
                for (int dx = dxLo; dx <= dxHi; ++dx)
                    if ((dx - c) * (dx - c) + (dy - c) * (dy - c) <= r2)
                        pen.plot(X + dx, Y + dy, rgb);
        }
    }
    m.currentX = x / unitsPerPixelX();
    m.currentY = y / unitsPerPixelY();
    internal::surfaceChanged(*this);
}

OLE_COLOR PictureBox::Point(float x, float y) const
{
    touch();
    const QImage& img = internal::surface(const_cast<PictureBox&>(*this));
    if (!(std::fabs(x / unitsPerPixelX()) <= internal::kDeviceLimit && std::fabs(y / unitsPerPixelY()) <= internal::kDeviceLimit))
        return -1;
    const int X = devRound(x / unitsPerPixelX()), Y = devRound(y / unitsPerPixelY());
    if (X < 0 || Y < 0 || X >= img.width() || Y >= img.height())
        return -1;
    return fromQColor(QColor::fromRgb(img.pixel(X, Y)));
}

void PictureBox::Print(const QString& text, bool newline)
{
    touch();
    QImage& img = internal::surface(*this);
    const QFont f = internal::toQFont(font());
    const QFontMetrics fm(f);
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = t.split(QLatin1Char('\n'));
    {
        QPainter p(&img);
        p.setFont(f);
        p.setPen(toQColor(ForeColor()));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                m.currentX = 0;
                m.currentY += fm.height();
            }
            const int X = devRound(m.currentX), Y = devRound(m.currentY);
            const int width = fm.horizontalAdvance(lines[i]);
            if (!m.fontTransparent)
                p.fillRect(QRect(X, Y, width, fm.height()), toQColor(m_surface->textBack));
            p.drawText(QPoint(X, Y + fm.ascent()), lines[i]);
            if (i == lines.size() - 1)
                m.currentX += width;
        }
    }
    if (newline) {
        m.currentX = 0;
        m.currentY += fm.height();
    }
    internal::surfaceChanged(*this);
}

void PictureBox::PaintPicture(const Picture& picture, float x, float y, std::optional<float> width,
                              std::optional<float> height)
{
    touch();
    if (picture.isEmpty())
        raiseError(platform::runtime::errInvalidPicture);
    QImage& img = internal::surface(*this);
    const QImage& src = internal::image(picture);
    const int X = devRound(x / unitsPerPixelX()), Y = devRound(y / unitsPerPixelY());
    const int W = width ? devRound(*width / unitsPerPixelX()) : src.width();
    const int H = height ? devRound(*height / unitsPerPixelY()) : src.height();
    {
        QPainter p(&img);
        if (W == src.width() && H == src.height())
            p.drawImage(QPoint(X, Y), src);
        else
            p.drawImage(QRect(X, Y, W, H), src);
    }
    internal::surfaceChanged(*this);
}

float PictureBox::TextWidth(const QString& text) const
{
    touch();
    return float(internal::textWidthPx(internal::toQFont(font()), text) * unitsPerPixelX());
}

float PictureBox::TextHeight(const QString& text) const
{
    touch();
    return float(internal::textHeightPx(internal::toQFont(font()), text) * unitsPerPixelY());
}

void PictureBox::Refresh()
{
    touch();
    if (QWidget* c = m_surface->client.data())
        c->repaint();
}

void PictureBox::saveDesign()
{
    Control::saveDesign();
    m_design = m;
}

void PictureBox::restoreDesign()
{
    Control::restoreDesign();
    m = m_design;
    m_surface->image = QImage();
    m_surface->textBack = impl().s.back;
}

namespace internal {

QImage& surface(PictureBox& box)
{
    auto& s = box.surface();
    const int b = border(box.m.borderStyle);
    const QSize size(std::max(0, box.pxWidth() - 2 * b), std::max(0, box.pxHeight() - 2 * b));
    if (s.image.size() != size) {
        QImage next(size, QImage::Format_RGB32);
        if (!next.isNull()) {
            next.fill(toQColor(box.BackColor()));
            // The box's picture lies under what was drawn: a new surface (the form loaded again, the
            // box made larger) shows it wherever the old surface did not reach.
            if (!box.m.picture.isEmpty() || !s.image.isNull()) {
                QPainter p(&next);
                if (!box.m.picture.isEmpty())
                    p.drawImage(QPoint(0, 0), internal::image(box.m.picture));
                if (!s.image.isNull())
                    p.drawImage(QPoint(0, 0), s.image);
            }
            const QScreen* screen = QGuiApplication::primaryScreen();
            const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
            next.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
            next.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
        }
        s.image = next;
    }
    return s.image;
}

void surfaceChanged(PictureBox& box)
{
    if (QWidget* c = box.surface().client.data())
        c->update();
}

OLE_COLOR textBackColor(const PictureBox& box) { return box.surface().textBack; }

void setTextBackColor(PictureBox& box, OLE_COLOR colour) { box.surface().textBack = colour; }

} // namespace internal
namespace internal {
double fitDevice(double v)
{
    if (!(std::fabs(v) <= kDeviceLimit))
        platform::runtime::raiseError(platform::runtime::errOverflow);
    return v;
}
} // namespace internal

} // namespace platform::forms
