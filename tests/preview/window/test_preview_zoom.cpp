// The preview window's zoom: the zoom steps, the zoom lists and boxes, Page Width and Whole Page, the
// two-page view, the host's zoom, the stretch copy, and screenshots of the zoomed and two-page views.
#include "platform/runtime/Conversions.h"
#include "preview/window/frmAbout.h"
#include "tests/preview/window/PreviewWindowFixture.h"

#include <QDir>

using namespace previewtest;
using namespace PreviewGlobals;

namespace {

class PreviewZoom : public PreviewWindowTest {
protected:
    // Types a zoom into a zoom box and presses Enter (the top toolbar's box unless told).
    void typeZoom(const QString& text, int16_t index = 1)
    {
        w.lbSize(index).setText(text);
        int16_t enter = forms::vbKeyReturn;
        w.lbSize(index).KeyPress(enter);
        settle();
    }
    // Picks an entry of a zoom list as the user does.
    void choose(int16_t entry, int16_t index = 1)
    {
        w.cbSize(index).setListIndex(-1);
        w.cbSize(index).setListIndex(entry);
        settle();
    }
    static constexpr int16_t kPageWidth = 6;
    static constexpr int16_t kWholePage = 7;
    static constexpr int16_t kTwoPages = 8;

    // The zoom picture holds the page at `zoom` percent: its size is the Letter box at that zoom.
    void expectZoomedPage(double zoom, bool landscape = false)
    {
        forms::PictureBox& zoomed = w.pictZoom(0);
        EXPECT_TRUE(zoomed.Visible());
        EXPECT_FALSE(w.pictPreview(0).Visible());
        EXPECT_NEAR(zoomed.Width(), zoom * (landscape ? 15840 : 12240) / 100, 15) << zoom;
        EXPECT_NEAR(zoomed.Height(), zoom * (landscape ? 12240 : 15840) / 100, 15) << zoom;
    }
};

} // namespace

// The zoom buttons step by 25 between 10 and 200; each step shows the stretched page and writes the
// zoom into the caption and the zoom box.
TEST_F(PreviewZoom, ZoomButtonsStepWithinTheLimits)
{
    record(2);
    show();
    struct Step {
        const char* start;  // typed first, or null to go on from the step before
        forms::CommandButton* button;
        double zoom;
    };
    const Step steps[] = {
        {nullptr, &w.cmdUnZoom, 75}, {nullptr, &w.cmdUnZoom, 50}, {nullptr, &w.cmdUnZoom, 25},
        {nullptr, &w.cmdUnZoom, 25}, {"190", &w.cmdZoom, 200},    {nullptr, &w.cmdZoom, 200},
        {"35", &w.cmdUnZoom, 10},    {nullptr, &w.cmdZoom, 35},   {nullptr, &w.cmdZoom, 60},
    };
    for (const Step& s : steps) {
        if (s.start)
            typeZoom(QString::fromLatin1(s.start));
        forms::testing::click(*s.button);
        settle();
        EXPECT_EQ(w.CurrentZoom(), s.zoom);
        expectZoomedPage(s.zoom);
        const QString percent = QString::number(s.zoom) + QLatin1Char('%');
        EXPECT_EQ(w.Caption(), QStringLiteral("Print Preview : ") + percent);
        EXPECT_EQ(w.lbSize(1).Text(), percent);
        EXPECT_EQ(markedPage(w.pictZoom(0), s.zoom / 100), 0);
    }
    // Back to 100: the canvas itself, at its margin.
    typeZoom(QStringLiteral("100"));
    EXPECT_TRUE(w.pictPreview(0).Visible());
    EXPECT_FALSE(w.pictZoom(0).Visible());
    EXPECT_NEAR(w.pictPreview(0).Left(), 50, 8);
}

// Typed zooms are held to 10 and 200; the boxes take digits and Backspace only.
TEST_F(PreviewZoom, TypedZoomsAreHeldToTheLimits)
{
    record(1);
    show();
    for (int16_t index : {int16_t(0), int16_t(1)}) {
        typeZoom(QStringLiteral("5"), index);
        EXPECT_EQ(w.CurrentZoom(), 10) << index;
        typeZoom(QStringLiteral("999"), index);
        EXPECT_EQ(w.CurrentZoom(), 200) << index;
    }
    EXPECT_EQ(w.lbSize(1).Text(), QStringLiteral("200%"));
    for (int16_t key : {int16_t('a'), int16_t(' '), int16_t('%'), int16_t('-')}) {
        int16_t k = key;
        w.lbSize(1).KeyPress(k);
        EXPECT_EQ(k, 0) << key;
        k = key;
        w.cbSize(0).KeyPress(k);
        EXPECT_EQ(k, 0) << key;
    }
    for (int16_t key : {int16_t('0'), int16_t('9'), int16_t(8)}) {
        int16_t k = key;
        w.lbSize(1).KeyPress(k);
        EXPECT_EQ(k, key);
    }
}

