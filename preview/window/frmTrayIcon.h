#pragma once
// The notification-area icon of the preview window. It belongs to a hidden window of its own, which
// is never shown: the icon is the about box's icon, its tip the text the preview window gives it, and
// the mouse on it is handed to the owner's TrayIconCallback as a mouse message (a double-click 515,
// the right button 516). The icon exists from Update(True) until Update(False) or the unload.
#include "platform/forms/Form.h"
#include "platform/forms/NotifyIcon.h"

#include <QString>
#include <cstdint>
#include <memory>

// What a window must offer to own the icon.
class TrayIconOwner {
public:
    virtual void TrayIconCallback(int32_t& msg) = 0;

protected:
    ~TrayIconOwner() = default;
};

class frmTrayIcon : public platform::forms::Form {
public:
    static frmTrayIcon& instance() { return defaultInstance<frmTrayIcon>(); }

    // The window that receives the mouse messages.
    platform::forms::Form* Owner = nullptr;
    // The tip over the icon (at most 63 characters are shown).
    QString sTooltips;

    void SetCallback(platform::forms::Form& ob) { Owner = &ob; }
    // Adds the icon, or updates its picture and tip (True); takes it away (False).
    void Update(bool IconOn);
    bool IconAdded() const { return bIconAdded; }
    // The icon while it is there (null otherwise).
    platform::forms::NotifyIcon* notifyIcon() const { return bIconAdded ? nidTray.get() : nullptr; }

protected:
    frmTrayIcon();
    friend class platform::forms::Form;

    void Form_Load() override;
    void Form_Unload(int16_t& Cancel) override;

private:
    void MouseMessage(int32_t msg);

    std::unique_ptr<platform::forms::NotifyIcon> nidTray;
    bool bIconAdded = false;
    bool bBusy = false;  // a notification is being handled
};
