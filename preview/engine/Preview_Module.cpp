/*
 * Shared helpers for the preview library: interface-text loading, keystroke filters, list
 * searches, win32 window stacking and redraw locking, printer painting, text padding and
 * replacement, OEM-to-ANSI conversion, and shell opening. LoadInterfaceTexts fills a process-wide
 * collection once, and resetState empties it along with the named styles so that the next load
 * starts over. ShellOpen hands its arguments to shellExecute, which checks them against the file
 * system and passes a ShellLaunch to the replaceable launcher. It then maps any failing result
 * through shellError into Err. Errors from the runtime, settings or printer calls are mostly
 * swallowed with skipOnError.
 */
#include "preview/engine/Preview_Module.h"

#include "preview/engine/Traduct_Module.h"
#include "preview/resources/InterfaceTexts.h"

#include "preview/window/frmPreview.h"

#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Picture.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/CodePage.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/Settings.h"
#include "platform/win32/user32.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cmath>
#include <limits>

using namespace platform::runtime;

namespace Preview_Module {

namespace {

// Only U+0020 counts as a blank, unlike QString::trimmed, so tabs and line breaks stay; "  a b "
// gives "a b", and an all-blank text gives "".
QString trimBlanks(const QString& s)
{
    qsizetype first = 0, last = s.size();
    while (first < last && s[first] == u' ')
        ++first;
    while (last > first && s[last - 1] == u' ')
        --last;
    return s.mid(first, last - first);
}

// Leading blanks stay: "  ab  " gives "  ab".
QString trimTrailingBlanks(const QString& s)
{
    qsizetype last = s.size();
    while (last > 0 && s[last - 1] == u' ')
        --last;
    return s.left(last);
}

// The last n characters of `s` (all of it when shorter).
QString lastChars(const QString& s, int32_t n)
{
    // For example, lastChars("abc", 5) is "abc" and lastChars("abcdef", 4) is "cdef".
    return s.size() <= n ? s : s.right(n);
}

} // namespace

// ---- interface texts ------------------------------------------------------------------------------

Collection<QString>& colInterfaceTexts()
{
    // A function-local static, built on the first call and shared by every caller in the process.
    static Collection<QString> col;
    return col;
}

void resetState()
{
    // With the list emptied, the next LoadInterfaceTexts reads the string table again, because its
    // guard only checks Count.
    colInterfaceTexts().Clear();
    DropStyles();
}

void LoadInterfaceTexts()
{
    Collection<QString>& col = colInterfaceTexts();
    // Any item at all stops the load. If no string was found, the list stays empty and each call
    // repeats the lookups.
    if (col.Count() > 0)
        return;
    for (int32_t n = 0; n <= InterfaceTexts::kLastStringNumber; ++n) {
        // The sum is formed in 64 bits so a large language base cannot overflow, and ids beyond
        // int are skipped; n 5 with base 1000 gives id 1005 and key "ID1005".
        const int64_t id = int64_t(n) + Traduct_Module::nLanguageBase;
        if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max())
            continue;
        const std::optional<QString> text = StringTable::find(int(id), QString::fromLatin1(InterfaceTexts::kModuleName));
        if (!text)
            continue;
        // Add runs under skipOnError, so an error it raises drops only this entry instead of
        // ending the load.
        skipOnError([&] { col.Add(trimBlanks(*text), QStringLiteral("ID") + QString::number(id)); });
    }
}

// ---- key filters ----------------------------------------------------------------------------------

void OnlyDigitsKey(int16_t& KeyAscii)
{
    // 8 is Backspace; for example 'a' (97) becomes 0 and '5' passes.
    if (KeyAscii != 8 && (KeyAscii < '0' || KeyAscii > '9'))
        KeyAscii = 0;
}

void PageRangeKey(int16_t& KeyAscii)
{
    // Lets a range such as "1-3,5" be typed.
    if (KeyAscii != ',' && KeyAscii != '-')
        OnlyDigitsKey(KeyAscii);
}

// ---- lists ---------------------------------------------------------------------------------------

