// The window steps of the preview-window options.
#include "preview/control/PreviewOptions.h"

#include "platform/forms/Form.h"
#include "platform/runtime/Errors.h"

#include <QStringList>
#include <functional>

using platform::forms::Control;
using platform::forms::Form;
using platform::runtime::skipOnError;

namespace {

// Calls `step` on every control of the window with this name (all elements of an array).
void forEachNamed(Form& window, const QString& name, const std::function<void(Control&)>& step)
{
    for (Control* control : window.Controls())
        if (control->Name().compare(name, Qt::CaseInsensitive) == 0)
            step(*control);
}

// Shows or hides the named buttons, skipping a step that fails.
void showButtons(Form& window, const QStringList& names, bool visible)
{
    for (const QString& name : names)
        skipOnError([&] { forEachNamed(window, name, [visible](Control& c) { c.setVisible(visible); }); });
}

} // namespace

namespace PreviewOptions {

void ApplyPrintButton(Form& window)
{
    showButtons(window, {QStringLiteral("cmdPrint")}, bShowHidePrintButton);
}

void ApplyFindButton(Form& window)
{
    showButtons(window, {QStringLiteral("cmdFind")}, bShowHideFindButton);
}

void ApplyZoomButtons(Form& window)
{
    showButtons(window, {QStringLiteral("cmdZoom"), QStringLiteral("cmdUnZoom")}, bShowHideZoomButton);
}

void ApplyToolbarChoice(Form& window)
{
    const bool top = bShowToolbar;
    forEachNamed(window, QStringLiteral("TopToolbar"), [top](Control& c) { c.setVisible(top); });
    forEachNamed(window, QStringLiteral("Toolbar"), [top](Control& c) { c.setVisible(!top); });
}

} // namespace PreviewOptions
