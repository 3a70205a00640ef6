// The preview window: its design, its life cycle, the visibility that the option flags give its
// controls, the page label and the page commands. Zoom, layout and scrolling have files of their own.
//
// The handlers resume at the next statement after a failure: a failing step is skipped, nothing is
// reported, and the rest of the steps still run.
#include "preview/window/frmPreview.h"

#include "platform/forms/Screen.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Variant.h"
#include "preview/control/PreviewOptions.h"
#include "preview/control/PrintPreview.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/Preview_Module.h"
#include "preview/engine/Traduct_Module.h"
#include "preview/engine/clsvPreview.h"
#include "preview/window/TextEffect_Module.h"
#include "preview/window/frmAbout.h"

using platform::forms::Font;
using platform::runtime::skipOnError;
using platform::runtime::Variant;
namespace forms = platform::forms;

namespace {

constexpr forms::OLE_COLOR kGrey = 0x00C0C0C0;
constexpr forms::OLE_COLOR kDarkGrey = 0x00808080;
// The smallest window the user can drag it to.
constexpr float kMinWidth = 2955;
constexpr float kMinHeight = 3555;
// The bottom panel's command buttons: wide enough for "Informazioni su", the longest of their captions.
constexpr float kPanelButtonWidth = 1275;
// Where the page pictures rest inside the container: a 50-twip grey margin.
constexpr float kPictureMargin = 50;

const QString kMagnifyPicture = QStringLiteral(":/preview/magnify.png");
// The library's icon, which the about box and the notification area show too.
const QString kIconPicture = QStringLiteral(":/preview/about_icon.png");

void commandButton(forms::CommandButton& button, const QString& caption, float width, float height)
{
    button.setCaption(caption);
    button.Move(0, 0, width, height);
}

} // namespace

