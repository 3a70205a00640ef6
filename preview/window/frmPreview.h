#pragma once
// The preview window: one window object for the whole process, loaded (hidden) as soon as anything
// touches it. The document engine draws one page at a time at 100 percent on its canvas
// pictPreview(0), then shows the window, modally or not. Every other view is a stretched copy of that
// canvas in the zoom pictures pictZoom(0) and pictZoom(1): a zoomed page, or the two-page view.
// The window's font is also the document engine's measuring font: the engine sets the pen's font on
// it and measures texts in twips.
//
// Its variables live as long as the process; closing the window destroys its controls (and clears the
// document) but keeps them, and the next load resets those that a new preview starts from: page 0,
// 100 percent, the single-page view.
#include "platform/forms/CommonControls.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Menu.h"
#include "platform/forms/PictureBox.h"
#include "preview/window/GradientCaption.h"
#include "preview/window/frmTrayIcon.h"

#include <QString>
#include <cstdint>

class PrintPreview;

class frmPreview : public platform::forms::Form, public TrayIconOwner {
public:
    static frmPreview& instance() { return defaultInstance<frmPreview>(); }

    // ---- controls -----------------------------------------------------------------------------

    // The images of the top toolbar's buttons.
    platform::forms::ImageList ImageListTopToolbar{*this, QStringLiteral("ImageListTopToolbar")};
    // The command toolbar along the top edge, shown when the ShowToolbar option is set.
    platform::forms::Toolbar TopToolbar{*this, QStringLiteral("TopToolbar")};
    // The status bar along the bottom edge; its panel keyed "Page" holds the page label.
    platform::forms::StatusBar StatusBar{*this, QStringLiteral("StatusBar")};
    // The grey scrolled area that holds the page pictures.
    platform::forms::PictureBox Container{*this, QStringLiteral("Container")};
    // The page canvas (the only element of its array): the whole sheet at 100 percent, in twips.
    platform::forms::ControlArray<platform::forms::PictureBox> pictPreview{Container, QStringLiteral("pictPreview"), 0};
    // The hidden holder of a picture file's image while it is painted on the canvas.
    platform::forms::PictureBox PictList{pictPreview(0), QStringLiteral("PictList")};
    // The stretched copies of the canvas, hidden until a zoom shows them: pictZoom(0) the shown page,
    // pictZoom(1) the second page of the two-page view.
    platform::forms::ControlArray<platform::forms::PictureBox> pictZoom{Container, QStringLiteral("pictZoom"), 0, 1};
    // The scroll bars beside and below the container; each is shown while its maximum is not 0.
    platform::forms::VScrollBar VScroll{*this, QStringLiteral("VScroll")};
    platform::forms::HScrollBar HScroll{*this, QStringLiteral("HScroll")};
    // The bottom button panel, shown in place of the top toolbar when the ShowToolbar option is off.
    platform::forms::PictureBox Toolbar{*this, QStringLiteral("Toolbar")};
    platform::forms::CommandButton cmdPrint{Toolbar, QStringLiteral("cmdPrint")};
    platform::forms::CommandButton cmdZoom{Toolbar, QStringLiteral("cmdZoom")};
    platform::forms::CommandButton cmdUnZoom{Toolbar, QStringLiteral("cmdUnZoom")};
    platform::forms::CommandButton cmdFind{Toolbar, QStringLiteral("cmdFind")};
    platform::forms::CommandButton cmdExit{Toolbar, QStringLiteral("cmdExit")};
    platform::forms::CommandButton cmdAbout{Toolbar, QStringLiteral("cmdAbout")};
    // The zoom lists and, laid over each list's edit field, the zoom boxes the user types into:
    // index 0 on the bottom panel, index 1 on the top toolbar.
    platform::forms::ControlArray<platform::forms::ComboBox> cbSize{QStringLiteral("cbSize"), {{0, Toolbar}, {1, TopToolbar}}};
    platform::forms::ControlArray<platform::forms::TextBox> lbSize{QStringLiteral("lbSize"), {{0, Toolbar}, {1, TopToolbar}}};
    // The page buttons of the bottom panel.
    platform::forms::PictureBox pnlMove{Toolbar, QStringLiteral("pnlMove")};
    platform::forms::CommandButton cmdFirst{pnlMove, QStringLiteral("cmdFirst")};
    platform::forms::CommandButton cmdPrevious{pnlMove, QStringLiteral("cmdPrevious")};
    platform::forms::CommandButton cmdNext{pnlMove, QStringLiteral("cmdNext")};
    platform::forms::CommandButton cmdLast{pnlMove, QStringLiteral("cmdLast")};
    // Every 10 ms while the window is active: the zoom pointer's reset and the first page label.
    platform::forms::Timer TimerControl{*this, QStringLiteral("TimerControl")};
    // The magnifier image of the zoom pointer (never shown).
    platform::forms::PictureBox Magnify{*this, QStringLiteral("Magnify")};
    // The pop-up menu of the notification-area icon (not on a menu bar).
    platform::forms::Menu mnuTaskBar{*this, QStringLiteral("mnuTaskBar")};
    platform::forms::Menu mnuRestore{mnuTaskBar, QStringLiteral("mnuRestore")};
    platform::forms::Menu mnuAbout{mnuTaskBar, QStringLiteral("mnuAbout")};
    platform::forms::Menu mnuTaskBarSeparator{mnuTaskBar, QStringLiteral("mnuTaskBarSeparator")};
    platform::forms::Menu mnuExit{mnuTaskBar, QStringLiteral("mnuExit")};