int16_t FindListPrefix(const platform::forms::ListControl& box, const QString& sText)
{
    // Every text begins with the empty string, so without this test item 0 would always match.
    if (sText.isEmpty())
        return -1;
    const int16_t count = box.ListCount();
    // This is a linear scan where the first match wins; with "Arial" and "Arial Black" in the
    // list, "Arial" gives 0.
    for (int16_t i = 0; i < count; ++i)
        if (box.List(i).startsWith(sText, Qt::CaseSensitive))
            return i;
    return -1;
}

int16_t SelectListPrefix(platform::forms::ListControl& box, const QString& sText)
{
    // The selection is cleared first so that a miss leaves nothing selected.
    box.setListIndex(-1);
    const int16_t found = FindListPrefix(box, sText);
    if (found >= 0)
        box.setListIndex(found);
    return found;
}

int16_t FindListItemData(const platform::forms::ListControl& box, int32_t nData)
{
    // When several items carry the same data, the lowest index is returned.
    const int16_t count = box.ListCount();
    for (int16_t i = 0; i < count; ++i)
        if (box.ItemData(i) == nData)
            return i;
    return -1;
}

// ---- windows --------------------------------------------------------------------------------------

void SavePreviewPosition(platform::forms::Form& frm)
{
    const QString app = QStringLiteral("PrintPreview");
    const QString section = QStringLiteral("PreviewPosition");
    // Each save has its own skipOnError, so a failure on Left still lets Top be written.
    skipOnError([&] { SaveSetting(app, section, QStringLiteral("Left"), CStr(frm.Left())); });
    skipOnError([&] { SaveSetting(app, section, QStringLiteral("Top"), CStr(frm.Top())); });
}

void BringWindowToTop(platform::forms::Form& frm, bool)
{
    frm.BringToTop();
}

// One window at a time holds the redraw lock: ending it ends whichever window holds it, and a lock
// asked for while another window holds one is refused.
void LockWindowRedraw(platform::forms::Form& frm, bool bFlag)
{
    using namespace platform::win32;
    if (bFlag) {
        LockWindowUpdate(0);
        // Repaints after unlocking so that what was drawn while locked appears.
        frm.Refresh();
    } else {
        LockWindowUpdate(frm.hWnd());
    }
}

void SetTopMost(platform::forms::Form& frm, bool& bFlag)
{
    using namespace platform::win32;
    const HWND position = bFlag ? HWND_TOPMOST : HWND_NOTOPMOST;
    // SWP_NOMOVE and SWP_NOSIZE make the zero position and size ignored, so only the z-order
    // changes; bFlag is overwritten with whether the call succeeded.
    bFlag = SetWindowPos(frm.hWnd(), position, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE) != 0;
}

void ResetZoomCursor(int64_t hWnd)
{
    using namespace platform::win32;
    // Each return inside the lambda ends only the lambda, and any error from the window calls is
    // skipped.
    skipOnError([&] {
        // No window at all is never the active one.
        if (hWnd == 0 || GetActiveWindow() != hWnd)
            return;
        POINTAPI pt;
        // Without the cursor position the pointer is left as it is.
        if (GetCursorPos(pt) == 0)
            return;
        const HWND under = WindowFromPoint(pt.x, pt.y);
        frmPreview& w = frmPreview::instance();
        // Over the page pictures the zoom pointer stays.
        if (under == w.pictPreview(0).hWnd() || under == w.pictZoom(0).hWnd() || under == w.pictZoom(1).hWnd())
            return;
        // Reached only when the preview window is active and the window under the cursor is none
        // of the three pictures above.
        w.setMousePointer(platform::forms::vbDefault);
    });
}

// ---- the printer ----------------------------------------------------------------------------------

void PrinterPaintPicture(const platform::forms::Picture& picture, int16_t x, int16_t y)
{
    skipOnError([&] { platform::printing::Printer().PaintPicture(picture, x, y); });
}

// ---- numbers and texts ----------------------------------------------------------------------------

