// The file selection dialog, opened from the print setup dialog's browse picture: the path it
// composes into the setup dialog's file name box, and that it creates nothing and moves nothing.
#include "platform/forms/FileControls.h"
#include "platform/forms/Internal.h"
#include "platform/forms/Testing.h"
#include "platform/printing/Printer.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/window/frmFile.h"
#include "preview/window/frmPrinterSetup.h"
#include "tests/preview/window/PreviewWindowFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace forms = platform::forms;
namespace ftesting = platform::forms::testing;

namespace {

QStringList files(const forms::FileListBox& list)
{
    QStringList names;
    for (int16_t i = 0; i < list.ListCount(); ++i)
        names << list.List(i);
    names.sort(Qt::CaseInsensitive);
    return names;
}

// Every entry below a folder, for "nothing was created".
QStringList tree(const QString& root)
{
    QStringList all;
    for (const QFileInfo& info : QDir(root).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        all << info.fileName() + (info.isDir() ? "/" + tree(info.filePath()).join(",") : QString());
    return all;
}

void pressEnter(forms::TextBox& box)
{
    QTest::keyClick(forms::internal::widget(box), Qt::Key_Return);
}

class FileDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ftesting::onProgramEnd([] {});
        platform::printing::usePdfPrinter(testenv::makeTempSubdir("jobs"));
        dir = testenv::makeTempSubdir("files");
        for (const char* name : {"a.str", "Report.STR", "b.txt", "c.htm", "sub/inner.str"}) {
            QDir(dir).mkpath(QFileInfo(dir + "/" + name).path());
            QFile f(dir + "/" + name);
            f.open(QIODevice::WriteOnly);
            f.write("x");
        }
        previousDir = QDir::currentPath();
        QDir::setCurrent(dir);
    }
    void TearDown() override
    {
        QDir::setCurrent(previousDir);
        forms::testing::clearDriveRoots();
    }

    // Opens the print setup dialog with `tbFile` holding `start`, clicks its browse picture, runs
    // `act` in the file dialog, and returns what the setup dialog's name box holds afterwards.
    QString browse(const std::function<void(frmFile&)>& act, const QString& start = QString())
    {
        QString result;
        ftesting::onNextModal([&] {
            frmPrinterSetup& setup = frmPrinterSetup::instance();
            ftesting::click(setup.chkFile);
            setup.tbFile.setText(start);
            ftesting::onNextModal([&] {
                act(frmFile::instance());
                if (frmFile::instance().isLoaded())
                    frmFile::instance().Unload();
            });
            ftesting::click(setup.pictFile);
            result = setup.tbFile.Text();
            setup.Unload();
        });
        frmPrinterSetup::instance().Show(forms::vbModal);
        return result;
    }

    QString dir;
    QString previousDir;
};

} // namespace

// Ok without touching anything: the current directory, "/" and the first type's pattern.
TEST_F(FileDialog, UntouchedOkGivesTheCurrentDirectoryAndStructuredPattern)
{
    const QStringList before = tree(dir);
    const QString path = browse([&](frmFile& f) {
        EXPECT_EQ(f.Caption(), "Select File");
        EXPECT_EQ(f.BackColor(), 0x00C0C0C0);
        EXPECT_EQ(f.lbDirectory.Caption(), dir);
        EXPECT_EQ(f.cbFileType.ListCount(), 5);
        EXPECT_EQ(f.cbFileType.Text(), "Structured file (*.str)");
        EXPECT_EQ(f.tbFileName.Text(), "*.str");
        EXPECT_EQ(files(f.File1), QStringList({"a.str", "Report.STR"}));
        EXPECT_EQ(f.cmdOk.Caption(), "&Ok");
        ftesting::click(f.cmdOk);
        EXPECT_FALSE(f.isLoaded());
    });
    EXPECT_EQ(path, dir + "/*.str");
    EXPECT_EQ(tree(dir), before);
}

// The labels' keys lead to the box or list each one names.
TEST_F(FileDialog, LabelKeysLeadToTheirBoxesAndLists)
{
    browse([&](frmFile& f) {
        QWidget* window = forms::internal::window(f);
        ASSERT_TRUE(window && QTest::qWaitForWindowActive(window));
        f.cmdAbout.SetFocus();
        QCoreApplication::processEvents();
        const std::pair<Qt::Key, forms::Control*> cases[] = {
            {Qt::Key_N, &f.tbFileName}, {Qt::Key_T, &f.cbFileType}, {Qt::Key_D, &f.Dir1}, {Qt::Key_V, &f.Drive1}};
        for (const auto& [key, target] : cases) {
            previewtest::pressAlt(key);
            EXPECT_TRUE(previewtest::hasFocus(*target)) << target->Name().toStdString();
        }
    });
}