frmPreview::frmPreview() : Form(QStringLiteral("frmPreview"))
{
    Font font;
    font.Name = QStringLiteral("MS Sans Serif");
    font.Size = 8.25f;
    font.Bold = true;
    setFont(font);
    setCaption(QStringLiteral("Print Preview"));
    setWidth(9480);
    setHeight(6795);
    setStartUpPosition(forms::vbStartUpScreen);
    setShowInTaskbar(false);
    setKeyPreview(true);
    setBackColor(kGrey);

    // The top toolbar: its buttons are built when the window is first activated.
    ImageListTopToolbar.setImageWidth(16);
    ImageListTopToolbar.setImageHeight(16);
    ImageListTopToolbar.setMaskColor(kGrey);
    TopToolbar.setHeight(420);
    TopToolbar.setImageList(&ImageListTopToolbar);
    TopToolbar.ButtonClick = [this](forms::Button& button) { TopToolbar_ButtonClick(button); };
    LoadToolbarImages();

    // The status bar: the icon, the page label, a spring, the date and the time.
    StatusBar.setHeight(315);
    forms::PanelCollection& panels = StatusBar.Panels();
    panels.Add({}, QStringLiteral("ICON")).setWidth(500);
    panels.Add({}, QStringLiteral("Page"), QStringLiteral("Page 1/1")).setWidth(1440);
    panels.Add().setAutoSize(forms::sbrSpring);
    panels.Add({}, {}, {}, forms::sbrDate).setWidth(1200);
    panels.Add({}, {}, {}, forms::sbrTime).setWidth(900);
    skipOnError([&] { panels(Variant(QStringLiteral("ICON"))).setPicture(forms::LoadPicture(kIconPicture)); });
    StatusBar.PanelDblClick = [this](forms::Panel& panel) { StatusBar_PanelDblClick(panel); };

    Container.Move(120, 500, 11470, 7340);
    Container.setBackColor(kDarkGrey);
    Container.KeyDown = [this](int16_t& KeyCode, int16_t Shift) { Container_KeyDown(KeyCode, Shift); };

    // The canvas stands for the whole sheet: no border, so its surface starts at the sheet's corner.
    forms::PictureBox& canvas = pictPreview(0);
    canvas.setBorderStyle(0);
    canvas.setAutoRedraw(true);
    canvas.setBackColor(forms::vbWindowBackground);
    Font canvasFont;
    canvasFont.Name = QStringLiteral("Times New Roman");
    canvasFont.Size = 8.25f;
    canvasFont.Bold = true;
    canvas.setFont(canvasFont);
    canvas.Move(kPictureMargin, kPictureMargin, 12240, 15840);
    canvas.KeyDown = [this](int16_t& KeyCode, int16_t Shift) { pictPreview_KeyDown(0, KeyCode, Shift); };
    canvas.MouseDown = [this](int16_t Button, int16_t, float, float) { pictPreview_MouseDown(Button); };
    canvas.MouseMove = [this](int16_t, int16_t, float, float) { pictPreview_MouseMove(); };

    PictList.setBorderStyle(0);
    PictList.setAutoSize(true);
    PictList.setVisible(false);

    // White surfaces that keep what is stretched onto them; borderless like the canvas, so that a
    // page picture's size is the size of the copy on it. At design they stand at the resting place of
    // the page pictures, the second one 50 to the right of the first as in the two-page view.
    pictZoom.forEach([this](forms::PictureBox& zoom) {
        zoom.setVisible(false);
        zoom.setBorderStyle(0);
        zoom.setAutoRedraw(true);
        zoom.setBackColor(forms::vbWhite);
        zoom.MouseDown = [this](int16_t Button, int16_t, float, float) { pictZoom_MouseDown(Button); };
        zoom.MouseMove = [this](int16_t, int16_t, float, float) { pictZoom_MouseMove(); };
    });
    pictZoom(0).Move(kPictureMargin, kPictureMargin, 2000, 2000);
    pictZoom(1).Move(2100, kPictureMargin, 2000, 2000);

    // The scroll bars beside and below the container.
    VScroll.Move(11590, 500, 255, 7340);
    VScroll.setMax(8000);
    HScroll.Move(120, 7840, 11470, 255);
    HScroll.setMax(0);
    HScroll.setVisible(false);
    for (forms::ScrollBar* bar : {static_cast<forms::ScrollBar*>(&VScroll), static_cast<forms::ScrollBar*>(&HScroll)}) {
        bar->setSmallChange(100);
        bar->setLargeChange(400);
    }
    HScroll.Change = [this] { HScroll_Change(); };
    HScroll.Scroll = [this] { HScroll_Change(); };
    VScroll.Change = [this] { VScroll_Change(); };
    VScroll.Scroll = [this] { VScroll_Change(); };

    // The bottom button panel: two rows of buttons at its right end (ArrangeControls places them).
    Toolbar.setBorderStyle(0);
    Toolbar.setBackColor(kGrey);
    Toolbar.Move(0, 7900, 11775, 855);
    // The six buttons share one width, that of the longest caption of the ten interface languages.
    commandButton(cmdPrint, QStringLiteral("&Print@3"), kPanelButtonWidth, 300);
    commandButton(cmdZoom, QStringLiteral("&Zoom@2"), kPanelButtonWidth, 300);
    commandButton(cmdUnZoom, QStringLiteral("&Unzoom@1"), kPanelButtonWidth, 300);
    commandButton(cmdFind, QStringLiteral("&Find@58"), kPanelButtonWidth, 300);
    commandButton(cmdExit, QStringLiteral("&Quit@4"), kPanelButtonWidth, 300);
    commandButton(cmdAbout, QStringLiteral("About@6"), kPanelButtonWidth, 300);
    cmdAbout.setDefault(true);
    cmdPrint.Click = [this] { cmdPrint_Click(); };
    cmdZoom.Click = [this] { cmdZoom_Click(); };
    cmdUnZoom.Click = [this] { cmdUnZoom_Click(); };
    cmdFind.Click = [this] { cmdFind_Click(); };
    cmdExit.Click = [this] { cmdExit_Click(); };
    cmdAbout.Click = [this] { cmdAbout_Click(); };

    // The zoom lists with the zoom boxes over their edit fields (the list's arrow stays free).
    for (int16_t i = 0; i <= 1; ++i) {
        forms::ComboBox& list = cbSize(i);
        forms::TextBox& box = lbSize(i);
        list.setStyle(forms::vbComboDropdown);
        list.Move(i == 0 ? 0 : 1500, i == 0 ? 220 : 45, 1695, 315);
        box.Move(list.Left(), list.Top(), 1440, 315);
        box.setText(QStringLiteral("100%"));
        // A list whose selection was cleared by code has no choice to apply.
        list.Click = [this, i] {
            if (cbSize(i).ListIndex() >= 0)
                cbSize_Click(i);
        };
        list.KeyPress = [this, i](int16_t& KeyAscii) { cbSize_KeyPress(i, KeyAscii); };
        box.KeyPress = [this, i](int16_t& KeyAscii) { lbSize_KeyPress(i, KeyAscii); };
        // Page Up and Page Down turn pages even from the zoom controls, where the list would
        // otherwise take them as a change of zoom.
        list.KeyDown = [this](int16_t& KeyCode, int16_t Shift) { ZoomControl_KeyDown(KeyCode, Shift); };
        box.KeyDown = [this](int16_t& KeyCode, int16_t Shift) { ZoomControl_KeyDown(KeyCode, Shift); };
    }

    // The page buttons, side by side in their grey panel.
    pnlMove.setBackColor(kGrey);
    pnlMove.Move(0, 75, 2535, 615);
    forms::CommandButton* pageButtons[] = {&cmdFirst, &cmdPrevious, &cmdNext, &cmdLast};
    const QString pageCaptions[] = {QStringLiteral("|<"), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral(">|")};
    for (int i = 0; i < 4; ++i) {
        commandButton(*pageButtons[i], pageCaptions[i], 495, 495);
        pageButtons[i]->setLeft(105 + 600 * i);
        pageButtons[i]->setTop(45);
    }
    cmdFirst.Click = [this] { cmdFirst_Click(); };
    cmdPrevious.Click = [this] { cmdPrevious_Click(); };
    cmdNext.Click = [this] { cmdNext_Click(); };
    cmdLast.Click = [this] { cmdLast_Click(); };

    TimerControl.setInterval(10);
    TimerControl.setEnabled(false);
    TimerControl.Tick = [this] { TimerControl_Timer(); };

    // The magnifier of the zoom pointer, also the window's custom pointer picture.
    Magnify.setVisible(false);
    Magnify.setBorderStyle(0);
    Magnify.setAutoSize(true);
    skipOnError([&] { Magnify.setPicture(forms::LoadPicture(kMagnifyPicture)); });
    setMouseIcon(Magnify.picture());

    mnuTaskBar.setCaption(QStringLiteral("TaskBar"));
    mnuTaskBar.setVisible(false);
    mnuRestore.setCaption(QStringLiteral("&Restore"));
    mnuAbout.setCaption(QStringLiteral("&About"));
    mnuTaskBarSeparator.setCaption(QStringLiteral("-"));
    mnuExit.setCaption(QStringLiteral("&Exit"));
    mnuRestore.Click = [this] { mnuRestore_Click(); };
    mnuAbout.Click = [this] { mnuAbout_Click(); };
    mnuExit.Click = [this] { mnuExit_Click(); };

    // The option flags reach the controls at every Load, which always follows the creation of the
    // window at once (anything that touches the window loads it), and again at every activation.
}