int16_t cmToTwips(double dCentimeters)
{
    // 567 twips per centimetre, floored toward minus infinity: 1.5 cm gives 850.5 and then 850,
    // while -0.1 cm gives -56.7 and then -57.
    const double twips = std::floor(dCentimeters * 567.0);
    // 60 cm gives 34020, which is beyond 16 bits, so the result is 0.
    if (!(twips >= -32768.0 && twips <= 32767.0)) // also catches NaN
        return 0;
    return static_cast<int16_t>(twips);
}

QString PadRight(const QString& sText, int32_t n)
{
    if (n < 0)
        raiseError(errInvalidCall);
    // Padding with n blanks always reaches n characters before the cut: PadRight("ab  ", 5) gives
    // "ab   " and PadRight("abcdef", 3) gives "abc".
    return (trimTrailingBlanks(sText) + QString(n, u' ')).left(n);
}

QString AlignRight(const QString& sText, int32_t n)
{
    return AlignRightFill(sText, n, QStringLiteral(" "));
}

QString AlignRightFill(const QString& sText, int32_t n, const QString& sFill)
{
    if (n < 0 || sFill.isEmpty())
        raiseError(errInvalidCall);
    // Only the first fill character is used; AlignRightFill(" 42 ", 5, "0") gives "00000" + "42"
    // and then "00042", while "123456" with n 4 gives "3456".
    return lastChars(QString(n, sFill[0]) + trimBlanks(sText), n);
}

QString RepeatString(const QString& sText, int32_t n)
{
    if (n < 1 || sText.isEmpty())
        return {};
    // The length is computed in 64 bits so the check itself cannot overflow; 70000 characters
    // times 40000 is 2.8e9, which raises error 14 before any allocation.
    if (int64_t(sText.size()) * n > int64_t(std::numeric_limits<int32_t>::max()))
        raiseError(errOutOfStringSpace);
    return sText.repeated(n);
}

QString ReplaceText(const QString& sText, const QString& sFind, const QString& sReplace, int32_t nStart,
                    int32_t nCount, int32_t nCompare)
{
    if (nStart < 1 || (nCompare != 0 && nCompare != 1))
        raiseError(errInvalidCall);
    // An empty find text would match at every position forever; nothing to replace.
    if (sFind.isEmpty())
        return sText;
    const Qt::CaseSensitivity cs = nCompare == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString text = sText;
    // A start past the end plus one finds nothing. The search begins at index nStart - 1, so
    // nStart 3 on "abab" with find "ab" matches at index 2.
    qsizetype at = nStart - 1 <= text.size() ? text.indexOf(sFind, nStart - 1, cs) : -1;
    int64_t made = 0;
    while (at >= 0) {
        text.replace(at, sFind.size(), sReplace);
        ++made;
        // The count is checked after each replacement; -1 lets the loop run until no match
        // remains.
        if (nCount != -1 && made == nCount)
            break;
        // The search resumes after the inserted text, so replacing "a" with "aa" cannot match its
        // own output and loop forever; "aaa" with "a" replaced by "b" gives "bbb".
        at = text.indexOf(sFind, at + sReplace.size(), cs);
    }
    return text;
}

namespace {

// The nearest ANSI character of an OEM character that the ANSI code page lacks.
QChar ansiBestFit(char16_t u)
{
    switch (u) {
    case 0x2500: case 0x2501: return u'-';          // horizontal lines
    case 0x2550: return u'=';                        // double horizontal line
    case 0x2502: case 0x2503: case 0x2551: return u'|'; // vertical lines
    case 0x2591: case 0x2592: case 0x2593:           // shades
    case 0x2588: case 0x2584: case 0x258C: case 0x2590: case 0x2580: // blocks
    case 0x25A0: return u'#';                        // black square
    case 0x2320: case 0x2321: return u'|';           // halves of the integral sign
    case 0x20A7: return u'P';                        // peseta
    case 0x2310: return u'\u00AC';                   // reversed not sign
    case 0x03B1: return u'a';
    case 0x0393: return u'G';
    case 0x03C0: return u'p';
    case 0x03A3: return u'S';
    case 0x03C3: return u's';
    case 0x03C4: return u't';
    case 0x03A6: return u'F';
    case 0x0398: return u'T';
    case 0x03A9: return u'O';
    case 0x03B4: return u'd';
    case 0x221E: return u'8';
    case 0x03C6: return u'f';
    case 0x03B5: return u'e';
    case 0x2229: return u'n';
    case 0x2261: return u'=';
    case 0x2265: return u'>';
    case 0x2264: return u'<';
    case 0x2248: return u'~';
    case 0x2219: return u'\u00B7';
    case 0x221A: return u'v';
    case 0x207F: return u'n';
    default: break;
    }
    // Box-drawing characters not named above (corners, tees, crossings) all become '+', for
    // example U+250C.
    if (u >= 0x2500 && u <= 0x257F) // corners, tees and crossings
        return u'+';
    // Any other character that ANSI lacks becomes '?'.
    return u'?';
}

} // namespace

