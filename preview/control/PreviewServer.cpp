// The library as an in-process server: the class factory of PrintPreview, registration of the
// class, its ProgID, its control marking and the type library, and unloading only while no control
// is alive.
#include "platform/com/Server.h"
#include "preview/control/PrintPreview.h"
#include "preview/control/Vellumark.h"

using namespace platform::com;

ServerModule& previewServerModule()
{
    static ServerModule module(
        {ServerClass{Vellumark::CLSID_PrintPreview, QStringLiteral("PrintPreview Control"), Vellumark::kProgId, true,
                     [] { return ComPtr<IUnknown>(makeObject<PrintPreview>()->unknown()); },
                     {{QStringLiteral("ThreadingModel"), QStringLiteral("Apartment")}}}},
        ServerTypeLib{Vellumark::LIBID_Vellumark, Vellumark::kLibraryName, Vellumark::kMajorVersion,
                      Vellumark::kMinorVersion, Vellumark::kLocale, true});
    return module;
}

PLATFORM_COM_EXPORT_SERVER(previewServerModule)