// ---- life cycle -----------------------------------------------------------------------------------

void frmPreview::Form_Load()
{
    if (PreviewOptions::bToolbarIE4)
        TextEffect_Module::FlatToolbar(TopToolbar, false);
    bGradientOn = false;
    if (PreviewOptions::bUseGradientTitleBar)
        AttachTitleBarPainter();
    ApplyOptionFlags(FlagStep::Load);
    bPageLabelPending = true;
    nCurrentPage = 0;
    dCurrentZoom = 100;
    bTwoPages = false;
    bToolbarBuilt = false;
    bFocusPending = true;
    bMinimisedWhileShown = false;
    nQueuedHostZoom = -1;  // a step queued before the last unload went with that window
    // Without a notification area the window keeps a task-bar entry, the only way back from
    // minimised. It has the entry while it is shown normally too: the entry is fixed when the window
    // is mapped, and changing it at each minimise would map the window afresh.
    skipOnError([&] { setShowInTaskbar(!HidesWhenMinimised()); });
    ArrangeControls();
}

void frmPreview::Form_Activate()
{
    ShowTrayIcon();
    if (PreviewOptions::bUseGradientTitleBar && !bGradientOn)
        AttachTitleBarPainter();
    ApplyOptionFlags(FlagStep::Activate);
    skipOnError([&] { Form_Resize(); });
    skipOnError([&] { InitInterface(); });
    // The host's zoom wins over the one the user chose before the window lost the focus. Zooming
    // processes pending events, which must not happen inside the toolkit's activation (it can delete
    // a window the toolkit still holds, such as the wait window that had the focus): the zoom taken
    // now (a modeless preview's document end forgets it before the step runs) is applied just after
    // the activation, once for any number of activations before it runs.
    if (PreviewGlobals::nZoom != -1) {
        const bool queued = nQueuedHostZoom != -1;
        nQueuedHostZoom = PreviewGlobals::nZoom;
        if (!queued)
            skipOnError([&] { QueueStep([this] { ApplyHostZoom(); }); });
    }
    // A new preview takes the page keys at once: the shown page picture has the focus.
    if (bFocusPending) {
        bFocusPending = false;
        skipOnError([&] {
            if (pictPreview(0).Visible())
                pictPreview(0).SetFocus();
            else
                pictZoom(0).SetFocus();
        });
    }
    skipOnError([&] { TimerControl.setEnabled(true); });
}

