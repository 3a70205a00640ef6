/*
 * Tests that a PictureBox draws onto a pixel surface while taking coordinates in its scale, which
 * is twips at 15 per pixel in these tests, so a 3000-twip box is 200 pixels across. Each fixture
 * test builds a fresh CanvasForm with a borderless white box and black ForeColor, draws with Line,
 * Circle, PSet, Print or PaintPicture, then reads pixels back from the internal surface. Two
 * helpers read the surface: at() returns one pixel as an OLE_COLOR, and ink() returns the
 * rectangle of all non-white pixels. Other tests cover loading, painting and saving pictures,
 * nested boxes with a pixel-scaled container, reading paths that are not plain files, and refusing
 * figures that do not fit the device.
 */
#include "platform/forms/Forms.h"
#include "platform/forms/Internal.h"
#include "platform/forms/Testing.h"
#include "platform/runtime/Errors.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace platform::forms;
using platform::runtime::RuntimeError;
namespace ft = platform::forms::testing;

namespace {

constexpr OLE_COLOR red = 0x0000FF;
constexpr OLE_COLOR blue = 0xFF0000;

struct CanvasForm : Form {
    CanvasForm() : Form("frmCanvas")
    {
        Move(0, 0, 9000, 9000);
        pict.setBorderStyle(0);
        pict.Move(0, 0, 3000, 3000);  // 200 x 200 pixels
        pict.setBackColor(vbWhite);
        pict.setForeColor(vbBlack);
    }
    PictureBox pict{*this, "pict"};
};

class PictureBoxTest : public ::testing::Test {
protected:
    void SetUp() override { ft::onProgramEnd([] {}); }
    // The raw pixel is converted to OLE_COLOR so it compares directly with red, blue and the vb
    // colour constants.
    OLE_COLOR at(int x, int y) { return fromQColor(QColor::fromRgb(internal::surface(f.pict).pixel(x, y))); }
    // The rectangle of pixels that are not white.
    QRect ink()
    {
        // A default QRect is empty and each non-white pixel is united into it, so a blank surface
        // gives an empty rectangle; the alpha byte is masked off before comparing with white.
        const QImage& img = internal::surface(f.pict);
        QRect r;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                    r |= QRect(x, y, 1, 1);
        return r;
    }
    CanvasForm f;
};

} // namespace

TEST_F(PictureBoxTest, SurfaceIsTheClientAreaInPixels)
{
    EXPECT_FLOAT_EQ(f.pict.ScaleWidth(), 3000.0f);
    EXPECT_EQ(internal::surface(f.pict).size(), QSize(200, 200));
    f.pict.setBorderStyle(1);
    // BorderStyle 1 takes 2 pixels on each side: 3000 twips less 4 × 15 leaves 2940, which is 196
    // pixels once the scale is switched to pixels.
    EXPECT_FLOAT_EQ(f.pict.ScaleWidth(), 3000.0f - 4 * 15);
    f.pict.setScaleMode(vbPixels);
    EXPECT_FLOAT_EQ(f.pict.ScaleWidth(), 196.0f);
    // The call must throw a RuntimeError, so ScaleMode 2 is not accepted here.
    EXPECT_THROW(f.pict.setScaleMode(2), RuntimeError);
}

TEST_F(PictureBoxTest, LineInTwipsLandsOnPixelsWithoutItsEndPoint)
{
    // In twips, (150, 300) to (1500, 300) is pixels (10, 20) to (100, 20); the pixel checks below
    // show only x 10 to 99 is drawn on row 20.
    f.pict.Line(150, 300, 1500, 300, red);
    EXPECT_EQ(at(10, 20), red);
    EXPECT_EQ(at(99, 20), red);
    EXPECT_EQ(at(100, 20), vbWhite) << "the end point is not drawn";
    EXPECT_EQ(at(9, 20), vbWhite);
    EXPECT_EQ(at(50, 19), vbWhite);
    EXPECT_EQ(at(50, 21), vbWhite);
    EXPECT_FLOAT_EQ(f.pict.CurrentX(), 1500.0f);
    EXPECT_FLOAT_EQ(f.pict.CurrentY(), 300.0f);

    // A half-pixel position (247.5 twips = 16.5 pixels) goes to the next pixel.
    f.pict.Cls();
    f.pict.Line(247.5f, 0, 247.5f, 150);
    // The line from 0 to 150 twips covers pixel rows 0 to 9, the end point being left out, so it
    // is 10 pixels high.
    EXPECT_EQ(ink(), QRect(17, 0, 1, 10));

    // The colour defaults to ForeColor.
    f.pict.setForeColor(blue);
    f.pict.Line(0, 1500, 1500, 1500);
    EXPECT_EQ(at(0, 100), blue);
}

