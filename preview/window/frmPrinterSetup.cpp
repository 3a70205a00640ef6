/*
 * A print setup dialog that builds its own layout in the constructor, fills itself in InitDialog
 * from the current printer and the profile's printer list, and prints on Ok. cmdPrint_Click takes
 * one of two paths. Printing to a file hands an output name and a mode to vPreview. Otherwise it
 * applies the chosen printer, paper size, bin, orientation and copies to Printer, then prints all
 * pages, the current page or a page range. m_printerNames keeps the device name behind each
 * cbPrinter entry by index, since an entry's text may carry an output folder.
 */
#include "preview/window/frmPrinterSetup.h"
#include "preview/window/DialogWindow.h"

#include "platform/forms/Picture.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Variant.h"
#include "platform/win32/kernel32.h"
#include "preview/control/PreviewOptions.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/Preview_Module.h"
#include "preview/engine/Traduct_Module.h"
#include "preview/engine/clsvPreview.h"
#include "preview/window/Printer_Module.h"
#include "preview/window/frmAbout.h"
#include "preview/window/frmFile.h"
#include "preview/window/frmPreview.h"

#include <QDir>

#include <iterator>

using namespace PreviewGlobals;
using platform::printing::Printer;
using platform::runtime::CInt;
using platform::runtime::skipOnError;
using platform::runtime::Variant;
namespace forms = platform::forms;
namespace win32 = platform::win32;

namespace {

// The page label's fore colour and the colour handed to the gradient title bar in Form_Load.
constexpr forms::OLE_COLOR kDarkRed = 0x00000080;
constexpr forms::OLE_COLOR kBlue = 0x00FF0000;
// Length of the space-filled buffer that the profile read fills with printer names, which
// FillListFromNulList then turns into cbPrinter entries.
constexpr int32_t kPrinterListBufferSize = 8192;
constexpr int32_t kSelectAllLength = 32762;
// Matches the code of the first paper source entry; FillPaperSources falls back to it, and
// cmdPrint_Click gives it to the printer instead of to each page.
constexpr int32_t kDefaultBin = 7;

// Picture resources; pictureOrNone leaves a box blank when one fails to load.
const QString kFolderPicture = QStringLiteral(":/preview/setup_folder.png");
const QString kPortraitPicture = QStringLiteral(":/preview/setup_portrait.png");
const QString kLandscapePicture = QStringLiteral(":/preview/setup_landscape.png");

// Pairs a shown text with the code stored as the entry's item data, so a code is found through
// ItemData and not through the entry's position.
struct ListEntry {
    const char* text;
    int32_t code;
};

// The paper sizes with their Windows codes (the texts are not translated).
const ListEntry kPaperSizeList[] = {
    {"Letter, 8 1/2 x 11 in", 1},
    {"Legal, 8 1/2 x 14 in", 5},
    {"A3, 297 x 420 mm", 8},
    {"A4, 210 x 297 mm", 9},
    {"A5, 148 x 210 mm", 11},
    {"B4, 250 x 354 mm", 12},
    {"Envelope #9, 3 7/8 x 8 7/8 in", 19},
    {"Envelope #10, 4 1/8 x 9 1/2 in", 20},
};

// The paper sources with their Windows bin codes (translated).
const ListEntry kPaperSourceList[] = {
    {"Paper from the current default bin@33", 7},
    {"Paper from the upper bin@28", 1},
    {"Paper from the lower bin@29", 2},
    {"Paper from the middle bin@30", 3},
    {"Manual insertion of each sheet@31", 4},
    {"Envelopes from the envelope feeder@32", 5},
};

// The file types of printing to a file (translated), in the order of their output modes below.
const char* const kPrintFileTypeList[] = {"Structured file@49", "HTML file@70", "Text file@50", "Bitmap@71"};

// A failed LoadPicture is skipped, so the default-constructed Picture comes back and the
// constructor goes on.
forms::Picture pictureOrNone(const QString& path)
{
    forms::Picture picture;
    skipOnError([&] { picture = forms::LoadPicture(path); });
    return picture;
}

// Blanks only, as the runtime's Trim removes them.
QString trimBlanks(const QString& s)
{
    // Only the space character is stripped; tabs and other whitespace stay. For example "  1-3 "
    // gives "1-3", and a string of blanks alone gives an empty string.
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && s.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && s.at(to - 1) == QLatin1Char(' '))
        --to;
    return s.mid(from, to - from);
}