// A directory and a file chosen in the lists; the process's current directory does not move, and
// the next opening starts there again.
TEST_F(FileDialog, DirectoryAndFileFromTheLists)
{
    const QString path = browse([&](frmFile& f) {
        int16_t sub = -1;
        for (int16_t i = 0; i < f.Dir1.ListCount(); ++i)
            if (f.Dir1.List(i) == dir + "/sub")
                sub = i;
        ASSERT_GE(sub, 0);
        forms::testing::doubleClickItem(f.Dir1, sub);
        EXPECT_EQ(f.lbDirectory.Caption(), dir + "/sub");
        EXPECT_EQ(files(f.File1), QStringList({"inner.str"}));
        forms::testing::clickItem(f.File1, 0);
        EXPECT_EQ(f.tbFileName.Text(), "inner.str");
        ftesting::click(f.cmdOk);
    });
    EXPECT_EQ(path, dir + "/sub/inner.str");
    EXPECT_EQ(QDir::currentPath(), dir);
    browse([&](frmFile& f) { EXPECT_EQ(f.lbDirectory.Caption(), dir); });
}

// Double-clicking a file accepts it at once.
TEST_F(FileDialog, DoubleClickAcceptsAFile)
{
    const QString path = browse([&](frmFile& f) {
        const int16_t i = f.File1.List(0) == "a.str" ? 0 : 1;
        forms::testing::doubleClickItem(f.File1, i);
        EXPECT_FALSE(f.isLoaded());
    });
    EXPECT_EQ(path, dir + "/a.str");
}

// Each type gives the list its pattern and replaces a pattern in the name box, never a real name.
TEST_F(FileDialog, FileTypesSetThePattern)
{
    browse([&](frmFile& f) {
        const QStringList patterns{"*.str", "*.htm", "*.txt", "*.bmp", "*.*"};
        for (int16_t i = 0; i < 5; ++i) {
            f.cbFileType.setListIndex(i);
            EXPECT_EQ(f.File1.Pattern(), patterns[i]);
            EXPECT_EQ(f.tbFileName.Text(), patterns[i]);
        }
        f.cbFileType.setListIndex(2);
        EXPECT_EQ(files(f.File1), QStringList({"b.txt"}));
        f.tbFileName.setText("b.txt");
        f.cbFileType.setListIndex(4);
        EXPECT_EQ(f.tbFileName.Text(), "b.txt");
        EXPECT_EQ(f.File1.ListCount(), 4);
    });
}

// Enter in the name box: a new name filters the list first, the same name again accepts it; the
// name keeps the case it was typed in.
TEST_F(FileDialog, EnterFiltersThenAccepts)
{
    const QString path = browse([&](frmFile& f) {
        f.tbFileName.setText("Report.STR ");
        pressEnter(f.tbFileName);
        ASSERT_TRUE(f.isLoaded());
        EXPECT_EQ(f.File1.Pattern(), "Report.STR");
        EXPECT_EQ(files(f.File1), QStringList({"Report.STR"}));
        pressEnter(f.tbFileName);
        EXPECT_FALSE(f.isLoaded());
    });
    EXPECT_EQ(path, dir + "/Report.STR ");
}

// In the root of a drive the path has one separator; a drive that cannot be read leaves the
// directory list where it was.
TEST_F(FileDialog, DriveRootAndUnreadableDrive)
{
    forms::testing::setDriveRoots({"/", dir, dir + "/missing-drive"});
    const QString path = browse([&](frmFile& f) {
        forms::testing::chooseDrive(f.Drive1, 2);
        EXPECT_EQ(f.Dir1.Path(), dir);
        EXPECT_EQ(f.lbDirectory.Caption(), dir);
        forms::testing::chooseDrive(f.Drive1, 0);
        EXPECT_EQ(f.lbDirectory.Caption(), "/");
        f.tbFileName.setText("out.txt");
        ftesting::click(f.cmdOk);
    });
    EXPECT_EQ(path, "/out.txt");
    EXPECT_FALSE(QFile::exists("/out.txt"));
}

// Cancel leaves the setup dialog's name box as it was.
TEST_F(FileDialog, CancelKeepsTheName)
{
    const QString path = browse([&](frmFile& f) {
        f.tbFileName.setText("other.txt");
        ftesting::click(f.cmdCancel);
        EXPECT_FALSE(f.isLoaded());
    }, "keep.txt");
    EXPECT_EQ(path, "keep.txt");
}
