#pragma once
// The user32 functions the system calls, over the forms layer: the mouse position, the window under
// it and the active window. Window handles are the forms layer's hWnd values (forms and controls);
// positions are global screen pixels.
#include <cstdint>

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

} // namespace platform::win32
