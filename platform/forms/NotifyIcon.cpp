#include "platform/forms/NotifyIcon.h"

#include "platform/forms/Internal.h"

#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace platform::forms {

namespace {

std::vector<NotifyIcon*>& shownIcons()
{
    static std::vector<NotifyIcon*> icons;
    return icons;
}

// The desktop's mouse reasons as the mouse messages of the icon's owner.
int32_t messageOf(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger: return WM_LBUTTONDOWN;
    case QSystemTrayIcon::DoubleClick: return WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::Context: return WM_RBUTTONDOWN;
    case QSystemTrayIcon::MiddleClick: return WM_MBUTTONDOWN;
    default: return 0;
    }
}

} // namespace

struct NotifyIcon::Impl {
    std::unique_ptr<QSystemTrayIcon> tray;
    QString tip;
    int notifying = 0;  // mouse notifications being handled now
};

namespace {

// Takes an icon out of the desktop's notification area once the events being handled are over: the
// desktop's icon window may be the one whose mouse event is still running.
void removeLater(QSystemTrayIcon* tray)
{
    QObject::disconnect(tray, nullptr, nullptr, nullptr);
    QTimer::singleShot(0, tray, [tray] {
        tray->hide();
        tray->deleteLater();
    });
}

} // namespace

bool SystemTrayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

NotifyIcon::NotifyIcon() : d(std::make_unique<Impl>()) {}

NotifyIcon::~NotifyIcon() { Remove(); }

void NotifyIcon::Update(const Picture& icon, const QString& tip)
{
    if (!d->tray) {
        d->tray = std::make_unique<QSystemTrayIcon>();
        QObject::connect(d->tray.get(), &QSystemTrayIcon::activated, d->tray.get(),
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             const int32_t msg = messageOf(reason);
                             ++d->notifying;
                             if (msg && MouseMessage)
                                 MouseMessage(msg);
                             --d->notifying;
                         });
        shownIcons().push_back(this);
    }
    d->tip = tip.left(kNotifyTipLength);
    const QImage& image = internal::image(icon);
    d->tray->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
    d->tray->setToolTip(d->tip);
    d->tray->show();
}

void NotifyIcon::Remove()
{
    if (!d->tray)
        return;
    // The icon may be taken away from inside its own notification: it goes afterwards.
    if (d->notifying > 0) {
        removeLater(d->tray.release());
    } else {
        d->tray->hide();
        d->tray.reset();
    }
    auto& icons = shownIcons();
    icons.erase(std::remove(icons.begin(), icons.end(), this), icons.end());
}

bool NotifyIcon::isShown() const { return d->tray != nullptr; }

QString NotifyIcon::toolTip() const { return d->tray ? d->tip : QString(); }

QRect NotifyIcon::geometry() const { return d->tray ? d->tray->geometry() : QRect(); }

namespace testing {

std::vector<NotifyIcon*> shownNotifyIcons() { return shownIcons(); }

void notifyIconMouse(NotifyIcon& icon, int32_t msg)
{
    if (icon.isShown() && icon.MouseMessage)
        icon.MouseMessage(msg);
}

} // namespace testing

} // namespace platform::forms
