/*
 * Builds a small dialog that moves the preview window to a typed page. The box takes up to three
 * characters, with Enter acting as Ok. Ok sets bGotoPageOk to true and changes frmPreview's
 * zero-based nCurrentPage only when the typed one-based number is accepted and differs from the
 * current page. Cancel sets the flag to false, and both buttons unload the dialog.
 */
#include "preview/window/frmGotoPage.h"
#include "preview/window/DialogWindow.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"
#include "preview/engine/Preview_Module.h"
#include "preview/engine/Traduct_Module.h"
#include "preview/window/frmAbout.h"
#include "preview/window/frmPreview.h"

using namespace platform::runtime;
namespace forms = platform::forms;

namespace {

// The end colour of the dialog's gradient title bar.
constexpr forms::OLE_COLOR kYellow = 0x00FFFF;
constexpr int16_t kEnter = 13;

} // namespace

frmGotoPage::frmGotoPage() : Form(QStringLiteral("frmGotoPage"))
{
    // The buttons are as wide as the longest of their captions in the ten interface languages needs,
    // and the window as wide as the longest title needs beside a title bar's buttons.
    SetDialogFrame(*this, QStringLiteral("Change the current page@36"), forms::vbStartUpOwner, 4680, 1410);

    Label1.setCaption(QStringLiteral("Page@5"));
    Label1.Move(120, 165, 615, 255);

    // Three characters limit a typed page number to 999.
    tbPage.setMaxLength(3);
    tbPage.setText(QString());
    tbPage.Move(780, 120, 615, 315);
    tbPage.GotFocus = [this] { tbPage_GotFocus(); };
    tbPage.KeyPress = [this](int16_t& KeyAscii) { tbPage_KeyPress(KeyAscii); };

    lbMax.setCaption(QStringLiteral("/ 1"));
    lbMax.Move(1440, 165, 975, 255);

    cmdOk.setCaption(QStringLiteral("&Ok@45"));
    cmdOk.Move(3150, 90, 1290, 345);
    cmdOk.setDefault(true);
    cmdOk.Click = [this] { cmdOk_Click(); };

    cmdCancel.setCaption(QStringLiteral("&Cancel@46"));
    cmdCancel.Move(3150, 510, 1290, 345);
    cmdCancel.setCancel(true);
    cmdCancel.Click = [this] { cmdCancel_Click(); };

    cmdAbout.setCaption(QStringLiteral("About@6"));
    cmdAbout.Move(120, 510, 1290, 345);
    cmdAbout.Click = [this] { cmdAbout_Click(); };
}

void frmGotoPage::Form_Load()
{
    AttachGradientTitleBar(objGradient, *this, kYellow);
    skipOnError([this] { Traduct_Module::TranslateForm(*this); });
}

void frmGotoPage::Form_Unload(int16_t& /*Cancel*/)
{
    DetachGradientTitleBar(objGradient);
}

// Selects the whole text on focus, so typing replaces the old number.
void frmGotoPage::tbPage_GotFocus()
{
    skipOnError([this] { tbPage.setSelStart(0); });
    skipOnError([this] { tbPage.setSelLength(32762); });
}

void frmGotoPage::tbPage_KeyPress(int16_t& KeyAscii)
{
    if (KeyAscii == kEnter) {
        KeyAscii = 0;
        cmdOk_Click();
        return;
    }
    // Every key other than Enter is handed to Preview_Module::OnlyDigitsKey, which takes KeyAscii
    // by reference.
    skipOnError([&] { Preview_Module::OnlyDigitsKey(KeyAscii); });
}

void frmGotoPage::cmdOk_Click()
{
    // The flag is set before any check, so it records that Ok was pressed even when the page
    // number is rejected.
    bGotoPageOk = true;
    skipOnError([this] {
        const QString sPage = tbPage.Text();
        if (!IsNumeric(Variant(sPage)))
            return;
        frmPreview& preview = frmPreview::instance();
        const double v = CDbl(Variant(sPage));
        // Typed numbers are one-based and nCurrentPage is zero-based. For example, typing "3"
        // while index 2 is current changes nothing, zero or a negative number is refused, and with
        // a MaxPages() of 10 a value of 12 is refused because 11 > 10.
        if (v - 1 > preview.MaxPages() || v <= 0 || v - 1 == preview.nCurrentPage)
            return;
        // A fraction pasted into the box (".4") would round to the page before the first one.
        const int16_t nPage = CInt(Variant(v - 1));
        if (nPage < 0)
            return;
        preview.nCurrentPage = nPage;
    });
    // Unloads whether or not the page changed.
    skipOnError([this] { Unload(); });
}

void frmGotoPage::cmdCancel_Click()
{
    // A false flag tells the caller that the dialog was cancelled.
    bGotoPageOk = false;
    skipOnError([this] { Unload(); });
}

void frmGotoPage::cmdAbout_Click()
{
    skipOnError([] { frmAbout::instance().Show(forms::vbModal); });
}
