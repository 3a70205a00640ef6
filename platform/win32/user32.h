#pragma once
// The user32 functions the system calls, over the forms layer: the mouse position, the window under
// it, the active window, window stacking and the redraw lock. Window handles are the forms layer's
// hWnd values (forms and controls); positions are global screen pixels.
#include <QString>
#include <cstdint>
#include <vector>

namespace platform::win32 {

using HWND = int64_t;

struct POINTAPI {
    int32_t x = 0;
    int32_t y = 0;
};

// The mouse position in screen pixels. Nonzero on success.
int32_t GetCursorPos(POINTAPI& lpPoint);

// The innermost shown window at a screen position: a control with a window of its own (a label or
// an image gives its container), else the form there; 0 where none of the program's windows is.
HWND WindowFromPoint(int32_t x, int32_t y);

// The program's active form; 0 when none of its forms is active.
HWND GetActiveWindow();

// Window stacking (SetWindowPos) of one of the program's forms, the only change of place the layer's
// callers ask for: with both SWP_NOMOVE and SWP_NOSIZE, hWndInsertAfter HWND_TOPMOST keeps the form
// above the other windows and HWND_NOTOPMOST ends that; the position and size arguments are unused.
// Nonzero on success; 0 for a handle that is no loaded form, for another position or for a call
// that would move or size the window.
inline constexpr HWND HWND_TOPMOST = -1;
inline constexpr HWND HWND_NOTOPMOST = -2;
inline constexpr uint32_t SWP_NOSIZE = 0x0001;
inline constexpr uint32_t SWP_NOMOVE = 0x0002;
int32_t SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int32_t X, int32_t Y, int32_t cx, int32_t cy,
                     uint32_t wFlags);

// Redraw lock (LockWindowUpdate): at most one window of the program has its drawing stopped at a
// time. A form's handle locks that form, and fails (0) while another lock holds or when the handle is
// no loaded form; 0 ends whichever lock holds, which then draws again, and succeeds with or without
// one. A lock ends by itself when its form unloads. Nonzero on success.
int32_t LockWindowUpdate(HWND hWndLock);

// Messages (user32_messages.cpp). The only message the layer's windows take this way is the
// WIN.INI change notice, sent to every top-level window with HWND_BROADCAST and the name of the
// changed section as lParam; nothing of the layer caches WIN.INI (the printers read [windows] Device
// each time they need it), so it has nothing to act on. The answer is 0.
inline constexpr HWND HWND_BROADCAST = 0xFFFF;
inline constexpr uint32_t WM_WININICHANGE = 0x1A;
int64_t SendMessageA(HWND hWnd, uint32_t wMsg, uintptr_t wParam, const QString& lParam);

namespace testing {
// The messages sent since the start (or the last clear), in order.
struct SentMessage {
    HWND hWnd = 0;
    uint32_t wMsg = 0;
    uintptr_t wParam = 0;
    QString lParam;
};
const std::vector<SentMessage>& sentMessages();
void clearSentMessages();
} // namespace testing

} // namespace platform::win32
