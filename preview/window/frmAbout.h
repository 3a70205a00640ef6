#pragma once
// The about box: the component's icon, name and version, and a button that opens the component's web
// page. Every window of the library opens it modally from its About button or menu entry, and so does
// the control's About member. The tray icon takes its icon from this box.
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "preview/window/GradientCaption.h"

#include <QString>
#include <cstdint>

class frmAbout : public platform::forms::Form {
public:
    static frmAbout& instance() { return defaultInstance<frmAbout>(); }

    // The component's web page: a per-user setting (application "PrintPreview", section "About", key
    // "WebAddress"); this address when the setting is absent or blank.
    static constexpr const char* kDefaultWebAddress = "https://vellumark.example/print-preview/";

    // The library's icon, 32 x 32, top left.
    platform::forms::Image imgIcon{*this, QStringLiteral("imgIcon")};
    // 0 the component's name, 1 the version line, 2 the maker, 3 what the component does, 4 to 6 the
    // maker and its contact details.
    platform::forms::ControlArray<platform::forms::Label> Label1{*this, QStringLiteral("Label1"), 0, 6};
    // The two black rules below the title block.
    platform::forms::ControlArray<platform::forms::Shape> Line1{*this, QStringLiteral("Line1"), 0, 1};
    platform::forms::CommandButton cmdWeb{*this, QStringLiteral("cmdWeb")};
    platform::forms::CommandButton cmdOk{*this, QStringLiteral("cmdOk")};

protected:
    frmAbout();
    friend class platform::forms::Form;

    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(int16_t& Cancel) override;

private:
    void FitToClient();
    void cmdOk_Click();
    void cmdWeb_Click();
    QString sAboutWebAddress() const;

    GradientCaption objGradient;
};