// Page Width and Whole Page fit the Letter box into the container; the same choice again does
// nothing until a resize makes it count.
TEST_F(PreviewZoom, PageWidthAndWholePageFitTheContainer)
{
    EXPECT_EQ(frmPreview::PageWidthZoom(11470, false), 92.89216f);
    EXPECT_EQ(platform::runtime::CStr(Variant(frmPreview::PageWidthZoom(11470, false))), QStringLiteral("92.89216"));
    EXPECT_EQ(frmPreview::PageWidthZoom(11470, true), float((11470.0 - 100) * 100 / 15840));
    EXPECT_EQ(frmPreview::WholePageZoom(7340, false), float((7340.0 - 100) * 100 / 15840));

    record(2);
    show();
    const float width = w.Container.Width();
    choose(kPageWidth);
    const double pageWidth = frmPreview::PageWidthZoom(width, false);
    EXPECT_FLOAT_EQ(float(w.CurrentZoom()), float(pageWidth));
    expectZoomedPage(pageWidth);
    const QString percent = QString::number(int(std::lround(pageWidth))) + QLatin1Char('%');
    EXPECT_EQ(w.Caption(), QStringLiteral("Print Preview : ") + percent);
    EXPECT_EQ(w.lbSize(1).Text(), percent);

    // The same entry again, after a zoom step: nothing.
    forms::testing::click(w.cmdZoom);
    const double stepped = w.CurrentZoom();
    w.cbSize(1).setListIndex(kPageWidth);
    settle();
    EXPECT_EQ(w.CurrentZoom(), stepped);

    // After a resize it counts again, and fits the new width.
    resize(11000, 7500);
    choose(kPageWidth);
    EXPECT_FLOAT_EQ(float(w.CurrentZoom()), frmPreview::PageWidthZoom(w.Container.Width(), false));

    // Whole Page: the whole sheet in the container's height, so no vertical bar.
    const float height = w.Container.Height();
    choose(kWholePage);
    EXPECT_FLOAT_EQ(float(w.CurrentZoom()), frmPreview::WholePageZoom(height, false));
    EXPECT_FALSE(w.VScroll.Visible());
    EXPECT_LE(w.pictZoom(0).Height(), w.Container.Height());
}

// The two-page view: two pages side by side that share the container's width, the current one on the
// left; page changes keep it, the last page stands alone, a zoom step leaves it.
TEST_F(PreviewZoom, TwoPagesShowTheCurrentAndTheNextPage)
{
    record(3);
    show();
    choose(kTwoPages);
    ASSERT_TRUE(w.TwoPages());
    EXPECT_EQ(w.CurrentZoom(), -1);
    EXPECT_EQ(w.Caption(), QStringLiteral("Print Preview : Two Pages"));
    EXPECT_EQ(w.lbSize(1).Text(), QStringLiteral("Two Pages"));
    forms::PictureBox& left = w.pictZoom(0);
    forms::PictureBox& right = w.pictZoom(1);
    const double zoom = (w.Container.Width() - 200.0) * 100 / 12240 / 2;
    EXPECT_TRUE(left.Visible());
    EXPECT_TRUE(right.Visible());
    EXPECT_FALSE(w.pictPreview(0).Visible());
    EXPECT_NEAR(left.Width(), zoom * 122.4, 15);
    EXPECT_NEAR(left.Height(), zoom * 158.4, 15);
    EXPECT_NEAR(right.Left(), left.Left() + left.Width() + 50, 15);
    EXPECT_NEAR(right.Top(), left.Top(), 1);
    EXPECT_EQ(markedPage(left, zoom / 100), 0);
    EXPECT_EQ(markedPage(right, zoom / 100), 1);
    EXPECT_FALSE(w.VScroll.Visible());
    EXPECT_FALSE(w.HScroll.Visible());

    forms::testing::click(w.cmdNext);
    settle();
    EXPECT_TRUE(w.TwoPages());
    EXPECT_NEAR(w.CurrentZoom(), zoom, 0.5);  // the page change wrote the computed zoom
    EXPECT_EQ(markedPage(left, zoom / 100), 1);
    EXPECT_EQ(markedPage(right, zoom / 100), 2);

    forms::testing::click(w.cmdLast);
    settle();
    EXPECT_EQ(markedPage(left, zoom / 100), 2);
    EXPECT_TRUE(left.Visible());
    EXPECT_FALSE(right.Visible());

    // Zoom in leaves the view: one page, the current one, at 100 percent.
    forms::testing::click(w.cmdPrevious);
    forms::testing::click(w.cmdZoom);
    settle();
    EXPECT_FALSE(w.TwoPages());
    EXPECT_EQ(w.CurrentZoom(), 100);
    EXPECT_TRUE(w.pictPreview(0).Visible());
    EXPECT_FALSE(right.Visible());
    EXPECT_EQ(canvasPage(), 1);
    EXPECT_EQ(w.Caption(), QStringLiteral("Print Preview : 100%"));

    // Any other list choice leaves it too, with the current page back on the canvas.
    choose(kTwoPages);
    ASSERT_TRUE(w.TwoPages());
    choose(4);  // 50%
    EXPECT_FALSE(w.TwoPages());
    EXPECT_EQ(w.CurrentZoom(), 50);
    EXPECT_EQ(markedPage(left, 0.5), 1);
    EXPECT_FALSE(right.Visible());
}

