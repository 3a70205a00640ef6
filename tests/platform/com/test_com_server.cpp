#include "platform/com/ConnectionPoint.h"
#include "platform/com/CreateObject.h"
#include "platform/com/Registry.h"
#include "tests/platform/com/ComTestSupport.h"
#include "tests/platform/com/testserver/Gadget.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/mount.h>

using namespace platform::com;
using platform::runtime::RuntimeError;
using platform::runtime::Variant;

namespace {

int errorNumberOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}

class ComServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (comtest::serverPath().isEmpty())
            GTEST_SKIP() << "the test server library is not built";
        ASSERT_EQ(comtest::callServerEntry("DllRegisterServer"), S_OK);
    }
};

} // namespace

TEST_F(ComServer, RegistrationWritesTheClassItsProgIdAndTheTypeLibrary)
{
    EXPECT_EQ(ClassRegistry::path(), testenv::configDir() + QStringLiteral("/kestrane/classes.reg"));
    EXPECT_TRUE(QFileInfo::exists(ClassRegistry::path()));

    const ClassRegistry reg = ClassRegistry::load();
    const auto cls = reg.findClass(gadget::kClsid);
    ASSERT_TRUE(cls);
    EXPECT_EQ(cls->libraryPath, QFileInfo(comtest::serverPath()).absoluteFilePath());
    EXPECT_EQ(cls->progId, gadget::kProgId);
    EXPECT_TRUE(cls->control);
    EXPECT_EQ(cls->typeLib, gadget::kLibId);
    EXPECT_EQ(cls->version, QStringLiteral("1.2"));
    EXPECT_EQ(cls->extra.value(QStringLiteral("ThreadingModel")), QStringLiteral("Apartment"));
    EXPECT_EQ(reg.clsidFromProgId(QStringLiteral("testserver.GADGET")), gadget::kClsid);
    const auto lib = reg.findTypeLib(gadget::kLibId, 1, 2);
    ASSERT_TRUE(lib);
    EXPECT_EQ(lib->name, QStringLiteral("TestServer"));
    EXPECT_EQ(lib->lcid, 0x409u);
    EXPECT_EQ(lib->libraryPath, cls->libraryPath);

    ASSERT_EQ(comtest::callServerEntry("DllUnregisterServer"), S_OK);
    const ClassRegistry after = ClassRegistry::load();
    EXPECT_FALSE(after.findClass(gadget::kClsid));
    EXPECT_FALSE(after.clsidFromProgId(gadget::kProgId));
    EXPECT_FALSE(after.findTypeLib(gadget::kLibId, 1, 2));
    EXPECT_EQ(errorNumberOf([] { CreateObject(gadget::kProgId); }), 429);
}

// A registration that cannot write the registry says what happened: the disk is full, or it is
// read-only. The registry file stays as it was.
TEST_F(ComServer, RegistrationOnAFullOrReadOnlyDiskSaysWhatHappened)
{
    testenv::FullDisk disk;
    const QString file = disk.path() + QStringLiteral("/classes.reg");
    struct Registry {
        explicit Registry(const QString& f) { ClassRegistry::setPathOverride(f); }
        ~Registry() { ClassRegistry::setPathOverride(QString()); }
    } onDisk(file);
    ASSERT_EQ(comtest::callServerEntry("DllRegisterServer"), S_OK);
    const auto content = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = content();
    ASSERT_GT(before.size(), testenv::FullDisk::kLimitBytes);

    constexpr HRESULT diskFull = hresult(0x80070070);     // ERROR_DISK_FULL
    constexpr HRESULT writeProtect = hresult(0x80070013); // ERROR_WRITE_PROTECT
    disk.fill();
    EXPECT_EQ(comtest::callServerEntry("DllUnregisterServer"), diskFull);
    EXPECT_EQ(comtest::callServerEntry("DllRegisterServer"), diskFull);
    disk.release();
    EXPECT_EQ(content(), before);

    if (disk.mounted()) {
        const QByteArray where = QFile::encodeName(disk.path());
        ASSERT_EQ(mount("tmpfs", where.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
        const HRESULT readOnly = comtest::callServerEntry("DllUnregisterServer");
        mount("tmpfs", where.constData(), "tmpfs", MS_REMOUNT, nullptr);
        EXPECT_EQ(readOnly, writeProtect);
        EXPECT_EQ(content(), before);
    }
    EXPECT_EQ(comtest::callServerEntry("DllUnregisterServer"), S_OK);
}

TEST(ComRegistry, TheTextFormKeepsEveryEntry)
{
    ClassRegistry reg;
    ClassEntry c;
    c.clsid = *GUID::fromString(u"{1CC6D207-061F-11D3-847E-0080C7951E9F}");
    c.name = QStringLiteral("Odd \\ name\nwith a break");
    c.libraryPath = QStringLiteral("/opt/with space/lib.so");
    c.progId = QStringLiteral("Some.Thing");
    c.control = true;
    c.extra.insert(QStringLiteral("MiscStatus"), QStringLiteral("132497"));
    reg.registerClass(c);
    const ClassRegistry back = ClassRegistry::fromText(reg.toText());
    const auto got = back.findClass(c.clsid);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->name, c.name);
    EXPECT_EQ(got->libraryPath, c.libraryPath);
    EXPECT_TRUE(got->control);
    EXPECT_TRUE(got->typeLib.isNull());
    EXPECT_EQ(got->extra, c.extra);
    EXPECT_EQ(back.clsidFromProgId(QStringLiteral("some.thing")), c.clsid);
}

TEST_F(ComServer, CreateObjectLoadsTheRegisteredLibraryByProgIdOrClsid)
{
    ComPtr<IDispatch> byProgId = CreateObject(gadget::kProgId);
    ASSERT_TRUE(byProgId);
    EXPECT_TRUE(isServerLibraryLoaded(comtest::serverPath()));
    EXPECT_EQ(CallByName(byProgId, QStringLiteral("Add"), vbMethod, 1).toLong(), 6);
    EXPECT_EQ(platform::runtime::TypeName(Variant(byProgId)), QStringLiteral("Gadget"));

    ComPtr<IDispatch> byClsid = CreateObject(gadget::kClsid.toString());
    ASSERT_TRUE(byClsid);
    EXPECT_NE(identityOf(byProgId.get()), identityOf(byClsid.get()));
    // An error raised inside the library reaches the host with its number, source and text.
    try {
        callByDispId(byClsid, gadget::idFail, vbMethod);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 380);
        EXPECT_EQ(e.source(), QStringLiteral("Gadget.Fail"));
        EXPECT_EQ(e.description(), QStringLiteral("Bad value"));
    }
}

