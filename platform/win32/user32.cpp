#include "platform/win32/user32.h"

#include "platform/forms/Form.h"
#include "platform/forms/Internal.h"
#include "platform/forms/Screen.h"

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

} // namespace platform::win32