// With one page the two-page choice changes nothing but the zoom box.
TEST_F(PreviewZoom, TwoPagesOfAOnePageDocumentChangeNothing)
{
    record(1);
    show();
    choose(kTwoPages);
    EXPECT_FALSE(w.TwoPages());
    EXPECT_EQ(w.CurrentZoom(), 100);
    EXPECT_TRUE(w.pictPreview(0).Visible());
    EXPECT_FALSE(w.pictZoom(0).Visible());
    EXPECT_EQ(w.lbSize(1).Text(), QStringLiteral("Two Pages"));
}

// Landscape: zoomed pages are landscape Letter boxes, and two landscape pages are wider than the
// container, so the two-page view has a horizontal bar (never a vertical one).
TEST_F(PreviewZoom, LandscapePagesInTheZoomedAndTwoPageViews)
{
    record(2, 2);
    show();
    typeZoom(QStringLiteral("50"));
    expectZoomedPage(50, true);
    choose(kTwoPages);
    ASSERT_TRUE(w.TwoPages());
    EXPECT_FALSE(w.VScroll.Visible());
    EXPECT_TRUE(w.HScroll.Visible());
    const double zoom = (w.Container.Width() - 200.0) * 100 / 12240 / 2;
    EXPECT_NEAR(w.pictZoom(0).Width(), zoom * 158.4, 15);
    EXPECT_EQ(w.HScroll.Max(), int(std::lround(2 * w.pictZoom(0).Width() + 50 - w.Container.Width() + 99)));
    // Scrolling moves both pages together.
    w.HScroll.setValue(w.HScroll.Max());
    EXPECT_NEAR(w.pictZoom(0).Left(), -w.HScroll.Max(), 8);
    EXPECT_NEAR(w.pictZoom(1).Left(), w.pictZoom(0).Left() + w.pictZoom(0).Width() + 50, 8);
}

// A portrait document whose orientation was never set shows portrait pages at every zoom; the first
// zoom-list choice marks its first record portrait.
TEST_F(PreviewZoom, AnUnsetOrientationCountsAsPortrait)
{
    record(2);
    colPreviewLines().Item(1)->nOrientation = 0;
    show();
    choose(4);  // 50%
    EXPECT_EQ(colPreviewLines().Item(1)->nOrientation, 1);
    expectZoomedPage(50, false);
}

// The host's zoom is applied at every activation of the (modal) preview, over the zoom that the user
// chose: also when a dialog opened from the window closes.
TEST_F(PreviewZoom, TheHostsZoomWinsAtEveryActivation)
{
    record(2);
    bPreviewModal = true;
    nZoom = 50;
    double first = 0, chosen = 0, again = 0;
    QString box;
    forms::testing::onNextModal([&] {
        settle();
        first = w.CurrentZoom();
        forms::testing::click(w.cmdZoom);
        chosen = w.CurrentZoom();
        forms::testing::onNextModal([] { frmAbout::instance().Unload(); });
        forms::testing::click(w.cmdAbout);
        settle(30);
        again = w.CurrentZoom();
        box = w.lbSize(1).Text();
        w.Hide();
    });
    doc.EndDocument(Variant(int16_t(PREVIEW_SCREEN)));
    EXPECT_EQ(first, 50);
    EXPECT_EQ(chosen, 75);
    EXPECT_EQ(again, 50);
    EXPECT_EQ(box, QStringLiteral("50%")) << "the toolbar's zoom box shows the applied zoom";
    EXPECT_EQ(nZoom, -1) << "the document's end forgets the host's zoom";
}

