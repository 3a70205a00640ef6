/*
 * Records each message sent in a static list, in order, and answers 0 without delivering it; the
 * testing functions read and clear the same list.
 */
#include "platform/win32/user32.h"

namespace platform::win32 {

namespace {

std::vector<testing::SentMessage>& sent()
{
    static std::vector<testing::SentMessage> messages;
    return messages;
}

} // namespace

int64_t SendMessageA(HWND hWnd, uint32_t wMsg, uintptr_t wParam, const QString& lParam)
{
    sent().push_back(testing::SentMessage{hWnd, wMsg, wParam, lParam});
    return 0;
}

namespace testing {

const std::vector<SentMessage>& sentMessages() { return sent(); }
void clearSentMessages() { sent().clear(); }

} // namespace testing

} // namespace platform::win32
