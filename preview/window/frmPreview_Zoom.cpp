// Zoom and the two-page view. The document engine draws a page only at 100 percent, on the canvas;
// every other zoom, and each page of the two-page view, is a stretched copy of the canvas in a zoom
// picture, sized to the box of a Letter sheet (12240 by 15840 twips, turned for landscape) whatever
// the paper. Zooming never replays the document; only the two-page view draws pages, two at most.
//
// Zoom processes pending window events at its end, and selecting a zoom-list entry from inside it
// raises that list's Click again: the re-entrant Click applies the entry (nothing changes when its
// number is the zoom just set), and since Zoom works on the caller's zoom variable, the outer call
// then goes on with the entry's value.
#include "preview/window/frmPreview.h"

#include "platform/forms/Screen.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/DoEvents.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Variant.h"
#include "platform/win32/gdi32.h"
#include "preview/control/PreviewOptions.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/Preview_Module.h"
#include "preview/engine/Traduct_Module.h"
#include "preview/engine/clsvPreview.h"

#include <algorithm>

using platform::runtime::skipOnError;
using platform::runtime::Variant;
namespace forms = platform::forms;
namespace runtime = platform::runtime;

namespace {

// The Letter sheet that every zoomed page is shown in, portrait.
constexpr double kPageBoxWidth = 12240;
constexpr double kPageBoxHeight = 15840;
constexpr double kMinZoom = 10;
constexpr double kMaxZoom = 200;
constexpr double kZoomStep = 25;
constexpr float kPictureMargin = 50;

QString pageWidthText() { return Traduct_Module::TranslateText(QStringLiteral("Page Width@54")); }
QString wholePageText() { return Traduct_Module::TranslateText(QStringLiteral("Whole Page@55")); }
QString twoPagesText() { return Traduct_Module::TranslateText(QStringLiteral("Two Pages@56")); }

// The orientation of the document's first record: 2 is landscape; 1, and 0 (never set), portrait.
bool documentIsLandscape()
{
    bool landscape = false;
    skipOnError([&] { landscape = PreviewGlobals::colPreviewLines().Item(1)->nOrientation == 2; });
    return landscape;
}

// A zoom picture placed at the top of the container and sized to the page box at a zoom.
void sizeToPageBox(forms::PictureBox& picture, double dZoom, bool landscape)
{
    const double width = dZoom * (landscape ? kPageBoxHeight : kPageBoxWidth) / 100;
    const double height = dZoom * (landscape ? kPageBoxWidth : kPageBoxHeight) / 100;
    skipOnError([&] { picture.setTop(kPictureMargin); });
    skipOnError([&] { picture.setWidth(float(width)); });
    skipOnError([&] { picture.setHeight(float(height)); });
}

// Shows a page picture and gives it the focus.
void present(forms::PictureBox& picture)
{
    skipOnError([&] { picture.setVisible(true); });
    skipOnError([&] { picture.SetFocus(); });
    skipOnError([&] { picture.Refresh(); });
}

// A zoom as the caption and the lists show it: rounded to a whole number, halves to even.
QString zoomPercent(double dZoom)
{
    return QString::number(int64_t(runtime::Round(dZoom))) + QLatin1Char('%');
}

} // namespace

float frmPreview::PageWidthZoom(float containerWidth, bool bLandscape)
{
    return runtime::CSng(Variant((double(containerWidth) - 100) * 100 / (bLandscape ? kPageBoxHeight : kPageBoxWidth)));
}

float frmPreview::WholePageZoom(float containerHeight, bool bLandscape)
{
    return runtime::CSng(Variant((double(containerHeight) - 100) * 100 / (bLandscape ? kPageBoxWidth : kPageBoxHeight)));
}

int16_t frmPreview::ActiveZoomPair() const
{
    bool topToolbar = true;
    skipOnError([&] { topToolbar = TopToolbar.Visible(); });
    return topToolbar ? 1 : 0;
}

QString frmPreview::ZoomCaption(double dZoom) const
{
    if (bTwoPages)
        return PreviewOptions::sPreviewCaption + QStringLiteral(" : ")
               + Traduct_Module::TranslateText(QStringLiteral("Two pages@56"));
    return PreviewOptions::sPreviewCaption + QStringLiteral(" : ") + zoomPercent(dZoom);
}

void frmPreview::LeaveTwoPages()
{
    bTwoPages = false;
    // The two-page view left the next page on the canvas.
    skipOnError([&] { PreviewGlobals::vPreview().Screen_Collection(true, nCurrentPage, Variant(true)); });
}

// ---- the zoom lists and boxes ---------------------------------------------------------------------

