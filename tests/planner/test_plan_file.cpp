/*
 * Tests for PlanFile and the plan document helpers, run against a FakeWindow that records every
 * host call as a line in its log and returns answers each test sets beforehand. Each test first
 * calls newfile or openFile, then drives save, DialogSaved, saveTo or FileChangeOK and checks the
 * log, the caption, the Save flag, Dirty() and the bytes on disk. Some tests change process-wide
 * state (today's date, the user locale, the App path) and put it back afterwards, some through a
 * shared_ptr whose deleter runs when the scope ends.
 */
#include "planner/core/PlanFile.h"

#include "planner/core/PlanDocument.h"
#include "planner/core/modModel.h"
#include "platform/runtime/App.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Locale.h"
#include "platform/runtime/OleDate.h"
#include "tests/planner/PlanFixture.h"
#include "tests/support/FullDisk.h"
#include "tests/support/NodeFiles.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <memory>
#include <gtest/gtest.h>
#include <memory>

using namespace planner;
using platform::xml::DOMDocument;
using platform::xml::Node;

namespace {

// The window's side, recorded; the answers to the prompt and the Save dialog are set by the test.
struct FakeWindow : PlanFileHost {
    // Each host call appends one line here in call order, so a test can compare the whole sequence
    // with a single EXPECT_EQ.
    QStringList log;
    QString caption;
    bool saveEnabled = false;
    // The answer given to the save-changes prompt; FileChangeOK tests switch it between Cancel, No
    // and Yes.
    SaveAnswer answer = SaveAnswer::Cancel;
    // What the Save As dialog returns; std::nullopt stands for the user cancelling it.
    std::optional<QString> saveFile;

    void gopage(const QString& page) override { log << "page " + page; }
    void setCaption(const QString& c) override { caption = c; }
    void setSaveEnabled(bool e) override { saveEnabled = e; }
    // Only the text before the first CRLF is kept, so tests match a message's headline and not any
    // details below it.
    void showMessage(const QString& text, MessageIcon) override { log << "message " + text.section("\r\n", 0, 0); }
    SaveAnswer askSaveChanges(const QString& text) override
    {
        log << "ask " + text;
        return answer;
    }
    std::optional<QString> chooseSaveFile() override
    {
        log << "dialog";
        return saveFile;
    }
    void setUsed(const QString& f) override { log << "used " + f; }
    void removeRecent(const QString& f) override { log << "forget " + f; }
};

// Gives an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERT only returns from this helper, but gtest still marks the test failed when the file
// cannot be opened.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A plan with creditors, as the posted forms leave it.
void fillPlan(DOMDocument& doc)
{
    // Amounts pass through Format with two decimals, so the plan holds text numbers the way the
    // posted forms would leave them.
    const auto money = [](double v) { return platform::runtime::Format(v, "0.00"); };
    // The creditor names contain an apostrophe, an ampersand, angle brackets, double quotes and a
    // non-ASCII letter, so a byte-for-byte round trip must escape them and read them back.
    DOMDocument filled = plantest::makePlan({{"O'Neil & Sons <Card>", money(19.99), money(1234.5), money(45)},
                                             {QString::fromUtf8("Crédit \"Mutuel\""), money(7.25), money(800), money(30), 3}},
                                            money(50.5), "1", 11);
    // loadXML fills the document the caller passed in, so anything holding that document sees the
    // filled plan.
    ASSERT_TRUE(doc.loadXML(filled.xml()));
    // Records summary.htm as the last page; this is why reopening a saved filled plan shows
    // summary.htm.
    SaveAsLast(doc, "summary.htm");
}

} // namespace

TEST(PlanDocument, NewPlanStartMonth)
{
    struct Case {
        QDate today;
        int month;
    };
    // The start month is the current month only on the 1st; any later day moves to the next month,
    // and December rolls over to month 1.
    for (const Case& c : {Case{QDate(2024, 5, 1), 5}, Case{QDate(2024, 5, 2), 6}, Case{QDate(2024, 12, 2), 1},
                          Case{QDate(2024, 12, 1), 12}, Case{QDate(2024, 1, 31), 2}})
        EXPECT_EQ(newPlanStartMonth(c.today), c.month) << c.today.toString().toStdString();
}