TEST_F(PictureBoxTest, BoxOutlineAndFilledBoxIncludeBothCorners)
{
    f.pict.setForeColor(blue);
    f.pict.Line(150, 150, 450, 300, red, LineKind::Filled);
    // (150, 150) to (450, 300) is pixels (10, 10) to (30, 20), and both corners are inked, so the
    // box is 21 × 11 pixels.
    EXPECT_EQ(ink(), QRect(QPoint(10, 10), QPoint(30, 20)));
    for (QPoint p : {QPoint(10, 10), QPoint(30, 20), QPoint(20, 15)})
        EXPECT_EQ(at(p.x(), p.y()), red) << "filled in the line's colour, not ForeColor";

    f.pict.Cls();
    f.pict.Line(450, 300, 150, 150, red, LineKind::Box);  // corners in either order
    EXPECT_EQ(ink(), QRect(QPoint(10, 10), QPoint(30, 20)));
    EXPECT_EQ(at(30, 20), red);
    EXPECT_EQ(at(10, 20), red);
    EXPECT_EQ(at(20, 15), vbWhite) << "an outline leaves the inside";

    // FillStyle solid fills a box with FillColor.
    f.pict.Cls();
    f.pict.setFillStyle(vbFSSolid);
    f.pict.setFillColor(blue);
    // With solid FillStyle the inside takes FillColor while the outline keeps the colour passed to
    // Line.
    f.pict.Line(150, 150, 450, 300, red, LineKind::Box);
    EXPECT_EQ(at(20, 15), blue);
    EXPECT_EQ(at(10, 15), red);
}

TEST_F(PictureBoxTest, DrawWidthInPixels)
{
    f.pict.setScaleMode(vbPixels);
    struct Case {
        int16_t width;
        int rows;
    };
    // Each case expects a horizontal line as many pixel rows thick as its DrawWidth, counted along
    // column 100.
    for (Case c : {Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{5, 5}}) {
        f.pict.Cls();
        f.pict.setDrawWidth(c.width);
        f.pict.Line(50, 100, 150, 100, red);
        int rows = 0;
        for (int y = 90; y <= 110; ++y)
            rows += at(100, y) == red ? 1 : 0;
        EXPECT_EQ(rows, c.rows) << "DrawWidth " << c.width;
    }
    EXPECT_THROW(f.pict.setDrawWidth(0), RuntimeError);
    // The refused width leaves DrawWidth at 5, the last value set in the loop.
    EXPECT_EQ(f.pict.DrawWidth(), 5);

    // A point is as large as DrawWidth.
    f.pict.Cls();
    f.pict.setDrawWidth(1);
    f.pict.PSet(20, 20, red);
    EXPECT_EQ(ink(), QRect(20, 20, 1, 1));
    f.pict.Cls();
    f.pict.setDrawWidth(3);
    f.pict.PSet(20, 20, red);
    // An odd width is centred on the point, covering 19 to 21, while the even width 2 below covers
    // 20 to 21, reaching right and down.
    EXPECT_EQ(ink(), QRect(19, 19, 3, 3));
    f.pict.Cls();
    f.pict.setDrawWidth(2);
    f.pict.PSet(20, 20, red);
    EXPECT_EQ(ink(), QRect(20, 20, 2, 2));
}

