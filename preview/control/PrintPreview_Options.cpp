// The control's printer options (copies, print quality, the printer's names) and the lets of the
// preview window's buttons and toolbar.
#include "preview/control/PrintPreview.h"

#include "platform/printing/Printer.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"
#include "preview/control/PreviewOptions.h"
#include "preview/window/frmPreview.h"

#include <functional>

using namespace platform::runtime;
using platform::printing::Printer;

namespace {

// A text the printer is asked for; the empty text when it cannot tell (no printer).
QString askPrinter(const std::function<QString()>& question)
{
    QString answer;
    skipOnError([&] { answer = question(); });
    return answer;
}

} // namespace

// ---- printer --------------------------------------------------------------------------------------

int16_t PrintPreview::PrintCopies() const { return PreviewOptions::nPrintCopies; }

void PrintPreview::setPrintCopies(int16_t value)
{
    skipOnError([&] { PreviewOptions::nPrintCopies = value; });
    skipOnError([&] { PropertyChanged(QStringLiteral("PrintCopies")); });
    skipOnError([&] { Printer().setCopies(value); });
}

void PrintPreview::setPrintQuality(int32_t value)
{
    skipOnError([&] { m_PrintQuality = CInt(Variant(value)); });
    skipOnError([&] { PropertyChanged(QStringLiteral("PrintQuality")); });
    skipOnError([&] { Printer().setPrintQuality(value); });
}

QString PrintPreview::DeviceName() const { return askPrinter([] { return Printer().DeviceName(); }); }
QString PrintPreview::DriverName() const { return askPrinter([] { return Printer().DriverName(); }); }
QString PrintPreview::Port() const { return askPrinter([] { return Printer().Port(); }); }

// ---- preview window's buttons and toolbar ---------------------------------------------------------
//
// Each let stores the flag for the window, which applies it whenever it is loaded or activated, and
// brings the window (loading it hidden when it is not loaded) in line at once.

bool PrintPreview::ShowHidePrintButton() const { return PreviewOptions::bShowHidePrintButton; }

void PrintPreview::setShowHidePrintButton(bool value)
{
    if (PropertyGuardHolds())
        return;
    PreviewOptions::bShowHidePrintButton = value;
    PropertyChanged(QStringLiteral("ShowHidePrintButton"));
    skipOnError([] { PreviewOptions::ApplyPrintButton(frmPreview::instance()); });
}

bool PrintPreview::ShowHideFindButton() const { return PreviewOptions::bShowHideFindButton; }

void PrintPreview::setShowHideFindButton(bool value)
{
    if (PropertyGuardHolds())
        return;
    PreviewOptions::bShowHideFindButton = value;
    PropertyChanged(QStringLiteral("ShowHideFindButton"));
    skipOnError([] { PreviewOptions::ApplyFindButton(frmPreview::instance()); });
}

bool PrintPreview::ShowHideZoomButton() const { return PreviewOptions::bShowHideZoomButton; }

void PrintPreview::setShowHideZoomButton(bool value)
{
    if (PropertyGuardHolds())
        return;
    PreviewOptions::bShowHideZoomButton = value;
    PropertyChanged(QStringLiteral("ShowHideZoomButton"));
    skipOnError([] { PreviewOptions::ApplyZoomButtons(frmPreview::instance()); });
}

bool PrintPreview::ShowToolbar() const { return PreviewOptions::bShowToolbar; }

void PrintPreview::setShowToolbar(bool value)
{
    if (PropertyGuardHolds())
        return;
    PreviewOptions::bShowToolbar = value;
    PropertyChanged(QStringLiteral("ShowToolbar"));
    PreviewOptions::ApplyToolbarChoice(frmPreview::instance());
}

bool PrintPreview::ShowCustomButton() const { return PreviewOptions::bShowCustomButton; }

// The custom buttons belong to the top toolbar, which builds them from the flag when the window is
// activated; a toolbar that does not hold them yet fails the call, with the flag already stored.
void PrintPreview::setShowCustomButton(bool value)
{
    if (PropertyGuardHolds())
        return;
    PreviewOptions::bShowCustomButton = value;
    PropertyChanged(QStringLiteral("ShowCustomButton"));
    PreviewOptions::ApplyCustomButtons(frmPreview::instance());
}
