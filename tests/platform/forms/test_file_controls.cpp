/*
 * Tests the drive, directory and file list controls against a temporary folder tree. FilesForm
 * wires them so that a drive change sets the directory list's path and a directory change sets the
 * file list's path, and every handler appends a word to events, so each test checks both the
 * outcome and the order of the events. Each test gets a fresh fixture and tree. SetUp records the
 * process's current directory for comparison and restoring, and TearDown clears any drive roots a
 * test set through ft::setDriveRoots. Failures are compared by their runtime error numbers, read
 * through errorOf.
 */
#include "platform/forms/Forms.h"
#include "platform/forms/Internal.h"
#include "platform/forms/Testing.h"
#include "platform/runtime/Errors.h"
#include "tests/support/TestEnvironment.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform::forms;
using platform::runtime::RuntimeError;
namespace ft = platform::forms::testing;

namespace {

// Runs f and returns the number of the RuntimeError it throws, or 0 when it returns normally; any
// other exception passes on to the test.
int32_t errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}

// Opening for writing creates an empty file, which closes when the QFile goes out of scope; a
// failed open fails the test with the path in the message.
void touchFile(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// A folder with subdirectories and files in mixed letter case, hidden ones among them.
QString makeTree()
{
    const QString root = testenv::makeTempSubdir(QStringLiteral("tree"));
    QDir dir(root);
    // mkpath also creates the parents, so "alpha/inner" gives alpha one subdirectory; the tests
    // expect ".hidden" to be left out of the listing.
    for (const char* sub : {"Beta", "alpha", "gamma", ".hidden", "alpha/inner"})
        dir.mkpath(QString::fromUtf8(sub));
    // Each name serves a pattern case: a.TXT against b.txt for case, readme without an extension,
    // x.htm against x.html, brackets in [1].txt, and the hidden .secret.txt that no listing shows.
    for (const char* name : {"b.txt", "a.TXT", "c.str", "readme", "readme.md", ".secret.txt", "x.htm", "x.html",
                             "[1].txt"})
        touchFile(root + QLatin1Char('/') + QString::fromUtf8(name));
    return root;
}

// The lists wired as the file selection dialog wires them.
struct FilesForm : Form {
    FilesForm() : Form("frmFiles")
    {
        Move(0, 0, 6000, 5000);
        // The design pattern, which a test expects back after the form is unloaded and loaded
        // again.
        File1.setPattern("*.txt");
        // The error is caught here, so choosing a drive that is not there records "dir error N"
        // instead of propagating, and the directory list keeps its path.
        Drive1.Change = [this] {
            events << "drive";
            try {
                Dir1.setPath(Drive1.Drive());
            } catch (const RuntimeError& e) {
                events << QStringLiteral("dir error %1").arg(e.number());
            }
        };
        // Setting File1's path from here is why each directory change records "dir" followed by
        // "path".
        Dir1.Change = [this] {
            events << "dir";
            File1.setPath(Dir1.Path());
        };
        Dir1.Click = [this] { events << "dir click"; };
        File1.PathChange = [this] { events << "path"; };
        File1.PatternChange = [this] { events << "pattern"; };
        File1.Click = [this] { events << "file click"; };
        File1.DblClick = [this] { events << "file double"; };
    }
    DriveListBox Drive1{*this, "Drive1"};
    DirListBox Dir1{*this, "Dir1"};
    FileListBox File1{*this, "File1"};
    QStringList events;
};

class FileControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ft::onProgramEnd([] {});
        tree = makeTree();
        // Read after makeTree, so it is the directory the process started the test in; tests
        // compare Dir1's starting path with it and restore it after moving it.
        cwd = QDir::currentPath();
    }
    void TearDown() override { ft::clearDriveRoots(); }
    QString tree;
    QString cwd;
    // Built with the fixture, before SetUp runs, so the form exists before the tree does; each
    // test loads or shows it itself.
    FilesForm f;
};

} // namespace

