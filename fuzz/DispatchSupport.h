#pragma once
// The control's side of the dispatch fuzz targets: the dispatch identifiers of its type information,
// the members that a host finds there.
#include "platform/com/Control.h"
#include "platform/com/Dispatch.h"
#include "preview/control/PrintPreview.h"

#include <cstdlib>
#include <vector>

namespace fuzz {

// Read once from a control made for the purpose; an empty table ends the run (no target can work).
inline std::vector<platform::com::DISPID> controlMemberIds()
{
    using namespace platform::com;
    std::vector<DISPID> ids;
    ComPtr<PrintPreview> object = makeObject<PrintPreview>();
    ControlHost host{ComPtr<IUnknown>(object->unknown())};
    ITypeInfo* info = nullptr;
    if (SUCCEEDED(host.object()->GetTypeInfo(0, 0, &info)) && info) {
        for (const MemberDesc& m : info->interfaceDesc().members)
            ids.push_back(m.id);
        info->Release();
    }
    if (ids.empty())
        std::abort();
    return ids;
}

} // namespace fuzz