TEST_F(ComServer, UnknownClassesAndLibrariesThatDoNotLoadGiveError429)
{
    EXPECT_EQ(errorNumberOf([] { CreateObject(QStringLiteral("No.Such")); }), 429);
    EXPECT_EQ(errorNumberOf([] { CreateObject(QStringLiteral("{00000000-1111-2222-3333-444444444444}")); }), 429);
    EXPECT_EQ(errorNumberOf([] { CreateObject(QStringLiteral("{not a guid}")); }), 429);

    const GUID missing = *GUID::fromString(u"{5E4D3C2B-1A09-4876-9543-210FEDCBA987}");
    ASSERT_TRUE(ClassRegistry::modify([&](ClassRegistry& reg) {
        ClassEntry e;
        e.clsid = missing;
        e.progId = QStringLiteral("Gone.Away");
        e.libraryPath = testenv::tempDir() + QStringLiteral("/missing.so");
        reg.registerClass(e);
    }));
    EXPECT_EQ(errorNumberOf([] { CreateObject(QStringLiteral("Gone.Away")); }), 429);
    // The class registered beside it is still there.
    EXPECT_TRUE(CreateObject(gadget::kProgId));
}

TEST_F(ComServer, TheLibraryUnloadsOnlyWhenNoObjectIsAliveAndNoLockIsHeld)
{
    ComPtr<IDispatch> obj = CreateObject(gadget::kProgId);
    ASSERT_TRUE(obj);
    void* handle = dlopen(comtest::serverPath().toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_TRUE(handle);
    auto canUnload = reinterpret_cast<DllCanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"));
    ASSERT_TRUE(canUnload);
    EXPECT_EQ(canUnload(), S_FALSE);
    CoFreeUnusedLibraries();
    EXPECT_TRUE(isServerLibraryLoaded(comtest::serverPath()));
    EXPECT_EQ(CallByName(obj, QStringLiteral("Add"), vbMethod, 2).toLong(), 7);

    obj.reset();
    EXPECT_EQ(canUnload(), S_OK);

    // A class object and a lock keep it as well.
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(gadget::kClsid, IID_IClassFactory, factory.putVoid()), S_OK);
    EXPECT_EQ(canUnload(), S_FALSE);
    factory->LockServer(true);
    factory.reset();
    EXPECT_EQ(canUnload(), S_FALSE);
    ASSERT_EQ(CoGetClassObject(gadget::kClsid, IID_IClassFactory, factory.putVoid()), S_OK);
    factory->LockServer(false);
    factory.reset();
    EXPECT_EQ(canUnload(), S_OK);

    dlclose(handle);   // the test's own reference
    CoFreeUnusedLibraries();
    EXPECT_FALSE(isServerLibraryLoaded(comtest::serverPath()));
    EXPECT_FALSE(comtest::serverInProcess());

    // Loaded again on the next creation.
    EXPECT_EQ(CallByName(CreateObject(gadget::kProgId), QStringLiteral("Add"), vbMethod, 3).toLong(), 8);
}

TEST_F(ComServer, EventsReachEveryConnectedSink)
{
    ComPtr<IDispatch> obj = CreateObject(gadget::kProgId);
    int first = 0, second = 0;
    ComPtr<EventSink> a = makeObject<EventSink>();
    ComPtr<EventSink> b = makeObject<EventSink>();
    a->on(gadget::idPinged, [&](std::vector<Variant>&) { ++first; });
    b->on(gadget::idPinged, [&](std::vector<Variant>&) { ++second; });

    const uint32_t ca = connectEvents(obj.get(), gadget::kEventIid, a.get());
    const uint32_t cb = connectEvents(obj.get(), gadget::kEventIid, b.get());
    EXPECT_EQ(CallByName(obj, QStringLiteral("Ping"), vbMethod).toLong(), 2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    disconnectEvents(obj.get(), gadget::kEventIid, ca);
    EXPECT_EQ(CallByName(obj, QStringLiteral("Ping"), vbMethod).toLong(), 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    disconnectEvents(obj.get(), gadget::kEventIid, cb);

    // Another event interface, and a cookie that is not connected.
    EXPECT_EQ(errorNumberOf([&] { connectEvents(obj.get(), gadget::kIid, a.get()); }), 459);
    EXPECT_NE(errorNumberOf([&] { disconnectEvents(obj.get(), gadget::kEventIid, cb); }), 0);
}
