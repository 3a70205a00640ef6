#pragma once
// The print setup dialog: printer, paper size and source, orientation, copies, the page range (all
// pages, the page shown in the preview, or a list of pages) and printing to a file in four formats.
// Ok applies the choices to the printer object, makes a newly chosen printer this user's default
// printer, and hands the work to the document engine. While the engine prints, the dialog is its
// progress window: the engine finds it by its name among the loaded windows, grows it to
// kProgressHeight, which brings lbMessage and lbPage (just below its normal area) into view, and gives
// it back kNormalHeight at the end.
//
// The dialog keeps no choices between openings: every load fills it again from the printer and the
// options. The preview window's print command presets the orientation options after that load and
// then shows the dialog modally.
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/PictureBox.h"
#include "preview/window/GradientCaption.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class frmPrinterSetup : public platform::forms::Form {
public:
    static frmPrinterSetup& instance() { return defaultInstance<frmPrinterSetup>(); }

    // The outer width, and the outer heights: normal, and while the engine prints.
    static constexpr float kDesignWidth = 8115;
    static constexpr float kNormalHeight = 5550;
    static constexpr float kProgressHeight = 6135;

    // "Printer": the printer list, and printing to a file (type, name, browse picture).
    platform::forms::Frame fraPrinter{*this, QStringLiteral("fraPrinter")};
    platform::forms::Label lbPrinterName{fraPrinter, QStringLiteral("lbPrinterName")};
    platform::forms::ComboBox cbPrinter{fraPrinter, QStringLiteral("cbPrinter")};
    platform::forms::CheckBox chkFile{fraPrinter, QStringLiteral("chkFile")};
    platform::forms::ComboBox cbFile{fraPrinter, QStringLiteral("cbFile")};
    platform::forms::TextBox tbFile{fraPrinter, QStringLiteral("tbFile")};
    platform::forms::PictureBox pictFile{fraPrinter, QStringLiteral("pictFile")};

    // "Paper": size and source, each entry with its Windows code as item data.
    platform::forms::Frame fraPaper{*this, QStringLiteral("fraPaper")};
    platform::forms::Label lbSize{fraPaper, QStringLiteral("lbSize")};
    platform::forms::ComboBox cbSize{fraPaper, QStringLiteral("cbSize")};
    platform::forms::Label lbSource{fraPaper, QStringLiteral("lbSource")};
    platform::forms::ComboBox cbSource{fraPaper, QStringLiteral("cbSource")};

    // "Orientation", with the picture of the chosen one.
    platform::forms::Frame fraOrientation{*this, QStringLiteral("fraOrientation")};
    platform::forms::PictureBox pictPortrait{fraOrientation, QStringLiteral("pictPortrait")};
    platform::forms::PictureBox pictLandscape{fraOrientation, QStringLiteral("pictLandscape")};
    platform::forms::OptionButton optPortrait{fraOrientation, QStringLiteral("optPortrait")};
    platform::forms::OptionButton optLandscape{fraOrientation, QStringLiteral("optLandscape")};

    // "Page range".
    platform::forms::Frame fraPageRange{*this, QStringLiteral("fraPageRange")};
    platform::forms::OptionButton optAllPage{fraPageRange, QStringLiteral("optAllPage")};
    platform::forms::OptionButton optCurrentPage{fraPageRange, QStringLiteral("optCurrentPage")};
    platform::forms::OptionButton optPage{fraPageRange, QStringLiteral("optPage")};
    platform::forms::TextBox tbPages{fraPageRange, QStringLiteral("tbPages")};
    platform::forms::Label lbPageRangeHelp{fraPageRange, QStringLiteral("lbPageRangeHelp")};

    // "Copies".
    platform::forms::Frame fraCopies{*this, QStringLiteral("fraCopies")};
    platform::forms::Label lbCopies{fraCopies, QStringLiteral("lbCopies")};
    platform::forms::TextBox tbCopies{fraCopies, QStringLiteral("tbCopies")};

    platform::forms::CommandButton cmdPrint{*this, QStringLiteral("cmdPrint")};
    platform::forms::CommandButton cmdCancel{*this, QStringLiteral("cmdCancel")};
    platform::forms::CommandButton cmdAbout{*this, QStringLiteral("cmdAbout")};

    // The progress lines, below the normal area.
    platform::forms::Label lbMessage{*this, QStringLiteral("lbMessage")};
    platform::forms::Label lbPage{*this, QStringLiteral("lbPage")};

protected:
    frmPrinterSetup();
    friend class platform::forms::Form;

    void Form_Load() override;
    void Form_Unload(int16_t& Cancel) override;
    void Form_Resize() override;

private:
    void InitDialog();
    void NamePrinterFolders();
    void FillPaperSizes();
    void FillPaperSources();
    void PrintToFile();
    void SetDefaultPrinter(const QString& sPrinterName);

    void cmdPrint_Click();
    void chkFile_Click();
    void pictFile_Click();
    void optOrientation_Click();
    void tbPages_KeyPress(int16_t& KeyAscii);

    GradientCaption objGradient;
    // The device name behind each entry of cbPrinter (an entry may say more than its name).
    QStringList m_printerNames;
};
