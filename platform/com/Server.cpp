#include "platform/com/Server.h"

#include "platform/com/Dispatch.h"
#include "platform/com/Registry.h"
#include "platform/runtime/SafeSave.h"

#include <QFileInfo>

#include <cerrno>
#include <dlfcn.h>

namespace platform::com {

namespace {

// The result code of a registration whose registry file could not be written: the system's error
// as the Win32 error that says the same, so that the caller learns what happened.
HRESULT registryFailure(const runtime::SaveResult& why)
{
    constexpr auto fromWin32 = [](uint32_t code) { return hresult(0x80070000u | code); };
    switch (why.systemError) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return fromWin32(112); // ERROR_DISK_FULL
    case EROFS:
        return fromWin32(19); // ERROR_WRITE_PROTECT
    case ENOENT:
    case ENOTDIR:
        return fromWin32(3); // ERROR_PATH_NOT_FOUND
    case EWOULDBLOCK:
        return fromWin32(32); // ERROR_SHARING_VIOLATION: another program holds the registry
    case EACCES:
    case EPERM:
    case EISDIR:
    case 0: // the name stands for something that is not a file
        return E_ACCESSDENIED;
    default:
        return fromWin32(29); // ERROR_WRITE_FAULT
    }
}

// The class object of one class. While it exists it holds a lock on its server, so the library it
// points into stays loaded for as long as a host keeps it.
class ClassFactory final : public ComObject<IClassFactory> {
public:
    ClassFactory(ServerModule& module, const ServerClass& cls) : m_module(module), m_class(cls) { m_module.lock(); }

    HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        ComPtr<IUnknown> created;
        const HRESULT hr = resultOfCall([&] { created = m_class.create(); });
        if (FAILED(hr))
            return hr;
        if (!created)
            return E_OUTOFMEMORY;
        return created->QueryInterface(iid, object);
    }
    HRESULT LockServer(bool lock) override
    {
        if (lock)
            m_module.lock();
        else
            m_module.unlock();
        return S_OK;
    }

private:
    ~ClassFactory() override { m_module.unlock(); }
    ServerModule& m_module;
    const ServerClass& m_class;
};

} // namespace

ServerModule::ServerModule(std::vector<ServerClass> classes, std::optional<ServerTypeLib> typeLib)
    : m_classes(std::move(classes)), m_typeLib(std::move(typeLib))
{}

HRESULT ServerModule::getClassObject(const CLSID& clsid, const GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    for (const ServerClass& c : m_classes) {
        if (c.clsid == clsid) {
            ComPtr<ClassFactory> factory = makeObject<ClassFactory>(*this, c);
            return factory->QueryInterface(iid, object);
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ServerModule::registerServer(const void* addressInLibrary)
{
    const QString path = libraryPathOf(addressInLibrary);
    if (path.isEmpty())
        return E_UNEXPECTED;
    runtime::SaveResult failure;
    const bool ok = ClassRegistry::modify([&](ClassRegistry& reg) {
        for (const ServerClass& c : m_classes) {
            ClassEntry e;
            e.clsid = c.clsid;
            e.name = c.name;
            e.libraryPath = path;
            e.progId = c.progId;
            e.control = c.control;
            e.extra = c.extra;
            if (m_typeLib) {
                e.typeLib = m_typeLib->libid;
                e.version = QStringLiteral("%1.%2").arg(m_typeLib->majorVersion).arg(m_typeLib->minorVersion);
            }
            reg.registerClass(e);
        }
        if (m_typeLib) {
            TypeLibEntry t;
            t.libid = m_typeLib->libid;
            t.majorVersion = m_typeLib->majorVersion;
            t.minorVersion = m_typeLib->minorVersion;
            t.name = m_typeLib->name;
            t.lcid = m_typeLib->lcid;
            t.control = m_typeLib->control;
            t.libraryPath = path;
            reg.registerTypeLib(t);
        }
    }, &failure);
    return ok ? S_OK : registryFailure(failure);
}

HRESULT ServerModule::unregisterServer()
{
    runtime::SaveResult failure;
    const bool ok = ClassRegistry::modify([&](ClassRegistry& reg) {
        for (const ServerClass& c : m_classes)
            reg.unregisterClass(c.clsid);
        if (m_typeLib)
            reg.unregisterTypeLib(m_typeLib->libid, m_typeLib->majorVersion, m_typeLib->minorVersion);
    }, &failure);
    return ok ? S_OK : registryFailure(failure);
}

QString libraryPathOf(const void* address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}

} // namespace platform::com
