// The preview window's layout for its size, the scroll bars that move the page pictures inside the
// grey container, the page keys, the zoom pointer of the mouse and the 10 ms timer.
//
// Places and sizes are twips; the window's width and height are its outer size. The shown picture is
// the canvas in the 100 percent view, else pictZoom(0); in the two-page view pictZoom(1) stands 50 to
// the right of pictZoom(0) and moves with it.
#include "preview/window/frmPreview.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Variant.h"
#include "preview/control/PreviewOptions.h"
#include "preview/engine/Preview_Module.h"

#include <algorithm>

using platform::runtime::skipOnError;
using platform::runtime::stopOnError;
using platform::runtime::Variant;
namespace forms = platform::forms;

namespace {

// What the window's frame and title bar take from its outer height.
constexpr float kCaptionAllowance = 315;
// Where the page pictures rest inside the container.
constexpr float kPictureMargin = 50;
// How often the scroll bars may lay the window out again before they settle. A page picture within a
// bar's thickness of fitting in both directions could otherwise swap the two bars without end.
constexpr int kMaxRelayoutPasses = 4;

// A computed scroll maximum as the bar takes it: rounded, halves to even; a value beyond 16 bits
// raises overflow, and the bar keeps the maximum it had.
int16_t scrollMaximum(double value)
{
    return platform::runtime::CInt(Variant(value));
}

// Restarts the redraw of the window however the code between ends.
class RedrawLock {
public:
    explicit RedrawLock(forms::Form& window) : m_window(window)
    {
        skipOnError([&] { Preview_Module::LockWindowRedraw(m_window, false); });
    }
    ~RedrawLock()
    {
        skipOnError([&] { Preview_Module::LockWindowRedraw(m_window, true); });
    }
    RedrawLock(const RedrawLock&) = delete;
    RedrawLock& operator=(const RedrawLock&) = delete;

private:
    forms::Form& m_window;
};

} // namespace

// ---- layout ---------------------------------------------------------------------------------------

void frmPreview::ArrangeControls()
{
    stopOnError([&] {
        const float H = HScroll.Visible() ? HScroll.Height() : 0.0f;
        const float V = VScroll.Visible() ? VScroll.Width() : 0.0f;
        const bool topToolbar = TopToolbar.Visible();
        if (topToolbar) {
            Container.setTop(TopToolbar.Top() + TopToolbar.Height() + 80);
            Container.setHeight(Height() - Container.Top() - 80 - H - kCaptionAllowance);
        } else {
            Container.setTop(20);
            Container.setHeight(Height() - Container.Top() - 80 - H - Toolbar.Height() - kCaptionAllowance);
        }
        if (StatusBar.Visible())
            Container.setHeight(Container.Height() - StatusBar.Height());
        Container.setWidth(Width() - 3 * Container.Left() - V);

        // The bottom panel: About over Quit at its right end, then Print over Find, Zoom over Unzoom,
        // the zoom list and the page buttons, from right to left, 100 apart.
        if (!topToolbar) {
            Toolbar.Move(Width() - Toolbar.Width() - 240, Container.Top() + Container.Height() + H + 50);
            cmdAbout.Move(Toolbar.Width() - cmdAbout.Width() - 100, Toolbar.Height() / 2 - cmdAbout.Height() - 50);
            cmdExit.Move(cmdAbout.Left(), cmdAbout.Top() + cmdAbout.Height());
            cmdPrint.Move(cmdExit.Left() - cmdPrint.Width() - 100, cmdAbout.Top());
            cmdFind.Move(cmdExit.Left() - cmdFind.Width() - 100, cmdExit.Top());
            cmdZoom.Move(cmdPrint.Left() - cmdZoom.Width() - 100, cmdAbout.Top());
            cmdUnZoom.Move(cmdZoom.Left(), cmdExit.Top());
            cbSize(0).Move(cmdZoom.Left() - cbSize(0).Width() - 100, cmdAbout.Top() + 140);
            lbSize(0).Move(cbSize(0).Left(), cbSize(0).Top());
            pnlMove.Move(cbSize(0).Left() - pnlMove.Width() - 100, cmdAbout.Top());
        }

        VScroll.Move(Container.Left() + Container.Width(), Container.Top(), VScroll.Width(), Container.Height());
        HScroll.Move(HScroll.Left(), Container.Top() + Container.Height(), Container.Width(), HScroll.Height());
        RecalculateScrollBar();
        PrintPageNumber(PageLabel());
    });
}

