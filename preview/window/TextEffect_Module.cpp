/*
 * Gives a toolbar the flat style and, when bText is set, right-aligned button texts, then redraws
 * it, skipping any failure on the way.
 */
#include "preview/window/TextEffect_Module.h"

#include "platform/runtime/Errors.h"

namespace TextEffect_Module {

void FlatToolbar(platform::forms::Toolbar& toolbar, bool bText)
{
    platform::runtime::skipOnError([&] {
        toolbar.setStyle(platform::forms::tbrFlat);
        if (bText)
            toolbar.setTextAlignment(platform::forms::tbrTextAlignRight);
        toolbar.Refresh();
    });
}

} // namespace TextEffect_Module
