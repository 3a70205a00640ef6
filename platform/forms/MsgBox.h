#pragma once
// The runtime's message box.
#include <QString>
#include <cstdint>
#include <optional>

namespace platform::forms {

// Buttons.
enum : int32_t {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
};
// Icons.
enum : int32_t { vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64 };
// Default button.
enum : int32_t { vbDefaultButton1 = 0, vbDefaultButton2 = 256, vbDefaultButton3 = 512, vbDefaultButton4 = 768 };
// Modality and placement flags (accepted; every box is modal to the program).
enum : int32_t { vbApplicationModal = 0, vbSystemModal = 4096, vbMsgBoxSetForeground = 65536, vbMsgBoxRight = 524288 };
// Answers.
enum : int32_t { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// Shows a message box and returns the button chosen. The title defaults to the program's title
// (App.Title). Escape (or the close box) answers Cancel where there is a Cancel
// button, OK for vbOKOnly, and is ignored otherwise. Buttons outside 0 to 5 raise error 5.
int32_t MsgBox(const QString& prompt, int32_t buttons = vbOKOnly, std::optional<QString> title = std::nullopt);

} // namespace platform::forms
