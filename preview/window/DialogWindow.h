#pragma once
// The small dialogs of the library share one frame: a fixed dialog border with no control box,
// minimise or maximise button and no task bar entry. The about box and the wait window also share one
// way of loading: the gradient title bar, then the window's texts in the user's language.
#include "preview/window/GradientCaption.h"

#include <QString>
#include <cstdint>

namespace platform::forms {
class Form;
} // namespace platform::forms

// The grey of the library's dialogs.
inline constexpr uint32_t kDialogGrey = 0x00C0C0C0;

// Gives a dialog its caption, the shared frame, its start-up position and its size (twips).
void SetDialogFrame(platform::forms::Form& window, const QString& sCaption, int16_t nStartUpPosition,
                    float nWidth, float nHeight);
// What a dialog does first when it loads: the gradient title bar (black into red) attached, then the
// window translated. Each step that fails is skipped.
void LoadDialogWindow(GradientCaption& objGradient, platform::forms::Form& window);
