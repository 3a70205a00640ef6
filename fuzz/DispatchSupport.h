#pragma once
// The control's side of the dispatch fuzz targets: the dispatch identifiers of its type information,
// the members that a host finds there.
#include "fuzz/FuzzSupport.h"
#include "platform/com/Control.h"
#include "platform/com/Dispatch.h"
#include "platform/printing/Printer.h"
#include "preview/control/PrintPreview.h"

#include <QString>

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

// What a dispatch target keeps between inputs: the scratch folder where files named without a folder
// (OutputFile, LoadTextFile, ...) land, emptied after each input, and the control's member identifiers.
struct DispatchTarget {
    QString scratch;
    std::vector<platform::com::DISPID> memberIds;
};

inline DispatchTarget& dispatchTarget()
{
    static DispatchTarget target;
    return target;
}

// The process of a dispatch target: no printer, every modal window closed at once, the scratch
// folder entered and the member identifiers read.
inline DispatchTarget& startDispatchTarget(int* argc, char*** argv)
{
    initialize();
    closeEveryModal();
    platform::printing::useNoPrinter();
    DispatchTarget& target = dispatchTarget();
    target.scratch = enterScratchFolder(argc, argv);
    target.memberIds = controlMemberIds();
    return target;
}

} // namespace fuzz
