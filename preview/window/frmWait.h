#pragma once
// The wait window: the progress window of long work (loading a text file, printing without the print
// setup dialog). It shows a message line and a page line, which the document engine writes while it
// works; it is shown modeless and unloaded when the work is done. Beyond its title bar it has no
// behaviour of its own.
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "preview/window/GradientCaption.h"

#include <QString>
#include <cstdint>

class frmWait : public platform::forms::Form {
public:
    static frmWait& instance() { return defaultInstance<frmWait>(); }

    // The progress message ("Please wait : Printing").
    platform::forms::Label lbMessage{*this, QStringLiteral("lbMessage")};
    // The page counter ("Page 3"), in dark red below the message.
    platform::forms::Label lbPage{*this, QStringLiteral("lbPage")};

protected:
    frmWait();
    friend class platform::forms::Form;

    void Form_Load() override;
    void Form_Unload(int16_t& Cancel) override;

private:
    GradientCaption objGradient;
};
