// regsvr: registers an in-process server library in the per-user class registry, or removes it,
// by calling the library's own DllRegisterServer or DllUnregisterServer.
//
//     regsvr [-u] [-s] path/to/library.so
//
// -u unregisters, -s reports nothing on success. The exit status is 0 on success, 1 when the
// library cannot be loaded, 2 when it lacks the entry point, 3 when the entry point fails, 4 for a
// wrong command line.
#include "platform/com/Server.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <cstring>
#include <dlfcn.h>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: regsvr [-u] [-s] path/to/library.so\n");
    return 4;
}

} // namespace

int main(int argc, char** argv)
{
    bool unregister = false;
    bool silent = false;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-u") == 0)
            unregister = true;
        else if (std::strcmp(argv[i], "-s") == 0)
            silent = true;
        else if (argv[i][0] == '-' || file)
            return usage();
        else
            file = argv[i];
    }
    if (!file)
        return usage();

    // The registry records the library by its absolute path, so load it by that path.
    const QByteArray path = QFileInfo(QString::fromLocal8Bit(file)).absoluteFilePath().toLocal8Bit();
    void* handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "regsvr: cannot load %s: %s\n", path.constData(), dlerror());
        return 1;
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto fn = reinterpret_cast<platform::com::DllRegisterServerFn>(dlsym(handle, entry));
    if (!fn) {
        std::fprintf(stderr, "regsvr: %s has no entry point %s\n", path.constData(), entry);
        dlclose(handle);
        return 2;
    }
    const platform::com::HRESULT hr = fn();
    dlclose(handle);
    if (platform::com::FAILED(hr)) {
        std::fprintf(stderr, "regsvr: %s in %s failed with 0x%08X\n", entry, path.constData(), unsigned(hr));
        return 3;
    }
    if (!silent)
        std::printf("%s in %s succeeded.\n", entry, path.constData());
    return 0;
}