// On focus the whole text is selected from its start, so typing replaces it.
void selectAll(forms::TextBox& box)
{
    skipOnError([&] {
        box.setSelStart(0);
        box.setSelLength(kSelectAllLength);
    });
}

// The shared look of the two progress lines.
void progressLine(forms::Label& line)
{
    line.setFontSize(12);
    line.setAlignment(forms::vbCenter);
    line.setBorderStyle(1);
}

// Dropdown-list style: the user can only pick an entry, not type one.
void dropDownList(forms::ComboBox& box)
{
    box.setStyle(forms::vbComboDropdownList);
}

} // namespace

frmPrinterSetup::frmPrinterSetup() : Form(QStringLiteral("frmPrinterSetup"))
{
    // Sized for the longest captions and list entries of the ten interface languages, with room for
    // the window's frame: the printer across the top, then paper and page range on the left, and
    // orientation, copies and the buttons on the right.
    SetDialogFrame(*this, QStringLiteral("Print Setup@12"), forms::vbStartUpOwner, kDesignWidth, kNormalHeight);

    // Printer.
    fraPrinter.setCaption(QStringLiteral("Printer@25"));
    fraPrinter.Move(120, 60, 7755, 1170);
    lbPrinterName.setCaption(QStringLiteral("&Name@27"));
    lbPrinterName.Move(120, 330, 855, 255);
    dropDownList(cbPrinter);
    cbPrinter.Move(1020, 270, 6615, 315);
    chkFile.setCaption(QStringLiteral("Print to fi&le@26"));
    chkFile.Move(120, 750, 2175, 255);
    dropDownList(cbFile);
    cbFile.Move(2340, 705, 2190, 315);
    // The file type list, file name box and folder picture stay hidden until chkFile_Click shows
    // them.
    cbFile.setVisible(false);
    tbFile.Move(4590, 705, 2520, 315);
    tbFile.setVisible(false);
    pictFile.setBorderStyle(0);
    pictFile.setPicture(pictureOrNone(kFolderPicture));
    pictFile.Move(7170, 660, 480, 480);
    pictFile.setVisible(false);

    // Paper.
    fraPaper.setCaption(QStringLiteral("Paper@18"));
    fraPaper.Move(120, 1290, 4935, 1110);
    lbSize.setCaption(QStringLiteral("Si&ze@20"));
    lbSize.Move(120, 330, 1095, 255);
    dropDownList(cbSize);
    cbSize.Move(1260, 270, 3555, 315);
    lbSource.setCaption(QStringLiteral("&Source@19"));
    lbSource.Move(120, 735, 1095, 255);
    dropDownList(cbSource);
    cbSource.Move(1260, 675, 3555, 315);

    // Orientation: the two pictures share one place; the option shown decides which one is visible.
    fraOrientation.setCaption(QStringLiteral("Orientation@15"));
    fraOrientation.Move(5145, 1290, 2730, 1110);
    // Both pictures get the same place and size; optOrientation_Click shows only the one that
    // matches the selected option.
    for (forms::PictureBox* picture : {&pictPortrait, &pictLandscape}) {
        picture->setBorderStyle(0);
        picture->Move(120, 330, 480, 480);
    }
    pictPortrait.setPicture(pictureOrNone(kPortraitPicture));
    pictLandscape.setPicture(pictureOrNone(kLandscapePicture));
    // Hidden from the start to match the portrait picture being shown, until InitDialog calls
    // optOrientation_Click.
    pictLandscape.setVisible(false);
    optPortrait.setCaption(QStringLiteral("P&ortrait@17"));
    optPortrait.Move(720, 300, 1890, 255);
    optLandscape.setCaption(QStringLiteral("L&andscape@16"));
    optLandscape.Move(720, 660, 1890, 255);

    // Page range.
    fraPageRange.setCaption(QStringLiteral("Page range@21"));
    fraPageRange.Move(120, 2460, 4935, 1950);
    optAllPage.setCaption(QStringLiteral("&All@22"));
    optAllPage.Move(120, 300, 3000, 255);
    optCurrentPage.setCaption(QStringLiteral("Curr&ent page@23"));
    optCurrentPage.Move(120, 615, 3000, 255);
    optPage.setCaption(QStringLiteral("Pa&ges@48"));
    optPage.Move(120, 960, 1095, 255);
    tbPages.Move(1260, 915, 3555, 315);
    lbPageRangeHelp.setCaption(
        QStringLiteral("Enter page numbers and/or page ranges separated by commas.  For example: 1,3,5-12@24"));
    lbPageRangeHelp.setWordWrap(true);
    lbPageRangeHelp.Move(120, 1320, 4695, 555);

    // Copies.
    fraCopies.setCaption(QStringLiteral("Copies@13"));
    fraCopies.Move(5145, 2460, 2730, 1110);
    lbCopies.setCaption(QStringLiteral("Number of &copies@14"));
    lbCopies.Move(120, 300, 2490, 255);
    tbCopies.Move(120, 630, 795, 315);

    cmdPrint.setCaption(QStringLiteral("Ok@45"));
    // As the default button Ok answers the Enter key; as the cancel button Cancel answers Escape.
    cmdPrint.setDefault(true);
    cmdPrint.Move(5145, 3660, 1290, 345);
    cmdCancel.setCaption(QStringLiteral("Cancel@46"));
    cmdCancel.setCancel(true);
    cmdCancel.Move(6585, 3660, 1290, 345);
    cmdAbout.setCaption(QStringLiteral("About@6"));
    cmdAbout.Move(6585, 4065, 1290, 345);

    // Below the normal area; Form_Resize places them right under it. The message line holds the
    // longest progress message, the page line stands at the right edge.
    progressLine(lbMessage);
    lbMessage.Move(120, 5100, 4620, 495);
    progressLine(lbPage);
    lbPage.setForeColor(kDarkRed);
    lbPage.Move(5580, 5100, 2295, 495);

    // Cancel closes without printing; About opens modally over this dialog.
    cmdPrint.Click = [this] { cmdPrint_Click(); };
    cmdCancel.Click = [this] { skipOnError([this] { Unload(); }); };
    cmdAbout.Click = [] { skipOnError([] { frmAbout::instance().Show(forms::vbModal); }); };
    chkFile.Click = [this] { chkFile_Click(); };
    pictFile.Click = [this] { pictFile_Click(); };
    optPortrait.Click = [this] { optOrientation_Click(); };
    optLandscape.Click = [this] { optOrientation_Click(); };
    // The three text boxes select all on focus. The copies box accepts digits only. Any key in the
    // pages box also selects the Pages option.
    tbFile.GotFocus = [this] { selectAll(tbFile); };
    tbCopies.GotFocus = [this] { selectAll(tbCopies); };
    tbPages.GotFocus = [this] { selectAll(tbPages); };
    tbCopies.KeyPress = [](int16_t& KeyAscii) { Preview_Module::OnlyDigitsKey(KeyAscii); };
    tbPages.KeyPress = [this](int16_t& KeyAscii) { tbPages_KeyPress(KeyAscii); };
}