TEST(PlanDocument, NewPlanSchemaAndLastPage)
{
    // Fixes today's date so newfile writes a known startMonth; it is reset at the end of the test.
    platform::runtime::setTodayForTests(QDate(2024, 5, 2));
    FakeWindow window;
    PlanFile file(window);
    // Marking the plan changed first shows that newfile clears the flag.
    file.setDirty(true);
    file.newfile();
    // startMonth is 6 because today is set to the 2nd of month 5, as the previous test's cases
    // predict.
    EXPECT_EQ(planDocument().xml(),
              "<profile><configuration payoffStrategy=\"0\" liquidationPlan=\"0\" pledgeAmount=\"0\" startMonth=\"6\"/>"
              "<creditors/></profile>\r\n");
    EXPECT_EQ(window.log, QStringList({"page welcome.htm"}));
    EXPECT_EQ(window.caption, "Kestrane Pro - Untitled");
    EXPECT_EQ(file.CurrentFilename(), "Untitled");
    EXPECT_FALSE(file.Dirty());
    EXPECT_FALSE(window.saveEnabled);

    // The last page goes behind the other attributes and changes in place; the changed flag stays.
    SaveAsLast(planDocument(), "pledge.htm");
    // A second call overwrites lastPage in place and does not add another attribute.
    SaveAsLast(planDocument(), "creditors.htm");
    EXPECT_EQ(configurationOf(planDocument()).xml(),
              "<configuration payoffStrategy=\"0\" liquidationPlan=\"0\" pledgeAmount=\"0\" startMonth=\"6\" lastPage=\"creditors.htm\"/>");
    EXPECT_FALSE(file.Dirty());
    EXPECT_EQ(pageToShow(planDocument()), "creditors.htm");
    platform::runtime::setTodayForTests(std::nullopt);
}

TEST(PlanFile, SavedPlanOpensAgainUnchangedByteForByteInEitherLocale)
{
    // A null shared_ptr with a deleter works as a scope guard: the locale is reset even when an
    // ASSERT leaves the loop early.
    const std::shared_ptr<void> restore(nullptr, [](void*) { platform::runtime::resetUserLocale(); });
    // QLocale uses a decimal comma for de_DE, so the saved bytes must not depend on the user's
    // number format.
    for (const char* localeName : {"en_US", "de_DE"}) {
        platform::runtime::setUserLocale(QLocale(localeName));
        const QString dir = testenv::makeTempSubdir(QString("roundtrip-") + localeName);
        FakeWindow window;
        PlanFile file(window, DOMDocument::create());
        file.newfile(QDate(2024, 3, 9));
        fillPlan(file.document());
        // The profiles built before saving serve as the reference that the reopened plan must
        // reproduce.
        const QString before = modModel::buildProfiles(file.document()).xml();

        window.saveFile = dir + "/plan.fwp";
        file.setDirty(true);
        ASSERT_TRUE(file.DialogSaved());
        const QByteArray saved = readBytes(dir + "/plan.fwp");
        // The file holds exactly the document's XML encoded as UTF-8.
        EXPECT_EQ(saved, file.document().xml().toUtf8());

        PlanFile other(window, DOMDocument::create());
        other.newfile(QDate(2024, 3, 9));
        // Clearing the log leaves only the calls that openFile makes.
        window.log.clear();
        ASSERT_TRUE(other.openFile(dir + "/plan.fwp"));
        // Open reports the file as used first and only then shows the plan's last page.
        EXPECT_EQ(window.log, QStringList({"used " + dir + "/plan.fwp", "page summary.htm"}));
        EXPECT_EQ(other.document().xml(), file.document().xml());
        EXPECT_EQ(modModel::buildProfiles(other.document()).xml(), before) << localeName;
        other.setDirty(true);
        ASSERT_TRUE(other.save());
        // Saving the reopened plan again reproduces the first file byte for byte.
        EXPECT_EQ(readBytes(dir + "/plan.fwp"), saved) << localeName;
        EXPECT_FALSE(other.Dirty());
    }
}

TEST(PlanFile, SaveAsThenChangedEnablesSaveToTheChosenFile)
{
    const QString dir = testenv::makeTempSubdir("saveas");
    FakeWindow window;
    PlanFile file(window, DOMDocument::create());
    file.newfile(QDate(2024, 3, 9));
    file.setDirty(true);
    // With no file name, Save stays disabled even for a changed plan; only Save As can save it.
    EXPECT_FALSE(window.saveEnabled) << "no file name yet";

    window.saveFile = dir + "/mine.fwp";
    ASSERT_TRUE(file.DialogSaved());
    EXPECT_EQ(window.caption, "Kestrane Pro - mine.fwp");
    EXPECT_TRUE(window.log.contains("used " + dir + "/mine.fwp"));
    EXPECT_FALSE(file.Dirty());

    configurationOf(file.document()).setAttribute(plan::pledgeAmount, "99");
    file.setDirty(true);
    EXPECT_TRUE(window.saveEnabled);
    ASSERT_TRUE(file.save());
    EXPECT_TRUE(readBytes(dir + "/mine.fwp").contains("pledgeAmount=\"99\""));
    // A successful save clears Dirty, which disables Save again.
    EXPECT_FALSE(window.saveEnabled);

    // Cancel in the dialog: nothing happens.
    window.saveFile.reset();
    window.log.clear();
    file.setDirty(true);
    EXPECT_FALSE(file.DialogSaved());
    // A cancelled dialog logs nothing after "dialog": no message and no change of file.
    EXPECT_EQ(window.log, QStringList({"dialog"}));
    EXPECT_TRUE(file.Dirty());
}

