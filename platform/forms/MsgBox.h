#pragma once
// The runtime's message box.
#include <QString>
#include <cstdint>
#include <optional>

namespace platform::forms {

// Buttons.
constexpr int32_t vbOKOnly = 0;
constexpr int32_t vbOKCancel = 1;
constexpr int32_t vbAbortRetryIgnore = 2;
constexpr int32_t vbYesNoCancel = 3;
constexpr int32_t vbYesNo = 4;
constexpr int32_t vbRetryCancel = 5;
// Icons.
constexpr int32_t vbCritical = 16;
constexpr int32_t vbQuestion = 32;
constexpr int32_t vbExclamation = 48;
constexpr int32_t vbInformation = 64;
// Default button.
constexpr int32_t vbDefaultButton1 = 0;
constexpr int32_t vbDefaultButton2 = 256;
constexpr int32_t vbDefaultButton3 = 512;
constexpr int32_t vbDefaultButton4 = 768;
// Modality and placement flags (accepted; every box is modal to the program).
constexpr int32_t vbApplicationModal = 0;
constexpr int32_t vbSystemModal = 4096;
constexpr int32_t vbMsgBoxSetForeground = 65536;
constexpr int32_t vbMsgBoxRight = 524288;
// Answers.
constexpr int32_t vbOK = 1;
constexpr int32_t vbCancel = 2;
constexpr int32_t vbAbort = 3;
constexpr int32_t vbRetry = 4;
constexpr int32_t vbIgnore = 5;
constexpr int32_t vbYes = 6;
constexpr int32_t vbNo = 7;

// Shows a message box and returns the button chosen. The title defaults to the program's title
// (App.Title). Escape (or the close box) answers Cancel where there is a Cancel
// button, OK for vbOKOnly, and is ignored otherwise. Buttons outside 0 to 5 raise error 5.
int32_t MsgBox(const QString& prompt, int32_t buttons = vbOKOnly, std::optional<QString> title = std::nullopt);

} // namespace platform::forms