void frmPreview::cbSize_Click(int16_t Index)
{
    QString listText;
    skipOnError([&] { listText = cbSize(Index).Text(); });
    QString t = listText;
    // The same choice twice in a row does nothing, until a resize makes it count again.
    if (t == szLastZoomText)
        return;
    szLastZoomText = t;

    // A document whose orientation was never set is portrait.
    skipOnError([&] {
        const clsPreviewLinePtr first = PreviewGlobals::colPreviewLines().Item(1);
        if (first->nOrientation == 0)
            first->nOrientation = 1;
    });
    const bool landscape = documentIsLandscape();

    if (t == pageWidthText())
        skipOnError([&] { t = runtime::CStr(Variant(PageWidthZoom(Container.Width(), landscape))); });
    if (t == wholePageText()) {
        skipOnError([&] { VScroll.setVisible(false); });
        skipOnError([&] { HScroll.setVisible(false); });
        skipOnError([&] { t = runtime::CStr(Variant(WholePageZoom(Container.Height(), landscape))); });
    }

    bool leftTwoPages = false;
    if (t == twoPagesText() && nMaxPages > 0) {
        bTwoPages = true;
    } else if (bTwoPages) {
        LeaveTwoPages();
        leftTwoPages = true;
    }

    // "150%" is not a number: without its last character it is.
    bool numeric = runtime::IsNumeric(Variant(t));
    if (!numeric) {
        t = listText.left(listText.size() - 1);
        numeric = runtime::IsNumeric(Variant(t));
    }

    if (numeric) {
        double value = 0;
        skipOnError([&] { value = runtime::CDbl(Variant(t)); });
        // A view that left the two-page view is always built again, whatever the zoom reads.
        if (leftTwoPages || runtime::Round(value) != dCurrentZoom) {
            dCurrentZoom = std::clamp(value, kMinZoom, kMaxZoom);
            skipOnError([&] {
                int16_t nPage = 0;
                Zoom(nPage, dCurrentZoom);
            });
        }
    } else if (bTwoPages) {
        skipOnError([&] { lbSize(Index).setText(cbSize(Index).Text()); });
        dCurrentZoom = -1;
        skipOnError([&] {
            int16_t nPage = 0;
            double dTwoPageZoom = -1;
            Zoom(nPage, dTwoPageZoom);
        });
    }
    skipOnError([&] { lbSize(Index).setText(cbSize(Index).Text()); });
}

void frmPreview::cbSize_KeyPress(int16_t Index, int16_t& KeyAscii)
{
    if (KeyAscii == forms::vbKeyReturn) {
        KeyAscii = 0;
        cbSize_Click(Index);
    } else {
        Preview_Module::OnlyDigitsKey(KeyAscii);
    }
}

void frmPreview::lbSize_KeyPress(int16_t Index, int16_t& KeyAscii)
{
    if (KeyAscii == forms::vbKeyReturn) {
        KeyAscii = 0;
        skipOnError([&] { cbSize(Index).setText(lbSize(Index).Text()); });
        cbSize_Click(Index);
    } else {
        Preview_Module::OnlyDigitsKey(KeyAscii);
    }
}

// ---- zoom steps -----------------------------------------------------------------------------------

void frmPreview::cmdZoom_Click()
{
    const double before = dCurrentZoom;
    bool leftTwoPages = false;
    if (bTwoPages) {
        LeaveTwoPages();
        leftTwoPages = true;
        dCurrentZoom = 100;
    } else if (dCurrentZoom >= kMaxZoom) {
        dCurrentZoom = kMaxZoom;
    } else {
        dCurrentZoom = std::min(kMaxZoom, dCurrentZoom + kZoomStep);
    }
    if (leftTwoPages || dCurrentZoom != before)
        skipOnError([&] {
            int16_t nPage = 0;
            Zoom(nPage, dCurrentZoom);
        });
}

void frmPreview::cmdUnZoom_Click()
{
    const double before = dCurrentZoom;
    bool leftTwoPages = false;
    if (bTwoPages) {
        LeaveTwoPages();
        leftTwoPages = true;
        dCurrentZoom = 100;
    } else if (dCurrentZoom > 0) {
        if (dCurrentZoom - kZoomStep >= kMinZoom)
            dCurrentZoom -= kZoomStep;
    } else {
        dCurrentZoom = kMinZoom;
    }
    if (leftTwoPages || dCurrentZoom != before)
        skipOnError([&] {
            int16_t nPage = 0;
            Zoom(nPage, dCurrentZoom);
        });
}

// ---- the view -------------------------------------------------------------------------------------