void frmPrinterSetup::Form_Load()
{
    // Attached here and detached in Form_Unload. The form is translated before InitDialog fills
    // the lists, whose texts go through TranslateText one by one.
    AttachGradientTitleBar(objGradient, *this, kBlue);
    skipOnError([this] { Traduct_Module::TranslateForm(*this); });

    // One option enables or disables all four print-to-file controls together.
    const bool bFileOption = PreviewOptions::bEnableSaveFileOption;
    skipOnError([&] { chkFile.setEnabled(bFileOption); });
    skipOnError([&] { cbFile.setEnabled(bFileOption); });
    skipOnError([&] { tbFile.setEnabled(bFileOption); });
    skipOnError([&] { pictFile.setEnabled(bFileOption); });

    InitDialog();

    // Runs after InitDialog, so the current printer is selected even when the list cannot be
    // changed.
    skipOnError([this] { cbPrinter.setEnabled(PreviewOptions::bAllowDialogPrinter); });
}

// The progress lines lie just below what the normal height shows, whatever the window's frame takes;
// the progress height brings them into view.
void frmPrinterSetup::Form_Resize()
{
    skipOnError([this] {
        // Only at the normal height are the progress lines moved, to 45 below the visible height.
        // With a ScaleHeight of 4500 both tops become 4545.
        if (Height() != kNormalHeight)
            return;
        const float nTop = ScaleHeight() + 45;
        lbMessage.setTop(nTop);
        lbPage.setTop(nTop);
    });
}

