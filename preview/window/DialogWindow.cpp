#include "preview/window/DialogWindow.h"

#include "platform/forms/Form.h"
#include "platform/runtime/Errors.h"
#include "preview/engine/Traduct_Module.h"

namespace forms = platform::forms;

void SetDialogFrame(forms::Form& window, const QString& sCaption, int16_t nStartUpPosition, float nWidth,
                    float nHeight)
{
    window.setCaption(sCaption);
    window.setBorderStyle(forms::vbFixedDialog);
    window.setControlBox(false);
    window.setMinButton(false);
    window.setMaxButton(false);
    window.setShowInTaskbar(false);
    window.setStartUpPosition(nStartUpPosition);
    window.Move(0, 0, nWidth, nHeight);
}

void LoadDialogWindow(GradientCaption& objGradient, forms::Form& window)
{
    AttachGradientTitleBar(objGradient, window, forms::vbRed);
    platform::runtime::skipOnError([&] { Traduct_Module::TranslateForm(window); });
}
