#pragma once
// Shared by the control's tests: a control hosted in-process by a test container, and the runtime
// error number of a call.
#include "platform/com/Control.h"
#include "platform/runtime/Errors.h"
#include "preview/control/PrintPreview.h"

#include <functional>
#include <memory>

namespace controltest {

inline int errorNumberOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const platform::runtime::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

// A PrintPreview created in this process (no registry) and placed in a test container.
struct HostedControl {
    HostedControl()
        : object(platform::com::makeObject<PrintPreview>()),
          host(std::make_unique<platform::com::ControlHost>(platform::com::ComPtr<platform::com::IUnknown>(object->unknown())))
    {}
    platform::com::ComPtr<PrintPreview> object;
    std::unique_ptr<platform::com::ControlHost> host;

    PrintPreview& control() { return *object; }
    platform::com::IDispatch* dispatch() { return host->object().get(); }
};

} // namespace controltest
