#include "planner/frmMain.h"

#include "planner/core/PlanDocument.h"
#include "planner/core/modMain.h"
#include "planner/core/modModel.h"
#include "planner/core/modPrint.h"
#include "platform/runtime/App.h"
#include "platform/runtime/Errors.h"
#include "platform/scripting/FileSystemObject.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QRegularExpression>

using namespace platform::forms;
using platform::runtime::App;
using platform::runtime::skipOnError;

namespace {
const QString fileFilter = QStringLiteral("Fenwold Profile (*.fwp)|*.fwp|All files (*.*)|*.*");

const QString noPreviewMessage = QStringLiteral(
    "The detailed plan cannot be shown: the print preview component (Vellumark.PrintPreview) is not "
    "installed or could not be started.\r\n\r\nEverything else in Kestrane Pro works as usual. Register "
    "the preview library and try again.");
const QString planFailedMessage = QStringLiteral("The detailed plan could not be shown.");
const QString notPaidOffPlanMessage = QStringLiteral(
    "This profile does not pay off: %1.\r\n\r\nThe detailed plan shows only its first %2 months.");

// Whether a new file can be made in the folder: tried, since the permission bits do not tell the
// whole story (a read-only mount, or the superuser).
bool folderTakesFiles(const QString& folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("kestranepro-XXXXXX")));
    return probe.open();
}

// The window's design is given in twips; at run time it measures in pixels.
float px(float twips) { return twips / Screen::TwipsPerPixelX(); }
float py(float twips) { return twips / Screen::TwipsPerPixelY(); }
} // namespace

frmMain::frmMain() : Form(QStringLiteral("frmMain"))
{
    setScaleMode(3);
    setCaption(planner::programTitle);
    setBackColor(0x00FFFFFF);
    setWindowState(vbMaximized);
    setWidth(13185);
    setHeight(8340);
    setMainForm(true);

    WebBrowser1.Move(px(600), py(1260), px(8415), py(6495));

    auto band = [](Shape& s, OLE_COLOR colour, float l, float t, float w, float h) {
        s.setBackStyle(1);
        s.setFillStyle(vbFSSolid);
        s.setBackColor(colour);
        s.setFillColor(colour);
        s.setBorderColor(colour);
        s.Move(px(l), py(t), px(w), py(h));
    };
    band(Shape1, 0x00660000, 0, 0, 9660, 300);
    band(Shape2, 0x00C6CED6, 0, 300, 9660, 495);
    band(Shape3, 0x00660000, 10440, 0, 1380, 705);
    band(Shape4, 0x00C6CED6, 9600, 1440, 2100, 6615);
    Image1.Move(px(9720), 0, px(660), py(990));
    Image1.setStretch(true);

    mnuFile.setCaption("&File");
    mnuFileNew.setCaption("&New Consolidation");
    mnuFileNew.setShortcut("Ctrl+N");
    mnuFileOpen.setCaption("&Open Consolidation...");
    mnuFileOpen.setShortcut("Ctrl+O");
    mnuFile9.setCaption("-");
    mnuFileSave.setCaption("&Save");
    mnuFileSave.setShortcut("Ctrl+S");
    mnuFileSave.setEnabled(false);
    mnuFileSaveAs.setCaption("S&ave As...");
    mnuFileBlank.setCaption("-");
    mnuFileBlank.setVisible(false);
    mnuFileLastUsed.forEach([](Menu& m) { m.setVisible(false); });
    mnuFile0.setCaption("-");
    mnuFileExit.setCaption("E&xit Kestrane Pro");
    mnuPathwell.setCaption("Pathwell");
    mnuPathwell1.setCaption("1. Get Organized - Personal Info");
    mnuPathwellPlanBasics.setCaption("2. Plan Basics");
    mnuPathwellPledge.setCaption("3. Pledge");
    mnuPathwellCreditors.setCaption("4. Creditors");
    mnuPathwellSummary.setCaption("5. Summary");

    mnuFileNew.Click = [this] {
        if (FileChangeOK())
            m_plan.newfile();
    };
    mnuFileOpen.Click = [this] { mnuFileOpen_Click(); };
    mnuFileSave.Click = [this] { m_plan.save(); };
    mnuFileSaveAs.Click = [this] { m_plan.DialogSaved(); };
    mnuFileLastUsed.forEach([this](Menu& m) { m.Click = [this, &m] { openFile(m.Caption()); }; });
    mnuFileExit.Click = [this] { Unload(); };
    mnuPathwell1.Click = [this] { gopage("get_organized.htm"); };
    mnuPathwellPlanBasics.Click = [this] { gopage("start_plan.htm"); };
    mnuPathwellPledge.Click = [this] { gopage("pledge.htm"); };
    mnuPathwellCreditors.Click = [this] { gopage("creditors.htm"); };
    mnuPathwellSummary.Click = [this] { gopage("summary.htm"); };

    WebBrowser1.BeforeNavigate2 = [this](const platform::web::NavigateEvent& e, bool& cancel) {
        m_pages.BeforeNavigate2(e.url, e.postData, cancel, e.mainFrame, e.posted);
    };
}