void frmPrinterSetup::Form_Unload(int16_t& /*Cancel*/)
{
    DetachGradientTitleBar(objGradient);
}

void frmPrinterSetup::InitDialog()
{
    // The printers, as WIN.INI lists them, with the current one selected.
    skipOnError([this] {
        // The PrinterPorts section is read with no key name, which returns all its key names
        // separated by nul characters.
        QString sBuffer(kPrinterListBufferSize, QLatin1Char(' '));
        win32::GetProfileStringA(QStringLiteral("PrinterPorts"), QString(), QStringLiteral(""), sBuffer,
                                 kPrinterListBufferSize);
        Printer_Module::FillListFromNulList(cbPrinter, sBuffer);
    });
    // Must run after cbPrinter is filled and before the current printer is looked up, because it
    // copies the plain names before some entry texts change.
    NamePrinterFolders();
    skipOnError([this] {
        const QString sDevice = Printer().DeviceName();
        // Matching uses the stored device names, not the entry texts, since an entry with a folder
        // suffix no longer equals its device name. Without a match the list index is left as it
        // was.
        for (int16_t i = 0; i < int16_t(m_printerNames.size()); ++i) {
            if (m_printerNames.at(i) == sDevice) {
                cbPrinter.setListIndex(i);
                break;
            }
        }
    });

    // Print to file starts unchecked, with the first file type and an empty name.
    skipOnError([this] { chkFile.setValue(forms::vbUnchecked); });
    skipOnError([this] {
        cbFile.Clear();
        for (int16_t i = 0; i < int16_t(std::size(kPrintFileTypeList)); ++i) {
            cbFile.AddItem(Traduct_Module::TranslateText(QString::fromLatin1(kPrintFileTypeList[i])));
            // The item data equals the index; PrintToFile chooses the output mode from ListIndex
            // in this same order.
            cbFile.setItemData(i, i);
        }
        cbFile.setListIndex(0);
    });
    skipOnError([this] { tbFile.setText(QStringLiteral("")); });

    FillPaperSizes();
    FillPaperSources();

    // Stays 1, portrait, if reading the orientation fails. Any value other than 1 selects
    // landscape.
    int16_t nOrientation = 1;
    skipOnError([&] { nOrientation = Printer().Orientation(); });
    skipOnError([&] {
        if (nOrientation == 1)
            optPortrait.setValue(true);
        else
            optLandscape.setValue(true);
    });
    // Brings the orientation pictures in line with the option just selected.
    optOrientation_Click();

    skipOnError([this] { optAllPage.setValue(true); });
    skipOnError([this] { tbPages.setText(QStringLiteral("")); });
    // Copies start at the count kept in PreviewOptions.
    skipOnError([this] { tbCopies.setText(QString::number(PreviewOptions::nPrintCopies)); });
}

// A printer that writes files says where in its entry ("PDF (/home/ann/Documents)"), so the user
// knows where to find what was printed. The entries remember the device names they stand for.
void frmPrinterSetup::NamePrinterFolders()
{
    // Rebuilt from the list each time, so m_printerNames entry i is the name of cbPrinter entry i.
    m_printerNames.clear();
    for (int16_t i = 0; i < cbPrinter.ListCount(); ++i)
        m_printerNames.append(cbPrinter.List(i));
    skipOnError([this] {
        const platform::printing::PrintersCollection& printers = platform::printing::Printers();
        for (int32_t n = 0; n < printers.Count(); ++n) {
            const platform::printing::PrinterDevice& device = printers.Item(n);
            // indexOf gives -1 for a device that is not in the list. Such devices, and those with
            // no output folder, keep their entry text.
            const int16_t i = int16_t(m_printerNames.indexOf(device.DeviceName()));
            if (i >= 0 && !device.outputFolder().isEmpty())
                cbPrinter.setList(i, device.DeviceName() + QStringLiteral(" (")
                                         + QDir::toNativeSeparators(device.outputFolder()) + QLatin1Char(')'));
        }
    });
}

