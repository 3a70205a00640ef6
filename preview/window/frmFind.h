#pragma once
// The find dialog of the preview window: searches the texts of the recorded document for a string,
// from the page shown or from the first page, shows the page of the next match with the matching
// record highlighted, and keeps the searched strings in its list while it stays loaded. Find Next and
// Cancel only hide it; the preview window unloads it when it closes, and the history goes with it.
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "preview/window/GradientCaption.h"

#include <QString>
#include <cstdint>

class frmFind : public platform::forms::Form {
public:
    static frmFind& instance() { return defaultInstance<frmFind>(); }

    // 1-based position in the document's record collection of the first record that the next search
    // examines; 0 counts as 1. The document's reset, the preview window's page commands and a page
    // change through the go-to-page dialog set it back to 1. It belongs to the dialog but does not need
    // the dialog's window, so the document engine can reset it before the dialog was ever used.
    static inline int32_t nCurrentFindRow = 1;

    platform::forms::Label Label1{*this, QStringLiteral("Label1")};
    // The search text; its list is the history, most recent first.
    platform::forms::ComboBox cbFind{*this, QStringLiteral("cbFind")};
    platform::forms::CommandButton cmdFindNext{*this, QStringLiteral("cmdFindNext")};
    platform::forms::CommandButton cmdCancel{*this, QStringLiteral("cmdCancel")};
    platform::forms::Frame Frame1{*this, QStringLiteral("Frame1")};
    platform::forms::OptionButton optCurrentPage{Frame1, QStringLiteral("optCurrentPage")};
    platform::forms::OptionButton optAllPage{Frame1, QStringLiteral("optAllPage")};
    platform::forms::CheckBox chkFindWhole{*this, QStringLiteral("chkFindWhole")};
    platform::forms::CheckBox chkMatchCase{*this, QStringLiteral("chkMatchCase")};

    // Runs the search for the text of cbFind: puts the text at the top of the history unless an entry
    // already begins with it, searches, and hides the dialog when it is visible. Also the preview
    // window's F3, which selects optCurrentPage first.
    void cmdFindNext_Click();

    // Searches the document for szFind with the options of frm (its optAllPage, chkMatchCase and
    // chkFindWhole): on a match the match's page becomes the preview window's current page and is
    // shown with the record highlighted; without one a "Not found" warning is shown and nothing
    // changes. An empty document is not searched.
    void FindPage(frmFind& frm, const QString& szFind);

protected:
    frmFind();
    friend class platform::forms::Form;

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int16_t& Cancel) override;

private:
    void cmdCancel_Click();
    void enableFindNext();

    GradientCaption objGradient;
};
