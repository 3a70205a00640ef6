#pragma once
// The tooltips of the preview window.
#include "platform/forms/Control.h"

namespace Help_Module {

// Gives a control of the preview window its translated tooltip (the zoom boxes and lists, the page
// buttons and the bottom panel's command buttons; other controls have none), and the status bar's
// "Page" panel its tooltip.
void SetControlToolTip(platform::forms::Control& control);

} // namespace Help_Module
