// The preview window's interface set-up at every activation, and the places where it meets the
// dialogs and the notification-area icon.
#include "preview/window/frmPreview.h"

#include "platform/runtime/Errors.h"
#include "preview/control/PreviewOptions.h"
#include "preview/engine/Traduct_Module.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/window/Help_Module.h"
#include "preview/window/frmFind.h"
#include "preview/window/frmGotoPage.h"
#include "preview/window/frmPrinterSetup.h"
#include "preview/window/frmTrayIcon.h"

#include <QStringList>

#include <algorithm>
#include <iterator>
#include <vector>

using platform::runtime::skipOnError;
using platform::runtime::stopOnError;
using platform::runtime::Variant;
namespace forms = platform::forms;

namespace {

// The entries of both zoom lists, in order.
QStringList ZoomList()
{
    return {QStringLiteral("200%"),
            QStringLiteral("150%"),
            QStringLiteral("100%"),
            QStringLiteral("75%"),
            QStringLiteral("50%"),
            QStringLiteral("25%"),
            Traduct_Module::TranslateText(QStringLiteral("Page Width@54")),
            Traduct_Module::TranslateText(QStringLiteral("Whole Page@55")),
            Traduct_Module::TranslateText(QStringLiteral("Two Pages@56"))};
}

// The top toolbar's buttons, left to right. A placeholder is a gap; the zoom list lies over the one
// keyed "ComboZoom".
enum class Shown { Always, Zoom, FindOrPrintAndZoom, Print, Find, Custom };
struct ToolbarButton {
    int16_t style;
    int16_t image;  // 0 none; the custom button takes the image keyed "CUSTOM"
    const char* key;
    const char* toolTip;  // a tagged interface text ("" none)
    Shown shown;
};
constexpr int16_t P = forms::tbrPlaceholder;
constexpr int16_t B = forms::tbrDefault;
constexpr ToolbarButton kTopToolbarButtons[] = {
    {P, 0, "", "", Shown::Always},
    {B, 1, "Exit", "Exit the preview display@44", Shown::Always},
    {P, 0, "", "", Shown::Zoom},
    {B, 2, "Zoom", "Make a zoom of the document@42", Shown::Zoom},
    {B, 3, "UnZoom", "Make an unzoom of the document@41", Shown::Zoom},
    {P, 0, "", "", Shown::Always},
    {P, 0, "ComboZoom", "", Shown::Zoom},
    {P, 0, "", "", Shown::FindOrPrintAndZoom},
    {B, 4, "Print", "Print the document@43", Shown::Print},
    {B, 5, "Find", "Find text in the document@68", Shown::Find},
    {P, 0, "", "", Shown::Find},
    {B, 6, "First", "Display the first page@37", Shown::Always},
    {B, 7, "Previous", "Display the previous page@38", Shown::Always},
    {B, 8, "Next", "Display the next page@39", Shown::Always},
    {B, 9, "Last", "Display the last page@40", Shown::Always},
    {P, 0, "", "", Shown::Always},
    {B, 11, "100Pc", "100%", Shown::Always},
    {B, 13, "PageWidth", "Page Width@54", Shown::Always},
    {B, 12, "WholePage", "Whole Page@55", Shown::Always},
    {P, 0, "", "", Shown::Always},
    {B, 10, "About", "About@6", Shown::Always},
    {P, 0, "CUSTOM2", "", Shown::Custom},
    {B, 0, "CUSTOM", "Custom button@72", Shown::Custom},
};

bool isShown(Shown shown)
{
    using namespace PreviewOptions;
    switch (shown) {
    case Shown::Zoom: return bShowHideZoomButton;
    case Shown::FindOrPrintAndZoom: return (bShowHideFindButton || bShowHidePrintButton) && bShowHideZoomButton;
    case Shown::Print: return bShowHidePrintButton;
    case Shown::Find: return bShowHideFindButton;
    default: return true;
    }
}

} // namespace

