// The control library's process-wide state, returned to its start after every test of a program that
// links the library: the document is dropped, and the interface texts, styles, language and report
// data start empty again. The library's windows go with the forms' default instances (endTest).
#include "preview/control/PreviewOptions.h"
#include "preview/control/Report_Module.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/Preview_Module.h"
#include "preview/engine/Traduct_Module.h"
#include "preview/window/frmFind.h"
#include "preview/window/frmGotoPage.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The control's process-wide options as the library starts with them, taken before any test runs (the
// texts are written out: their initialisation may come after this file's).
struct Options {
    QString sPreviewCaption = QStringLiteral("Print Preview");
    bool bShowToolbar = PreviewOptions::bShowToolbar;
    bool bShowHidePrintButton = PreviewOptions::bShowHidePrintButton;
    bool bShowHideFindButton = PreviewOptions::bShowHideFindButton;
    bool bShowHideZoomButton = PreviewOptions::bShowHideZoomButton;
    bool bShowHideIconStatusbar = PreviewOptions::bShowHideIconStatusbar;
    bool bShowCustomButton = PreviewOptions::bShowCustomButton;
    bool bZoomCursor = PreviewOptions::bZoomCursor;
    bool bToolbarIE4 = PreviewOptions::bToolbarIE4;
    bool bUseGradientTitleBar = PreviewOptions::bUseGradientTitleBar;
    bool bAllowDialogPrinter = PreviewOptions::bAllowDialogPrinter;
    bool bEnableSaveFileOption = PreviewOptions::bEnableSaveFileOption;
    int16_t nPrintCopies = PreviewOptions::nPrintCopies;
    QString sAppName;
    QString sReportTitle;
    bool bShowDate = PreviewOptions::bShowDate;
    bool bShowPage = PreviewOptions::bShowPage;
    platform::runtime::OleDate dReportDate = PreviewOptions::dReportDate;
    bool bReportLines = PreviewOptions::bReportLines;
    int16_t nSpaceBetweenColumns = PreviewOptions::nSpaceBetweenColumns;

    void restore() const
    {
        PreviewOptions::sPreviewCaption = sPreviewCaption;
        PreviewOptions::bShowToolbar = bShowToolbar;
        PreviewOptions::bShowHidePrintButton = bShowHidePrintButton;
        PreviewOptions::bShowHideFindButton = bShowHideFindButton;
        PreviewOptions::bShowHideZoomButton = bShowHideZoomButton;
        PreviewOptions::bShowHideIconStatusbar = bShowHideIconStatusbar;
        PreviewOptions::bShowCustomButton = bShowCustomButton;
        PreviewOptions::bZoomCursor = bZoomCursor;
        PreviewOptions::bToolbarIE4 = bToolbarIE4;
        PreviewOptions::bUseGradientTitleBar = bUseGradientTitleBar;
        PreviewOptions::bAllowDialogPrinter = bAllowDialogPrinter;
        PreviewOptions::bEnableSaveFileOption = bEnableSaveFileOption;
        PreviewOptions::nPrintCopies = nPrintCopies;
        PreviewOptions::sAppName = sAppName;
        PreviewOptions::sReportTitle = sReportTitle;
        PreviewOptions::bShowDate = bShowDate;
        PreviewOptions::bShowPage = bShowPage;
        PreviewOptions::dReportDate = dReportDate;
        PreviewOptions::bReportLines = bReportLines;
        PreviewOptions::nSpaceBetweenColumns = nSpaceBetweenColumns;
    }
};

const Options& startOptions()
{
    static const Options options;
    return options;
}

void resetPreviewLibrary()
{
    startOptions().restore();
    PreviewGlobals::resetState();
    Preview_Module::resetState();
    Traduct_Module::resetState();
    Report_Module::ResetReport();
    frmFind::nCurrentFindRow = 1;
    bGotoPageOk = false;
}

const bool registered = (startOptions(), testenv::addStateReset(resetPreviewLibrary));

} // namespace