    // ---- members the other parts of the library use ------------------------------------------

    // 0-based index of the page shown; 0 at every load.
    int16_t nCurrentPage = 0;

    // Opens the print-setup dialog, its orientation preset from the document's first record.
    void cmdPrint_Click();

    // Size and state changes (also called by the document engine before it shows the window).
    void Form_Resize() override;

    // Index of the last page; setting it writes the page label.
    int16_t MaxPages() const { return nMaxPages; }
    void setMaxPages(int16_t value);

    // Shows the current page (or pages) at a zoom in percent, with the picture pair nPage (always 0).
    // In the two-page view dZoom is ignored on entry and receives the zoom of the two pages.
    void Zoom(int16_t& nPage, double& dZoom);

    // The scroll bars' ranges and visibility for the shown page picture and the container.
    void RecalculateScrollBar();

    // Writes a text into the status bar's "Page" panel.
    void PrintPageNumber(const QString& szPage);
    // "Page 3/12": the translated "Page", the current page and the page count, 1-based.
    QString PageLabel() const;

    // Shows page nCurrentPage as it stands (the find dialog's hit stays highlighted).
    void GoPage();

    // A mouse message over the notification-area icon.
    void TrayIconCallback(int32_t& msg) override;

    // The control that ends the document: the custom toolbar button raises that control's event.
    // The window does not keep the control alive; a control that goes away is forgotten.
    void GetOCXRef(PrintPreview& ocxRef);
    static void ForgetOCXRef(const PrintPreview* ocx);
    PrintPreview* OCXOwner() const { return ocxOwner; }

    // The size of a text in the window's font, in twips: exactly what TextWidth and TextHeight give,
    // from font metrics kept per font instead of being looked up again for every call.
    float MeasureTextWidth(const QString& text) const;
    float MeasureTextHeight(const QString& text) const;

    // The view as it stands: the zoom in percent (-1 in a two-page view that was just chosen) and
    // whether the two-page view is on.
    double CurrentZoom() const { return dCurrentZoom; }
    bool TwoPages() const { return bTwoPages; }
    // The window was shown and is minimised now (hidden into the notification area, or minimised in
    // the task bar where the desktop has none): it still holds its document. A minimised state that
    // no shown window took holds nothing.
    bool MinimisedWhileShown() const { return bMinimisedWhileShown; }

    // The zoom that fits the page box's width, or its height, into a container of the given size
    // (twips), in single precision: the "Page Width" and "Whole Page" choices of the zoom lists.
    static float PageWidthZoom(float containerWidth, bool bLandscape);
    static float WholePageZoom(float containerHeight, bool bLandscape);

protected:
    frmPreview();
    friend class platform::forms::Form;

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_Paint() override;
    void Form_KeyDown(int16_t& KeyCode, int16_t Shift) override;
    void Form_Unload(int16_t& Cancel) override;

private:
    // When the option flags are brought onto the controls: at every load and every activation.
    enum class FlagStep { Load, Activate };
    void ApplyOptionFlags(FlagStep step);
    // The host's zoom taken at the last activation, put into the bottom zoom box and applied as if
    // typed.
    void ApplyHostZoom();
    void AttachTitleBarPainter();