TEST_F(PictureBoxTest, DrawStyleDashesRefusalKeepsThePreviousValue)
{
    f.pict.setScaleMode(vbPixels);
    f.pict.setDrawStyle(vbDot);
    try {
        f.pict.setDrawStyle(7);
        FAIL();
    } catch (const RuntimeError& e) {
        // A refused DrawStyle raises error 380 and keeps vbDot, which the pattern check below
        // relies on.
        EXPECT_EQ(e.number(), 380);
    }
    EXPECT_EQ(f.pict.DrawStyle(), vbDot);
    f.pict.Line(0, 10, 12, 10, red);
    QString pattern;
    for (int x = 0; x < 12; ++x)
        pattern += at(x, 10) == red ? '#' : '.';
    // At width 1 the dotted style gives runs of three pixels on and three off.
    EXPECT_EQ(pattern, "###...###...");

    // Wider styled lines draw solid; the invisible style draws nothing.
    f.pict.setDrawWidth(2);
    f.pict.Line(0, 50, 40, 50, red);
    for (int x = 1; x < 39; ++x)
        EXPECT_EQ(at(x, 50), red) << x;
    f.pict.Cls();
    f.pict.setDrawStyle(vbInvisible);
    f.pict.Line(0, 50, 40, 50, red);
    EXPECT_TRUE(ink().isEmpty());
}

TEST_F(PictureBoxTest, XorPenTwiceRestores)
{
    f.pict.setScaleMode(vbPixels);
    // A green block covers pixels 0 to 100, so x 20 on the XOR line lies on green and x 120 on
    // white.
    f.pict.Line(0, 0, 100, 100, 0x00FF00, LineKind::Filled);
    f.pict.setDrawMode(vbXorPen);
    f.pict.Line(10, 50, 150, 50, red);
    EXPECT_EQ(at(20, 50), 0x00FFFF);  // green ^ red
    EXPECT_EQ(at(120, 50), 0xFFFF00);  // white ^ red
    // Drawing the same XOR line a second time returns each pixel to its earlier colour.
    f.pict.Line(10, 50, 150, 50, red);
    EXPECT_EQ(at(20, 50), 0x00FF00);
    EXPECT_EQ(at(120, 50), vbWhite);
    // The call must throw a RuntimeError, so DrawMode 17 is refused.
    EXPECT_THROW(f.pict.setDrawMode(17), RuntimeError);
}

TEST_F(PictureBoxTest, CircleArcAndCurrentPosition)
{
    f.pict.setScaleMode(vbPixels);
    f.pict.Circle(100, 100, 40, red);
    EXPECT_EQ(at(140, 100), red);
    EXPECT_EQ(at(60, 100), red);
    EXPECT_EQ(at(100, 60), red);
    EXPECT_EQ(at(100, 100), vbWhite);
    // After Circle, CurrentX is the centre, not a point on the outline.
    EXPECT_FLOAT_EQ(f.pict.CurrentX(), 100.0f);

    // An ellipse of aspect 0.5 is half as high; an aspect of 0 draws a circle.
    f.pict.Cls();
    f.pict.Circle(100, 100, 40, red, {}, {}, 0.5);
    // Radius 40 spans pixels 60 to 140, which is 81 wide; aspect 0.5 halves the height to a radius
    // of 20, so rows 80 to 120 give 41.
    EXPECT_EQ(ink().height(), 41);
    EXPECT_EQ(ink().width(), 81);
    f.pict.Cls();
    f.pict.Circle(100, 100, 40, red, 0.0, 0.0, 0.0);
    EXPECT_EQ(ink().height(), 81) << "equal angles draw the whole figure";

    // A quarter arc from 0 to pi/2 (counter-clockwise: the upper right), with a radius line for the
    // negative end angle.
    f.pict.Cls();
    // The negative end angle draws a radius line to pi/2, which points straight up from (100, 100)
    // to (100, 60). The arc spans the upper right quarter, so the ink's left edge is x 100 and its
    // bottom is y 100.
    f.pict.Circle(100, 100, 40, red, 0.0, -std::numbers::pi / 2);
    const QRect r = ink();
    EXPECT_EQ(r.left(), 100);
    EXPECT_EQ(r.bottom(), 100);
    EXPECT_EQ(at(100, 80), red) << "the radius line to the end";
    // A start angle of 7.0 is refused with a RuntimeError.
    EXPECT_THROW(f.pict.Circle(100, 100, 40, red, 7.0, 0.0), RuntimeError);
}

