// The control library's process-wide state, returned to its start after every test of a program that
// links the library: the loaded windows are unloaded, the document is dropped, and the interface
// texts, styles, language and report data start empty again.
#include "platform/forms/Form.h"
#include "preview/control/Report_Module.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/Preview_Module.h"
#include "preview/engine/Traduct_Module.h"
#include "preview/window/frmFind.h"
#include "preview/window/frmGotoPage.h"
#include "tests/support/TestEnvironment.h"

namespace {

void unloadForms()
{
    const std::vector<platform::forms::Form*> forms = platform::forms::allForms();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
        if ((*it)->isLoaded())
            (*it)->Unload();
}

void resetPreviewLibrary()
{
    unloadForms();
    PreviewGlobals::resetState();
    Preview_Module::resetState();
    Traduct_Module::resetState();
    Report_Module::ResetReport();
    frmFind::nCurrentFindRow = 1;
    bGotoPageOk = false;
}

const bool registered = testenv::addStateReset(resetPreviewLibrary);

} // namespace