    // Page commands.
    enum class PageCommand { First, Previous, Next, Last };
    void TurnPage(PageCommand command);
    void cmdFirst_Click() { TurnPage(PageCommand::First); }
    void cmdPrevious_Click() { TurnPage(PageCommand::Previous); }
    void cmdNext_Click() { TurnPage(PageCommand::Next); }
    void cmdLast_Click() { TurnPage(PageCommand::Last); }
    void cmdAbout_Click();
    void cmdFind_Click();
    void cmdExit_Click();
    void mnuRestore_Click();
    void mnuAbout_Click() { cmdAbout_Click(); }
    void mnuExit_Click() { cmdExit_Click(); }
    void TopToolbar_ButtonClick(platform::forms::Button& button);
    void Quit();

    // Zoom.
    void cbSize_Click(int16_t Index);
    void cbSize_KeyPress(int16_t Index, int16_t& KeyAscii);
    void lbSize_KeyPress(int16_t Index, int16_t& KeyAscii);
    void cmdZoom_Click();
    void cmdUnZoom_Click();
    void StretchPicture(platform::forms::PictureBox& source, platform::forms::PictureBox& target, int32_t mode);
    // The zoom pair (list and box) that Zoom works with: 1 while the top toolbar shows, else 0.
    int16_t ActiveZoomPair() const;
    // Leaves the two-page view: the current page goes back onto the canvas.
    void LeaveTwoPages();
    // The caption of the current view: the title, " : " and the zoom or "Two pages".
    QString ZoomCaption(double dZoom) const;

    // Layout, scrolling, keys, mouse and timer.
    void ArrangeControls();
    void HScroll_Change();
    void VScroll_Change();
    void pictPreview_KeyDown(int16_t Index, int16_t& KeyCode, int16_t Shift);
    void Container_KeyDown(int16_t& KeyCode, int16_t Shift) { pictPreview_KeyDown(0, KeyCode, Shift); }
    void ZoomControl_KeyDown(int16_t& KeyCode, int16_t Shift);
    void pictPreview_MouseDown(int16_t Button);
    void pictPreview_MouseMove();
    void pictZoom_MouseDown(int16_t Button) { pictPreview_MouseDown(Button); }
    void pictZoom_MouseMove() { pictPreview_MouseMove(); }
    void ShowZoomPointer();
    void TimerControl_Timer();

    // The interface set-up of every activation: translated captions, tooltips, the title, the zoom
    // lists and the top toolbar's buttons.
    void InitInterface();
    void BuildTopToolbar();
    void SetControlToolTips();
    void StatusBar_PanelDblClick(platform::forms::Panel& panel);
    void LoadToolbarImages();

    // The dialogs and the notification-area icon that the window works with.
    void RestartFindAtFirstRecord();
    void ShowFindDialog();
    void FindNextOnCurrentPage();
    void UnloadFindDialog();
    void ShowPrinterSetup(bool bLandscape);
    void ShowTrayIcon();
    void RemoveTrayIcon();
    void ShowTrayMenu();
    bool HidesWhenMinimised() const;

    int16_t nMaxPages = 0;
    PrintPreview* ocxOwner = nullptr;
    GradientCaption objGradient;
    bool bGradientOn = false;
    double dCurrentZoom = 100;
    bool bPageLabelPending = true;
    bool bTwoPages = false;
    QString szLastZoomText;  // the zoom text applied last; a resize forgets it
    bool bToolbarBuilt = false;
    bool bFocusPending = true;  // the first activation after a load gives the page picture the focus
    bool bMinimisedWhileShown = false;
    int16_t nQueuedHostZoom = -1;  // the host's zoom waiting to be applied just after an activation
    int nRelayoutPasses = 0;  // how deep the scroll bars' re-layout has gone
};
