#pragma once
// The go-to-page dialog of the preview window: takes a 1-based page number and makes it the preview
// window's current page. The preview window fills the page box and the page count before it shows the
// dialog modally, and reads bGotoPageOk and its own nCurrentPage once the dialog has closed. The dialog
// is loaded and unloaded for each use.
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "preview/window/GradientCaption.h"

#include <QString>
#include <cstdint>

// True when the go-to-page dialog was last closed with Ok, False when with Cancel; it keeps the last
// result until the next use. Process-wide.
inline bool bGotoPageOk = false;

class frmGotoPage : public platform::forms::Form {
public:
    static frmGotoPage& instance() { return defaultInstance<frmGotoPage>(); }

    platform::forms::Label Label1{*this, QStringLiteral("Label1")};
    // The 1-based page number, at most three digits.
    platform::forms::TextBox tbPage{*this, QStringLiteral("tbPage")};
    // "/ " and the page count, written by the preview window.
    platform::forms::Label lbMax{*this, QStringLiteral("lbMax")};
    platform::forms::CommandButton cmdOk{*this, QStringLiteral("cmdOk")};
    platform::forms::CommandButton cmdCancel{*this, QStringLiteral("cmdCancel")};
    platform::forms::CommandButton cmdAbout{*this, QStringLiteral("cmdAbout")};

protected:
    frmGotoPage();
    friend class platform::forms::Form;

    void Form_Load() override;
    void Form_Unload(int16_t& Cancel) override;

private:
    void cmdOk_Click();
    void cmdCancel_Click();
    void cmdAbout_Click();
    void tbPage_GotFocus();
    void tbPage_KeyPress(int16_t& KeyAscii);

    GradientCaption objGradient;
};