QString OemToAnsi(const QString& sText)
{
    QString out;
    out.reserve(sText.size());
    for (QChar ch : sText) {
        // The character's byte: its ANSI code, or for a control character of the upper half that ANSI
        // has no letter for (U+0080..U+009F), its own number.
        uint8_t byte = static_cast<uint8_t>(ansiByte(ch));
        if (byte == '?' && ch != u'?' && ch.unicode() < 0x100)
            byte = static_cast<uint8_t>(ch.unicode());
        // The byte is read again as an OEM character.
        const QChar oem = oemChar(byte);
        // The character is kept only when it survives a trip to an ANSI byte and back; otherwise
        // it is replaced by its nearest ANSI character.
        const bool inAnsi = ansiChar(static_cast<uint8_t>(ansiByte(oem))) == oem;
        out += inAnsi ? oem : ansiBestFit(oem.unicode());
    }
    return out;
}

// ---- the desktop ----------------------------------------------------------------------------------

namespace {

ShellLauncher& launcher()
{
    // The default: a set program is started detached with its arguments in the working folder;
    // otherwise the url is opened with the desktop handler. Either returns whether the start was
    // accepted.
    static ShellLauncher current = [](const ShellLaunch& l) {
        if (!l.program.isEmpty())
            return QProcess::startDetached(l.program, l.arguments, l.folder);
        return QDesktopServices::openUrl(l.url);
    };
    return current;
}

// Shell results below 33 are failures (numbers as the shell gives them).
constexpr int32_t kShellOk = 33;
constexpr int32_t kFileNotFound = 2;
constexpr int32_t kPathNotFound = 3;
constexpr int32_t kAccessDenied = 5;
constexpr int32_t kBadFormat = 11;
constexpr int32_t kNoAssociation = 31;

bool isAddress(const QString& s)
{
    const QUrl url(s, QUrl::StrictMode);
    // A scheme longer than one letter keeps drive paths such as "C:/x.txt" from counting as
    // addresses, and file URLs are left to the path handling below.
    return url.isValid() && url.scheme().size() > 1 && url.scheme() != u"file";
}

// Applies a verb to a file, a folder, a program or an address as the desktop shell would, and
// returns the shell's result.
int32_t shellExecute(const QString& verb, const QString& file, const QString& parameters, const QString& folder,
                     int32_t showCommand)
{
    // The verb is compared trimmed and in lower case; empty, "open" and "explore" count as
    // opening, and any other verb such as "print" is refused.
    const QString v = verb.trimmed().toLower();
    const bool open = v.isEmpty() || v == u"open" || v == u"explore";

    ShellLaunch launch;
    launch.verb = verb;
    launch.showCommand = showCommand;
    launch.folder = folder;

    const QString target = file.trimmed();
    if (target.isEmpty())
        return kFileNotFound;
    if (isAddress(target) || target.startsWith(u"www.", Qt::CaseInsensitive)) {
        if (!open)
            return kNoAssociation;
        launch.url = QUrl::fromUserInput(target);
        return launcher()(launch) ? kShellOk : kNoAssociation;
    }

    QString path = target.startsWith(u"file:", Qt::CaseInsensitive) ? QUrl(target).toLocalFile() : target;
    // A relative path is taken relative to the folder, which must exist (else 3); an absolute path
    // is kept as it is.
    if (!folder.isEmpty()) {
        if (!QFileInfo(folder).isDir())
            return kPathNotFound;
        path = QDir(folder).absoluteFilePath(path);
    }
    const QFileInfo info(path);
    // A missing file gives 2 when its folder exists and 3 when it does not.
    if (!info.exists())
        return info.absoluteDir().exists() ? kFileNotFound : kPathNotFound;
    if (!info.isReadable())
        return kAccessDenied;
    // Other verbs are refused only after the file is found, so a missing file still reports 2 or 3
    // rather than 31.
    if (!open)
        return kNoAssociation;
    // Executables are started as programs with the parameters split as a command line, in their
    // own folder unless one was given; a failed start is 11.
    if (info.isFile() && info.isExecutable()) {
        launch.program = info.absoluteFilePath();
        launch.arguments = QProcess::splitCommand(parameters);
        if (launch.folder.isEmpty())
            launch.folder = info.absolutePath();
        return launcher()(launch) ? kShellOk : kBadFormat;
    }
    launch.url = QUrl::fromLocalFile(info.absoluteFilePath());
    return launcher()(launch) ? kShellOk : kNoAssociation;
}

// The error that a failing shell result stands for.
std::pair<int32_t, QString> shellError(int32_t result)
{
    const int32_t automation = static_cast<int32_t>(0x80040418u + static_cast<uint32_t>(result));
    // Shell results are mapped to runtime error numbers and texts; any unlisted result takes the
    // default text.
    switch (result) {
    case 0: return {7, QStringLiteral("Out of memory")};
    case 2: return {53, QStringLiteral("File not found")};
    case 3: return {76, QStringLiteral("Path not found")};
    case 5: return {75, QStringLiteral("Path/file access error")};
    case 8: return {7, QStringLiteral("Out of memory")};
    case 11: return {automation, QStringLiteral("The executable file is invalid or corrupt")};
    case 26: return {75, QStringLiteral("A sharing violation occurred.")};
    case 27: return {automation, QStringLiteral("This file type does not have a valid file association.")};
    case 28:
        return {286, QStringLiteral("The file could not be opened due to time out. Please try again in a moment.")};
    case 29:
        return {285, QStringLiteral("The file could not be opened because the DDE transaction failed. "
                                    "Please try again in a moment.")};
    case 30:
        return {285, QStringLiteral("The file could not be opened because the target application is busy. "
                                    "Please try again in a moment.")};
    case 31: return {automation, QStringLiteral("No application is associated with this file type.")};
    case 32: return {48, QStringLiteral("The specified dynamic-link library was not found.")};
    default:
        return {automation, QStringLiteral("An error occurred occurred whilst trying to open or print the selected file.")};
    }
}

} // namespace

