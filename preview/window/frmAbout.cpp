/*
 * Builds the about box in the constructor from fixed captions and pictures. On load it attaches
 * the dialog window, puts the running version into the second label, and lays the box out to the
 * client area. FitToClient runs again on every resize. The Web button reads the page address from
 * a per-user setting, launches it through Preview_Module::ShellOpen, and shows a warning with the
 * error's description when the launch does not succeed.
 */
#include "preview/window/frmAbout.h"

#include "platform/forms/MsgBox.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Settings.h"
#include "preview/control/PreviewLibrary.h"
#include "preview/engine/Preview_Module.h"
#include "preview/window/DialogWindow.h"

#include <algorithm>

using platform::runtime::Err;
using platform::runtime::RuntimeError;
using platform::runtime::skipOnError;
namespace forms = platform::forms;

namespace {

// The pictures ship inside the library.
const QString kIconPicture = QStringLiteral(":/preview/about_icon.png");
const QString kWebPicture = QStringLiteral(":/preview/about_web.png");
const QString kOkPicture = QStringLiteral(":/preview/about_ok.png");

constexpr int32_t SW_SHOWDEFAULT = 10;

// A picture that fails to load leaves the default-constructed Picture, so a missing resource
// leaves its control without an image instead of ending construction.
forms::Picture pictureOrNone(const QString& path)
{
    forms::Picture picture;
    skipOnError([&] { picture = forms::LoadPicture(path); });
    return picture;
}

void centredLine(forms::Label& line, float top, const QString& text)
{
    line.setCaption(text);
    line.setAlignment(2);
    line.setBackStyle(0);
    line.Move(0, top, 3780, 255);
}

} // namespace

frmAbout::frmAbout() : Form(QStringLiteral("frmAbout"))
{
    SetDialogFrame(*this, QStringLiteral("About@6"), forms::vbStartUpScreen, 3870, 4860);
    setBackColor(kDialogGrey);

    // One loaded picture serves both as the form's own icon and as the image shown in the box.
    const forms::Picture icon = pictureOrNone(kIconPicture);
    setIcon(icon);
    imgIcon.setPicture(icon);
    imgIcon.Move(120, 120, 480, 480);

    // The title block: name, version and maker, centred across the box.
    centredLine(Label1(0), 240, QStringLiteral("Vellumark Print Preview"));
    Label1(0).setFontSize(9.75f);
    Label1(0).setFontBold(true);
    Label1(0).setHeight(285);
    centredLine(Label1(1), 600, QStringLiteral("Version"));
    centredLine(Label1(2), 855, QStringLiteral("by Vellumark Software"));

    // The two rules sit 90 apart, the first at top 1230 and the second at 1320, each 30 high;
    // FitToClient later replaces their width.
    for (int16_t i = 0; i <= 1; ++i) {
        forms::Shape& rule = Line1(i);
        rule.setBackStyle(1);
        rule.setBackColor(forms::vbBlack);
        rule.setFillStyle(forms::vbFSSolid);
        rule.setFillColor(forms::vbBlack);
        rule.setBorderStyle(0);
        rule.Move(0, 1230 + 90 * i, 3870, 30);
    }

    // This label is left out of FitToClient's list, so it keeps this box and wraps its text inside
    // it.
    Label1(3).setCaption(QStringLiteral("Print preview and report control: preview, print, save and load "
                                        "documents, and build columnar reports."));
    Label1(3).setAlignment(2);
    Label1(3).setBackStyle(0);
    Label1(3).setWordWrap(true);
    Label1(3).Move(240, 1560, 3300, 660);

    // The maker and its contact details, in the lower half.
    centredLine(Label1(4), 2460, QStringLiteral("Vellumark Software"));
    Label1(4).setFontBold(true);
    centredLine(Label1(5), 2715, QStringLiteral("Print preview and report components"));
    centredLine(Label1(6), 2970, QStringLiteral("support@vellumark.example"));

    cmdWeb.setCaption(QStringLiteral("Web"));
    cmdWeb.setPicture(pictureOrNone(kWebPicture));
    cmdWeb.Move(480, 3600, 1215, 495);
    cmdWeb.Click = [this] { cmdWeb_Click(); };

    cmdOk.setCaption(QStringLiteral("Ok"));
    cmdOk.setPicture(pictureOrNone(kOkPicture));
    cmdOk.Move(2085, 3600, 1215, 495);
    cmdOk.setDefault(true);
    cmdOk.setCancel(true);
    cmdOk.Click = [this] { cmdOk_Click(); };
}

