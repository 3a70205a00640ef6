// The class registry file (any text in the registry's place): it loads, every class and ProgID it
// holds can be looked up, the text it writes reads back to the same registry, and a change through
// modify keeps what was there.
#include "fuzz/FuzzSupport.h"
#include "platform/com/Registry.h"

#include <cstdio>
#include <cstdlib>

using platform::com::ClassEntry;
using platform::com::ClassRegistry;

using fuzz::fail;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16 * 1024)
        return 0;
    const QString file = fuzz::writeTempFile(QStringLiteral("classes.reg"), fuzz::bytes(data, size));
    ClassRegistry::setPathOverride(file);
    const ClassRegistry reg = ClassRegistry::load();
    for (const ClassEntry& c : reg.classes()) {
        if (!reg.findClass(c.clsid))
            fail("a listed class is not found by its CLSID", reg.toText());
        if (!c.progId.isEmpty())
            (void)reg.clsidFromProgId(c.progId);
    }
    for (const auto& t : reg.typeLibs())
        (void)reg.findTypeLib(t.libid, t.majorVersion, t.minorVersion);

    const QString written = reg.toText();
    if (ClassRegistry::fromText(written).toText() != written)
        fail("the registry's text does not read back to the same registry", written);

    // A registration through the file keeps every other class.
    ClassEntry extra;
    extra.clsid = platform::com::GUID{0x0F0F0F0F, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
    extra.name = QStringLiteral("Fuzz class");
    extra.libraryPath = QStringLiteral("/nonexistent/libfuzz.so");
    extra.progId = QStringLiteral("Fuzz.Class");
    if (!ClassRegistry::modify([&](ClassRegistry& r) { r.registerClass(extra); }))
        return 0;
    const ClassRegistry after = ClassRegistry::load();
    for (const ClassEntry& c : reg.classes())
        if (c.clsid != extra.clsid && !after.findClass(c.clsid))
            fail("a registration lost another class", written);
    if (!after.findClass(extra.clsid))
        fail("a registration was not stored", written);
    return 0;
}
