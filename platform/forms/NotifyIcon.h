#pragma once
// An icon in the desktop's notification area (the task-bar tray), with a tip, reporting the mouse on
// it as the mouse messages a tray owner handles:
//
//     NotifyIcon icon;
//     icon.MouseMessage = [this](int32_t msg) { if (msg == WM_LBUTTONDBLCLK) restore(); };
//     icon.Update(picture, "Print Preview");   // adds the icon, or changes it when it is there
//     icon.Remove();
//
// A desktop without a notification area shows no icon; SystemTrayAvailable says whether it has one.
#include "platform/forms/Picture.h"

#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform::forms {

// The mouse messages an icon reports.
constexpr int32_t WM_LBUTTONDOWN = 513;    // the left button went down on it
constexpr int32_t WM_LBUTTONDBLCLK = 515;  // a left double-click on it
constexpr int32_t WM_RBUTTONDOWN = 516;    // the right button went down on it
constexpr int32_t WM_MBUTTONDOWN = 519;    // the middle button went down on it

// The longest tip an icon shows; a longer one is cut.
constexpr int kNotifyTipLength = 63;

// The desktop has a notification area now.
bool SystemTrayAvailable();

class NotifyIcon {
public:
    NotifyIcon();
    ~NotifyIcon();
    NotifyIcon(const NotifyIcon&) = delete;
    NotifyIcon& operator=(const NotifyIcon&) = delete;

    // Adds the icon with its picture and tip, or changes both when it is shown.
    void Update(const Picture& icon, const QString& tip);
    // Takes the icon out of the notification area (nothing when it is not there).
    void Remove();
    bool isShown() const;
    QString toolTip() const;  // the tip as shown (at most kNotifyTipLength characters)

    // The mouse on the icon.
    std::function<void(int32_t msg)> MouseMessage;

    // Plumbing: where the desktop shows the icon, in global pixels (empty when it does not say).
    QRect geometry() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

namespace testing {
// Every icon shown now, in the order they were added.
std::vector<NotifyIcon*> shownNotifyIcons();
// The mouse on an icon as the desktop reports it.
void notifyIconMouse(NotifyIcon& icon, int32_t msg);
} // namespace testing

} // namespace platform::forms
