#include "preview/window/frmTrayIcon.h"

#include "platform/runtime/Errors.h"
#include "preview/window/frmAbout.h"

namespace forms = platform::forms;

frmTrayIcon::frmTrayIcon() : Form(QStringLiteral("frmTrayIcon"))
{
    setBorderStyle(forms::vbBSNone);
    setShowInTaskbar(false);
    setVisible(false);
}

void frmTrayIcon::Form_Load()
{
    bIconAdded = false;
    // Taking the about box's icon loads the about box, hidden.
    platform::runtime::skipOnError([&] { setIcon(frmAbout::instance().Icon()); });
}

void frmTrayIcon::Form_Unload(int16_t& /*Cancel*/)
{
    Update(false);
}

void frmTrayIcon::Update(bool IconOn)
{
    if (!IconOn) {
        // The icon object stays: this may run inside its own mouse notification (the menu's Exit).
        if (bIconAdded && nidTray)
            nidTray->Remove();
        bIconAdded = false;
        return;
    }
    if (!nidTray) {
        nidTray = std::make_unique<forms::NotifyIcon>();
        nidTray->MouseMessage = [this](int32_t msg) { MouseMessage(msg); };
    }
    // The picture and the tip are taken anew at every update.
    nidTray->Update(Icon(), sTooltips);
    bIconAdded = true;
}

// The mouse on the icon. A notification that arrives while the last one is still being handled (its
// pop-up menu open, say) is dropped; only the button messages reach the owner.
void frmTrayIcon::MouseMessage(int32_t msg)
{
    if (bBusy)
        return;
    bBusy = true;
    if (msg >= 513 && msg <= 518) {
        platform::runtime::skipOnError([&] {
            if (auto* owner = dynamic_cast<TrayIconOwner*>(Owner))
                owner->TrayIconCallback(msg);
        });
    }
    bBusy = false;
}