void frmMain::Form_Load()
{
    // The controls of the window exist before its load code runs.
    createPrintPreview1();
    // The logo on the band and as the window's icon.
    skipOnError([&] {
        const QString logo = App().Path() + QStringLiteral("/logo.png");
        if (QFile::exists(logo)) {
            const Picture picture = LoadPicture(logo);
            Image1.setPicture(picture);
            setIcon(picture);
        }
    });
    // Plans are kept beside the program when it may write there; an installed program's folder is
    // read-only, and the user's plans then start in the home folder.
    CommonDialog1.setInitDir(folderTakesFiles(App().Path()) ? App().Path() : QDir::homePath());
    // Only the planner's own pages may post to it: the rendered pages and the templates beside the
    // program. The pane may show any other page, but such a page never reaches the plan.
    WebBrowser1.setTrustedFolders({modMain::pageFolder(), App().Path()});
    deleteOldPages();
    m_plan.newfile();
    m_recentFiles.GetSetting(*this);
}

void frmMain::Form_Activate()
{
    // The pane takes the keyboard as a window does, not as if the user had tabbed into it: the page then
    // starts at its top with no element ringed as focused, and the first Tab goes to its first field.
    skipOnError([&] { WebBrowser1.SetFocus(); });
}

void frmMain::deleteOldPages()
{
    // The pages rendered by an earlier run, in the page folder: names that begin with "fw" and end with
    // ".tmp", letter case counting; a file that cannot be deleted stays and the scan goes on.
    static const QRegularExpression leftover(QStringLiteral("^fw.*\\.tmp$"));
    const QString folder = modMain::pageFolder();
    if (folder.isEmpty())
        return;
    platform::scripting::FileSystemObject fso;
    QList<platform::scripting::File> files;
    if (!skipOnError([&] { files = fso.GetFolder(folder).Files(); }))
        return;
    for (const auto& f : files)
        if (leftover.match(f.Name).hasMatch())
            skipOnError([&] { fso.DeleteFile(f.Path, false); });
}

void frmMain::Form_QueryUnload(int16_t& Cancel, int16_t)
{
    if (!FileChangeOK())
        Cancel = 1;
}

void frmMain::Form_Unload(int16_t&)
{
    // The control terminates with the window that carries it.
    skipOnError([&] { m_PrintPreview1.reset(); });
}

bool frmMain::createPrintPreview1()
{
    if (m_PrintPreview1)
        return true;
    try {
        m_PrintPreview1 = modPrint::createPrintPreview1();
        m_printPreviewError.clear();
        return true;
    } catch (...) {
        m_printPreviewError = platform::runtime::toRuntimeError(std::current_exception()).description();
        return false;
    }
}

platform::com::IDispatch& frmMain::PrintPreview1()
{
    if (!createPrintPreview1())
        platform::runtime::raiseError(platform::runtime::errCantCreateObject, m_printPreviewError);
    return *m_PrintPreview1->object();
}

void frmMain::GoShowPlan(int16_t profileNumber)
{
    // The library may have been registered since the window loaded: try again before giving up.
    if (!createPrintPreview1()) {
        MsgBox(noPreviewMessage, vbOKOnly | vbExclamation, planner::programTitle);
        return;
    }
    // A profile that does not pay off has a schedule only up to the month that made that certain.
    skipOnError([&] {
        const auto scenario =
            m_pages.profilesDocument().documentElement().selectNodes(QStringLiteral("scenario")).item(profileNumber - 1);
        if (!scenario || !scenario.getAttribute(QStringLiteral("not-paid-off")))
            return;
        const QString months = scenario.getAttribute(QStringLiteral("accel-months")).value_or(QString());
        const QString why = months.toInt() < modModel::maxPlanMonths
                                ? QStringLiteral("with these payments the debts are never paid off")
                                : QStringLiteral("with these payments the debts are not paid off within 1,000 years");
        MsgBox(notPaidOffPlanMessage.arg(why, months), vbOKOnly | vbInformation, planner::programTitle);
    });
    try {
        modPrint::printPlan(*this, m_plan.document(), m_pages.profilesDocument(), profileNumber);
    } catch (const platform::runtime::RuntimeError& e) {
        platform::runtime::Err().set(e);
        QString text = planFailedMessage;
        if (!e.description().isEmpty())
            text += QStringLiteral("\r\n\r\n") + e.description();
        MsgBox(text, vbOKOnly | vbExclamation, planner::programTitle);
    }
}