TEST_F(FileControlsTest, DirectoryListShowsTheChainAndSortedSubdirectories)
{
    f.Load();
    EXPECT_EQ(f.Dir1.Path(), QDir::cleanPath(cwd)) << "starts at the current directory";
    f.Dir1.setPath(tree);
    EXPECT_EQ(f.events, (QStringList{"dir", "path"}));
    EXPECT_EQ(f.Dir1.Path(), tree);
    EXPECT_EQ(f.Dir1.ListIndex(), -1);
    ASSERT_EQ(f.Dir1.ListCount(), 3) << "hidden folders are left out";
    EXPECT_EQ(f.Dir1.List(0), tree + "/alpha");
    EXPECT_EQ(f.Dir1.List(1), tree + "/Beta");
    EXPECT_EQ(f.Dir1.List(2), tree + "/gamma");
    // Beyond the last subdirectory List answers an empty string, while setListIndex with the same
    // index raises 380.
    EXPECT_EQ(f.Dir1.List(3), "");
    // -1 is Path, then up the chain to the root; beyond it nothing.
    EXPECT_EQ(f.Dir1.List(-1), tree);
    EXPECT_EQ(f.Dir1.List(-2), QFileInfo(tree).path());
    // The chain runs from the root down to Path, so with tree at "/tmp/x/tree" there are 3 slashes
    // and 4 levels: List(-4) is "/" and List(-5) is empty.
    const int16_t levels = int16_t(tree.count('/') + 1);
    EXPECT_EQ(f.Dir1.List(int16_t(-levels)), "/");
    EXPECT_EQ(f.Dir1.List(int16_t(-levels - 1)), "");
    // The widget shows the same entries: the chain, then the subdirectories.
    auto* w = qobject_cast<QListWidget*>(internal::widget(f.Dir1));
    ASSERT_NE(w, nullptr);
    // With 4 levels the widget has 7 rows: "/", "tmp", "x", "tree", then the three subdirectories,
    // and row 3, Path itself, is current.
    ASSERT_EQ(w->count(), levels + 3);
    EXPECT_EQ(w->item(0)->text(), "/");
    EXPECT_EQ(w->item(levels - 1)->text(), QFileInfo(tree).fileName());
    EXPECT_EQ(w->currentRow(), levels - 1);

    // Relative paths go from Path; the same path again changes nothing.
    f.events.clear();
    f.Dir1.setPath("alpha");
    EXPECT_EQ(f.Dir1.Path(), tree + "/alpha");
    f.Dir1.setPath("../");
    EXPECT_EQ(f.Dir1.Path(), tree);
    // A trailing slash names the same folder, so only the two earlier moves appear in events.
    f.Dir1.setPath(tree + "/");
    EXPECT_EQ(f.events, (QStringList{"dir", "path", "dir", "path"}));
    EXPECT_EQ(f.File1.Path(), tree) << "the file list follows the directory list";

    f.Dir1.setListIndex(1);
    EXPECT_EQ(f.events.back(), "dir click");
    EXPECT_EQ(f.Dir1.Path(), tree) << "selecting does not open";
    f.Dir1.setListIndex(int16_t(-levels));
    // The deepest valid negative index is -levels, the root; one further is out of range.
    EXPECT_EQ(errorOf([&] { f.Dir1.setListIndex(int16_t(-levels - 1)); }), 380);
    EXPECT_EQ(errorOf([&] { f.Dir1.setListIndex(3); }), 380);
    EXPECT_EQ(QDir::currentPath(), cwd) << "the process's current directory never moves";
}

TEST_F(FileControlsTest, UnreadableOrMissingFoldersLeaveTheListsWhereTheyWere)
{
    // tree/cdrom is never created, so this root is a drive that is not there.
    ft::setDriveRoots({"/", tree + "/cdrom"});
    f.Dir1.setPath(tree);
    f.File1.setPath(tree);
    f.events.clear();
    struct Case {
        QString path;
        int32_t error;
    };
    const std::vector<Case> cases = {
        {tree + "/missing", 76},
        {tree + "/b.txt", 76},  // a file, not a folder
        {tree + "/cdrom", 68},  // a drive that is not there
        {"", 76},
    };
    // Both lists must refuse each path with the same error number.
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] { f.Dir1.setPath(c.path); }), c.error) << c.path.toStdString();
        EXPECT_EQ(errorOf([&] { f.File1.setPath(c.path); }), c.error) << c.path.toStdString();
    }
    // No failed set moved either list or fired an event.
    EXPECT_EQ(f.Dir1.Path(), tree);
    EXPECT_EQ(f.Dir1.ListCount(), 3);
    EXPECT_EQ(f.File1.Path(), tree);
    EXPECT_TRUE(f.events.isEmpty());
}

