#pragma once
// The look of the preview window's toolbar.
#include "platform/forms/CommonControls.h"

namespace TextEffect_Module {

// The flat look: buttons drawn raised only while the mouse is over them; with bText the button texts
// stand to the right of the images. Nothing is reported.
void FlatToolbar(platform::forms::Toolbar& toolbar, bool bText);

} // namespace TextEffect_Module