void frmMain::setPaneVisible(bool visible) { WebBrowser1.setVisible(visible); }

void frmMain::Form_Resize()
{
    int clientWidth = 0, clientHeight = 0;
    skipOnError([&] {
        clientWidth = int(ScaleWidth());
        clientHeight = int(ScaleHeight());
    });
    const int w = clientWidth < 837 ? 644 : clientWidth - 193 - 13;
    skipOnError([&] { Shape1.setWidth(w); });
    skipOnError([&] { Shape2.setWidth(w); });
    skipOnError([&] { Image1.setLeft(w); });
    skipOnError([&] { WebBrowser1.setWidth(Shape1.Width() - 66 + 13); });
    skipOnError([&] { WebBrowser1.setLeft(33); });
    skipOnError([&] { WebBrowser1.setHeight(clientHeight - WebBrowser1.Top() - 33); });
    skipOnError([&] { Shape3.setLeft(w + 13); });
    skipOnError([&] { Shape3.ZOrder(1); });
    skipOnError([&] { Shape3.setWidth(193); });
    skipOnError([&] { Shape4.setLeft(w + 13); });
    skipOnError([&] { Shape4.ZOrder(1); });
    skipOnError([&] { Shape4.setWidth(193); });
    skipOnError([&] { Shape4.setTop(Shape3.Height()); });
    skipOnError([&] { Shape4.setHeight(clientHeight - Shape4.Top()); });
}

void frmMain::gopage(const QString& page) { m_pages.gopage(page); }

void frmMain::openFile(const QString& fileName) { m_plan.openFile(fileName); }

void frmMain::mnuFileOpen_Click()
{
    CommonDialog1.setDefaultExt("fwp");
    CommonDialog1.setFilter(fileFilter);
    CommonDialog1.setCancelError(true);
    try {
        CommonDialog1.ShowOpen();
    } catch (const platform::runtime::RuntimeError& e) {
        if (e.number() == platform::runtime::errCancel)
            return;
        throw;
    }
    // Failures inside are ignored: the plan then stays as it was.
    skipOnError([&] { openFile(CommonDialog1.FileName()); });
}

void frmMain::setSaveEnabled(bool enabled) { mnuFileSave.setEnabled(enabled); }

void frmMain::showMessage(const QString& text, planner::MessageIcon icon)
{
    const int32_t flags = icon == planner::MessageIcon::Information   ? vbInformation
                          : icon == planner::MessageIcon::Exclamation ? vbExclamation
                                                                      : vbCritical;
    MsgBox(text, vbOKOnly | flags, planner::programTitle);
}

planner::SaveAnswer frmMain::askSaveChanges(const QString& text)
{
    switch (MsgBox(text, vbYesNoCancel | vbExclamation, planner::programTitle)) {
    case vbYes:
        return planner::SaveAnswer::Yes;
    case vbNo:
        return planner::SaveAnswer::No;
    default:
        return planner::SaveAnswer::Cancel;
    }
}

std::optional<QString> frmMain::chooseSaveFile()
{
    CommonDialog1.setDefaultExt("fwp");
    CommonDialog1.setFilter(fileFilter);
    CommonDialog1.setCancelError(true);
    // The dialog may start with the name of another plan: an existing file is replaced only when the
    // user says so.
    CommonDialog1.setFlags(CommonDialog1.Flags() | cdlOFNOverwritePrompt);
    try {
        CommonDialog1.ShowSave();
    } catch (const platform::runtime::RuntimeError& e) {
        if (e.number() == platform::runtime::errCancel)
            return std::nullopt;
        throw;
    }
    return CommonDialog1.FileName();
}

void frmMain::setUsed(const QString& fileName) { m_recentFiles.SetFirst(*this, fileName); }

void frmMain::removeRecent(const QString& fileName) { m_recentFiles.Remove(*this, fileName); }

void frmMain::navigatePane(const QString& path) { WebBrowser1.Navigate(path); }

void frmMain::showPane() { WebBrowser1.setVisible(true); }

void frmMain::setBlankVisible(bool visible) { mnuFileBlank.setVisible(visible); }

void frmMain::setLastUsed(int index, bool visible, const QString& caption)
{
    Menu& item = mnuFileLastUsed(int16_t(index));
    if (visible)
        item.setCaption(caption);
    item.setVisible(visible);
}