TEST_F(PictureBoxTest, PrintPutsTheTextTopLeftAtTheCurrentPosition)
{
    Font font;
    font.Name = "Arial";
    font.Size = 12;
    f.pict.setFont(font);
    f.pict.setCurrentX(600);
    f.pict.setCurrentY(450);
    f.pict.Print("H");
    const QRect r = ink();
    // 600 and 450 twips are pixels 40 and 30; the glyph's ink starts just inside that corner.
    EXPECT_GE(r.left(), 40);
    EXPECT_LE(r.left(), 42);
    EXPECT_GE(r.top(), 30);
    EXPECT_LE(r.top(), 30 + 5);
    // Printing with a line end returns CurrentX to 0 and moves CurrentY down by one line of text.
    EXPECT_FLOAT_EQ(f.pict.CurrentX(), 0.0f);
    EXPECT_FLOAT_EQ(f.pict.CurrentY(), 450 + f.pict.TextHeight("H"));

    // Without the line end, the position moves right by the text's width.
    f.pict.setCurrentX(600);
    f.pict.setCurrentY(1500);
    f.pict.Print("Hi", false);
    EXPECT_FLOAT_EQ(f.pict.CurrentX(), 600 + f.pict.TextWidth("Hi"));
    EXPECT_FLOAT_EQ(f.pict.CurrentY(), 1500.0f);
}

TEST_F(PictureBoxTest, TextWidthAndHeightFromTheFontAreSaneAndStable)
{
    Font font;
    font.Name = "Times New Roman";
    font.Size = 8.25f;
    font.Bold = true;
    f.pict.setFont(font);
    const float w = f.pict.TextWidth("Page 1/12");
    const float h = f.pict.TextHeight("Page 1/12");
    EXPECT_GT(w, 40 * 15.0f);
    EXPECT_LT(w, 70 * 15.0f);
    // A width that divides exactly by 15 twips is a whole number of pixels.
    EXPECT_EQ(std::fmod(w, 15.0f), 0.0f) << "whole pixels";
    EXPECT_GE(h, 11 * 15.0f);
    EXPECT_LE(h, 15 * 15.0f);
    EXPECT_FLOAT_EQ(f.pict.TextHeight("a\r\nb"), 2 * h);
    EXPECT_FLOAT_EQ(f.pict.TextWidth(""), 0.0f);
    // An empty string is 0 wide but still one line high, and "a\r\nb" above is two lines high.
    EXPECT_FLOAT_EQ(f.pict.TextHeight(""), h);

    // The same font measures the same on a form, and in pixels at a fifteenth.
    f.setFont(font);
    EXPECT_FLOAT_EQ(f.TextWidth("Page 1/12"), w);
    f.pict.setScaleMode(vbPixels);
    // The same text measures the same in twips on a form, and a fifteenth of that in pixels.
    EXPECT_FLOAT_EQ(f.pict.TextWidth("Page 1/12"), w / 15);
    font.Bold = false;
    f.pict.setFont(font);
    EXPECT_LT(f.pict.TextWidth("Page 1/12"), w / 15);
    font.Size = 0;
    // A font of size 0 is refused with a RuntimeError.
    EXPECT_THROW(f.pict.setFont(font), RuntimeError);
}

TEST_F(PictureBoxTest, ClsClearsToBackColorAndResetsThePosition)
{
    f.pict.Line(0, 0, 1500, 1500, red);
    f.pict.setBackColor(0xC0C0C0);
    // Setting BackColor clears the surface, so the red diagonal through pixel (5, 5) is gone.
    EXPECT_EQ(at(5, 5), 0xC0C0C0) << "a new BackColor clears";
    f.pict.Line(0, 0, 1500, 1500, red);
    f.pict.Cls();
    EXPECT_FLOAT_EQ(f.pict.CurrentX(), 0.0f);
    EXPECT_FLOAT_EQ(f.pict.CurrentY(), 0.0f);
    const QImage& img = internal::surface(f.pict);
    // Every seventh pixel on each axis is sampled, which is enough to show the whole surface is
    // grey.
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 7)
            ASSERT_EQ(img.pixel(x, y) & 0xFFFFFF, 0xC0C0C0u);
    // Point answers -1 for a place off the surface, here one pixel left of it, and the colour for
    // a place on it, here pixel (1, 1).
    EXPECT_EQ(f.pict.Point(-15, 0), -1);
    EXPECT_EQ(f.pict.Point(15, 15), 0xC0C0C0);
}

TEST_F(PictureBoxTest, DrawingPersistsAcrossResizeAndHide)
{
    f.pict.Line(0, 0, 1500, 0, red);
    f.Show();
    f.Hide();
    // 4500 twips widens the surface to 300 pixels; the line, which ends at pixel 100, must
    // survive, and the added area shows as background.
    f.pict.setWidth(4500);
    EXPECT_EQ(at(50, 0), red);
    EXPECT_EQ(at(250, 0), vbWhite);
}