void frmPreview::RecalculateScrollBar()
{
    bool vWasShown = false;
    bool hWasShown = false;
    skipOnError([&] { vWasShown = VScroll.Visible(); });
    skipOnError([&] { hWasShown = HScroll.Visible(); });
    bool canvasShown = true;
    skipOnError([&] { canvasShown = pictPreview(0).Visible(); });
    forms::PictureBox& shown = canvasShown ? pictPreview(0) : pictZoom(0);

    // Vertical: the two-page view never scrolls up and down.
    double vMax = -1;
    if (!bTwoPages)
        skipOnError([&] { vMax = shown.Height() - Container.Height() + 100; });
    if (vMax < 0) {
        skipOnError([&] { shown.setTop(kPictureMargin); });
        vMax = 0;
    }
    skipOnError([&] { VScroll.setMax(scrollMaximum(vMax)); });

    // Horizontal: in the two-page view the two pages side by side, 50 apart.
    double hMax = 0;
    skipOnError([&] {
        if (bTwoPages)
            hMax = 2.0 * pictZoom(0).Width() + 50 - Container.Width() + 100 - 1;
        else
            hMax = shown.Width() - Container.Width() + 100;
    });
    if (hMax < 0) {
        if (canvasShown) {
            skipOnError([&] { pictPreview(0).setLeft(kPictureMargin); });
        } else {
            skipOnError([&] { pictZoom(0).setLeft(kPictureMargin); });
            skipOnError([&] { pictZoom(1).setLeft(pictZoom(0).Left() + pictZoom(0).Width() + 50); });
        }
        hMax = 0;
    }
    skipOnError([&] { HScroll.setMax(scrollMaximum(hMax)); });

    // A bar shows exactly while its maximum is not 0.
    skipOnError([&] { VScroll.setVisible(VScroll.Max() != 0); });
    skipOnError([&] { HScroll.setVisible(HScroll.Max() != 0); });

    // A bar that came or went changes the container's size: lay out again (which comes back here).
    bool changed = false;
    skipOnError([&] { changed = VScroll.Visible() != vWasShown || HScroll.Visible() != hWasShown; });
    if (!changed)
        return;
    if (nRelayoutPasses < kMaxRelayoutPasses) {
        ++nRelayoutPasses;
        ArrangeControls();
        --nRelayoutPasses;
    } else if (nRelayoutPasses == kMaxRelayoutPasses) {
        // The bars keep swapping: both stay, and a last pass sizes the container for both.
        skipOnError([&] { VScroll.setVisible(true); });
        skipOnError([&] { HScroll.setVisible(true); });
        ++nRelayoutPasses;
        ArrangeControls();
        --nRelayoutPasses;
    }
}

// ---- scrolling ------------------------------------------------------------------------------------

void frmPreview::HScroll_Change()
{
    skipOnError([&] {
        const int16_t value = HScroll.Value();
        const int16_t max = HScroll.Max();
        // The last step to the maximum moves the page 50 further, past its resting margin.
        const float left = value == max ? -float(max) : kPictureMargin - value;
        if (pictPreview(0).Visible()) {
            pictPreview(0).setLeft(left >= 0 ? kPictureMargin : left);
        } else {
            forms::PictureBox& first = pictZoom(0);
            first.setLeft(left >= 0 ? kPictureMargin : left);
            pictZoom(1).setLeft(first.Left() + first.Width() + 50);
        }
    });
    skipOnError([&] { Container.SetFocus(); });
}

void frmPreview::VScroll_Change()
{
    skipOnError([&] {
        const float top = -float(VScroll.Value());
        const float at = top >= 0 ? kPictureMargin : top;
        if (pictPreview(0).Visible()) {
            pictPreview(0).setTop(at);
        } else {
            pictZoom(0).setTop(at);
            pictZoom(1).setTop(at);
        }
    });
    skipOnError([&] { Container.SetFocus(); });
}