// The stretch copy joins the dropped pixels so that a thin black line survives a reduction.
TEST_F(PreviewZoom, AReducedPageKeepsItsThinLines)
{
    doc.KillDoc();
    doc.setOrientation(1);
    doc.setDrawWidth(1);
    doc.TraceLine(0, 3000, 9000, 3000, Variant(int32_t(0)));  // one pixel high on the canvas
    show();
    typeZoom(QStringLiteral("25"));
    const QImage& img = forms::internal::surface(w.pictZoom(0));
    int dark = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            dark += (img.pixel(x, y) & 0xFFFFFF) == 0;
    // The line runs 9000 twips = 600 canvas pixels: a quarter of that at 25 percent.
    EXPECT_NEAR(dark, 150, 3);
}

// Screenshots of the zoomed and the two-page views, kept in the build folder.
TEST_F(PreviewZoom, ScreenshotsOfTheZoomedAndTwoPageViews)
{
    doc.KillDoc();
    doc.setOrientation(1);
    for (int k = 0; k < 3; ++k) {
        if (k > 0)
            doc.NewPages();
        doc.setFontName(QStringLiteral("Arial"));
        doc.setFontSize(14);
        doc.setFontBold(true);
        doc.setCurrentX(720);
        doc.setCurrentY(720);
        doc.Preview(Variant(QStringLiteral("Payment schedule, page %1").arg(k + 1)));
        doc.TraceLine(720, 1440, 4320, 2160, Variant(int32_t(0xFF0000)), Variant(int16_t(2)));
        doc.setDrawWidth(3);
        doc.TraceLine(720, 2880, 7920, 2880, Variant(int32_t(0x0000FF)));
        doc.TraceCircle(2160, 5040, 1080, Variant(int32_t(0x008000)));
    }
    show();
    resize(12000, 9000);
    const QString dir = testenv::binaryDir() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    auto shoot = [&](const QString& name) {
        settle(50);
        QImage shot = forms::internal::window(w)->grab().toImage();
        EXPECT_TRUE(shot.save(dir + name));
        return shot;
    };
    auto at = [&](forms::Control& c, int x, int y) {
        QWidget* window = forms::internal::window(w);
        const QPoint p = forms::internal::widget(c)->mapTo(window, QPoint(x, y));
        return p;
    };

    const QImage single = shoot(QStringLiteral("/preview_page_one.png"));
    EXPECT_EQ(single.pixel(at(w.pictPreview(0), 150, 140)) & 0xFFFFFF, 0x0000FFu);

    typeZoom(QStringLiteral("50"));
    const QImage zoomed = shoot(QStringLiteral("/preview_zoom_50.png"));
    // The middle of the blue box, 1080 to 4680 twips across and 1800 to 2520 down on the sheet, at
    // half size.
    const int boxX = int(std::lround(2880 * 0.5 / 15));
    const int boxY = int(std::lround(2160 * 0.5 / 15));
    EXPECT_EQ(zoomed.pixel(at(w.pictZoom(0), boxX, boxY)) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(zoomed.pixel(at(w.pictZoom(0), 2, 2)) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(zoomed.pixel(at(w.Container, 3, 3)) & 0xFFFFFF, 0x808080u);

    choose(kTwoPages);
    const QImage two = shoot(QStringLiteral("/preview_two_pages.png"));
    const double zoom = (w.Container.Width() - 200.0) / 12240 / 2;
    const int twoX = int(std::lround(2880 * zoom / 15)), twoY = int(std::lround(2160 * zoom / 15));
    EXPECT_EQ(two.pixel(at(w.pictZoom(0), twoX, twoY)) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(two.pixel(at(w.pictZoom(1), twoX, twoY)) & 0xFFFFFF, 0x0000FFu);
    // The grey gap of 50 twips between the two pages.
    const QPoint gap = at(w.pictZoom(0), forms::internal::widget(w.pictZoom(0))->width() + 1, 20);
    EXPECT_EQ(two.pixel(gap) & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(w.Caption(), QStringLiteral("Print Preview : Two Pages"));
}