void frmPreview::ApplyHostZoom()
{
    const int16_t zoom = nQueuedHostZoom;
    nQueuedHostZoom = -1;
    if (zoom == -1)
        return;
    skipOnError([&] { lbSize(0).setText(QString::number(zoom)); });
    skipOnError([&] {
        int16_t KeyAscii = forms::vbKeyReturn;
        lbSize_KeyPress(0, KeyAscii);
    });
}

void frmPreview::Form_Deactivate()
{
    skipOnError([&] { TimerControl.setEnabled(false); });
}

void frmPreview::Form_Paint()
{
    skipOnError([&] { objGradient.Repaint(); });
    skipOnError([&] { PrintPageNumber(PageLabel()); });
}

void frmPreview::Form_Unload(int16_t& /*Cancel*/)
{
    if (PreviewOptions::bUseGradientTitleBar)
        skipOnError([&] { objGradient.Detach(); });
    skipOnError([&] { Preview_Module::SavePreviewPosition(*this); });
    // Closing the window in any way discards the document, as Quit does.
    Quit();
    UnloadFindDialog();
    RemoveTrayIcon();
}

void frmPreview::Form_Resize()
{
    bool minimised = false;
    bool shown = false;
    skipOnError([&] { minimised = WindowState() == forms::vbMinimized; });
    skipOnError([&] { shown = Visible(); });
    if (shown || !minimised)
        bMinimisedWhileShown = minimised;
    if (minimised) {
        if (HidesWhenMinimised())
            skipOnError([&] { Hide(); });
        return;
    }
    skipOnError([&] {
        if (Width() < kMinWidth)
            setWidth(kMinWidth);
    });
    skipOnError([&] {
        if (Height() < kMinHeight)
            setHeight(kMinHeight);
    });
    szLastZoomText.clear();
    ArrangeControls();
}

void frmPreview::AttachTitleBarPainter()
{
    forms::Picture none;
    skipOnError([&] { objGradient.SetPicture(none); });
    skipOnError([&] { objGradient.Attach(*this); });
    bGradientOn = true;
}