TEST(PlanFile, OpenKeepsThePlanWhenTheFileIsMissingOrNoPlan)
{
    const QString dir = testenv::makeTempSubdir("open-bad");
    // The files are an unterminated document, a document whose root is not profile, and a profile
    // with no configuration element.
    writeBytes(dir + "/damaged.fwp", "<profile><configuration startMonth=\"3\"/><creditors>");
    writeBytes(dir + "/other.fwp", "<html><body/></html>");
    writeBytes(dir + "/noconf.fwp", "<profile><creditors/></profile>");

    FakeWindow window;
    PlanFile file(window, DOMDocument::create());
    file.newfile(QDate(2024, 3, 9));
    fillPlan(file.document());
    file.setDirty(true);
    // A snapshot of the filled plan, which each failed open must leave unchanged.
    const QString plan = file.document().xml();

    window.log.clear();
    EXPECT_FALSE(file.openFile(dir + "/missing.fwp"));
    // A missing file is removed from the recent list before the message appears.
    EXPECT_EQ(window.log, QStringList({"forget " + dir + "/missing.fwp", "message The specified file does not exist."}));

    // A name that stands for a named pipe or a device (a recent-file entry from the settings file can
    // name anything) is no plan either, and opening it neither blocks nor reads without end.
    ASSERT_TRUE(testenv::makeFifo(dir + "/pipe.fwp"));
    for (const QString& path : {dir + "/damaged.fwp", dir + "/other.fwp", dir + "/noconf.fwp", dir + "/pipe.fwp",
                                QStringLiteral("/dev/zero")}) {
        window.log.clear();
        EXPECT_FALSE(file.openFile(path));
        // Each bad path produces the same single message, with no "used" or "page" entries, and
        // leaves the document, the Dirty flag and the file name as they were.
        EXPECT_EQ(window.log, QStringList({"message The specified file is not a readable plan."})) << qPrintable(path);
        EXPECT_EQ(file.document().xml(), plan) << qPrintable(path);
        EXPECT_TRUE(file.Dirty());
        EXPECT_EQ(file.CurrentFilename(), "Untitled");
    }
}

// Saving onto a named pipe is refused like any file that cannot be written, and the pipe stays.
TEST(PlanFile, SaveOntoANamedPipeIsReportedAndLeavesThePipe)
{
    const QString pipe = testenv::makeTempSubdir("save-pipe") + "/plan.fwp";
    ASSERT_TRUE(testenv::makeFifo(pipe));
    FakeWindow window;
    PlanFile file(window, DOMDocument::create());
    file.newfile(QDate(2024, 3, 9));
    window.log.clear();
    EXPECT_FALSE(file.saveTo(pipe));
    EXPECT_EQ(window.log, QStringList({"message The plan could not be saved."}));
    // The path must still be a FIFO afterwards, not replaced by a regular file.
    EXPECT_TRUE(testenv::isStill(pipe, S_IFIFO));
}

TEST(PlanFile, OpenWithoutLastPageShowsWelcomeAndClearsDirty)
{
    const QString dir = testenv::makeTempSubdir("open-good");
    // A valid plan with an XML declaration, CRLF line breaks and indentation, and no lastPage
    // attribute.
    writeBytes(dir + "/plain.fwp",
               "<?xml version=\"1.0\"?>\r\n<profile>\r\n <configuration payoffStrategy=\"0\" liquidationPlan=\"0\""
               " pledgeAmount=\"10\" startMonth=\"2\"/>\r\n <creditors/>\r\n</profile>\r\n");
    FakeWindow window;
    PlanFile file(window);
    file.newfile(QDate(2024, 3, 9));
    file.setDirty(true);
    window.log.clear();
    ASSERT_TRUE(file.openFile(dir + "/plain.fwp"));
    EXPECT_EQ(window.log, QStringList({"used " + dir + "/plain.fwp", "page welcome.htm"}));
    EXPECT_EQ(file.CurrentFilename(), dir + "/plain.fwp");
    EXPECT_EQ(window.caption, "Kestrane Pro - plain.fwp");
    EXPECT_FALSE(file.Dirty());
    // The planner's plan document is the same object with the new content.
    EXPECT_EQ(configurationOf(planDocument()).getAttribute(plan::pledgeAmount), QString("10"));
}

