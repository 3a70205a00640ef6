// fuzz-links: Preview
// The text-file loader (an OEM text file from anyone, with no marker, a form feed or a word as the
// page-break marker) and the screen rendering of what it loaded.
#include "fuzz/EngineSupport.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::initialize();
    fuzz::closeEveryModal();
    platform::printing::useNoPrinter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    static const QString markers[] = {QString(), QStringLiteral("\f"), QStringLiteral("--PAGE--")};
    PreviewGlobals::sCharNewPage = markers[size % 3];
    const QString file = fuzz::writeTempFile(QStringLiteral("input.txt"), fuzz::bytes(data, size));
    fuzz::freshDocument();
    fuzz::tolerateRuntimeErrors([&] {
        PreviewGlobals::vPreview().LoadTextFile(file);
        fuzz::renderSomePages(2);
    });
    return 0;
}
