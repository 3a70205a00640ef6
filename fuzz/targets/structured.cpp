// fuzz-links: Preview
// The structured-file loader (a file of 218-byte records from anyone) and the screen rendering of
// what it loaded, then the same file appended after the first page.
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
    // Keeps each run short: a few hundred records cover every record kind many times over.
    if (size > 218 * 300)
        return 0;
    const QString file = fuzz::writeTempFile(QStringLiteral("input.str"), fuzz::bytes(data, size));
    fuzz::freshDocument();
    clsvPreview& doc = PreviewGlobals::vPreview();
    fuzz::tolerateRuntimeErrors([&] {
        doc.LoadStructured(file);
        fuzz::renderSomePages();
    });
    fuzz::tolerateRuntimeErrors([&] {
        int16_t page = 1;
        doc.LoadStructuredAppend(file, page);
        fuzz::renderSomePages(1);
    });
    return 0;
}