void frmAbout::Form_Load()
{
    LoadDialogWindow(objGradient, *this);
    skipOnError([this] {
        const platform::runtime::AppObject& app = PreviewLibrary::App();
        // Replaces the placeholder "Version" caption, for example major 2, minor 1 and revision 7
        // give "Version 2.1.7"; if reading the application object fails, the placeholder stays.
        Label1(1).setCaption(QStringLiteral("Version %1.%2.%3").arg(app.Major).arg(app.Minor).arg(app.Revision));
    });
    // Runs after the dialog window is attached, so the layout uses the client width that the frame
    // leaves.
    FitToClient();
}

void frmAbout::Form_Resize()
{
    FitToClient();
}

// The rules run across the whole box and the centred lines are centred on it, whatever the frame
// leaves of it; the title keeps clear of the icon on its left, and as far from the right edge.
void frmAbout::FitToClient()
{
    skipOnError([this] {
        const float nWidth = ScaleWidth();
        for (int16_t i = 0; i <= 1; ++i)
            Line1(i).setWidth(nWidth);
        // Example: an icon at left 120 and width 480 gives a title left of 660; with a client
        // width of 3780 the title is 3780 - 1320 = 2460 wide, and max holds it at zero on a
        // narrower client.
        const float nTitleLeft = imgIcon.Left() + imgIcon.Width() + 60;
        Label1(0).Move(nTitleLeft, Label1(0).Top(), std::max(0.0f, nWidth - 2 * nTitleLeft));
        for (const int16_t i : {1, 2, 4, 5, 6})
            Label1(i).setWidth(nWidth);
    });
}

void frmAbout::Form_Unload(int16_t& /*Cancel*/)
{
    DetachGradientTitleBar(objGradient);
}

void frmAbout::cmdOk_Click()
{
    skipOnError([this] { Unload(); });
}

QString frmAbout::sAboutWebAddress() const
{
    QString address;
    skipOnError([&] {
        address = platform::runtime::GetSetting(QStringLiteral("PrintPreview"), QStringLiteral("About"),
                                                QStringLiteral("WebAddress"))
                      .trimmed();
    });
    // A read that fails leaves the address empty, so it gets the same default as an absent or
    // blank setting.
    return address.isEmpty() ? QString::fromLatin1(kDefaultWebAddress) : address;
}

void frmAbout::cmdWeb_Click()
{
    skipOnError([this] { setMousePointer(forms::vbHourglass); });
    const QString sAddress = sAboutWebAddress();
    // Cleared first, so the description read after the launch belongs to this attempt only.
    Err().Clear();
    bool bOpened = false;
    try {
        bOpened = Preview_Module::ShellOpen(sAddress, SW_SHOWDEFAULT, QString(), QString(), QStringLiteral("open"),
                                            static_cast<int32_t>(hWnd()));
    } catch (...) {
        // A launch that broke down is a page that did not open.
        Err().set(platform::runtime::toRuntimeError(std::current_exception()));
        bOpened = false;
    }
    // The pointer is restored before any message box, on success and on failure alike.
    skipOnError([this] { setMousePointer(forms::vbDefault); });
    if (bOpened)
        return;
    // When ShellOpen returns false without throwing, the reason is whatever it left in Err, which
    // may be empty because Err was cleared above.
    const QString sReason = Err().Description;
    skipOnError([&] {
        forms::MsgBox(QStringLiteral("Sorry, I failed to open the web site: ") + sAddress
                          + QStringLiteral(" due to an error.\r\n\r\n[") + sReason + QStringLiteral("]"),
                      forms::vbExclamation, PreviewLibrary::App().Title());
    });
}
