#pragma once
// DoEvents: lets the one user-interface thread process the window events that are waiting, then
// returns the number of open forms.
#include <functional>

namespace platform::runtime {

int DoEvents();

// The forms layer tells DoEvents how to count the open forms; without it DoEvents returns 0.
void setOpenFormsCounter(std::function<int()> counter);

} // namespace platform::runtime
