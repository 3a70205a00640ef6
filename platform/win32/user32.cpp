/*
 * Maps the user32 calls onto the forms layer, turning handles into loaded forms through
 * loadedForm. One static record remembers the locked form and the window it had when locked.
 * lockedForm uses it to tell a live lock from one left by a form that has since unloaded.
 */
#include "platform/win32/user32.h"

#include "platform/forms/Form.h"
#include "platform/forms/Internal.h"
#include "platform/forms/Screen.h"

#include <QPointer>
#include <QWidget>

namespace platform::win32 {

int32_t GetCursorPos(POINTAPI& lpPoint)
{
    const QPoint pos = platform::forms::internal::cursorPos();
    lpPoint.x = pos.x();
    lpPoint.y = pos.y();
    return 1;
}

HWND WindowFromPoint(int32_t x, int32_t y)
{
    return platform::forms::internal::windowAt(QPoint(x, y));
}

HWND GetActiveWindow()
{
    const platform::forms::Form* form = platform::forms::Screen::ActiveForm();
    return form ? form->hWnd() : 0;
}

namespace {

using platform::forms::Form;

Form* loadedForm(HWND hWnd)
{
    Form* form = hWnd != 0 ? platform::forms::internal::formFromHwnd(hWnd) : nullptr;
    return form && form->isLoaded() ? form : nullptr;
}

// The form whose redraw is locked, with the window it had then: a form unloaded since (and loaded
// again with a new window) is no longer locked.
struct RedrawLockState {
    HWND hWnd = 0;
    QPointer<QWidget> window;
};

RedrawLockState& redrawLock()
{
    static RedrawLockState state;
    return state;
}

Form* lockedForm()
{
    RedrawLockState& lock = redrawLock();
    Form* form = loadedForm(lock.hWnd);
    // The QPointer becomes null once the saved window is destroyed, and a reloaded form has a new
    // window, so either case reads as no lock.
    if (!form || platform::forms::internal::window(*form) != lock.window.data())
        return nullptr;
    return form;
}

} // namespace

int32_t SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int32_t, int32_t, int32_t, int32_t, uint32_t wFlags)
{
    Form* form = loadedForm(hWnd);
    const uint32_t inPlace = SWP_NOMOVE | SWP_NOSIZE;
    if (!form || (wFlags & inPlace) != inPlace)
        return 0;
    if (hWndInsertAfter != HWND_TOPMOST && hWndInsertAfter != HWND_NOTOPMOST)
        return 0;
    form->SetTopMost(hWndInsertAfter == HWND_TOPMOST);
    return 1;
}

int32_t LockWindowUpdate(HWND hWndLock)
{
    // Read before the state is cleared, so the form can still be told to draw again; a stale lock
    // is simply dropped.
    Form* locked = lockedForm();
    if (hWndLock == 0) {
        redrawLock() = RedrawLockState{};
        if (locked)
            locked->LockRedraw(false);
        return 1;
    }
    Form* form = loadedForm(hWndLock);
    // Locking the form that is already locked fails as well.
    if (!form || locked)
        return 0;
    form->LockRedraw(true);
    redrawLock() = RedrawLockState{hWndLock, platform::forms::internal::window(*form)};
    return 1;
}

} // namespace platform::win32