TEST_F(FileControlsTest, FilePatternsMatchNamesWithoutRegardToCase)
{
    f.Load();
    f.File1.setPath(tree);
    struct Case {
        QString pattern;
        QStringList files;
    };
    const QStringList all{"[1].txt", "a.TXT", "b.txt", "c.str", "readme", "readme.md", "x.htm", "x.html"};
    const std::vector<Case> cases = {
        {"*.*", all},
        {"", all},
        {"*.txt", {"[1].txt", "a.TXT", "b.txt"}},
        {"?.txt", {"a.TXT", "b.txt"}},
        {"*.htm", {"x.htm"}},
        {"readme.*", {"readme", "readme.md"}},
        {"*.str;*.HTM", {"c.str", "x.htm"}},
        {"B.TXT", {"b.txt"}},
        {"[1].txt", {"[1].txt"}},  // brackets are plain characters
        {"nothing.here", {}},
    };
    for (const Case& c : cases) {
        f.File1.setPattern(c.pattern);
        QStringList listed;
        for (int16_t i = 0; i < f.File1.ListCount(); ++i)
            listed << f.File1.List(i);
        EXPECT_EQ(listed, c.files) << c.pattern.toStdString();
        // Pattern reads back as set, letter case included, although matching ignores case.
        EXPECT_EQ(f.File1.Pattern(), c.pattern);
    }
    auto* w = qobject_cast<QListWidget*>(internal::widget(f.File1));
    ASSERT_NE(w, nullptr);
    // The last case, "nothing.here", left the widget empty.
    EXPECT_EQ(w->count(), 0);
    f.File1.setPattern("*.txt");
    ASSERT_EQ(w->count(), 3);
    EXPECT_EQ(w->item(1)->text(), "a.TXT");
}

TEST_F(FileControlsTest, FileListEventsSelectionAndFileName)
{
    f.File1.setPath(tree);
    f.events.clear();
    f.File1.setPattern("*.txt");
    // Only a pattern that differs from the current one fires PatternChange.
    EXPECT_TRUE(f.events.isEmpty()) << "the same pattern is no change";
    f.File1.setPattern("*.str");
    f.File1.setPattern("*.txt");
    f.File1.setPath(tree + "/alpha");
    f.File1.setPath(tree);
    // File1's own path changes fire PathChange only; they do not move the directory list.
    EXPECT_EQ(f.events, (QStringList{"pattern", "pattern", "path", "path"}));

    EXPECT_EQ(f.File1.ListIndex(), -1);
    EXPECT_EQ(f.File1.FileName(), "");
    // With "*.txt" the list is [1].txt, a.TXT, b.txt, so index 2 is b.txt.
    f.File1.setListIndex(2);
    EXPECT_EQ(f.File1.FileName(), "b.txt");
    EXPECT_EQ(f.events.back(), "file click");
    f.File1.setPattern("*.*");
    EXPECT_EQ(f.File1.ListIndex(), -1) << "a new pattern drops the selection";
    // "*.*" lists eight files, indexes 0 to 7, so 8 is out of range.
    EXPECT_EQ(errorOf([&] { f.File1.setListIndex(8); }), 380);

    // A file created after the list was read appears on Refresh.
    touchFile(tree + "/new.txt");
    const int16_t before = f.File1.ListCount();
    f.File1.Refresh();
    EXPECT_EQ(f.File1.ListCount(), before + 1);
}

TEST_F(FileControlsTest, UserClicksAndDoubleClicks)
{
    f.Show();
    f.Dir1.setPath(tree);
    f.File1.setPattern("*.txt");
    f.events.clear();

    ft::clickItem(f.File1, 1);
    EXPECT_EQ(f.File1.FileName(), "a.TXT");
    // A double-click also selects, so it records a click before the double.
    ft::doubleClickItem(f.File1, 2);
    EXPECT_EQ(f.events, (QStringList{"file click", "file click", "file double"}));
    EXPECT_EQ(f.File1.FileName(), "b.txt");
    // The real mouse: one click, then one double-click.
    f.events.clear();
    auto* files = qobject_cast<QListWidget*>(internal::widget(f.File1));
    const QPoint first = files->visualItemRect(files->item(0)).center();
    QTest::mouseClick(files->viewport(), Qt::LeftButton, Qt::NoModifier, first);
    // The double-click lands on the item the click already selected, so it adds only "file
    // double".
    QTest::mouseDClick(files->viewport(), Qt::LeftButton, Qt::NoModifier, first);
    EXPECT_EQ(f.events, (QStringList{"file click", "file double"}));
    EXPECT_EQ(f.File1.FileName(), "[1].txt");

    // Clicking a folder selects it; double-clicking opens it, and an entry of the chain goes up.
    f.events.clear();
    // Row 1 of the subdirectories is Beta; clicking selects it without opening it.
    ft::clickItem(f.Dir1, 1);
    EXPECT_EQ(f.Dir1.ListIndex(), 1);
    EXPECT_EQ(f.Dir1.Path(), tree);
    ft::doubleClickItem(f.Dir1, 0);
    EXPECT_EQ(f.Dir1.Path(), tree + "/alpha");
    EXPECT_EQ(f.Dir1.List(0), tree + "/alpha/inner");
    // Index -2 is the parent of alpha, which is tree.
    ft::doubleClickItem(f.Dir1, -2);
    EXPECT_EQ(f.Dir1.Path(), tree);
    EXPECT_EQ(f.events, (QStringList{"dir click", "dir click", "dir", "path", "dir click", "dir", "path"}));

    // The real mouse: the list is rebuilt under the double-click that opens a folder.
    auto* w = qobject_cast<QListWidget*>(internal::widget(f.Dir1));
    const int levels = tree.count('/') + 1;
    // After returning to tree the rows are the chain, then alpha, Beta and gamma, so levels + 2 is
    // gamma; scrolling makes its rectangle clickable.
    w->scrollToItem(w->item(levels + 2));
    const QRect gamma = w->visualItemRect(w->item(levels + 2));
    QTest::mouseClick(w->viewport(), Qt::LeftButton, Qt::NoModifier, gamma.center());
    QTest::mouseDClick(w->viewport(), Qt::LeftButton, Qt::NoModifier, gamma.center());
    EXPECT_EQ(f.Dir1.Path(), tree + "/gamma");
    EXPECT_EQ(f.File1.Path(), tree + "/gamma");
}

