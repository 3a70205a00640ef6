// The test server library: serves the Gadget control through the in-process server entry points.
#include "tests/platform/com/testserver/Gadget.h"

namespace {

platform::com::ServerModule& serverModule();

platform::com::ServerModule& serverModule()
{
    using namespace platform::com;
    static ServerModule module(
        {ServerClass{gadget::kClsid, QStringLiteral("Gadget Control"), gadget::kProgId, true,
                     [] { return ComPtr<IUnknown>(makeObject<gadget::Gadget>(&serverModule())->unknown()); },
                     {{QStringLiteral("ThreadingModel"), QStringLiteral("Apartment")}}}},
        ServerTypeLib{gadget::kLibId, QStringLiteral("TestServer"), 1, 2, 0x409, true});
    return module;
}

} // namespace

PLATFORM_COM_EXPORT_SERVER(serverModule)
