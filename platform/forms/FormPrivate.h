#pragma once
// Shared between the forms layer's own sources: key routing, widget creation and destruction.
#include "platform/forms/Internal.h"

#include <QKeyEvent>

class QMenuBar;

namespace platform::forms {

struct FormPrivate {
    // Key routing with KeyPreview, the control's own events, the Default and Cancel buttons and a
    // changed KeyAscii. `target` is the control that has the focus, or null for the form itself.
    // Returns true when the key is consumed.
    static bool keyPress(Form& form, Control* target, QKeyEvent* event);
    static bool keyRelease(Form& form, Control* target, QKeyEvent* event);
    static void createWidgets(Form& form);
    static void destroyWidgets(Form& form);
    static void relayout(Form& form);  // the menu bar changed
    static double ownUnitsPerPixelX(const Control& c) { return c.ownUnitsPerPixelX(); }
    static double ownUnitsPerPixelY(const Control& c) { return c.ownUnitsPerPixelY(); }
    static bool isKeyTarget(const Control& c, QObject* obj);
    static void fireResizeIfChanged(Form& form);
    static void activated(Form& form, bool active);
    static void paint(Form& form);
    static void closeRequested(Form& form, int16_t mode, bool& accepted);
    static QMenuBar* menuBar(Form& form, bool create);
};

} // namespace platform::forms