void frmPreview::Zoom(int16_t& nPage, double& dZoom)
{
    skipOnError([] { forms::Screen::setMousePointer(forms::vbHourglass); });
    forms::PictureBox& canvas = pictPreview(0);
    const bool landscape = documentIsLandscape();

    if (!bTwoPages) {
        // The list shows the zoom: its entry when it has one, else the number typed into it. Selecting
        // the entry raises the list's Click, which may set the zoom to the entry's value.
        const int16_t pair = ActiveZoomPair();
        skipOnError([&] {
            const QString text = zoomPercent(dZoom);
            if (Preview_Module::SelectListPrefix(cbSize(pair), text) < 0) {
                lbSize(pair).setText(text);
                cbSize(pair).setText(text);
            }
        });
        skipOnError([&] { setCaption(ZoomCaption(dZoom)); });
        if (dZoom != 100) {
            forms::PictureBox& zoom = pictZoom(nPage);
            sizeToPageBox(zoom, dZoom, landscape);
            skipOnError([&] {
                if (canvas.Visible())
                    zoom.setLeft(canvas.Left());
            });
            skipOnError([&] { StretchPicture(canvas, zoom, platform::win32::BLACKONWHITE); });
            skipOnError([&] { zoom.setVisible(true); });
            skipOnError([&] { zoom.SetFocus(); });
            skipOnError([&] { pictZoom(1).setVisible(false); });
            skipOnError([&] { zoom.Refresh(); });
            skipOnError([&] { canvas.setVisible(false); });
        } else {
            skipOnError([&] { canvas.Move(kPictureMargin, kPictureMargin); });
            skipOnError([&] { canvas.setVisible(true); });
            skipOnError([&] { canvas.SetFocus(); });
            skipOnError([&] { pictZoom(0).setVisible(false); });
            skipOnError([&] { pictZoom(1).setVisible(false); });
        }
    } else {
        skipOnError([&] { setCaption(ZoomCaption(dZoom)); });
        // The two pages share the container's whole width.
        skipOnError([&] { VScroll.setVisible(false); });
        skipOnError([&] { HScroll.setVisible(false); });
        skipOnError([&] {
            Container.setWidth(Width() - 3 * Container.Left() - (VScroll.Visible() ? VScroll.Width() : 0.0f));
        });
        skipOnError([&] { dZoom = (double(Container.Width()) - 200) * 100 / kPageBoxWidth / 2; });

        forms::PictureBox& first = pictZoom(nPage);
        forms::PictureBox& second = pictZoom(int16_t(nPage + 1));
        sizeToPageBox(first, dZoom, landscape);
        skipOnError([&] { first.setLeft(canvas.Left()); });
        const bool pageShown = nCurrentPage <= nMaxPages;
        const bool nextShown = nCurrentPage < nMaxPages;
        if (pageShown) {
            sizeToPageBox(second, dZoom, landscape);
            skipOnError([&] { second.setLeft(first.Left() + first.Width() + 50); });
        }
        clsvPreview& doc = PreviewGlobals::vPreview();
        if (pageShown) {
            skipOnError([&] { doc.Screen_Collection(true, nCurrentPage, Variant(true)); });
            skipOnError([&] { StretchPicture(canvas, first, platform::win32::BLACKONWHITE); });
        }
        if (nextShown) {
            skipOnError([&] { doc.Screen_Collection(true, int16_t(nCurrentPage + 1), Variant(true)); });
            skipOnError([&] { StretchPicture(canvas, second, platform::win32::BLACKONWHITE); });
        }
        present(first);
        if (nextShown)
            present(second);
        else
            skipOnError([&] { second.setVisible(false); });
        skipOnError([&] { canvas.setVisible(false); });
    }

    skipOnError([&] { VScroll.setValue(0); });
    skipOnError([&] { HScroll.setValue(0); });
    skipOnError([&] { RecalculateScrollBar(); });
    skipOnError([] { runtime::DoEvents(); });
    skipOnError([] { forms::Screen::setMousePointer(forms::vbDefault); });
}

// The whole source stretched onto the whole target, in pixels; the scale modes come back as they were.
void frmPreview::StretchPicture(forms::PictureBox& source, forms::PictureBox& target, int32_t mode)
{
    using namespace platform::win32;
    const int16_t sourceMode = source.ScaleMode();
    const int16_t targetMode = target.ScaleMode();
    auto restore = [&] {
        skipOnError([&] { source.setScaleMode(sourceMode); });
        skipOnError([&] { target.setScaleMode(targetMode); });
    };
    try {
        source.setScaleMode(forms::vbPixels);
        target.setScaleMode(forms::vbPixels);
        const auto sourceWidth = int32_t(source.ScaleWidth());
        const auto sourceHeight = int32_t(source.ScaleHeight());
        const auto targetWidth = int32_t(target.ScaleWidth());
        const auto targetHeight = int32_t(target.ScaleHeight());
        SetStretchBltMode(target.hDC(), mode);
        StretchBlt(target.hDC(), 0, 0, targetWidth, targetHeight, source.hDC(), 0, 0, sourceWidth, sourceHeight,
                   SRCCOPY);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}
