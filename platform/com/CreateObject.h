#pragma once
// Creating objects of registered classes: the class registry names the server library, which is
// loaded with dlopen and kept loaded until it reports that nothing of it is in use.
#include "platform/com/Dispatch.h"
#include "platform/com/Server.h"

#include <QString>

namespace platform::com {

// The CLSID of a ProgID ("Name.Class") or of a braced CLSID text. CO_E_CLASSSTRING when the text is
// neither a CLSID nor a registered ProgID.
HRESULT CLSIDFromProgID(const QString& progIdOrClsid, CLSID* clsid);
// The ProgID registered for a class; empty when there is none.
QString ProgIDFromCLSID(const CLSID& clsid);

// The class object of a registered class, loading its library when it is not loaded yet.
// REGDB_E_CLASSNOTREG for a class that is not registered, CLASS_E_CLASSNOTAVAILABLE when the library
// cannot be loaded, has no DllGetClassObject or does not serve the class.
HRESULT CoGetClassObject(const CLSID& clsid, const GUID& iid, void** object);
// A new object of a registered class asked for `iid` (class object, then CreateInstance).
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, const GUID& iid, void** object);

// The runtime's CreateObject: a new object of the class named by ProgID or CLSID, as IDispatch.
// Error 429 (ActiveX component can't create object) for an unknown class or a library that fails to
// load or to create the object; the object's own error when its creation raised one.
ComPtr<IDispatch> CreateObject(const QString& progIdOrClsid);

// Unloads every loaded server library whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();

// Whether the server library at `path` is loaded by this layer now.
bool isServerLibraryLoaded(const QString& path);

} // namespace platform::com
