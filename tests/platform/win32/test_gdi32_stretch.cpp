// StretchBlt and the stretch modes on picture boxes' surfaces.
#include "platform/win32/gdi32.h"

#include "platform/forms/Forms.h"
#include "platform/forms/Internal.h"
#include "platform/forms/Testing.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace platform::win32;
namespace forms = platform::forms;

namespace {

struct StretchForm : forms::Form {
    StretchForm() : Form("frmStretch")
    {
        Move(0, 0, 9000, 9000);
        for (forms::PictureBox* box : {&source, &target}) {
            box->setBorderStyle(0);
            box->setBackColor(forms::vbWhite);
        }
        source.Move(0, 0, 1800, 1800);  // 120 x 120 pixels
        target.Move(1800, 0, 600, 600);  // 40 x 40 pixels
    }
    forms::PictureBox source{*this, "source"};
    forms::PictureBox target{*this, "target"};
};

class Stretch : public ::testing::Test {
protected:
    void SetUp() override
    {
        forms::testing::onProgramEnd([] {});
        f.Load();
        // One black pixel row across the source, at a row that a reduction by three drops.
        QImage& src = forms::internal::surface(f.source);
        for (int x = 0; x < src.width(); ++x)
            src.setPixel(x, 61, 0xFF000000);
    }
    int blackPixels()
    {
        const QImage& img = forms::internal::surface(f.target);
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += (img.pixel(x, y) & 0xFFFFFF) == 0;
        return n;
    }
    int32_t stretchWhole()
    {
        return StretchBlt(f.target.hDC(), 0, 0, 40, 40, f.source.hDC(), 0, 0, 120, 120, SRCCOPY);
    }
    StretchForm f;
};

} // namespace

// BLACKONWHITE (the default) keeps a dark line that a reduction drops, COLORONCOLOR leaves it out,
// WHITEONBLACK lets the white win.
TEST_F(Stretch, TheModeDecidesWhatAReductionKeeps)
{
    EXPECT_EQ(GetStretchBltMode(f.target.hDC()), BLACKONWHITE);
    ASSERT_EQ(stretchWhole(), 1);
    EXPECT_EQ(blackPixels(), 40);

    struct Case {
        int32_t mode;
        int black;
    };
    for (const Case c : {Case{COLORONCOLOR, 0}, Case{WHITEONBLACK, 0}, Case{BLACKONWHITE, 40}}) {
        f.target.Cls();
        EXPECT_NE(SetStretchBltMode(f.target.hDC(), c.mode), 0);
        EXPECT_EQ(GetStretchBltMode(f.target.hDC()), c.mode);
        ASSERT_EQ(stretchWhole(), 1);
        EXPECT_EQ(blackPixels(), c.black) << c.mode;
    }
    // HALFTONE averages: the row turns grey, neither black nor white.
    f.target.Cls();
    SetStretchBltMode(f.target.hDC(), HALFTONE);
    ASSERT_EQ(stretchWhole(), 1);
    const QImage& img = forms::internal::surface(f.target);
    const int grey = qGray(img.pixel(20, 20));
    EXPECT_GT(grey, 0);
    EXPECT_LT(grey, 255);
}

// An enlargement repeats each pixel; a target rectangle beyond the surface is cut.
TEST_F(Stretch, AnEnlargementRepeatsPixels)
{
    QImage& src = forms::internal::surface(f.source);
    src.fill(Qt::white);
    src.setPixel(1, 1, 0xFFFF0000);
    ASSERT_EQ(StretchBlt(f.target.hDC(), 30, 30, 20, 20, f.source.hDC(), 0, 0, 4, 4, SRCCOPY), 1);
    const QImage& img = forms::internal::surface(f.target);
    for (int y = 35; y < 40; ++y)
        for (int x = 35; x < 40; ++x)
            EXPECT_EQ(img.pixel(x, y) & 0xFFFFFF, 0xFF0000u) << x << "," << y;
    EXPECT_EQ(img.pixel(34, 34) & 0xFFFFFF, 0xFFFFFFu);
}

// Unknown device contexts, empty sizes, other raster operations and unknown modes fail.
TEST_F(Stretch, FailuresReturnZero)
{
    const HDC box = f.target.hDC();
    EXPECT_EQ(SetStretchBltMode(0, BLACKONWHITE), 0);
    EXPECT_EQ(SetStretchBltMode(box, 0), 0);
    EXPECT_EQ(SetStretchBltMode(box, 5), 0);
    EXPECT_EQ(GetStretchBltMode(12345), 0);
    EXPECT_EQ(StretchBlt(12345, 0, 0, 10, 10, f.source.hDC(), 0, 0, 10, 10, SRCCOPY), 0);
    EXPECT_EQ(StretchBlt(box, 0, 0, 0, 10, f.source.hDC(), 0, 0, 10, 10, SRCCOPY), 0);
    EXPECT_EQ(StretchBlt(box, 0, 0, 10, 10, f.source.hDC(), 0, 0, 10, -1, SRCCOPY), 0);
    EXPECT_EQ(StretchBlt(box, 0, 0, 10, 10, f.source.hDC(), 0, 0, 10, 10, 0x00EE0086), 0);
}
