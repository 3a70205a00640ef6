#pragma once
// The file selection dialog of printing to a file: a drive, a directory and a file, or a typed name,
// with a file-type filter. Ok writes the composed path into the print setup dialog's file name box;
// the dialog itself opens nothing and creates nothing. Each load starts the lists at the process's
// current directory.
//
// Paths keep the case of the folders and of what the user typed, and are joined with "/".
#include "platform/forms/Controls.h"
#include "platform/forms/FileControls.h"
#include "platform/forms/Form.h"
#include "preview/window/GradientCaption.h"

#include <QString>
#include <cstdint>

class frmFile : public platform::forms::Form {
public:
    static frmFile& instance() { return defaultInstance<frmFile>(); }

    platform::forms::Label lbFileNameLabel{*this, QStringLiteral("lbFileNameLabel")};
    // The file name, or a wildcard pattern that filters the file list.
    platform::forms::TextBox tbFileName{*this, QStringLiteral("tbFileName")};
    platform::forms::FileListBox File1{*this, QStringLiteral("File1")};
    platform::forms::Label lbFileTypeLabel{*this, QStringLiteral("lbFileTypeLabel")};
    platform::forms::ComboBox cbFileType{*this, QStringLiteral("cbFileType")};
    platform::forms::Label lbDirectoriesLabel{*this, QStringLiteral("lbDirectoriesLabel")};
    // The chosen directory's path.
    platform::forms::Label lbDirectory{*this, QStringLiteral("lbDirectory")};
    platform::forms::DirListBox Dir1{*this, QStringLiteral("Dir1")};
    platform::forms::Label lbDrivesLabel{*this, QStringLiteral("lbDrivesLabel")};
    platform::forms::DriveListBox Drive1{*this, QStringLiteral("Drive1")};
    platform::forms::CommandButton cmdOk{*this, QStringLiteral("cmdOk")};
    platform::forms::CommandButton cmdCancel{*this, QStringLiteral("cmdCancel")};
    platform::forms::CommandButton cmdAbout{*this, QStringLiteral("cmdAbout")};

protected:
    frmFile();
    friend class platform::forms::Form;

    void Form_Load() override;
    void Form_Unload(int16_t& Cancel) override;

private:
    void cbFileType_Click();
    void Drive1_Change();
    void Dir1_Change();
    void File1_Click();
    void File1_DblClick();
    void tbFileName_KeyPress(int16_t& KeyAscii);
    void cmdOk_Click();

    GradientCaption objGradient;
};