// ---- keys -----------------------------------------------------------------------------------------

void frmPreview::pictPreview_KeyDown(int16_t /*Index*/, int16_t& KeyCode, int16_t /*Shift*/)
{
    // At the top of a page, the keys that go up show the bottom of the previous page.
    auto previousPageFromItsBottom = [&] {
        if (nCurrentPage == 0)
            return;
        RedrawLock lock(*this);
        cmdPrevious_Click();
        VScroll.setValue(VScroll.Max());
    };
    stopOnError([&] {
        const int value = VScroll.Value();
        const int max = VScroll.Max();
        const int small = VScroll.SmallChange();
        switch (KeyCode) {
        case forms::vbKeyPageUp:
            if (value != 0)
                VScroll.setValue(0);
            else
                previousPageFromItsBottom();
            break;
        case forms::vbKeyUp:
            if (value != 0)
                VScroll.setValue(int16_t(std::max(0, value - small)));
            else
                previousPageFromItsBottom();
            break;
        case forms::vbKeyDown:
            if (value == max)
                cmdNext_Click();
            else
                VScroll.setValue(int16_t(std::min(max, value + small)));
            break;
        case forms::vbKeyPageDown:
            if (value == max)
                cmdNext_Click();
            else
                VScroll.setValue(int16_t(max));
            break;
        case forms::vbKeyHome:
            HScroll.setValue(0);
            break;
        case forms::vbKeyEnd:
            HScroll.setValue(HScroll.Max());
            break;
        case forms::vbKeyLeft:
            HScroll.setValue(int16_t(std::max(0, HScroll.Value() - HScroll.SmallChange())));
            break;
        case forms::vbKeyRight:
            HScroll.setValue(int16_t(std::min(int(HScroll.Max()), HScroll.Value() + HScroll.SmallChange())));
            break;
        default:
            break;
        }
    });
}

void frmPreview::Form_KeyDown(int16_t& KeyCode, int16_t Shift)
{
    // A key that has done its work here is used up, so that no control (or its container, once a
    // dialog has taken the focus away) acts on it again.
    if (Shift == forms::vbCtrlMask && KeyCode == int16_t('F')) {
        KeyCode = 0;
        cmdFind_Click();
    } else if (KeyCode == forms::vbKeyF3) {
        KeyCode = 0;
        FindNextOnCurrentPage();
    }
}

// Page Up and Page Down in a zoom list or zoom box are the page keys, not a change of zoom.
void frmPreview::ZoomControl_KeyDown(int16_t& KeyCode, int16_t Shift)
{
    if (KeyCode != forms::vbKeyPageUp && KeyCode != forms::vbKeyPageDown)
        return;
    int16_t key = KeyCode;
    KeyCode = 0;
    pictPreview_KeyDown(0, key, Shift);
}

// ---- mouse ----------------------------------------------------------------------------------------

void frmPreview::pictPreview_MouseDown(int16_t Button)
{
    if (!PreviewOptions::bZoomCursor)
        return;
    if (Button == forms::vbLeftButton)
        cmdZoom_Click();
    else if (Button == forms::vbRightButton)
        cmdUnZoom_Click();
    ShowZoomPointer();
}

void frmPreview::pictPreview_MouseMove()
{
    if (PreviewOptions::bZoomCursor)
        ShowZoomPointer();
}

// The magnifier over the whole window, until the timer finds the mouse off the page pictures.
void frmPreview::ShowZoomPointer()
{
    skipOnError([&] {
        if (MousePointer() != forms::vbCustom)
            setMousePointer(forms::vbCustom);
    });
}

// ---- timer ----------------------------------------------------------------------------------------

void frmPreview::TimerControl_Timer()
{
    skipOnError([&] { Preview_Module::ResetZoomCursor(hWnd()); });
    if (bPageLabelPending) {
        skipOnError([&] { PrintPageNumber(PageLabel()); });
        bPageLabelPending = false;
    }
}
