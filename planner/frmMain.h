#pragma once
// The planner's one window: the browser pane that shows every page, the file dialog, the decorative
// bands with the logo, the File menu with the recent files, and the five guided steps.
#include "planner/core/PageEngine.h"
#include "planner/core/PlanFile.h"
#include "planner/core/clsRecentFiles.h"
#include "planner/core/modPrint.h"
#include "platform/com/Control.h"
#include "platform/forms/Forms.h"
#include "platform/web/WebBrowser.h"

#include <memory>

class frmMain : public platform::forms::Form,
                public planner::PlanFileHost,
                public planner::PageHost,
                public planner::RecentFilesMenu,
                public modPrint::PrintHost {
public:
    static frmMain& instance() { return defaultInstance<frmMain>(); }

    platform::web::WebBrowser WebBrowser1{*this, "WebBrowser1"};
    platform::forms::CommonDialog CommonDialog1{*this, "CommonDialog1"};
    platform::forms::Shape Shape1{*this, "Shape1"};
    platform::forms::Shape Shape2{*this, "Shape2"};
    platform::forms::Shape Shape3{*this, "Shape3"};
    platform::forms::Shape Shape4{*this, "Shape4"};
    platform::forms::Image Image1{*this, "Image1"};
    // PrintPreview1, the preview control placed on the window with its saved properties
    // (modPrint::createPrintPreview1): created when the window loads, released when it unloads. Without
    // the control library the planner works on; only the printed plan needs it.
    bool hasPrintPreview1() const { return bool(m_PrintPreview1); }

    platform::forms::Menu mnuFile{*this, "mnuFile"};
    platform::forms::Menu mnuFileNew{mnuFile, "mnuFileNew"};
    platform::forms::Menu mnuFileOpen{mnuFile, "mnuFileOpen"};
    platform::forms::Menu mnuFile9{mnuFile, "mnuFile9"};
    platform::forms::Menu mnuFileSave{mnuFile, "mnuFileSave"};
    platform::forms::Menu mnuFileSaveAs{mnuFile, "mnuFileSaveAs"};
    platform::forms::Menu mnuFileBlank{mnuFile, "mnuFileBlank"};
    platform::forms::ControlArray<platform::forms::Menu> mnuFileLastUsed{mnuFile, "mnuFileLastUsed", 0, 4};
    platform::forms::Menu mnuFile0{mnuFile, "mnuFile0"};
    platform::forms::Menu mnuFileExit{mnuFile, "mnuFileExit"};
    platform::forms::Menu mnuPathwell{*this, "mnuPathwell"};
    platform::forms::Menu mnuPathwell1{mnuPathwell, "mnuPathwell1"};
    platform::forms::Menu mnuPathwellPlanBasics{mnuPathwell, "mnuPathwellPlanBasics"};
    platform::forms::Menu mnuPathwellPledge{mnuPathwell, "mnuPathwellPledge"};
    platform::forms::Menu mnuPathwellCreditors{mnuPathwell, "mnuPathwellCreditors"};
    platform::forms::Menu mnuPathwellSummary{mnuPathwell, "mnuPathwellSummary"};

    // The plan (document, file name, changed flag), the pages and the recent files.
    planner::PlanFile& plan() { return m_plan; }
    planner::PageEngine& pages() { return m_pages; }
    planner::clsRecentFiles& recentFiles() { return m_recentFiles; }

    // Shows a page of the program folder.
    void gopage(const QString& page) override;
    void openFile(const QString& fileName);
    bool FileChangeOK() { return m_plan.FileChangeOK(); }

    // PlanFileHost
    void setCaption(const QString& caption) override { Form::setCaption(caption); }
    void setSaveEnabled(bool enabled) override;
    void showMessage(const QString& text, planner::MessageIcon icon) override;
    planner::SaveAnswer askSaveChanges(const QString& text) override;
    std::optional<QString> chooseSaveFile() override;
    void setUsed(const QString& fileName) override;
    void removeRecent(const QString& fileName) override;
    // PageHost
    void navigatePane(const QString& path) override;
    void showPane() override;
    // The printed plan of a profile (1 = the summary's first box); returns when its preview has closed.
    // Without the preview control, or when the plan cannot be laid out, a message says so.
    void GoShowPlan(int16_t profileNumber) override;
    // PrintHost
    platform::com::IDispatch& PrintPreview1() override;
    void setMousePointer(int16_t pointer) override { Form::setMousePointer(pointer); }
    void setPaneVisible(bool visible) override;
    // RecentFilesMenu
    void setBlankVisible(bool visible) override;
    void setLastUsed(int index, bool visible, const QString& caption) override;

    void Form_Resize() override;

protected:
    frmMain();
    friend class platform::forms::Form;

    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) override;
    void Form_Unload(int16_t& Cancel) override;

private:
    void deleteOldPages();
    void mnuFileOpen_Click();
    // Creates PrintPreview1 when it does not exist yet; false (and why in m_printPreviewError) when the
    // control cannot be created.
    bool createPrintPreview1();

    planner::PlanFile m_plan{*this};
    planner::PageEngine m_pages{*this, m_plan};
    planner::clsRecentFiles m_recentFiles;
    std::unique_ptr<platform::com::ControlHost> m_PrintPreview1;
    QString m_printPreviewError;
};
