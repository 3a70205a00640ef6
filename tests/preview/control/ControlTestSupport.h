#pragma once
// Shared by the control's tests: a control hosted in-process by a test container, and the runtime
// error number of a call.
#include "platform/com/Control.h"
#include "platform/runtime/Errors.h"
#include "preview/control/PrintPreview.h"
#include "preview/control/Vellumark.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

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

// An interface language as a host chooses it: its name and the control's member that switches to it.
struct InterfaceLanguage {
    const char* name;
    platform::com::DISPID member;
};

inline void PrintTo(const InterfaceLanguage& language, std::ostream* os) { *os << language.name; }

// The name of a test run for each language.
inline std::string languageTestName(const ::testing::TestParamInfo<InterfaceLanguage>& info) { return info.param.name; }

inline const InterfaceLanguage kInterfaceLanguages[] = {
    {"English", Vellumark::idSetLanguageEnglish},     {"French", Vellumark::idSetLanguageFrench},
    {"Spanish", Vellumark::idSetLanguageSpanish},     {"German", Vellumark::idSetLanguageGerman},
    {"Dutch", Vellumark::idSetLanguageDutch},         {"Italian", Vellumark::idSetLanguageItalian},
    {"Danish", Vellumark::idSetLanguageDanish},       {"Portuguese", Vellumark::idSetLanguagePortuguese},
    {"Hungarian", Vellumark::idSetLanguageHungarian}, {"Turkish", Vellumark::idSetLanguageTurkish},
};

} // namespace controltest
