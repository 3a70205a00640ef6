// The window steps of the preview-window options.
#include "preview/control/PreviewOptions.h"

#include "platform/forms/CommonControls.h"
#include "platform/forms/Form.h"
#include "platform/runtime/Errors.h"

#include <QStringList>
#include <functional>

using platform::forms::Control;
using platform::forms::Form;
using platform::forms::Toolbar;
using platform::runtime::skipOnError;
using platform::runtime::Variant;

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

// Calls `step` on the window's top toolbar button with this key; a window without the button raises
// the toolbar's error (35601).
void onToolbarButton(Form& window, const QString& key, const std::function<void(platform::forms::Button&)>& step)
{
    forEachNamed(window, QStringLiteral("TopToolbar"), [&](Control& c) {
        if (auto* toolbar = dynamic_cast<Toolbar*>(&c))
            step(toolbar->Buttons()(Variant(key)));
    });
}

// Enables or disables the toolbar buttons with these keys, skipping a step that fails.
void enableToolbarButtons(Form& window, const QStringList& keys, bool enabled)
{
    for (const QString& key : keys)
        skipOnError([&] { onToolbarButton(window, key, [enabled](platform::forms::Button& b) { b.setEnabled(enabled); }); });
}

} // namespace

namespace PreviewOptions {

void ApplyPrintButton(Form& window)
{
    showButtons(window, {QStringLiteral("cmdPrint")}, bShowHidePrintButton);
    enableToolbarButtons(window, {QStringLiteral("Print")}, bShowHidePrintButton);
}

void ApplyFindButton(Form& window)
{
    showButtons(window, {QStringLiteral("cmdFind")}, bShowHideFindButton);
    enableToolbarButtons(window, {QStringLiteral("Find")}, bShowHideFindButton);
}

void ApplyZoomButtons(Form& window)
{
    showButtons(window, {QStringLiteral("cmdZoom"), QStringLiteral("cmdUnZoom")}, bShowHideZoomButton);
    enableToolbarButtons(window, {QStringLiteral("Zoom"), QStringLiteral("UnZoom")}, bShowHideZoomButton);
}

void ApplyCustomButtons(Form& window)
{
    for (const QString& key : {QStringLiteral("CUSTOM"), QStringLiteral("CUSTOM2")})
        onToolbarButton(window, key, [](platform::forms::Button& b) { b.setVisible(bShowCustomButton); });
}

void ApplyToolbarChoice(Form& window)
{
    const bool top = bShowToolbar;
    forEachNamed(window, QStringLiteral("TopToolbar"), [top](Control& c) { c.setVisible(top); });
    forEachNamed(window, QStringLiteral("Toolbar"), [top](Control& c) { c.setVisible(!top); });
}

} // namespace PreviewOptions
