// Every file the platform writes, saved again on a full disk: the save reports the failure and the
// file keeps its previous content, byte for byte.
#include "platform/com/Registry.h"
#include "platform/forms/Internal.h"
#include "platform/forms/Picture.h"
#include "platform/printing/WinIni.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/SafeSave.h"
#include "platform/runtime/Settings.h"
#include "platform/xml/DOMDocument.h"
#include "tests/support/FullDisk.h"
#include "tests/support/NodeFiles.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>

using namespace platform;

namespace {

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One writer of the system: where its file lives, and a save of the given generation (each
// generation's content differs and is longer than the file-size limit of the fallback).
struct Writer {
    const char* name;
    std::function<QString()> file;
    // Saves; false (or a runtime error) when the save failed.
    std::function<bool(int generation)> save;
};

void PrintTo(const Writer& w, std::ostream* os) { *os << w.name; }

// A file in the configuration folder on the small disk.
QString onDisk(const QString& name) { return QFileInfo(runtime::settingsFolder()).path() + QLatin1Char('/') + name; }

QString filler(int generation) { return QString(300, QLatin1Char('a' + generation)); }

class SaveOnAFullDisk : public ::testing::TestWithParam<Writer> {
protected:
    void SetUp() override
    {
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        // The per-user files all live below the configuration folder: put it on the small disk.
        qputenv("XDG_CONFIG_HOME", disk.path().toLocal8Bit());
        QDir().mkpath(QFileInfo(runtime::settingsFolder()).path());
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", m_oldConfig); }

    testenv::FullDisk disk;

private:
    QByteArray m_oldConfig;
};

TEST_P(SaveOnAFullDisk, FailsAndKeepsThePreviousFile)
{
    const Writer& w = GetParam();
    ASSERT_TRUE(w.save(1)) << w.name;
    const QString path = w.file();
    const QByteArray before = contentOf(path);
    ASSERT_FALSE(before.isEmpty()) << w.name;

    disk.fill();
    bool failed = false;
    try {
        failed = !w.save(2);
    } catch (const runtime::RuntimeError& e) {
        failed = true;
        EXPECT_EQ(e.number(), runtime::errDiskFull) << w.name;
    }
    disk.release();

    EXPECT_TRUE(failed) << w.name << " reported success on a full disk";
    EXPECT_EQ(contentOf(path), before) << w.name;
    // Nothing is left beside it.
    const QStringList left = QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden);
    for (const QString& f : left)
        EXPECT_FALSE(f.startsWith(QFileInfo(path).fileName() + QLatin1Char('.'))) << f.toStdString();

    // With room again, the next save goes through.
    EXPECT_TRUE(w.save(3)) << w.name;
    EXPECT_NE(contentOf(path), before) << w.name;
}

const Writer kWriters[] = {
    {"helper", [] { return onDisk(QStringLiteral("plain.txt")); },
     [](int g) {
         return bool(runtime::saveFileReplacing(onDisk(QStringLiteral("plain.txt")),
                                                filler(g).toUtf8()));
     }},
    {"settings", [] { return runtime::settingsFile(QStringLiteral("Kestrane Pro")); },
     [](int g) {
         runtime::SaveSetting(QStringLiteral("Kestrane Pro"), QStringLiteral("LastOpened"), QStringLiteral("0"), filler(g));
         return true;
     }},
    {"plan", [] { return onDisk(QStringLiteral("plan.fwp")); },
     [](int g) {
         xml::DOMDocument doc = xml::DOMDocument::create();
         doc.loadXML(QStringLiteral("<profile><creditors><creditor><name>%1</name></creditor></creditors></profile>").arg(filler(g)));
         doc.save(onDisk(QStringLiteral("plan.fwp")));
         return true;
     }},
    {"win.ini", [] { return printing::winIniPath(); },
     [](int g) { return printing::writeProfileValue(QStringLiteral("Tests"), QStringLiteral("Value"), filler(g)); }},
    {"class registry", [] { return com::ClassRegistry::path(); },
     [](int g) {
         return com::ClassRegistry::modify([g](com::ClassRegistry& reg) {
             com::ClassEntry e;
             e.clsid = *com::GUID::fromString(u"{1CC6D207-061F-11D3-847E-0080C7951E9F}");
             e.name = filler(g);
             e.libraryPath = QStringLiteral("/opt/lib.so");
             reg.registerClass(e);
         });
     }},
    {"bitmap", [] { return onDisk(QStringLiteral("page.bmp")); },
     [](int g) {
         QImage image(40, 40, QImage::Format_RGB32);
         image.fill(QColor::fromRgb(10 * g, 0, 0));
         forms::SavePicture(forms::internal::makePicture(image),
                            onDisk(QStringLiteral("page.bmp")));
         return true;
     }},
};

INSTANTIATE_TEST_SUITE_P(EveryWriter, SaveOnAFullDisk, ::testing::ValuesIn(kWriters),
                         [](const ::testing::TestParamInfo<Writer>& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

// A name that stands for a named pipe or a device is no file to replace: every writer refuses it with
// the error for a file that cannot be written, and the node stays what it was (the rename of a save
// would otherwise put a regular file in its place; /dev/null itself, with the rights to do so).
TEST(SaveOverANode, EveryWriterRefusesItAndLeavesTheNode)
{
    for (const Writer& w : kWriters) {
        for (const testenv::NodeFile& node : testenv::kNodeFiles) {
            const QString path = w.file();
            QDir().mkpath(QFileInfo(path).path());
            QFile::remove(path);
            if (!node.make(path)) {
                // Only a named pipe can be made by anyone; device nodes need the rights to make them.
                EXPECT_NE(node.type, mode_t(S_IFIFO)) << "cannot make a named pipe here";
                continue;
            }
            bool failed = false;
            try {
                failed = !w.save(1);
            } catch (const runtime::RuntimeError& e) {
                failed = true;
                EXPECT_EQ(e.number(), runtime::errPathFileAccess) << w.name << ", " << node.kind;
            }
            EXPECT_TRUE(failed) << w.name << " reported success over a " << node.kind;
            EXPECT_TRUE(testenv::isStill(path, node.type)) << w.name << " replaced a " << node.kind;
            QFile::remove(path);
        }
        // A regular file there again is written as before.
        EXPECT_TRUE(w.save(2)) << w.name;
    }
    // The helper's answer says which error it is.
    const QString pipe = onDisk(QStringLiteral("pipe"));
    ASSERT_TRUE(testenv::makeFifo(pipe));
    EXPECT_EQ(runtime::saveFileReplacing(pipe, "x").error, runtime::errPathFileAccess);
}

// Content of several megabytes, which goes to the disk in parts while it is written, arrives whole
// and in order: given at once, written through the device in uneven pieces, or through writeAll.
TEST(SafeSave, LargeContentArrivesWhole)
{
    const QString path = testenv::makeTempSubdir(QStringLiteral("safesave-large")) + QStringLiteral("/big.bin");
    QByteArray bytes(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919) >> 8);
    constexpr qsizetype kPiece = 70001;

    ASSERT_TRUE(runtime::saveFileReplacing(path, bytes));
    EXPECT_TRUE(contentOf(path) == bytes);

    bytes[0] = 'a';
    ASSERT_TRUE(runtime::saveFileReplacing(path, [&](QFileDevice& file) {
        for (qsizetype at = 0; at < bytes.size(); at += kPiece) {
            const qsizetype n = std::min(kPiece, bytes.size() - at);
            if (file.write(bytes.constData() + at, n) != n)
                return ENOSPC;
        }
        return 0;
    }));
    EXPECT_TRUE(contentOf(path) == bytes);

    bytes[1] = 'b';
    ASSERT_TRUE(runtime::saveFileReplacing(path, [&](QFileDevice& file) {
        for (qsizetype at = 0; at < bytes.size(); at += kPiece)
            if (const int code = runtime::writeAll(file, bytes.constData() + at, std::min(kPiece, bytes.size() - at)))
                return code;
        return 0;
    }));
    EXPECT_TRUE(contentOf(path) == bytes);
}

TEST(SafeSave, MissingFolderAndReadOnlyFolderAreReportedAndNothingIsWritten)
{
    const QString root = testenv::makeTempSubdir(QStringLiteral("safesave"));
    const runtime::SaveResult missing = runtime::saveFileReplacing(root + QStringLiteral("/no/such/file"), "x");
    EXPECT_EQ(missing.error, runtime::errPathNotFound);

    if (geteuid() != 0) {
        QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const runtime::SaveResult denied = runtime::saveFileReplacing(root + QStringLiteral("/file"), "x");
        EXPECT_FALSE(denied);
        QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(QFile::exists(root + QStringLiteral("/file")));
    }
    EXPECT_TRUE(runtime::saveFileReplacing(root + QStringLiteral("/file"), "content"));
    EXPECT_EQ(contentOf(root + QStringLiteral("/file")), "content");
}

} // namespace
