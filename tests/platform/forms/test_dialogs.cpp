/*
 * Checks the runtime's MsgBox and CommonDialog two ways: through testing hooks that answer them
 * without a window, and as real Qt dialogs driven from inside their modal loop. Answers queued
 * with answerNextMsgBox and answerNextFileDialog are used in order by the next calls. lastMsgBox
 * and lastFileDialog record what the code asked for, so a test queues its answers first and reads
 * the records afterwards. For real dialogs, onNextModal registers a callback that runs while the
 * dialog blocks; the callback finds the visible widget, reads it and closes it so the call can
 * return.
 */
#include "platform/forms/Forms.h"
#include "platform/forms/Testing.h"
#include "platform/runtime/App.h"
#include "platform/runtime/Errors.h"
#include "tests/support/TestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform::forms;
using platform::runtime::RuntimeError;
namespace ft = platform::forms::testing;

namespace {

struct DialogForm : Form {
    DialogForm() : Form("frmMain") {}
    CommonDialog CommonDialog1{*this, "CommonDialog1"};
};

// Returns the first visible top-level message box, or null when none is open.
QMessageBox* openMessageBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

} // namespace

TEST(MsgBoxTest, HookAnswersAndRecordsTitleDefaultingToAppTitle)
{
    platform::runtime::App().setTitle("Kestrane Pro");
    // The first MsgBox takes vbCancel and the second takes vbNo, so no answers are left pending at
    // the end.
    ft::answerNextMsgBox(vbCancel);
    ft::answerNextMsgBox(vbNo);
    EXPECT_EQ(MsgBox("The plan has changed. Save it?", vbYesNoCancel + vbQuestion), vbCancel);
    // No title was passed, so the record shows the application title set above.
    auto last = ft::lastMsgBox();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->Prompt, "The plan has changed. Save it?");
    EXPECT_EQ(last->Title, "Kestrane Pro");
    EXPECT_EQ(last->Buttons, vbYesNoCancel + vbQuestion);
    EXPECT_EQ(MsgBox("Second", vbYesNo, QString("Other title")), vbNo);
    EXPECT_EQ(ft::lastMsgBox()->Title, "Other title");
    EXPECT_EQ(ft::pendingMsgBoxAnswers(), 0);
    EXPECT_THROW(MsgBox("bad", 6), RuntimeError);
}

TEST(MsgBoxTest, RealBoxButtonsDefaultAndEscape)
{
    struct Case {
        int32_t buttons;
        QStringList texts;    // the buttons' texts, in the runtime's order
        QString defaultText;  // the default button
        int32_t escapeAnswer; // 0: Escape does not close
    };
    const std::vector<Case> cases = {
        {vbOKOnly, {"OK"}, "OK", vbOK},
        {vbOKCancel + vbDefaultButton2, {"OK", "Cancel"}, "Cancel", vbCancel},
        {vbAbortRetryIgnore + vbDefaultButton3, {"Abort", "Retry", "Ignore"}, "Ignore", 0},
        {vbYesNoCancel, {"Yes", "No", "Cancel"}, "Yes", vbCancel},
        {vbYesNo + vbDefaultButton2, {"Yes", "No"}, "No", 0},
        {vbRetryCancel, {"Retry", "Cancel"}, "Retry", vbCancel},
    };
    for (const Case& c : cases) {
        QStringList seen;
        QString seenDefault;
        bool stillOpenAfterEscape = false;
        // While the box is open, the callback records each button's text and the default button
        // with '&' removed, then presses Escape. If the box is still open, Escape had no answer,
        // so the first button is clicked to end the modal loop.
        ft::onNextModal([&] {
            QMessageBox* box = openMessageBox();
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* b : box->buttons())
                seen << b->text().remove('&');
            if (box->defaultButton())
                seenDefault = box->defaultButton()->text().remove('&');
            QTest::keyClick(box, Qt::Key_Escape);
            stillOpenAfterEscape = box->isVisible();
            if (stillOpenAfterEscape)
                box->buttons().first()->click();
        });
        const int32_t answer = MsgBox("Question", c.buttons, QString("T"));
        for (const QString& t : c.texts)
            EXPECT_TRUE(seen.contains(t)) << c.buttons << " " << t.toStdString();
        EXPECT_EQ(seen.size(), c.texts.size());
        EXPECT_EQ(seenDefault, c.defaultText) << c.buttons;
        // Escape closes only the boxes with a nonzero escapeAnswer: those with Cancel, and the
        // OK-only box. Abort/Retry/Ignore and Yes/No stay open.
        EXPECT_EQ(stillOpenAfterEscape, c.escapeAnswer == 0) << c.buttons;
        if (c.escapeAnswer) {
            EXPECT_EQ(answer, c.escapeAnswer) << c.buttons;
        }
        EXPECT_EQ(ft::lastMsgBox()->Answer, answer);
    }
}

