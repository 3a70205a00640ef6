// The control library's process-wide state, returned to its start after every test of a program that
// links the library: the document is dropped, and the interface texts, styles, language and report
// data start empty again. The library's windows go with the forms' default instances (endTest).
#include "preview/control/Report_Module.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/Preview_Module.h"
#include "preview/engine/Traduct_Module.h"
#include "preview/window/frmFind.h"
#include "preview/window/frmGotoPage.h"
#include "tests/support/TestEnvironment.h"

namespace {

void resetPreviewLibrary()
{
    PreviewGlobals::resetState();
    Preview_Module::resetState();
    Traduct_Module::resetState();
    Report_Module::ResetReport();
    frmFind::nCurrentFindRow = 1;
    bGotoPageOk = false;
}

const bool registered = testenv::addStateReset(resetPreviewLibrary);

} // namespace
