/*
 * Builds a file selection dialog whose lists are chained: a drive change moves Dir1, a directory
 * change moves File1 and the lbDirectory label, and a file click copies its name into tbFileName.
 * The file-type combo sets File1's pattern from kFileTypes by position. Enter in the name box
 * first filters the list by the typed text, and a second Enter on the same text accepts. Ok joins
 * lbDirectory's caption and the name with "/", writes the result into frmPrinterSetup's tbFile,
 * and unloads.
 */
#include "preview/window/frmFile.h"

#include "platform/runtime/Errors.h"
#include "preview/engine/Traduct_Module.h"
#include "preview/window/frmAbout.h"
#include "preview/window/frmPrinterSetup.h"

#include <iterator>

using platform::runtime::skipOnError;
namespace forms = platform::forms;

namespace {

constexpr forms::OLE_COLOR kGrey = 0x00C0C0C0;
constexpr forms::OLE_COLOR kGreen = 0x0000FF00;
// Selecting from position 0 with this length covers the whole text whenever the text is shorter
// than this.
constexpr int32_t kSelectAllLength = 32762;

// The file types (not translated) and the pattern each gives the file list; any other position
// lists every file.
struct FileType {
    const char* entry;
    const char* pattern;
};
// The combo's entries are added in this same order, so its ListIndex indexes this table directly.
const FileType kFileTypes[] = {
    {"Structured file (*.str)", "*.str"},
    {"HTML file (*.htm)", "*.htm"},
    {"Text Files (*.txt)", "*.txt"},
    {"Bitmap Files (*.bmp)", "*.bmp"},
    {"All Files (*.*)", "*.*"},
};
const QString kAllFiles = QStringLiteral("*.*");

// Only spaces are stripped, not tabs or other blanks; for example "  a b  " gives "a b", and a
// name of only spaces gives an empty string.
QString trimBlanks(const QString& s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && s.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && s.at(to - 1) == QLatin1Char(' '))
        --to;
    return s.mid(from, to - from);
}

void caption(forms::Label& label, const QString& text, float left, float top, float width)
{
    label.setCaption(text);
    label.setBackStyle(forms::vbTransparent);
    label.Move(left, top, width, 255);
}

} // namespace

frmFile::frmFile() : Form(QStringLiteral("frmFile"))
{
    setCaption(QStringLiteral("Select File@47"));
    setBackColor(kGrey);
    setBorderStyle(forms::vbFixedDialog);
    setControlBox(true);
    setMinButton(false);
    setMaxButton(false);
    setShowInTaskbar(false);
    setStartUpPosition(forms::vbStartUpOwner);
    Move(0, 0, 6405, 4380);

    caption(lbFileNameLabel, QStringLiteral("File &Name :@11"), 120, 120, 2415);
    // It starts as a pattern: cbFileType_Click replaces only names beginning with '*', so this
    // text follows the chosen type.
    tbFileName.setText(QStringLiteral("*.txt"));
    tbFileName.Move(120, 375, 2415, 315);
    File1.Move(120, 735, 2415, 2280);

    caption(lbFileTypeLabel, QStringLiteral("List Files of &Type :@10"), 120, 3105, 2415);
    cbFileType.setStyle(forms::vbComboDropdownList);
    for (const FileType& t : kFileTypes)
        cbFileType.AddItem(QString::fromLatin1(t.entry));
    cbFileType.Move(120, 3360, 2415, 315);

    caption(lbDirectoriesLabel, QStringLiteral("&Directories :@9"), 2655, 120, 2175);
    lbDirectory.setBackStyle(forms::vbTransparent);
    lbDirectory.Move(2655, 375, 2175, 255);
    Dir1.Move(2655, 735, 2175, 2280);

    caption(lbDrivesLabel, QStringLiteral("Dri&ves :@8"), 2655, 3105, 2175);
    Drive1.Move(2655, 3360, 2175, 315);

    cmdOk.setCaption(QStringLiteral("&Ok@45"));
    cmdOk.setDefault(true);
    cmdOk.Move(4950, 375, 1290, 345);
    cmdCancel.setCaption(QStringLiteral("&Cancel@46"));
    cmdCancel.setCancel(true);
    cmdCancel.Move(4950, 825, 1290, 345);
    cmdAbout.setCaption(QStringLiteral("About@6"));
    cmdAbout.Move(4950, 1275, 1290, 345);

    cbFileType.Click = [this] { cbFileType_Click(); };
    // Both events go to the same handler, so any change of selection filters the list again.
    cbFileType.Change = [this] { cbFileType_Click(); };
    Drive1.Change = [this] { Drive1_Change(); };
    Dir1.Change = [this] { Dir1_Change(); };
    File1.Click = [this] { File1_Click(); };
    File1.DblClick = [this] { File1_DblClick(); };
    tbFileName.GotFocus = [this] {
        skipOnError([this] {
            tbFileName.setSelStart(0);
            tbFileName.setSelLength(kSelectAllLength);
        });
    };
    tbFileName.KeyPress = [this](int16_t& KeyAscii) { tbFileName_KeyPress(KeyAscii); };
    // Enter in the name box is the box's own (it filters, then accepts): it is taken before the
    // default button would see it.
    tbFileName.KeyDown = [this](int16_t& KeyCode, int16_t Shift) {
        // Only a plain Enter is taken; with Shift, Ctrl or Alt held, the key passes on unchanged.
        if (KeyCode != forms::vbKeyReturn || Shift != 0)
            return;
        // Zeroing KeyCode keeps the key from going further; the synthetic KeyAscii 13 then runs
        // the same path as an Enter typed into the box.
        KeyCode = 0;
        int16_t KeyAscii = 13;
        tbFileName_KeyPress(KeyAscii);
    };
    cmdOk.Click = [this] { cmdOk_Click(); };
    cmdCancel.Click = [this] { skipOnError([this] { Unload(); }); };
    cmdAbout.Click = [] { skipOnError([] { frmAbout::instance().Show(forms::vbModal); }); };
}

