// A host that knows only the control's ProgID: it registers the library the way the registration
// command does, creates the control through the class registry and dlopen, drives a document late-bound
// and ends it into a structured file.
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Control.h"
#include "platform/com/CreateObject.h"
#include "platform/com/Registry.h"
#include "platform/com/Server.h"
#include "platform/printing/Printer.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <dlfcn.h>
#include <gtest/gtest.h>

using namespace platform::com;
using platform::runtime::Variant;

namespace {

const QString kProgId = QStringLiteral("Vellumark.PrintPreview");
const GUID kClsid = *GUID::fromString(u"{1CC6D207-061F-11D3-847E-0080C7951E9F}");
const GUID kLibId = *GUID::fromString(u"{1CC6D203-061F-11D3-847E-0080C7951E9F}");
const GUID kEvents = *GUID::fromString(u"{1CC6D255-061F-11D3-847E-0080C7951E9F}");

// Loads the library and calls one of its entry points, as the registration command does.
HRESULT callEntry(const char* name)
{
    void* h = dlopen(PREVIEW_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!h)
        return E_FAIL;
    auto fn = reinterpret_cast<DllRegisterServerFn>(dlsym(h, name));
    const HRESULT hr = fn ? fn() : E_FAIL;
    dlclose(h);
    return hr;
}

HRESULT canUnloadNow()
{
    void* h = dlopen(PREVIEW_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    auto fn = h ? reinterpret_cast<DllCanUnloadNowFn>(dlsym(h, "DllCanUnloadNow")) : nullptr;
    const HRESULT hr = fn ? fn() : E_FAIL;
    if (h)
        dlclose(h);
    return hr;
}

class ProgIdHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::printing::useNoPrinter();
        ASSERT_EQ(callEntry("DllRegisterServer"), S_OK);
    }
};

int16_t i2At(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<int16_t>(bytes.constData() + offset);
}
float r4At(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<float>(bytes.constData() + offset);
}

} // namespace

TEST_F(ProgIdHost, RegistrationWritesTheClassProgIdControlMarkAndTypeLibrary)
{
    const ClassRegistry reg = ClassRegistry::load();
    const auto cls = reg.findClass(kClsid);
    ASSERT_TRUE(cls);
    EXPECT_EQ(QFileInfo(cls->libraryPath).canonicalFilePath(), QFileInfo(QStringLiteral(PREVIEW_LIBRARY_PATH)).canonicalFilePath());
    EXPECT_EQ(cls->progId, kProgId);
    EXPECT_TRUE(cls->control);
    EXPECT_EQ(cls->typeLib, kLibId);
    EXPECT_EQ(cls->version, QStringLiteral("2.0"));
    EXPECT_EQ(reg.clsidFromProgId(QStringLiteral("vellumark.printpreview")), kClsid);
    const auto lib = reg.findTypeLib(kLibId, 2, 0);
    ASSERT_TRUE(lib);
    EXPECT_EQ(lib->name, QStringLiteral("Vellumark"));
    EXPECT_EQ(lib->lcid, 0x409u);
    EXPECT_TRUE(lib->control);

    ASSERT_EQ(callEntry("DllUnregisterServer"), S_OK);
    EXPECT_FALSE(ClassRegistry::load().findClass(kClsid));
    EXPECT_FALSE(ClassRegistry::load().clsidFromProgId(kProgId));
}