TEST(MsgBoxTest, RealBoxHasPlainButtonsOnlyACloseBoxAndRoomForItsTitle)
{
    struct Seen {
        bool iconless = true;
        Qt::WindowFlags flags;
        int width = 0;
    };
    // Opens a real box and records whether every button lacks an icon, plus the window flags and
    // width, then clicks a button to close it.
    const auto show = [](int32_t buttons, const QString& title) {
        Seen seen;
        ft::onNextModal([&] {
            QMessageBox* box = openMessageBox();
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* b : box->buttons())
                seen.iconless = seen.iconless && b->icon().isNull();
            seen.flags = box->windowFlags();
            seen.width = box->width();
            box->buttons().first()->click();
        });
        MsgBox("An error occurred.", buttons, title);
        return seen;
    };
    const QString title = "Kestrane Pro - a title longer than the prompt";
    const Seen ok = show(vbOKOnly + vbInformation, title);
    EXPECT_TRUE(ok.iconless);
    EXPECT_TRUE(ok.flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(ok.flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // The box must be at least as wide as the title in the application font plus 100 pixels, so a
    // title longer than the prompt still fits.
    EXPECT_GE(ok.width, QFontMetrics(QApplication::font()).horizontalAdvance(title) + 100);
    // Without a Cancel button there is nothing the close box could answer: it is not offered.
    const Seen yesNo = show(vbYesNo + vbQuestion, "T");
    EXPECT_TRUE(yesNo.iconless);
    EXPECT_FALSE(yesNo.flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
}

TEST(CommonDialogTest, HookedSaveJoinsFolderAddsExtensionKeepsCase)
{
    DialogForm f;
    CommonDialog& dlg = f.CommonDialog1;
    dlg.setInitDir("/Home/User/Plans");
    dlg.setDefaultExt("fwp");
    dlg.setFilter("Fenwold Profile (*.fwp)|*.fwp|All files (*.*)|*.*");
    dlg.setCancelError(true);

    // A bare name given to Save is joined to InitDir and given DefaultExt.
    ft::answerNextFileDialog("My Plan");
    dlg.ShowSave();
    EXPECT_EQ(dlg.FileName(), "/Home/User/Plans/My Plan.fwp");
    EXPECT_EQ(dlg.FileTitle(), "My Plan.fwp");
    auto rec = ft::lastFileDialog();
    ASSERT_TRUE(rec);
    EXPECT_TRUE(rec->Save);
    EXPECT_EQ(rec->InitDir, "/Home/User/Plans");
    EXPECT_EQ(rec->Filter, "Fenwold Profile (*.fwp)|*.fwp|All files (*.*)|*.*");

    // A full path with an upper-case extension is kept as given: no folder join and no second
    // extension. The second argument comes back as FilterIndex 2.
    ft::answerNextFileDialog("/tmp/Other.FWP", 2);
    dlg.ShowOpen();
    EXPECT_EQ(dlg.FileName(), "/tmp/Other.FWP");
    EXPECT_EQ(dlg.FilterIndex(), 2);
    EXPECT_FALSE(ft::lastFileDialog()->Save);
}

TEST(CommonDialogTest, OverwritePromptAsksBeforeAnExistingFileIsChosen)
{
    DialogForm f;
    CommonDialog& dlg = f.CommonDialog1;
    const QString dir = testenv::makeTempSubdir("overwrite");
    QFile existing(dir + "/Plan.fwp");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    dlg.setInitDir(dir);
    dlg.setDefaultExt("fwp");
    dlg.setCancelError(true);
    dlg.setFileName(dir + "/Plan.fwp");
    // Runs ShowSave and turns errCancel into '<cancelled>' and any other RuntimeError into
    // '<error>', so each step compares one string.
    const auto chosen = [&] {
        try {
            dlg.ShowSave();
            return dlg.FileName();
        } catch (const RuntimeError& e) {
            return e.number() == platform::runtime::errCancel ? QString("<cancelled>") : QString("<error>");
        }
    };

    // Without the flag the name is taken as it is; the existing file is named without its extension.
    ft::clearMsgBoxes();
    ft::answerNextFileDialog("Plan");
    EXPECT_EQ(chosen(), dir + "/Plan.fwp");
    EXPECT_TRUE(ft::msgBoxes().empty());

    dlg.setFlags(cdlOFNOverwritePrompt);
    // Cancel in the question: nothing chosen, the dialog reports a cancel.
    ft::answerNextFileDialog("Plan");
    ft::answerNextMsgBox(vbCancel);
    EXPECT_EQ(chosen(), "<cancelled>");
    ASSERT_TRUE(ft::lastMsgBox());
    // The question names the file with DefaultExt added and offers Yes/No/Cancel with the second
    // button, No, as default.
    EXPECT_EQ(ft::lastMsgBox()->Prompt, "Plan.fwp already exists.\r\nDo you want to replace it?");
    EXPECT_EQ(ft::lastMsgBox()->Buttons, vbYesNoCancel | vbExclamation | vbDefaultButton2);
    EXPECT_TRUE(ft::lastFileDialog()->Cancelled);
    // No: the dialog comes back for another name.
    ft::answerNextFileDialog("Plan");
    // After No, the second queued file answer 'Other' is used; no such file exists, so no second
    // question is asked.
    ft::answerNextMsgBox(vbNo);
    ft::answerNextFileDialog("Other");
    EXPECT_EQ(chosen(), dir + "/Other.fwp");
    // Yes replaces; a new name is not asked about.
    ft::answerNextFileDialog(dir + "/Plan.fwp");
    ft::answerNextMsgBox(vbYes);
    EXPECT_EQ(chosen(), dir + "/Plan.fwp");
    // Clearing the records first lets the last checks show that a new name raised no question and
    // that every queued answer was used.
    ft::clearMsgBoxes();
    ft::answerNextFileDialog("New");
    EXPECT_EQ(chosen(), dir + "/New.fwp");
    EXPECT_TRUE(ft::msgBoxes().empty());
    EXPECT_EQ(ft::pendingMsgBoxAnswers(), 0);
}

TEST(CommonDialogTest, CancelRaises32755OnlyWithCancelError)
{
    DialogForm f;
    CommonDialog& dlg = f.CommonDialog1;
    dlg.setFileName("/keep/this.fwp");
    // Without CancelError, a cancel returns normally and leaves FileName untouched.
    ft::cancelNextFileDialog();
    dlg.ShowOpen();
    EXPECT_EQ(dlg.FileName(), "/keep/this.fwp");
    EXPECT_TRUE(ft::lastFileDialog()->Cancelled);

    dlg.setCancelError(true);
    ft::cancelNextFileDialog();
    try {
        dlg.ShowOpen();
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 32755);
        EXPECT_EQ(e.number(), platform::runtime::errCancel);
    }
    EXPECT_EQ(dlg.FileName(), "/keep/this.fwp");
}

TEST(CommonDialogTest, RealDialogDrivenInsideTheModalLoop)
{
    DialogForm f;
    CommonDialog& dlg = f.CommonDialog1;
    const QString dir = QDir::tempPath();
    dlg.setInitDir(dir);
    dlg.setDefaultExt("fwp");
    dlg.setFilter("Fenwold Profile (*.fwp)|*.fwp|All files (*.*)|*.*");
    QStringList filters;
    // Finds the visible QFileDialog, keeps its name filters, selects a name without an extension
    // and accepts.
    ft::onNextModal([&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                filters = d->nameFilters();
                d->selectFile(dir + "/Typed Name");
                QMetaObject::invokeMethod(d, "accept");
            }
        }
    });
    dlg.ShowSave();
    // Each 'description|pattern' pair of Filter becomes one Qt name filter, with the pattern added
    // in parentheses after the description.
    EXPECT_EQ(filters, QStringList({"Fenwold Profile (*.fwp) (*.fwp)", "All files (*.*) (*.*)"}));
    // The name typed into the real dialog also gets DefaultExt appended.
    EXPECT_EQ(dlg.FileName(), dir + "/Typed Name.fwp");
}