TEST(PlanFile, FailedSaveIsReportedAndKeepsDirty)
{
    const QString dir = testenv::makeTempSubdir("save-fail");
    FakeWindow window;
    PlanFile file(window, DOMDocument::create());
    file.newfile(QDate(2024, 3, 9));
    window.saveFile = dir + "/plan.fwp";
    file.setDirty(true);
    ASSERT_TRUE(file.DialogSaved());
    const QByteArray previous = readBytes(dir + "/plan.fwp");

    // Making the file read-only makes the next save fail.
    QFile::setPermissions(dir + "/plan.fwp", QFileDevice::ReadOwner);
    configurationOf(file.document()).setAttribute(plan::pledgeAmount, "75");
    file.setDirty(true);
    window.log.clear();
    EXPECT_FALSE(file.save());
    EXPECT_EQ(window.log, QStringList({"message The plan could not be saved."}));
    EXPECT_TRUE(file.Dirty());
    EXPECT_TRUE(window.saveEnabled);
    // The failed save leaves the earlier file's bytes untouched.
    EXPECT_EQ(readBytes(dir + "/plan.fwp"), previous);

    // Save As into a folder that does not exist: reported, the current file stays.
    window.saveFile = dir + "/gone/plan.fwp";
    window.log.clear();
    EXPECT_FALSE(file.DialogSaved());
    EXPECT_EQ(window.log, QStringList({"dialog", "message The plan could not be saved."}));
    // The current file name stays the previous one after a failed Save As.
    EXPECT_EQ(file.CurrentFilename(), dir + "/plan.fwp");
    EXPECT_TRUE(file.Dirty());
}