// Captions and tooltips in the current language, the title, the zoom lists and the top toolbar. The
// first step that fails ends the set-up.
void frmPreview::InitInterface()
{
    stopOnError([&] {
        Traduct_Module::TranslateForm(*this);
        SetControlToolTips();
        // The title shows the view as it stands (100 percent at the first activation).
        setCaption(ZoomCaption(dCurrentZoom));
        const QStringList entries = ZoomList();
        for (int16_t i = 0; i <= 1; ++i) {
            forms::ComboBox& list = cbSize(i);
            list.Clear();
            for (const QString& entry : entries)
                list.AddItem(entry);
        }
        BuildTopToolbar();
    });
}

// The buttons of the top toolbar, built once per load while the toolbar shows; their clicks arrive
// at TopToolbar_ButtonClick.
void frmPreview::BuildTopToolbar()
{
    if (!TopToolbar.Visible() || bToolbarBuilt)
        return;
    bToolbarBuilt = true;
    forms::ButtonCollection& buttons = TopToolbar.Buttons();
    buttons.Clear();
    int16_t position = 0;
    for (const ToolbarButton& entry : kTopToolbarButtons) {
        if (entry.shown == Shown::Custom && !PreviewOptions::bShowCustomButton)
            continue;
        ++position;
        const Variant image = entry.shown == Shown::Custom && entry.style == B ? Variant(QStringLiteral("CUSTOM"))
                                                                                : Variant(entry.image);
        forms::Button& button = buttons.Add(position, {}, {}, entry.style, image);
        const QString toolTip = QString::fromLatin1(entry.toolTip);
        if (!toolTip.isEmpty())
            button.setToolTipText(Traduct_Module::TranslateText(toolTip));
        button.setKey(QString::fromLatin1(entry.key));
        button.setVisible(isShown(entry.shown));
        if (button.Key() == QLatin1String("ComboZoom")) {
            // The zoom list and its box lie over this gap.
            button.setWidth(cbSize(1).Width());
            const bool zoomShown = PreviewOptions::bShowHideZoomButton;
            cbSize(1).Move(button.Left(), button.Top());
            cbSize(1).setVisible(zoomShown);
            lbSize(1).Move(cbSize(1).Left(), cbSize(1).Top());
            lbSize(1).setVisible(zoomShown);
        }
    }
}

// The translated tooltips of the window's controls and of the status bar's "Page" panel, in the order
// of the window's controls.
void frmPreview::SetControlToolTips()
{
    const forms::ControlCollection& controls = Controls();
    for (int i = 0; i < controls.Count(); ++i)
        Help_Module::SetControlToolTip(controls(i));
}

// A double-click on the page label opens the go-to-page dialog; a page chosen there is shown.
void frmPreview::StatusBar_PanelDblClick(forms::Panel& panel)
{
    if (panel.Key() != QLatin1String("Page"))
        return;
    frmGotoPage& dialog = frmGotoPage::instance();
    const int16_t before = nCurrentPage;
    skipOnError([&] { dialog.tbPage.setText(QString::number(int32_t(nCurrentPage) + 1)); });
    skipOnError([&] { dialog.lbMax.setCaption(QStringLiteral("/ ") + QString::number(int32_t(nMaxPages) + 1)); });
    skipOnError([&] { dialog.Show(forms::vbModal, this); });
    if (!bGotoPageOk)
        return;
    if (nCurrentPage != before) {
        PreviewGlobals::nFoundLine = -1;
        RestartFindAtFirstRecord();
    }
    GoPage();
}

// The pictures of the toolbar's buttons, in the order of their numbers: the desktop's icons by their
// standard names where they stand out from the toolbar's face as clearly as our own pictures do, ours
// where the theme has none or a paler one (a grey symbol on the grey face reads as a disabled button).
// The last one is the custom button's.
void frmPreview::LoadToolbarImages()
{
    struct Image {
        const char* themeName;
        const char* ownPicture;
    };
    static const Image images[] = {
        {"application-exit", "exit"},   {"zoom-in", "zoom-in"},        {"zoom-out", "zoom-out"},
        {"document-print", "print"},    {"edit-find", "find"},         {"go-first", "first"},
        {"go-previous", "previous"},    {"go-next", "next"},           {"go-last", "last"},
        {"help-about", "about"},        {"zoom-original", "zoom-100"}, {"zoom-fit-best", "whole-page"},
        {"zoom-fit-width", "page-width"}, {nullptr, "custom"},
    };
    stopOnError([&] {
        const forms::OLE_COLOR face = TopToolbar.BackColor();
        std::vector<forms::Picture> own;
        double clearest = 21;  // the contrast of the least clear of our own pictures
        for (const Image& image : images) {
            own.push_back(forms::LoadPicture(QStringLiteral(":/preview/toolbar/%1.xpm").arg(QLatin1String(image.ownPicture))));
            if (image.themeName)
                clearest = std::min(clearest, forms::PictureContrast(own.back(), face));
        }
        forms::ListImageCollection& list = ImageListTopToolbar.ListImages();
        for (size_t i = 0; i < std::size(images); ++i) {
            forms::Picture picture;
            if (images[i].themeName)
                picture = forms::LoadThemePicture(QString::fromLatin1(images[i].themeName), 16);
            if (picture.isEmpty() || forms::PictureContrast(picture, face) < clearest)
                picture = own[i];
            list.Add({}, images[i].themeName ? QString() : QStringLiteral("CUSTOM"), picture);
        }
    });
}