ShellLauncher setShellLauncher(ShellLauncher l)
{
    // The current launcher is moved out before the new one is stored, so a test can put the
    // returned one back afterwards.
    ShellLauncher previous = std::move(launcher());
    launcher() = std::move(l);
    return previous;
}

bool ShellOpen(const QString& sFile, int32_t nShowCmd, const QString& sParameters, const QString& sFolder,
               const QString& sVerb, int32_t hWndOwner)
{
    // Programs start without a window of their own.
    if (sFile.toUpper().contains(u".EXE"))
        nShowCmd = 0;
    int32_t result;
    // Without parameters and folder, show command 1 replaces nShowCmd, so the zeroing for ".EXE"
    // reaches the shell only when parameters or a folder are given.
    if (sParameters.isEmpty() && sFolder.isEmpty())
        result = shellExecute(sVerb, sFile, QString(), QString(), 1);
    else
        result = shellExecute(sVerb, sFile, sParameters, sFolder, nShowCmd);
    // Results from 0 to 32 are failures; anything above, or negative, counts as success.
    if (result > 32 || result < 0)
        return true;
    const auto [number, description] = shellError(result);
    // The library's file name without its extension, as the shell routine's source.
    Err().set(RuntimeError(number, description, QStringLiteral("Preview.GShell")));
    return false;
}

} // namespace Preview_Module
