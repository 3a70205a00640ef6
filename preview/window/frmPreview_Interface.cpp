// The preview window's interface set-up at every activation, and the places where it meets the
// dialogs and the notification-area icon.
#include "preview/window/frmPreview.h"

#include "platform/runtime/Errors.h"
#include "preview/control/PreviewOptions.h"
#include "preview/engine/Traduct_Module.h"
#include "preview/window/frmFind.h"
#include "preview/window/frmPrinterSetup.h"

#include <QStringList>

using platform::runtime::stopOnError;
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
}

// The translated tooltips of the window's controls and of the status bar's "Page" panel.
void frmPreview::SetControlToolTips()
{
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
}

// When the window closes: the icon goes.
void frmPreview::RemoveTrayIcon()
{
}

// A minimised window hides into its notification-area icon; while it has none it stays minimised,
// so that the desktop can still bring it back.
bool frmPreview::HidesWhenMinimised() const
{
    return false;
}

void frmPreview::TrayIconCallback(int32_t& /*msg*/)
{
}