TEST(PlanFile, FileChangeOKAsksOnlyForAChangedPlan)
{
    const QString dir = testenv::makeTempSubdir("change-ok");
    FakeWindow window;
    PlanFile file(window, DOMDocument::create());
    file.newfile(QDate(2024, 3, 9));
    window.log.clear();
    // An unchanged plan needs no prompt: the call returns true and logs nothing.
    EXPECT_TRUE(file.FileChangeOK());
    EXPECT_TRUE(window.log.isEmpty());

    file.setDirty(true);
    window.answer = SaveAnswer::Cancel;
    EXPECT_FALSE(file.FileChangeOK());
    EXPECT_EQ(window.log, QStringList({"ask " + planMessages::saveChanges}));
    EXPECT_TRUE(file.Dirty());
    EXPECT_EQ(planMessages::saveChanges,
              "The current plan has changed.\r\n\r\nDo you want to save the changes?");

    window.answer = SaveAnswer::No;
    // No allows the change but does not save, so the plan stays marked as changed.
    EXPECT_TRUE(file.FileChangeOK());
    EXPECT_TRUE(file.Dirty()) << "No discards without saving";

    // Yes for an untitled plan: the Save As dialog decides.
    window.answer = SaveAnswer::Yes;
    window.saveFile.reset();
    // Yes on an untitled plan opens Save As; cancelling it refuses the change.
    EXPECT_FALSE(file.FileChangeOK());
    window.saveFile = dir + "/plan.fwp";
    EXPECT_TRUE(file.FileChangeOK());
    EXPECT_FALSE(file.Dirty());
    EXPECT_EQ(file.CurrentFilename(), dir + "/plan.fwp");

    // Yes for a named plan whose save fails: the changes are kept and the plan is not replaced.
    file.setDirty(true);
    // The read-only file makes the save behind Yes fail, so FileChangeOK returns false.
    QFile::setPermissions(dir + "/plan.fwp", QFileDevice::ReadOwner);
    EXPECT_FALSE(file.FileChangeOK());
    EXPECT_TRUE(file.Dirty());
    QFile::setPermissions(dir + "/plan.fwp", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(file.FileChangeOK());
    EXPECT_FALSE(file.Dirty());
}

TEST(PlanFile, OpenShowsTheLastPageOnlyWhenItIsATemplateOfTheProgramFolder)
{
    // The program folder holds one template, a non-HTML file and a folder whose name ends in .htm;
    // App().Path() points at it until the guard below restores the old path.
    const QString folder = testenv::makeTempSubdir("program");
    writeBytes(folder + "/summary.htm", "<html></html>");
    writeBytes(folder + "/notes.txt", "text");
    QDir(folder).mkpath("pages.htm");
    const QString before = platform::runtime::App().Path();
    platform::runtime::App().setPath(folder);
    const std::shared_ptr<void> restore(nullptr, [before](void*) { platform::runtime::App().setPath(before); });

    const QString dir = testenv::makeTempSubdir("open-last");
    // Only a bare file name of an .htm file that exists in the program folder is shown; parent
    // paths, absolute paths, backslashes, a leading "./", missing files, other extensions, folders
    // and an empty value all fall back to welcome.htm.
    struct Case {
        const char* lastPage;
        const char* shown;
    } cases[] = {
        {"summary.htm", "summary.htm"},
        {"set_creditors.asp", "welcome.htm"},       // a pseudo page would post an empty creditor list
        {"../../../../etc/hostname", "welcome.htm"},
        {"/etc/hostname", "welcome.htm"},
        {"..\\summary.htm", "welcome.htm"},
        {"./summary.htm", "welcome.htm"},
        {"missing.htm", "welcome.htm"},
        {"notes.txt", "welcome.htm"},
        {"pages.htm", "welcome.htm"},               // a folder
        {"showplan.htm", "welcome.htm"},
        {"", "welcome.htm"},
    };
    for (const Case& c : cases) {
        writeBytes(dir + "/plan.fwp", QByteArray("<profile><configuration payoffStrategy=\"0\" liquidationPlan=\"0\""
                                                 " pledgeAmount=\"0\" startMonth=\"2\" lastPage=\"") +
                                          c.lastPage + "\"/><creditors/></profile>");
        FakeWindow window;
        PlanFile file(window, DOMDocument::create());
        ASSERT_TRUE(file.openFile(dir + "/plan.fwp")) << c.lastPage;
        // The last log line is the page, because openFile logs the used file before it.
        EXPECT_EQ(window.log.last(), QStringLiteral("page ") + c.shown) << c.lastPage;
    }
}

TEST(PlanFile, SaveOnAFullDiskIsReportedAndKeepsThePreviousFile)
{
    testenv::FullDisk disk;
    FakeWindow window;
    PlanFile file(window, DOMDocument::create());
    file.newfile(QDate(2024, 3, 9));
    fillPlan(file.document());
    window.saveFile = disk.path() + "/plan.fwp";
    ASSERT_TRUE(file.DialogSaved());
    const QByteArray previous = readBytes(disk.path() + "/plan.fwp");
    ASSERT_GT(previous.size(), testenv::FullDisk::kLimitBytes);

    configurationOf(file.document()).setAttribute(plan::pledgeAmount, "75");
    file.setDirty(true);
    window.log.clear();
    // The disk is filled only around the save and released right after, so the retry below has
    // room.
    disk.fill();
    const bool saved = file.save();
    disk.release();
    EXPECT_FALSE(saved);
    // The failed save on the full disk reports the same message as the other failed saves and
    // keeps the plan marked as changed.
    EXPECT_EQ(window.log, QStringList({"message The plan could not be saved."}));
    EXPECT_TRUE(file.Dirty());
    EXPECT_EQ(readBytes(disk.path() + "/plan.fwp"), previous);
    EXPECT_TRUE(file.save());
    // The retry writes the new pledgeAmount, so the file's bytes differ from the earlier ones.
    EXPECT_NE(readBytes(disk.path() + "/plan.fwp"), previous);
}

TEST(PlanFile, ARecentFileListThatCannotBeStoredDoesNotStopOpenOrSaveAs)
{
    struct FullSettings : FakeWindow {
        // Storing the recent file list raises a disk-full error instead of logging, so this test
        // checks that the error is contained.
        void setUsed(const QString&) override { platform::runtime::raiseError(platform::runtime::errDiskFull); }
    } window;
    const QString dir = testenv::makeTempSubdir("recent-full");
    PlanFile file(window, DOMDocument::create());
    file.newfile(QDate(2024, 3, 9));
    window.saveFile = dir + "/plan.fwp";
    EXPECT_TRUE(file.DialogSaved());
    EXPECT_EQ(file.CurrentFilename(), dir + "/plan.fwp");
    file.newfile(QDate(2024, 3, 9));
    window.log.clear();
    EXPECT_TRUE(file.openFile(dir + "/plan.fwp"));
    // The log has no "used" line because the override does not log; open still shows the page and
    // sets the caption.
    EXPECT_EQ(window.log, QStringList({"page welcome.htm"}));
    EXPECT_EQ(window.caption, "Kestrane Pro - plan.fwp");
}