TEST_F(ProgIdHost, RecordsADocumentLateBoundAndEndsItIntoAStructuredFile)
{
    const QString file = testenv::makeTempSubdir(QStringLiteral("host")) + QStringLiteral("/doc.str");
    {
        ControlHost host(kProgId);
        host.initNew();
        const ComPtr<IDispatch>& pp = host.object();
        EXPECT_EQ(canUnloadNow(), S_FALSE);

        // Bound by name once, then called by identifier as the planner does.
        const DISPID idCurrentX = dispIdOfName(pp.get(), QStringLiteral("CurrentX"));
        const DISPID idCurrentY = dispIdOfName(pp.get(), QStringLiteral("currenty"));
        const DISPID idFontSize = dispIdOfName(pp.get(), QStringLiteral("FontSize"));
        const DISPID idPreview = dispIdOfName(pp.get(), QStringLiteral("Preview"));
        EXPECT_EQ(idCurrentX, 0x6803003C);
        EXPECT_EQ(idCurrentY, 0x6803003B);
        EXPECT_EQ(idFontSize, 0x68030036);
        EXPECT_EQ(idPreview, 0x60030048);

        CallByName(pp, QStringLiteral("FontName"), vbLet, QStringLiteral("Arial"));
        callByDispId(pp, idFontSize, vbLet, 12.0f);
        callByDispId(pp, idCurrentX, vbLet, int16_t(1440));
        callByDispId(pp, idCurrentY, vbLet, int16_t(720));
        callByDispId(pp, idPreview, vbMethod, QStringLiteral("Hello"));
        callByDispId(pp, 0x60030045, vbMethod, int16_t(100), int16_t(200), int16_t(3000), int16_t(200),
                     int32_t(0xFF), int16_t(1));   // TraceLine: a red box
        callByDispId(pp, 0x60030044, vbMethod);    // NewPages
        callByDispId(pp, idCurrentX, vbLet, int16_t(500));
        callByDispId(pp, idCurrentY, vbLet, int16_t(600));
        CallByName(pp, QStringLiteral("Preview"), vbMethod, QStringLiteral("Page two"));
        EXPECT_EQ(CallByName(pp, QStringLiteral("TotalPages"), vbGet).toLong(), 2);
        EXPECT_EQ(CallByName(pp, QStringLiteral("Count"), vbMethod).toLong(), 3);

        CallByName(pp, QStringLiteral("OutputFile"), vbLet, file);
        CallByName(pp, QStringLiteral("Output"), vbLet, int32_t(2));   // PREVIEW_STRUCTURED
        callByDispId(pp, 0x60030043, vbMethod);                          // EndDocument
        // The structured output ends the document.
        EXPECT_EQ(CallByName(pp, QStringLiteral("Count"), vbMethod).toLong(), 0);
    }
    EXPECT_EQ(canUnloadNow(), S_OK);

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_EQ(bytes.size(), 3 * 218);
    auto text = [&](int record, int offset, int width) {
        return QString::fromLatin1(bytes.mid(record * 218 + offset, width));
    };

    // Record 0: the text at (1440, 720) on page 0, Arial 12.
    EXPECT_EQ(i2At(bytes, 0), 1440);
    EXPECT_EQ(i2At(bytes, 2), 720);
    EXPECT_EQ(text(0, 4, 20), QStringLiteral("Arial").leftJustified(20));
    EXPECT_EQ(r4At(bytes, 24), 12.0f);
    EXPECT_EQ(i2At(bytes, 54), 0);   // page
    EXPECT_EQ(i2At(bytes, 56), 0);   // index in the page
    EXPECT_EQ(text(0, 58, 132), QStringLiteral("Hello").leftJustified(132));
    EXPECT_EQ(text(0, 190, 10), QString(10, u' '));

    // Record 1: the box, second of page 0.
    const int r1 = 218;
    EXPECT_EQ(text(1, 190, 10), QStringLiteral("LINE").leftJustified(10));
    EXPECT_EQ(qFromLittleEndian<int32_t>(bytes.constData() + r1 + 40), 0xFF);
    EXPECT_EQ(i2At(bytes, r1 + 56), 1);
    EXPECT_EQ(i2At(bytes, r1 + 200), 100);
    EXPECT_EQ(i2At(bytes, r1 + 202), 200);
    EXPECT_EQ(i2At(bytes, r1 + 204), 3000);
    EXPECT_EQ(i2At(bytes, r1 + 206), 200);
    EXPECT_EQ(r4At(bytes, r1 + 208), 1.0f);

    // Record 2: the text of page 1, at the pen set after the new page.
    const int r2 = 2 * 218;
    EXPECT_EQ(i2At(bytes, r2 + 0), 500);
    EXPECT_EQ(i2At(bytes, r2 + 2), 600);
    EXPECT_EQ(i2At(bytes, r2 + 54), 1);
    EXPECT_EQ(i2At(bytes, r2 + 56), 0);
    EXPECT_EQ(text(2, 58, 132), QStringLiteral("Page two").leftJustified(132));
}

TEST_F(ProgIdHost, ReceivesCustomButtonThroughTheEventInterface)
{
    ControlHost host(kProgId);
    host.initNew();
    auto sink = makeObject<EventSink>();
    int raised = 0;
    sink->on(1, [&](std::vector<Variant>& args) {
        EXPECT_TRUE(args.empty());
        ++raised;
    });
    host.connectEvents(kEvents, sink);
    CallByName(host.object(), QStringLiteral("GenerateCustomButton"), vbMethod);
    EXPECT_EQ(raised, 1);
}
