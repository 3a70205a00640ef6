// The tooltips of the preview window's controls.
#include "preview/window/Help_Module.h"

#include "platform/runtime/Errors.h"
#include "platform/runtime/Variant.h"
#include "preview/engine/Traduct_Module.h"
#include "preview/window/frmPreview.h"

#include <utility>

using platform::runtime::skipOnError;
using platform::runtime::Variant;
namespace forms = platform::forms;

namespace Help_Module {

// The tooltip of one control of the preview window, translated; the "Page" panel's tooltip is set on
// every call. A step that fails is skipped.
void SetControlToolTip(forms::Control& control)
{
    frmPreview& w = frmPreview::instance();
    auto translated = [](const char* text) { return Traduct_Module::TranslateText(QString::fromLatin1(text)); };
    skipOnError([&] {
        w.StatusBar.Panels()(Variant(QStringLiteral("Page")))
            .setToolTipText(translated("Double click to choose the page@53"));
    });
    // A control without a window of its own (a timer, a menu, the image list) takes no tooltip.
    int64_t handle = 0;
    skipOnError([&] { handle = control.hWnd(); });
    if (handle == 0)
        return;
    auto is = [handle](forms::Control& other) { return other.hWnd() == handle; };
    if (is(w.lbSize(0)) || is(w.lbSize(1))) {
        skipOnError([&] { w.lbSize(0).setToolTipText(translated("Zoom Control@57")); });
        skipOnError([&] { w.lbSize(1).setToolTipText(translated("Zoom Control@57")); });
        return;
    }
    if (is(w.cbSize(0)) || is(w.cbSize(1))) {
        skipOnError([&] { w.cbSize(0).setToolTipText(translated("Zoom Control@57")); });
        skipOnError([&] { w.cbSize(1).setToolTipText(translated("Zoom Control@57")); });
        return;
    }
    const std::pair<forms::CommandButton*, const char*> buttons[] = {
        {&w.cmdFirst, "Display the first page@37"},
        {&w.cmdPrevious, "Display the previous page@38"},
        {&w.cmdNext, "Display the next page@39"},
        {&w.cmdLast, "Display the last page@40"},
        {&w.cmdUnZoom, "Make an unzoom of the document@41"},
        {&w.cmdZoom, "Make a zoom of the document@42"},
        {&w.cmdPrint, "Print the document@43"},
        {&w.cmdFind, "Find text in the document@68"},
        {&w.cmdAbout, "About@6"},
        {&w.cmdExit, "Exit the preview display@44"},
    };
    for (const auto& entry : buttons)
        if (is(*entry.first)) {
            skipOnError([&] { entry.first->setToolTipText(translated(entry.second)); });
            return;
        }
}

} // namespace Help_Module