// The controls that the option flags show or hide. A toolbar button that is not built yet is left
// alone.
void frmPreview::ApplyOptionFlags(FlagStep step)
{
    using namespace PreviewOptions;
    auto show = [](forms::Control& control, bool visible) { skipOnError([&] { control.setVisible(visible); }); };
    auto showButton = [this](const QString& key, bool visible) {
        skipOnError([&] { TopToolbar.Buttons()(Variant(key)).setVisible(visible); });
    };
    show(TopToolbar, bShowToolbar);
    show(Toolbar, !bShowToolbar);
    show(cmdPrint, bShowHidePrintButton);
    showButton(QStringLiteral("Print"), bShowHidePrintButton);
    show(cmdFind, bShowHideFindButton);
    showButton(QStringLiteral("Find"), bShowHideFindButton);
    show(cmdZoom, bShowHideZoomButton);
    show(cmdUnZoom, bShowHideZoomButton);
    showButton(QStringLiteral("Zoom"), bShowHideZoomButton);
    showButton(QStringLiteral("UnZoom"), bShowHideZoomButton);
    if (step == FlagStep::Load) {
        show(lbSize(0), bShowHideZoomButton);
        show(cbSize(0), bShowHideZoomButton);
    }
    showButton(QStringLiteral("CUSTOM"), bShowCustomButton);
    showButton(QStringLiteral("CUSTOM2"), bShowCustomButton);
    if (step == FlagStep::Activate)
        skipOnError([&] { StatusBar.Panels()(Variant(QStringLiteral("ICON"))).setVisible(bShowHideIconStatusbar); });
}

// ---- page label -----------------------------------------------------------------------------------

QString frmPreview::PageLabel() const
{
    return Traduct_Module::TranslateText(QStringLiteral("Page@5")) + QLatin1Char(' ')
           + QString::number(int32_t(nCurrentPage) + 1) + QLatin1Char('/') + QString::number(int32_t(nMaxPages) + 1);
}

void frmPreview::setMaxPages(int16_t value)
{
    nMaxPages = value;
    skipOnError([&] { PrintPageNumber(PageLabel()); });
}

void frmPreview::PrintPageNumber(const QString& szPage)
{
    forms::Panel& panel = StatusBar.Panels()(Variant(QStringLiteral("Page")));
    // The paint handler writes the label too: an unchanged text is not written again, so that writing
    // it never asks for another paint.
    if (panel.Text() != szPage)
        panel.setText(szPage);
}

// ---- page commands --------------------------------------------------------------------------------

void frmPreview::TurnPage(PageCommand command)
{
    const bool back = command == PageCommand::First || command == PageCommand::Previous;
    if (back ? nCurrentPage <= 0 : nCurrentPage >= nMaxPages)
        return;
    // A page change drops the find dialog's highlight and restarts its search at the first record.
    PreviewGlobals::nFoundLine = -1;
    RestartFindAtFirstRecord();
    switch (command) {
    case PageCommand::First: nCurrentPage = 0; break;
    case PageCommand::Previous: nCurrentPage = int16_t(nCurrentPage - 1); break;
    case PageCommand::Next: nCurrentPage = int16_t(nCurrentPage + 1); break;
    case PageCommand::Last: nCurrentPage = nMaxPages; break;
    }
    forms::PictureBox& canvas = pictPreview(0);
    skipOnError([&] { canvas.Move(kPictureMargin, kPictureMargin); });
    skipOnError([&] { VScroll.setValue(0); });
    skipOnError([&] { HScroll.setValue(0); });
    // The bars' Change gives the container the focus, where the page keys are taken; a page turned
    // from the top of a page moves no bar, and the focus would stay on the page button just clicked.
    skipOnError([&] { Container.SetFocus(); });
    skipOnError([&] { PreviewGlobals::vPreview().Screen_Collection(true, nCurrentPage, Variant(true)); });
    skipOnError([&] { PrintPageNumber(PageLabel()); });
    // A zoomed or two-page view is built again from the new page.
    bool canvasShown = true;
    skipOnError([&] { canvasShown = canvas.Visible(); });
    if (!canvasShown) {
        skipOnError([&] {
            int16_t nPage = 0;
            Zoom(nPage, dCurrentZoom);
        });
        skipOnError([&] { pictZoom(0).setVisible(true); });
    }
}

void frmPreview::GoPage()
{
    forms::PictureBox& canvas = pictPreview(0);
    skipOnError([&] { canvas.Move(kPictureMargin, kPictureMargin); });
    skipOnError([&] { VScroll.setValue(0); });
    skipOnError([&] { HScroll.setValue(0); });
    skipOnError([&] { PrintPageNumber(PageLabel()); });
    skipOnError([&] { PreviewGlobals::vPreview().Screen_Collection(true, nCurrentPage, Variant(true)); });
    bool canvasShown = true;
    skipOnError([&] { canvasShown = canvas.Visible(); });
    if (!canvasShown) {
        skipOnError([&] {
            int16_t nPage = 0;
            Zoom(nPage, dCurrentZoom);
        });
        skipOnError([&] { pictZoom(0).setVisible(true); });
    }
    skipOnError([&] { VScroll.setValue(0); });
    skipOnError([&] { HScroll.setValue(0); });
    skipOnError([&] { RecalculateScrollBar(); });
    skipOnError([&] { PrintPageNumber(PageLabel()); });
}

