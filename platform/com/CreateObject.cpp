#include "platform/com/CreateObject.h"

#include "platform/com/Registry.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <dlfcn.h>

namespace platform::com {

namespace {

struct LoadedLibrary {
    void* handle = nullptr;
    DllGetClassObjectFn getClassObject = nullptr;
    DllCanUnloadNowFn canUnloadNow = nullptr;
};

QHash<QString, LoadedLibrary>& loadedLibraries()
{
    static QHash<QString, LoadedLibrary> libs;
    return libs;
}

QString libraryKey(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

const LoadedLibrary* loadLibrary(const QString& path)
{
    const QString key = libraryKey(path);
    auto& libs = loadedLibraries();
    if (auto it = libs.constFind(key); it != libs.cend())
        return &*it;
    // Local symbols: two servers export entry points of the same names.
    void* handle = dlopen(QFile::encodeName(key).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    LoadedLibrary lib;
    lib.handle = handle;
    lib.getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
    lib.canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"));
    if (!lib.getClassObject) {
        dlclose(handle);
        return nullptr;
    }
    return &*libs.insert(key, lib);
}

} // namespace

HRESULT CLSIDFromProgID(const QString& progIdOrClsid, CLSID* clsid)
{
    if (!clsid)
        return E_POINTER;
    if (progIdOrClsid.trimmed().startsWith(QLatin1Char('{'))) {
        if (auto g = GUID::fromString(progIdOrClsid)) {
            *clsid = *g;
            return S_OK;
        }
        return CO_E_CLASSSTRING;
    }
    if (auto g = ClassRegistry::load().clsidFromProgId(progIdOrClsid.trimmed())) {
        *clsid = *g;
        return S_OK;
    }
    return CO_E_CLASSSTRING;
}

QString ProgIDFromCLSID(const CLSID& clsid)
{
    if (auto c = ClassRegistry::load().findClass(clsid))
        return c->progId;
    return {};
}

HRESULT CoGetClassObject(const CLSID& clsid, const GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    const auto entry = ClassRegistry::load().findClass(clsid);
    if (!entry)
        return REGDB_E_CLASSNOTREG;
    const LoadedLibrary* lib = loadLibrary(entry->libraryPath);
    if (!lib)
        return CLASS_E_CLASSNOTAVAILABLE;
    return lib->getClassObject(clsid, iid, object);
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, const GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    ComPtr<IClassFactory> factory;
    HRESULT hr = CoGetClassObject(clsid, IID_IClassFactory, factory.putVoid());
    if (FAILED(hr))
        return hr;
    return factory->CreateInstance(outer, iid, object);
}

ComPtr<IDispatch> CreateObject(const QString& progIdOrClsid)
{
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(progIdOrClsid, &clsid)))
        runtime::raiseError(runtime::errCantCreateObject);
    takeErrorInfo();
    ComPtr<IDispatch> object;
    const HRESULT hr = CoCreateInstance(clsid, nullptr, IDispatch::IID, object.putVoid());
    if (hr == DISP_E_EXCEPTION) {
        if (auto info = takeErrorInfo())
            raiseResult(hr, &*info);
    }
    if (FAILED(hr) || !object)
        runtime::raiseError(runtime::errCantCreateObject);
    return object;
}

void CoFreeUnusedLibraries()
{
    auto& libs = loadedLibraries();
    for (auto it = libs.begin(); it != libs.end();) {
        if (it->canUnloadNow && it->canUnloadNow() == S_OK) {
            dlclose(it->handle);
            it = libs.erase(it);
        } else {
            ++it;
        }
    }
}

bool isServerLibraryLoaded(const QString& path) { return loadedLibraries().contains(libraryKey(path)); }

} // namespace platform::com