// ---- the find dialog ------------------------------------------------------------------------------

// The find dialog's next search starts at the first record.
void frmPreview::RestartFindAtFirstRecord()
{
    frmFind::nCurrentFindRow = 1;
}

// The find dialog, modal.
void frmPreview::ShowFindDialog()
{
    platform::runtime::skipOnError([&] { frmFind::instance().Show(forms::vbModal, isLoaded() ? this : nullptr); });
}

// The find dialog's next search on the current page, without showing the dialog.
void frmPreview::FindNextOnCurrentPage()
{
    frmFind& dialog = frmFind::instance();
    platform::runtime::skipOnError([&] { dialog.optCurrentPage.setValue(true); });
    platform::runtime::skipOnError([&] { dialog.cmdFindNext_Click(); });
}

// Closing the preview ends the find dialog and its search history.
void frmPreview::UnloadFindDialog()
{
    platform::runtime::skipOnError([] {
        if (frmFind::instance().isLoaded())
            frmFind::instance().Unload();
    });
}

// ---- the print-setup dialog -----------------------------------------------------------------------

// The print-setup dialog, modal, with its orientation options preset.
void frmPreview::ShowPrinterSetup(bool bLandscape)
{
    frmPrinterSetup& dialog = frmPrinterSetup::instance();
    platform::runtime::skipOnError([&] {
        dialog.optLandscape.setValue(bLandscape);
        dialog.optPortrait.setValue(!bLandscape);
    });
    platform::runtime::skipOnError([&] { dialog.Show(forms::vbModal, isLoaded() ? this : nullptr); });
}

// ---- the notification-area icon -------------------------------------------------------------------

// At every activation: the icon with the tip "Print Preview", reporting to this window.
void frmPreview::ShowTrayIcon()
{
    frmTrayIcon& tray = frmTrayIcon::instance();
    skipOnError([&] { tray.sTooltips = QStringLiteral("Print Preview"); });
    skipOnError([&] { tray.SetCallback(*this); });
    skipOnError([&] { tray.Update(true); });
}

// When the window closes: the icon goes.
void frmPreview::RemoveTrayIcon()
{
    frmTrayIcon& tray = frmTrayIcon::instance();
    skipOnError([&] { tray.Update(false); });
    skipOnError([&] {
        if (tray.isLoaded())
            tray.Unload();
    });
    tray.Owner = nullptr;
}

// A minimised window hides into its notification-area icon; while the desktop has no notification
// area it stays minimised (and in the task bar), so that the desktop can still bring it back.
bool frmPreview::HidesWhenMinimised() const
{
    return forms::SystemTrayAvailable();
}

void frmPreview::TrayIconCallback(int32_t& msg)
{
    switch (msg) {
    case forms::WM_LBUTTONDBLCLK: mnuRestore_Click(); break;
    // The pop-up menu takes the keyboard itself: the window needs no foreground switch and no
    // message to close the menu afterwards.
    case forms::WM_RBUTTONDOWN: ShowTrayMenu(); break;
    default: break;
    }
}

// The icon's menu, at the mouse, while the window is minimised.
void frmPreview::ShowTrayMenu()
{
    bool minimised = false;
    skipOnError([&] { minimised = WindowState() == forms::vbMinimized; });
    if (minimised)
        skipOnError([&] { PopupMenu(mnuTaskBar); });
}
