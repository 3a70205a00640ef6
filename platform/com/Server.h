#pragma once
// The in-process server model: the class factory interface, the four entry points a server library
// exports, and the helpers a library implements them with (its classes, object and lock counting,
// registration into the per-user class registry).
//
// A server library keeps one ServerModule with its classes, counts its live objects with a
// ServerObjectCount member in each object class, and exports the entry points with
//     PLATFORM_COM_EXPORT_SERVER(myModule)
// where `myModule` is a function of the library returning its ServerModule&.
#include "platform/com/Object.h"

#include <QString>
#include <QMap>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace platform::com {

inline constexpr GUID IID_IClassFactory{0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IClassFactory : IUnknown {
    static constexpr GUID IID = IID_IClassFactory;
    using Base = IUnknown;
    // A new object of the class, asked for interface `iid`. Aggregation (`outer`) is not supported
    // (CLASS_E_NOAGGREGATION). A failure of the object's creation returns DISP_E_EXCEPTION with the
    // error information set (Dispatch.h, setErrorInfo).
    virtual HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** object) = 0;
    // Keeps the server loaded (true) or lets it go again (false).
    virtual HRESULT LockServer(bool lock) = 0;
};

// One class a server serves.
struct ServerClass {
    CLSID clsid;
    QString name;        // description
    QString progId;
    bool control = false;
    std::function<ComPtr<IUnknown>()> create;   // may throw a RuntimeError
    // Further registry entries of the class (ThreadingModel, MiscStatus, ToolboxBitmap, ...).
    QMap<QString, QString> extra;
};

// The type library a server carries inside itself.
struct ServerTypeLib {
    GUID libid;
    QString name;
    uint16_t majorVersion = 1;
    uint16_t minorVersion = 0;
    uint32_t lcid = 0;
    bool control = false;
};

class ServerModule {
public:
    ServerModule(std::vector<ServerClass> classes, std::optional<ServerTypeLib> typeLib = std::nullopt);

    // Object and lock counting; the server may unload when both are zero.
    void objectCreated() { ++m_objects; }
    void objectDestroyed() { --m_objects; }
    void lock() { ++m_locks; }
    void unlock() { --m_locks; }
    long objectCount() const { return m_objects.load(); }
    long lockCount() const { return m_locks.load(); }

    // The entry points' work. `addressInLibrary` is any address inside the server library (it
    // tells which file to register).
    HRESULT getClassObject(const CLSID& clsid, const GUID& iid, void** object);
    HRESULT canUnloadNow() const { return (m_objects.load() == 0 && m_locks.load() == 0) ? S_OK : S_FALSE; }
    HRESULT registerServer(const void* addressInLibrary);
    HRESULT unregisterServer();

    const std::vector<ServerClass>& classes() const { return m_classes; }

private:
    std::vector<ServerClass> m_classes;
    std::optional<ServerTypeLib> m_typeLib;
    std::atomic<long> m_objects{0};
    std::atomic<long> m_locks{0};
};

// A member of every object class of a server: counts the object as alive while it exists.
class ServerObjectCount {
public:
    explicit ServerObjectCount(ServerModule& module) : m_module(module) { m_module.objectCreated(); }
    ~ServerObjectCount() { m_module.objectDestroyed(); }
    ServerObjectCount(const ServerObjectCount&) = delete;
    ServerObjectCount& operator=(const ServerObjectCount&) = delete;

private:
    ServerModule& m_module;
};

// The absolute path of the shared library that holds `address`; empty when it is not in one.
QString libraryPathOf(const void* address);

} // namespace platform::com

// The entry points of an in-process server library.
extern "C" {
platform::com::HRESULT DllGetClassObject(const platform::com::GUID& clsid, const platform::com::GUID& iid, void** object);
// S_OK when no object of the library is alive and no lock is held, S_FALSE otherwise.
platform::com::HRESULT DllCanUnloadNow();
platform::com::HRESULT DllRegisterServer();
platform::com::HRESULT DllUnregisterServer();
}

namespace platform::com {
using DllGetClassObjectFn = HRESULT (*)(const GUID&, const GUID&, void**);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();
} // namespace platform::com

// Defines the four entry points of a server library over its ServerModule. The address handed to
// registration is one of the library's own internal symbols, so it names this library even when
// another loaded library exports entry points of the same names.
#define PLATFORM_COM_EXPORT_SERVER(moduleFunction)                                                         \
    namespace {                                                                                            \
    const char platformComServerAnchor = 0;                                                                \
    }                                                                                                      \
    extern "C" __attribute__((visibility("default"))) platform::com::HRESULT DllGetClassObject(           \
        const platform::com::GUID& clsid, const platform::com::GUID& iid, void** object)                   \
    {                                                                                                      \
        return moduleFunction().getClassObject(clsid, iid, object);                                        \
    }                                                                                                      \
    extern "C" __attribute__((visibility("default"))) platform::com::HRESULT DllCanUnloadNow()             \
    {                                                                                                      \
        return moduleFunction().canUnloadNow();                                                            \
    }                                                                                                      \
    extern "C" __attribute__((visibility("default"))) platform::com::HRESULT DllRegisterServer()           \
    {                                                                                                      \
        return moduleFunction().registerServer(&platformComServerAnchor);                                 \
    }                                                                                                      \
    extern "C" __attribute__((visibility("default"))) platform::com::HRESULT DllUnregisterServer()         \
    {                                                                                                      \
        return moduleFunction().unregisterServer();                                                        \
    }