// ---- commands -------------------------------------------------------------------------------------

void frmPreview::cmdPrint_Click()
{
    bool bLandscape = false;
    skipOnError([&] { bLandscape = PreviewGlobals::colPreviewLines().Item(1)->nOrientation == 2; });
    ShowPrinterSetup(bLandscape);
}

void frmPreview::cmdAbout_Click()
{
    skipOnError([&] { frmAbout::instance().Show(forms::vbModal, this); });
}

void frmPreview::cmdFind_Click()
{
    ShowFindDialog();
}

void frmPreview::cmdExit_Click()
{
    Quit();
}

// The document goes, then the window.
void frmPreview::Quit()
{
    skipOnError([] { forms::Screen::setMousePointer(forms::vbHourglass); });
    skipOnError([] { PreviewGlobals::vPreview().Destructor(); });
    skipOnError([] { forms::Screen::setMousePointer(forms::vbDefault); });
    skipOnError([&] { Unload(); });
}

// Back from the notification area: normal size, shown modelessly and lifted above the other windows.
void frmPreview::mnuRestore_Click()
{
    skipOnError([&] { setWindowState(forms::vbNormal); });
    skipOnError([&] { setVisible(true); });
    skipOnError([&] { ZOrder(0); });
    skipOnError([&] { SetFocus(); });
    skipOnError([&] {
        bool bTopMost = true;
        Preview_Module::SetTopMost(*this, bTopMost);
        bTopMost = false;
        Preview_Module::SetTopMost(*this, bTopMost);
    });
    skipOnError([&] { Form_Resize(); });
}

void frmPreview::TopToolbar_ButtonClick(forms::Button& button)
{
    const QString key = button.Key();
    // The zoom keys select their entry in the toolbar's zoom list, whose Click applies it.
    auto selectZoom = [this](const QString& text) {
        skipOnError([&] { cbSize(1).setListIndex(Preview_Module::FindListPrefix(cbSize(1), text)); });
    };
    if (key == QLatin1String("Exit"))
        cmdExit_Click();
    else if (key == QLatin1String("Zoom"))
        cmdZoom_Click();
    else if (key == QLatin1String("UnZoom"))
        cmdUnZoom_Click();
    else if (key == QLatin1String("Print"))
        cmdPrint_Click();
    else if (key == QLatin1String("Find"))
        cmdFind_Click();
    else if (key == QLatin1String("First"))
        cmdFirst_Click();
    else if (key == QLatin1String("Previous"))
        cmdPrevious_Click();
    else if (key == QLatin1String("Next"))
        cmdNext_Click();
    else if (key == QLatin1String("Last"))
        cmdLast_Click();
    else if (key == QLatin1String("100Pc"))
        selectZoom(QStringLiteral("100%"));
    else if (key == QLatin1String("WholePage"))
        selectZoom(Traduct_Module::TranslateText(QStringLiteral("Whole Page@55")));
    else if (key == QLatin1String("PageWidth"))
        selectZoom(Traduct_Module::TranslateText(QStringLiteral("Page Width@54")));
    else if (key == QLatin1String("About"))
        cmdAbout_Click();
    else if (key == QLatin1String("CUSTOM") && ocxOwner)
        skipOnError([&] { ocxOwner->GenerateCustomButton(); });
}

// ---- the owning control ---------------------------------------------------------------------------

void frmPreview::GetOCXRef(PrintPreview& ocxRef)
{
    ocxOwner = &ocxRef;
}

void frmPreview::ForgetOCXRef(const PrintPreview* ocx)
{
    frmPreview& window = instance();
    if (window.ocxOwner == ocx)
        window.ocxOwner = nullptr;
}
