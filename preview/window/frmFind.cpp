#include "preview/window/frmFind.h"
#include "preview/window/DialogWindow.h"

#include "platform/forms/MsgBox.h"
#include "platform/forms/Screen.h"
#include "platform/runtime/Errors.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/Preview_Module.h"
#include "preview/engine/Traduct_Module.h"
#include "preview/window/frmPreview.h"

#include <algorithm>

using platform::runtime::skipOnError;
using platform::runtime::stopOnError;
namespace forms = platform::forms;

namespace {

// The end colour of the dialog's gradient title bar.
constexpr forms::OLE_COLOR kCyan = 0xFFFF00;

// Upper case character by character, so that every position in the text stays where it was.
QString upperCase(const QString& text)
{
    QString upper = text;
    for (QChar& c : upper)
        c = c.toUpper();
    return upper;
}

// Letters and digits make up words; everything else (blanks, punctuation, signs) separates them.
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber();
}

// Whether the occurrence of a text of length n at position at (0-based) stands as a word of its own:
// the start and the end of the record text count as separators.
bool isWholeWord(const QString& text, qsizetype at, qsizetype n)
{
    if (at > 0 && isWordCharacter(text.at(at - 1)))
        return false;
    const qsizetype end = at + n;
    return end >= text.size() || !isWordCharacter(text.at(end));
}

// Whether szFind occurs in text; with bWholeWord, at least one occurrence must stand as a word of its
// own (later occurrences are tried when the first is part of a longer word). An empty text to find
// occurs in every text that is not empty and has no word of its own to check.
bool recordMatches(const QString& text, const QString& szFind, bool bWholeWord)
{
    if (text.isEmpty())
        return false;
    if (szFind.isEmpty())
        return true;
    qsizetype at = text.indexOf(szFind, 0, Qt::CaseSensitive);
    if (!bWholeWord)
        return at >= 0;
    while (at >= 0) {
        if (isWholeWord(text, at, szFind.size()))
            return true;
        at = text.indexOf(szFind, at + 1, Qt::CaseSensitive);
    }
    return false;
}

} // namespace

frmFind::frmFind() : Form(QStringLiteral("frmFind"))
{
    // Sized for the longest caption of the ten interface languages, with room for the window's frame:
    // the search box and the two option groups on the left, the buttons in a column on the right, clear
    // of the "Search" frame.
    SetDialogFrame(*this, QStringLiteral("Find@59"), forms::vbStartUpOwner, 7230, 2220);

    Label1.setCaption(QStringLiteral("&Find What : @60"));
    Label1.Move(120, 165, 1320, 255);

    cbFind.setStyle(forms::vbComboDropdown);
    cbFind.Move(1485, 120, 3900, 315);
    cbFind.Click = [this] { enableFindNext(); };
    cbFind.KeyPress = [this](int16_t& /*KeyAscii*/) { enableFindNext(); };

    cmdFindNext.setCaption(QStringLiteral("Find &Next@66"));
    cmdFindNext.Move(5505, 120, 1485, 345);
    cmdFindNext.setDefault(true);
    cmdFindNext.setEnabled(false);
    cmdFindNext.Click = [this] { cmdFindNext_Click(); };

    cmdCancel.setCaption(QStringLiteral("&Cancel@46"));
    cmdCancel.Move(5505, 540, 1485, 345);
    cmdCancel.setCancel(true);
    cmdCancel.Click = [this] { cmdCancel_Click(); };

    Frame1.setCaption(QStringLiteral("Search@61"));
    Frame1.Move(3420, 600, 1995, 975);
    optCurrentPage.setCaption(QStringLiteral("Current &Page@62"));
    optCurrentPage.Move(120, 270, 1755, 255);
    optCurrentPage.setValue(true);
    optAllPage.setCaption(QStringLiteral("&All pages@63"));
    optAllPage.Move(120, 600, 1755, 255);

    chkFindWhole.setCaption(QStringLiteral("Find Whole Word &Only@64"));
    chkFindWhole.Move(120, 720, 3210, 255);
    chkMatchCase.setCaption(QStringLiteral("Match Ca&se@65"));
    chkMatchCase.Move(120, 1080, 3210, 255);
}

void frmFind::Form_Load()
{
    AttachGradientTitleBar(objGradient, *this, kCyan);
    skipOnError([this] { Traduct_Module::TranslateForm(*this); });
    skipOnError([this] { cbFind.setText(QString()); });
}

void frmFind::Form_Activate()
{
    skipOnError([this] { cbFind.SetFocus(); });
}

void frmFind::Form_Unload(int16_t& /*Cancel*/)
{
    DetachGradientTitleBar(objGradient);
}

void frmFind::enableFindNext()
{
    skipOnError([this] { cmdFindNext.setEnabled(true); });
}

void frmFind::cmdCancel_Click()
{
    // Hidden, not unloaded: the history, the options and the next search row stay.
    skipOnError([this] { Hide(); });
}

void frmFind::cmdFindNext_Click()
{
    QString szFind;
    skipOnError([&] { szFind = cbFind.Text(); });
    skipOnError([&] {
        if (Preview_Module::FindListPrefix(cbFind, szFind) < 0)
            cbFind.AddItem(szFind, int16_t(0));
    });
    skipOnError([&] { FindPage(*this, szFind); });
    skipOnError([this] {
        if (Visible())
            Hide();
    });
}

void frmFind::FindPage(frmFind& frm, const QString& szFind)
{
    using namespace PreviewGlobals;
    PreviewLineCollection& lines = colPreviewLines();
    if (lines.Count() == 0)
        return;

    skipOnError([] { forms::Screen::setMousePointer(forms::vbHourglass); });
    bool bFound = false;
    // A failure ends the search quietly, without the not-found message; the pointer is restored
    // whatever happened.
    const bool bCompleted = stopOnError([&] {
        if (nCurrentFindRow == 0)
            nCurrentFindRow = 1;

        frmPreview& preview = frmPreview::instance();
        int16_t nStartPage = 0;
        if (frm.optAllPage.Value())
            nCurrentFindRow = 1;
        else
            nStartPage = preview.nCurrentPage;

        const bool bMatchCase = frm.chkMatchCase.Value() == forms::vbChecked;
        const bool bWholeWord = frm.chkFindWhole.Value() == forms::vbChecked;
        const QString sFind = bMatchCase ? szFind : upperCase(szFind);

        // Positions are 32-bit here: a document of any size is searched to its end.
        for (int32_t i = std::max<int32_t>(nCurrentFindRow, 1); i <= lines.Count(); ++i) {
            const clsPreviewLinePtr line = lines.Item(i);  // held by value while the page is drawn
            if (line->nPage < nStartPage)
                continue;
            if (!recordMatches(bMatchCase ? line->sText : upperCase(line->sText), sFind, bWholeWord))
                continue;
            bFound = true;
            nFoundLine = line->nCount;
            nCurrentFindRow = i + 1;
            preview.nCurrentPage = line->nPage;
            skipOnError([&] { preview.GoPage(); });
            break;
        }
    });
    skipOnError([] { forms::Screen::setMousePointer(forms::vbDefault); });

    if (bCompleted && !bFound) {
        skipOnError([&] {
            forms::MsgBox(QLatin1Char('<') + szFind + QLatin1Char('>') + QChar(10)
                              + Traduct_Module::TranslateText(QStringLiteral("Not found@67")),
                          forms::vbExclamation, QStringLiteral("Attention"));
        });
    }
}
