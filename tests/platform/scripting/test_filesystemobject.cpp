#include "platform/runtime/Errors.h"
#include "platform/scripting/FileSystemObject.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace platform::scripting;
using platform::runtime::RuntimeError;

namespace {

void touch(const QString& path, const QByteArray& bytes = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

int errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}

} // namespace

TEST(FileSystemObject, ListsAndDeletesFilesOfAFolder)
{
    const QString dir = testenv::makeTempSubdir("fso");
    touch(dir + "/fw1a.tmp", "abc");
    touch(dir + "/FW1B.TMP");
    touch(dir + "/plan.kst");
    testenv::makeTempSubdir("fso/sub");
    FileSystemObject fso;

    const Folder folder = fso.GetFolder(dir + "/");
    EXPECT_EQ(folder.Path(), dir);
    EXPECT_EQ(folder.Name(), "fso");
    const QList<File> files = folder.Files();
    ASSERT_EQ(files.size(), 3); // the sub-folder is no file
    EXPECT_EQ(files[0].Name, "fw1a.tmp");
    EXPECT_EQ(files[1].Name, "FW1B.TMP");
    EXPECT_EQ(files[0].Path, dir + "/fw1a.tmp");
    EXPECT_EQ(files[0].Size, 3);
    ASSERT_EQ(folder.SubFolders().size(), 1);

    EXPECT_TRUE(fso.FileExists(dir + "/plan.kst"));
    EXPECT_FALSE(fso.FileExists(dir + "/PLAN.KST")); // names keep their case
    EXPECT_FALSE(fso.FileExists(dir));
    EXPECT_TRUE(fso.FolderExists(dir));
    EXPECT_FALSE(fso.FolderExists(dir + "/plan.kst"));

    fso.DeleteFile(dir + "/fw1a.tmp");
    EXPECT_FALSE(QFileInfo::exists(dir + "/fw1a.tmp"));
    EXPECT_TRUE(QFileInfo::exists(dir + "/FW1B.TMP"));
    EXPECT_EQ(errorOf([&] { fso.DeleteFile(dir + "/fw1a.tmp"); }), platform::runtime::errFileNotFound);
    EXPECT_EQ(errorOf([&] { fso.DeleteFile(dir + "/sub"); }), platform::runtime::errFileNotFound);
    EXPECT_EQ(errorOf([&] { fso.GetFolder(dir + "/none"); }), platform::runtime::errPathNotFound);

    // Wildcards in the name; a read-only file needs force.
    touch(dir + "/a1.tmp");
    touch(dir + "/a2.tmp");
    QFile::setPermissions(dir + "/a2.tmp", QFileDevice::ReadOwner);
    if (!QFileInfo(dir + "/a2.tmp").isWritable()) {
        EXPECT_EQ(errorOf([&] { fso.DeleteFile(dir + "/a2.tmp"); }), platform::runtime::errPermissionDenied);
    }
    fso.DeleteFile(dir + "/a?.tmp", true);
    EXPECT_FALSE(QFileInfo::exists(dir + "/a1.tmp"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/a2.tmp"));
    EXPECT_EQ(errorOf([&] { fso.DeleteFile(dir + "/*.none"); }), platform::runtime::errFileNotFound);
}

TEST(FileSystemObject, PathHelpers)
{
    FileSystemObject fso;
    struct Case { const char* path; const char* name; const char* parent; const char* base; const char* ext; };
    const Case cases[] = {
        {"/a/b/c.txt", "c.txt", "/a/b", "c", "txt"},
        {"/a/b/", "b", "/a", "b", ""},
        {"/a/b.tar.gz", "b.tar.gz", "/a", "b.tar", "gz"},
        {"c.txt", "c.txt", "", "c", "txt"},
        {"/top", "top", "/", "top", ""},
        {"/", "", "", "", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fso.GetFileName(c.path), c.name) << c.path;
        EXPECT_EQ(fso.GetParentFolderName(c.path), c.parent) << c.path;
        EXPECT_EQ(fso.GetBaseName(c.path), c.base) << c.path;
        EXPECT_EQ(fso.GetExtensionName(c.path), c.ext) << c.path;
    }
    EXPECT_EQ(fso.BuildPath("/a", "b.txt"), "/a/b.txt");
    EXPECT_EQ(fso.BuildPath("/a/", "/b.txt"), "/a/b.txt");
    EXPECT_EQ(fso.BuildPath("/", "b"), "/b");
    EXPECT_EQ(fso.BuildPath("", "b"), "b");
    const QString temp = fso.GetTempName();
    EXPECT_TRUE(QRegularExpression("^rad[0-9A-F]{5}\\.tmp$").match(temp).hasMatch()) << temp.toStdString();
}