TEST_F(FileControlsTest, DrivesAreFoldersAndChoosingOneMovesTheDirectoryList)
{
    // The machine's own drives: the root first, the home folder among them.
    const QStringList machine = driveRoots();
    ASSERT_FALSE(machine.isEmpty());
    EXPECT_EQ(machine.front(), "/");
    EXPECT_TRUE(machine.contains(QDir::cleanPath(QDir::homePath())));

    ft::setDriveRoots({"/", tree, tree + "/cdrom"});
    // Both "/" and tree contain this directory; the drive list is expected to pick tree, at index
    // 1.
    ASSERT_TRUE(QDir::setCurrent(tree + "/alpha"));
    FilesForm g;
    EXPECT_EQ(g.Drive1.ListCount(), 3);
    EXPECT_EQ(g.Drive1.Drive(), tree) << "the drive holding the current directory";
    EXPECT_EQ(g.Drive1.ListIndex(), 1);
    EXPECT_EQ(g.Drive1.List(2), tree + "/cdrom");
    EXPECT_EQ(g.Drive1.List(3), "");
    EXPECT_EQ(g.Dir1.Path(), tree + "/alpha");

    // tree is already the drive holding this path, so Drive does not change and no event fires.
    g.Drive1.setDrive(tree + "/Beta");  // the drive that holds the path: no change
    EXPECT_TRUE(g.events.isEmpty());
    // Only "/" holds /usr, so the drive becomes "/" and the Change handler moves Dir1 to the root,
    // whose chain has a single entry.
    g.Drive1.setDrive("/usr");
    EXPECT_EQ(g.Drive1.Drive(), "/");
    EXPECT_EQ(g.Dir1.Path(), "/");
    EXPECT_EQ(g.Dir1.List(-1), "/");
    EXPECT_EQ(g.Dir1.List(-2), "");
    EXPECT_EQ(errorOf([&] { g.Drive1.setDrive("relative/path"); }), 68);
    EXPECT_EQ(errorOf([&] { g.Drive1.setListIndex(3); }), 380);

    // The user picks a drive that is not there: the drive changes, the directory list stays.
    g.Show();
    g.events.clear();
    // Index 2 is tree/cdrom, which does not exist: Drive changes but Dir1.setPath raises 68 inside
    // the handler.
    ft::chooseDrive(g.Drive1, 2);
    EXPECT_EQ(g.Drive1.Drive(), tree + "/cdrom");
    EXPECT_EQ(g.events, (QStringList{"drive", "dir error 68"}));
    EXPECT_EQ(g.Dir1.Path(), "/");
    auto* combo = qobject_cast<QComboBox*>(internal::widget(g.Drive1));
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentIndex(), 2);
    ft::chooseDrive(g.Drive1, 1);
    EXPECT_EQ(g.Dir1.Path(), tree);
    EXPECT_EQ(g.File1.Path(), tree);
    QDir::setCurrent(cwd);
}

TEST_F(FileControlsTest, EachLoadStartsAtTheCurrentDirectoryWithTheDesignPattern)
{
    f.Load();
    f.Dir1.setPath(tree);
    f.File1.setPattern("*.str");
    EXPECT_EQ(f.File1.Path(), tree);
    f.Unload();
    // The form reloads at the new current directory and with the design pattern, not with the
    // values set before Unload.
    ASSERT_TRUE(QDir::setCurrent(tree + "/gamma"));
    f.Load();
    EXPECT_EQ(f.Dir1.Path(), tree + "/gamma");
    EXPECT_EQ(f.File1.Path(), tree + "/gamma");
    EXPECT_EQ(f.File1.Pattern(), "*.txt");
    QDir::setCurrent(cwd);
}