void frmFile::Form_Load()
{
    // The lists start from Dir1's own path, the process's current directory, and the label and
    // file list are set from it separately so that one failing does not stop the other.
    AttachGradientTitleBar(objGradient, *this, kGreen);
    skipOnError([this] { Traduct_Module::TranslateForm(*this); });
    skipOnError([this] { lbDirectory.setCaption(Dir1.Path()); });
    skipOnError([this] { File1.setPath(Dir1.Path()); });
    skipOnError([this] { cbFileType.setListIndex(0); });
}

void frmFile::Form_Unload(int16_t& /*Cancel*/)
{
    DetachGradientTitleBar(objGradient);
}

void frmFile::cbFileType_Click()
{
    skipOnError([this] {
        const int16_t nIndex = cbFileType.ListIndex();
        // Any index outside the table, including -1 when nothing is selected, lists every file;
        // for example, index 2 gives "*.txt".
        const QString sPattern = nIndex >= 0 && nIndex < int16_t(std::size(kFileTypes))
                                     ? QString::fromLatin1(kFileTypes[nIndex].pattern)
                                     : kAllFiles;
        File1.setPattern(sPattern);
        // A real file name already chosen survives a change of type, because only text beginning
        // with '*' is overwritten.
        if (tbFileName.Text().startsWith(QLatin1Char('*')))
            tbFileName.setText(sPattern);
    });
}

void frmFile::Drive1_Change()
{
    // A drive that cannot be read leaves the directory list where it was.
    skipOnError([this] { Dir1.setPath(Drive1.Drive()); });
}

void frmFile::Dir1_Change()
{
    // These are separate steps, so a file list that cannot read the directory still lets the label
    // show the path.
    skipOnError([this] { File1.setPath(Dir1.Path()); });
    skipOnError([this] { lbDirectory.setCaption(Dir1.Path()); });
}

void frmFile::File1_Click()
{
    skipOnError([this] { tbFileName.setText(File1.FileName()); });
}

void frmFile::File1_DblClick()
{
    // The clicked name is copied first, so Ok composes the path from it.
    File1_Click();
    cmdOk_Click();
}

void frmFile::tbFileName_KeyPress(int16_t& KeyAscii)
{
    // Only Enter is handled; every other key is typed normally.
    if (KeyAscii != 13)
        return;
    KeyAscii = 0;
    QString sName;
    QString sPattern;
    skipOnError([&] {
        sName = trimBlanks(tbFileName.Text());
        sPattern = File1.Pattern();
    });
    // A second Enter on the same name accepts it; the first one filters the list by it.
    if (sName == sPattern) {
        cmdOk_Click();
        return;
    }
    skipOnError([&] { File1.setPattern(sName); });
    skipOnError([this] {
        tbFileName.setSelStart(0);
        tbFileName.setSelLength(kSelectAllLength);
    });
}

void frmFile::cmdOk_Click()
{
    skipOnError([this] {
        // Example: "C:/docs" plus "a.txt" gives "C:/docs/a.txt", while a root that already ends in
        // "/" gets no second slash. The name is used untrimmed here, and a pattern still in the
        // box is written as it stands.
        QString sPath = lbDirectory.Caption();
        if (!sPath.endsWith(QLatin1Char('/')))
            sPath += QLatin1Char('/');
        sPath += tbFileName.Text();
        frmPrinterSetup::instance().tbFile.setText(sPath);
    });
    // Unloads even when writing into the print setup dialog failed.
    skipOnError([this] { Unload(); });
}