TEST_F(PictureBoxTest, PicturesLoadPaintAndSave)
{
    const QString dir = testenv::makeTempSubdir("pictures");
    try {
        LoadPicture(dir + "/missing.bmp");
        FAIL();
    } catch (const RuntimeError& e) {
        // A missing file raises error 53, while a file that is not an image raises 481 below.
        EXPECT_EQ(e.number(), 53);
    }
    QFile junk(dir + "/junk.png");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    try {
        LoadPicture(junk.fileName());
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 481);
    }
    // An empty path gives an empty Picture rather than an error.
    EXPECT_TRUE(LoadPicture("").isEmpty());

    QImage logo(10, 6, QImage::Format_RGB32);
    logo.fill(QColor(0, 0, 255));
    ASSERT_TRUE(logo.save(dir + "/logo.png"));
    const Picture pic = LoadPicture(dir + "/logo.png");
    // A 10 × 6 pixel image measures 150 × 90 twips.
    EXPECT_FLOAT_EQ(pic.Width(), 150.0f);
    EXPECT_FLOAT_EQ(pic.Height(), 90.0f);

    f.pict.PaintPicture(pic, 300, 150);
    // (300, 150) twips is pixel (20, 10), where the 10 × 6 image lands.
    EXPECT_EQ(ink(), QRect(20, 10, 10, 6));
    EXPECT_EQ(at(20, 10), blue);
    // Painting an empty Picture is refused with a RuntimeError.
    EXPECT_THROW(f.pict.PaintPicture(Picture(), 0, 0), RuntimeError);

    // A picture box sized to its picture.
    PictureBox& holder = f.pict;
    holder.setAutoSize(true);
    holder.setPicture(pic);
    EXPECT_FLOAT_EQ(holder.Width(), 150.0f);
    holder.setPicture(Picture());

    // The drawing saved as a bitmap file reads back the same.
    f.pict.setAutoSize(false);
    // 600 twips makes a 40 × 40 pixel surface, and the filled box reaches pixel 20, so pixel 30
    // stays white.
    f.pict.Move(0, 0, 600, 600);
    f.pict.Cls();
    f.pict.Line(0, 0, 300, 300, red, LineKind::Filled);
    SavePicture(f.pict.Image(), dir + "/page0.bmp");
    QFile bmp(dir + "/page0.bmp");
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    EXPECT_EQ(bmp.read(2), "BM");
    const QImage back(dir + "/page0.bmp");
    EXPECT_EQ(back.size(), QSize(40, 40));
    // QImage pixels are ARGB with red in the high byte, the reverse of the OLE_COLOR constants.
    EXPECT_EQ(back.pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(back.pixel(30, 30) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(PictureBoxContainers, ArraysNestedBoxesAndTheContainersScale)
{
    ft::onProgramEnd([] {});
    struct PreviewLike : Form {
        PreviewLike() : Form("frmPreviewLike")
        {
            // Because Container's scale is pixels, its child's Move below takes pixels, while the
            // child's own scale stays twips.
            Container.setScaleMode(vbPixels);
            pictPreview(0).Move(50, 50, 816, 1056);  // pixels of Container
            pictPreview(0).setBorderStyle(0);
            pictPreview(0).setBackColor(vbWindowBackground);
            PictList.setVisible(false);
            PictList.setAutoSize(true);
        }
        PictureBox Container{*this, "Container"};
        ControlArray<PictureBox> pictPreview{Container, "pictPreview", 0};
        PictureBox PictList{pictPreview(0), "PictList"};
    } f;
    f.Load();
    EXPECT_FLOAT_EQ(f.pictPreview(0).Left(), 50.0f);
    EXPECT_FLOAT_EQ(f.pictPreview(0).Width(), 816.0f);
    EXPECT_FLOAT_EQ(f.pictPreview(0).ScaleWidth(), 816 * 15.0f) << "its own scale stays twips";
    EXPECT_EQ(f.pictPreview(0).Index(), 0);
    EXPECT_EQ(f.pictPreview.Count(), 1);

    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::black);
    f.PictList.setPicture(internal::makePicture(logo));
    // PictList keeps its default border, which adds 2 pixels per side: 8 + 4 pixels is 180 twips.
    EXPECT_FLOAT_EQ(f.PictList.Width(), (8 + 4) * 15.0f) << "sized to its picture and border";
    // 1500 twips is pixel (100, 100) on the preview canvas, which the checks below read.
    f.pictPreview(0).PaintPicture(f.PictList.picture(), 1500, 1500);
    f.PictList.setPicture(Picture());
    const QImage& canvas = internal::surface(f.pictPreview(0));
    EXPECT_EQ(canvas.pixel(100, 100) & 0xFFFFFF, 0u);
    EXPECT_EQ(canvas.pixel(99, 100) & 0xFFFFFF, 0xFFFFFFu) << "window background";
    EXPECT_EQ(canvas.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu) << "the hidden holder draws nothing on the canvas";
}

namespace {
// Runs body and returns the number of the RuntimeError it throws, or 0 when it throws none.
int32_t errorOf(const std::function<void()>& body)
{
    try {
        body();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}
} // namespace

TEST(LoadPictureFromAnyPath, OnlyABoundedRegularFileIsRead)
{
    const QString dir = testenv::makeTempSubdir("hostile");
    // A named pipe nobody writes to and a device that never ends would block the reader forever.
    const QString fifo = dir + "/pipe.bmp";
    // mkfifo creates a named pipe on disk for the reader to meet.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(errorOf([&] { LoadPicture(fifo); }), 53);
    EXPECT_EQ(errorOf([] { LoadPicture("/dev/zero"); }), 53);
    EXPECT_EQ(errorOf([] { LoadPicture("/dev/stdin"); }), 53);
    // A directory is treated like a missing file and gives 53.
    EXPECT_EQ(errorOf([&] { LoadPicture(dir); }), 53);
    // A huge file is no picture (sparse: it takes no room on disk).
    QFile huge(dir + "/huge.bmp");
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // resize extends the file to 200 MiB without writing to it, so it reads as zeros.
    ASSERT_TRUE(huge.resize(200LL * 1024 * 1024));
    huge.close();
    EXPECT_EQ(errorOf([&] { LoadPicture(huge.fileName()); }), 481);
    // A link to a regular picture is followed; the built-in pictures still load.
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(dir + "/small.bmp", "BMP"));
    ASSERT_TRUE(QFile::link(dir + "/small.bmp", dir + "/link.bmp"));
    // The link is followed to the 3-pixel-wide bitmap, 45 twips.
    EXPECT_EQ(LoadPicture(dir + "/link.bmp").Width(), 3 * 15.0f);
}

TEST_F(PictureBoxTest, FiguresThatDoNotFitTheDeviceAreRefusedAndDrawNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::function<void()> refused[] = {
        [&] { f.pict.Circle(1500, 1500, nan); },
        [&] { f.pict.Circle(1500, 1500, inf); },
        [&] { f.pict.Circle(1500, 1500, 3e20f); },
        [&] { f.pict.Circle(nan, 1500, 100); },
        [&] { f.pict.Circle(1500, 1500, 1e30f, {}, {}, {}, 0.5); },
        [&] { f.pict.Line(0, 0, inf, 100); },
        [&] { f.pict.Line(-3e38f, 0, 100, 100, {}, LineKind::Filled); },
        [&] { f.pict.PSet(nan, nan); },
        [&] { f.pict.PSet(1e30f, 0); },
    };
    for (size_t i = 0; i < std::size(refused); ++i)
        EXPECT_EQ(errorOf(refused[i]), 6) << i;
    // No refused figure may leave any pixel drawn.
    EXPECT_TRUE(ink().isEmpty());
    // Asking for a point off the device answers "none".
    EXPECT_EQ(f.pict.Point(nan, 0), -1);
    EXPECT_EQ(f.pict.Point(1e30f, 0), -1);
}

TEST_F(PictureBoxTest, PointAsWideAsTheLargestDrawWidthCoversTheSurface)
{
    f.pict.setDrawWidth(32767);
    f.pict.PSet(1500, 1500);
    // A point 32767 pixels wide around pixel (100, 100) covers the whole 200 × 200 surface in the
    // black ForeColor.
    EXPECT_EQ(ink(), QRect(0, 0, 200, 200));
    EXPECT_EQ(at(0, 0), vbBlack);
}