void frmPrinterSetup::FillPaperSizes()
{
    skipOnError([this] {
        cbSize.Clear();
        for (const ListEntry& e : kPaperSizeList) {
            cbSize.AddItem(QString::fromLatin1(e.text));
            // The code goes on the entry just added, so the table's order is the list's order.
            cbSize.setItemData(int16_t(cbSize.ListCount() - 1), e.code);
        }
    });
    // The entry whose code is the printer's current paper size is selected.
    skipOnError([this] { cbSize.setListIndex(Preview_Module::FindListItemData(cbSize, Printer().PaperSize())); });
}

void frmPrinterSetup::FillPaperSources()
{
    skipOnError([this] {
        cbSource.Clear();
        for (const ListEntry& e : kPaperSourceList) {
            cbSource.AddItem(Traduct_Module::TranslateText(QString::fromLatin1(e.text)));
            cbSource.setItemData(int16_t(cbSource.ListCount() - 1), e.code);
        }
    });
    int16_t nIndex = -1;
    skipOnError([&] { nIndex = Preview_Module::FindListItemData(cbSource, Printer().PaperBin()); });
    skipOnError([&] {
        // A bin of the printer that no entry lists falls back to the current-default-bin entry.
        if (nIndex < 0)
            nIndex = Preview_Module::FindListItemData(cbSource, kDefaultBin);
        cbSource.setListIndex(nIndex);
    });
}

void frmPrinterSetup::cmdPrint_Click()
{
    // Disabled at once: a second click cannot start a second print.
    skipOnError([this] { setEnabled(false); });

    bool bToFile = false;
    // The file path skips every printer setting below.
    skipOnError([&] { bToFile = chkFile.Value() == forms::vbChecked; });
    if (bToFile) {
        PrintToFile();
        skipOnError([this] { Unload(); });
        return;
    }

    // A newly chosen printer becomes the default printer and the current one; the margins follow it.
    skipOnError([this] {
        const int16_t nIndex = cbPrinter.ListIndex();
        // No selection, or an index past the stored names, leaves the printer as it is.
        if (nIndex < 0 || nIndex >= m_printerNames.size())
            return;
        const QString sPrinterName = m_printerNames.at(nIndex);
        // Choosing the printer already in use changes nothing, and the margins are kept.
        if (sPrinterName == Printer().DeviceName())
            return;
        SetDefaultPrinter(sPrinterName);
        skipOnError([&] { platform::printing::SetPrinter(nIndex); });
        // Each margin is the full size less the printable size of the printer just set. For
        // example a Width of 12240 and a ScaleWidth of 11520 give 720.
        skipOnError([] { nMarginWidth = CInt(Variant(Printer().Width() - Printer().ScaleWidth())); });
        skipOnError([] { nMarginHeight = CInt(Variant(Printer().Height() - Printer().ScaleHeight())); });
    });

    skipOnError([this] {
        const int16_t nIndex = cbSize.ListIndex();
        if (nIndex >= 0)
            Printer().setPaperSize(cbSize.ItemData(nIndex));
    });

    // The current default bin goes to the printer; any other bin is given to every printed page.
    skipOnError([this] {
        const int16_t nIndex = cbSource.ListIndex();
        if (nIndex < 0) {
            // -1 is stored when no bin is to be given to each page.
            nPrintPaperBin = -1;
            return;
        }
        const int32_t nBin = cbSource.ItemData(nIndex);
        if (nBin == kDefaultBin) {
            nPrintPaperBin = -1;
            Printer().setPaperBin(kDefaultBin);
        } else {
            nPrintPaperBin = CInt(Variant(nBin));
        }
    });

    // 1 is portrait and 2 landscape, the same codes InitDialog reads.
    skipOnError([this] { Printer().setOrientation(optPortrait.Value() ? 1 : 2); });

    skipOnError([this] {
        // A copies text that is not numeric leaves the printer's copy count unchanged.
        const QString sCopies = tbCopies.Text();
        if (platform::runtime::IsNumeric(Variant(sCopies)))
            Printer().setCopies(CInt(Variant(sCopies)));
    });

    skipOnError([this] {
        // If none of the three options is selected, nothing is printed but the dialog still
        // unloads.
        if (optAllPage.Value()) {
            vPreview().EndDocument(Variant(PREVIEW_PRINTER_KEEP), Variant(nPrintPaperBin));
        } else if (optCurrentPage.Value()) {
            // The current page is the page shown in the preview window.
            vPreview().PrintPage(frmPreview::instance().nCurrentPage);
        } else if (optPage.Value()) {
            // An empty range is the whole document; it keeps the bin chosen here, as the other
            // page ranges do.
            const QString sPages = tbPages.Text();
            if (trimBlanks(sPages).isEmpty())
                vPreview().EndDocument(Variant(PREVIEW_PRINTER_KEEP), Variant(nPrintPaperBin));
            else
                vPreview().PrintPageRange(sPages);
        }
    });

    skipOnError([this] { Unload(); });
}

