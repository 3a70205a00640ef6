#pragma once
// What the preview's desktop tests share: an option put back however a test ends, where the page
// and the tray icon are on the screen, and a menu entry clicked with the mouse.
#include "platform/forms/Internal.h"
#include "platform/forms/NotifyIcon.h"
#include "preview/window/frmPreview.h"
#include "preview/window/frmTrayIcon.h"
#include "tests/support/DesktopSession.h"
#include "tests/support/TestEnvironment.h"

#include <QAction>
#include <QMenu>
#include <QPoint>
#include <QRect>
#include <QWidget>

namespace desktoptest {

// Puts an option back however the test ends.
class OptionGuard {
public:
    explicit OptionGuard(bool& option) : m_option(option), m_was(option) {}
    ~OptionGuard() { m_option = m_was; }
    OptionGuard(const OptionGuard&) = delete;
    OptionGuard& operator=(const OptionGuard&) = delete;

private:
    bool& m_option;
    bool m_was;
};

// The centre of the part of a page picture that shows inside the container, in screen pixels.
inline QPoint shownCentre(frmPreview& w, platform::forms::Control& picture)
{
    QWidget* shown = platform::forms::internal::widget(picture);
    QWidget* container = platform::forms::internal::widget(w.Container);
    const QRect inside = QRect(shown->mapTo(container, QPoint(0, 0)), shown->size()).intersected(container->rect());
    return container->mapToGlobal(inside.center());
}

// The centre of the preview's icon in the notification area; none while it has no icon.
inline QPoint trayIconCentre()
{
    platform::forms::NotifyIcon* icon = frmTrayIcon::instance().notifyIcon();
    if (!icon)
        return {};
    testenv::waitUntil([&] { return !icon->geometry().isEmpty(); });
    return icon->geometry().center();
}

// Clicks the menu's entry of this caption (access-key marks aside) with the mouse a moment later;
// false when the menu has no such entry.
inline bool clickMenuEntryLater(QMenu& menu, const QString& caption)
{
    for (QAction* action : menu.actions()) {
        if (action->text().remove(QLatin1Char('&')) == caption) {
            const QPoint at = menu.mapToGlobal(menu.actionGeometry(action).center());
            desktop::xdotoolLater({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                   QStringLiteral("click"), QStringLiteral("1")},
                                  200);
            return true;
        }
    }
    return false;
}

} // namespace desktoptest
