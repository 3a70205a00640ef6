// Text measuring on the preview window in the pen's font.
#include "platform/printing/Printer.h"
#include "platform/runtime/Variant.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/clsvPreview.h"
#include "preview/window/frmPreview.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace PreviewGlobals;
using platform::runtime::Variant;

namespace {

int32_t windowWidth(const QString& s) { return int32_t(std::nearbyint(frmPreview::instance().TextWidth(s))); }
int32_t windowHeight(const QString& s) { return int32_t(std::nearbyint(frmPreview::instance().TextHeight(s))); }

} // namespace

TEST(Measure, LoadsTheWindowHiddenAndMeasuresInThePenFont)
{
    platform::printing::useNoPrinter();
    clsvPreview& doc = vPreview();
    EXPECT_FALSE(frmPreview::instance().isLoaded());
    doc.setFontName(QStringLiteral("  Arial "));
    doc.setFontSize(12);
    doc.setFontBold(true);
    doc.setFontItalic(true);
    doc.setFontStrikethru(true);
    const int32_t w = doc.TextWidthPreview(QStringLiteral("Hello, world"));
    const int32_t h = doc.TextHeightPreview(QStringLiteral("Hello, world"));

    frmPreview& window = frmPreview::instance();
    EXPECT_TRUE(window.isLoaded());
    EXPECT_FALSE(window.Visible());
    // The window keeps the pen's font; strikethrough is not part of the measuring font.
    const platform::forms::Font f = window.font();
    EXPECT_EQ(f.Name, QStringLiteral("Arial"));
    EXPECT_EQ(f.Size, 12.0f);
    EXPECT_TRUE(f.Bold);
    EXPECT_TRUE(f.Italic);
    EXPECT_FALSE(f.Underline);
    EXPECT_FALSE(f.Strikethrough);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    EXPECT_EQ(w, windowWidth(QStringLiteral("Hello, world")));
    EXPECT_EQ(h, windowHeight(QStringLiteral("Hello, world")));
}

TEST(Measure, FreshPenMeasuresInTheWindowsDesignFont)
{
    clsvPreview& doc = vPreview();
    const int32_t w = doc.TextWidthPreview(QStringLiteral("Design"));
    const platform::forms::Font f = frmPreview::instance().font();
    EXPECT_EQ(f.Size, 8.25f); // a size of 0 is refused; the window keeps its own
    EXPECT_FALSE(f.Bold);      // the pen's flags are taken
    EXPECT_EQ(w, windowWidth(QStringLiteral("Design")));
}

TEST(Measure, FollowsThePenFontAndTheWindowsOwnChanges)
{
    platform::printing::useNoPrinter();
    clsvPreview& doc = vPreview();
    doc.setFontName(QStringLiteral("Arial"));
    doc.setFontSize(10);
    const int32_t small = doc.TextWidthPreview(QStringLiteral("Measure me"));
    doc.setFontSize(20);
    const int32_t large = doc.TextWidthPreview(QStringLiteral("Measure me"));
    EXPECT_GT(large, small * 3 / 2);
    doc.setFontBold(true);
    EXPECT_GT(doc.TextWidthPreview(QStringLiteral("Measure me")), large);
    doc.setFontBold(false);

    // Someone else changes the window's font: the next measurement puts the pen's font back.
    frmPreview::instance().setFontSize(40);
    EXPECT_EQ(doc.TextWidthPreview(QStringLiteral("Measure me")), large);
    EXPECT_EQ(frmPreview::instance().font().Size, 20.0f);

    // A size the window refuses: measured in the window's current size.
    doc.setFontSize(0);
    EXPECT_EQ(doc.TextWidthPreview(QStringLiteral("Measure me")), large);
}

TEST(Measure, HeightsFollowThePenFontTheWindowsFontAndItsScale)
{
    platform::printing::useNoPrinter();
    clsvPreview& doc = vPreview();
    frmPreview& window = frmPreview::instance();
    doc.setFontName(QStringLiteral("Arial"));
    doc.setFontSize(10);
    const int32_t small = doc.TextHeightPreview(QStringLiteral("A"));
    EXPECT_EQ(small, windowHeight(QStringLiteral("A")));
    EXPECT_EQ(doc.TextHeightPreview(QStringLiteral("A")), small);
    doc.setFontSize(20);
    const int32_t large = doc.TextHeightPreview(QStringLiteral("A"));
    EXPECT_GT(large, small * 3 / 2);
    EXPECT_EQ(doc.TextHeightPreview(QStringLiteral("A\rB")), windowHeight(QStringLiteral("A\rB")));
    EXPECT_GT(doc.TextHeightPreview(QStringLiteral("A\rB")), large);

    // Someone else changes the window's font, or its scale: measured again in the pen's font.
    window.setFontSize(40);
    EXPECT_EQ(doc.TextHeightPreview(QStringLiteral("A")), large);
    EXPECT_EQ(window.font().Size, 20.0f);
    window.setScaleMode(3);
    const int32_t pixels = doc.TextHeightPreview(QStringLiteral("A"));
    EXPECT_EQ(pixels, windowHeight(QStringLiteral("A")));
    window.setScaleMode(1);
    EXPECT_LT(pixels, large);
    EXPECT_EQ(doc.TextHeightPreview(QStringLiteral("A")), large);

    // Recording advances each text by the line of the pen's font at the time.
    doc.KillDoc();
    doc.setCurrentY(0);
    doc.Preview(Variant(QStringLiteral("large")));
    doc.setFontSize(10);
    doc.Preview(Variant(QStringLiteral("small")));
    EXPECT_EQ(doc.CurrentY(), large + small);
}