void frmPrinterSetup::PrintToFile()
{
    // The file name is trimmed of blanks only before it is handed to vPreview.
    skipOnError([this] { vPreview().setOutputFile(trimBlanks(tbFile.Text())); });
    skipOnError([this] {
        int16_t nMode = PREVIEW_STRUCTURED_KEEP;
        // Index 0, or no selection, gives the structured file; the cases follow the order of
        // kPrintFileTypeList.
        switch (cbFile.ListIndex()) {
        case 1: nMode = PREVIEW_HTMLFILE_KEEP; break;
        case 2: nMode = PREVIEW_TEXTFILE_KEEP; break;
        case 3: nMode = PREVIEW_BITMAPFILES; break;
        default: break;
        }
        vPreview().EndDocument(Variant(nMode));
    });
}

void frmPrinterSetup::SetDefaultPrinter(const QString& sPrinterName)
{
    // Picks how the default printer is set from the version reported. Any other version, or a
    // failed GetVersionExA, leaves the default printer unchanged.
    win32::OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof(win32::OSVERSIONINFOA);
    if (!win32::GetVersionExA(&version))
        return;
    const uint32_t major = version.dwMajorVersion;
    const uint32_t minor = version.dwMinorVersion;
    const uint32_t platformId = version.dwPlatformId;
    if (major == 3 && minor == 51 && platformId == win32::VER_PLATFORM_WIN32_NT)
        Printer_Module::SetDefaultPrinterProfile(sPrinterName);
    else if (major == 4 && minor == 0 && platformId == win32::VER_PLATFORM_WIN32_WINDOWS)
        Printer_Module::SetDefaultPrinterSpooler(sPrinterName);
    else if (major == 4 && minor == 0 && platformId == win32::VER_PLATFORM_WIN32_NT)
        Printer_Module::SetDefaultPrinterProfile(sPrinterName);
}

void frmPrinterSetup::chkFile_Click()
{
    bool bOn = false;
    // The file type list, name box and folder picture are shown only while the box is checked.
    skipOnError([&] { bOn = chkFile.Value() == forms::vbChecked; });
    skipOnError([&] { cbFile.setVisible(bOn); });
    skipOnError([&] { tbFile.setVisible(bOn); });
    skipOnError([&] { pictFile.setVisible(bOn); });
}

void frmPrinterSetup::pictFile_Click()
{
    // The file dialog opens modally, owned by this form.
    skipOnError([this] { frmFile::instance().Show(forms::vbModal, this); });
}

void frmPrinterSetup::optOrientation_Click()
{
    skipOnError([this] {
        const bool bPortrait = optPortrait.Value();
        pictPortrait.setVisible(bPortrait);
        pictLandscape.setVisible(!bPortrait);
    });
}

void frmPrinterSetup::tbPages_KeyPress(int16_t& KeyAscii)
{
    // The key is filtered first. The Pages option is then selected on every key press, whether or
    // not the key was kept.
    Preview_Module::PageRangeKey(KeyAscii);
    skipOnError([this] { optPage.setValue(true); });
}
