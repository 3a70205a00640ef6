#pragma once
// Shared by the COM layer's tests: registering the test server library the way the registration
// command does (load it, call its DllRegisterServer, unload it).
#include "platform/com/Server.h"

#include <QString>
#include <dlfcn.h>

namespace comtest {

inline QString serverPath()
{
#ifdef TEST_COM_SERVER_PATH
    return QStringLiteral(TEST_COM_SERVER_PATH);
#else
    return {};
#endif
}

// Calls an entry point of the test server; returns its result, or E_FAIL when it cannot be loaded.
inline platform::com::HRESULT callServerEntry(const char* name)
{
    void* h = dlopen(serverPath().toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h)
        return platform::com::E_FAIL;
    auto fn = reinterpret_cast<platform::com::DllRegisterServerFn>(dlsym(h, name));
    const platform::com::HRESULT hr = fn ? fn() : platform::com::E_FAIL;
    dlclose(h);
    return hr;
}

// Whether the test server is in the process at all (not only in the COM layer's table).
inline bool serverInProcess()
{
    void* h = dlopen(serverPath().toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!h)
        return false;
    dlclose(h);
    return true;
}

} // namespace comtest
