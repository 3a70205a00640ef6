#include "preview/window/frmWait.h"

#include "preview/window/DialogWindow.h"

namespace forms = platform::forms;

namespace {

constexpr forms::OLE_COLOR kDarkRed = 0x00000080;

// Both lines: 12-point text, centred, in a single border.
void styleLine(forms::Label& line)
{
    line.setFontSize(12);
    line.setAlignment(2);
    line.setBorderStyle(1);
}

} // namespace

frmWait::frmWait() : Form(QStringLiteral("frmWait"))
{
    // As wide as the longest progress message of the ten interface languages needs at 12 points.
    SetDialogFrame(*this, QStringLiteral("Please Wait@34"), forms::vbStartUpOwner, 4920, 1485);
    setBackColor(kDialogGrey);

    styleLine(lbMessage);
    lbMessage.setCaption(QStringLiteral("Please wait : Reading file"));
    lbMessage.Move(90, 30, 4620, 495);

    styleLine(lbPage);
    lbPage.setForeColor(kDarkRed);
    lbPage.Move(90, 555, 4620, 495);
}

void frmWait::Form_Load()
{
    LoadDialogWindow(objGradient, *this);
}

void frmWait::Form_Unload(int16_t& /*Cancel*/)
{
    DetachGradientTitleBar(objGradient);
}
