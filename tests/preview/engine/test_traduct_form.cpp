// Translating a whole window: its caption and the captions of the kinds of control that have one
// to translate, in control order, stopping at the first failure.
#include "preview/engine/Traduct_Module.h"

#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Menu.h"
#include "platform/runtime/Errors.h"

#include <gtest/gtest.h>

using namespace platform::forms;

namespace {

std::string str(const QString& s)
{
    return s.toStdString();
}

// A label whose caption cannot be read.
class BrokenLabel : public Label {
public:
    using Label::Label;
    QString Caption() const override { platform::runtime::raiseError(platform::runtime::errInternal); }
};

class frmSample : public Form {
public:
    static frmSample& instance() { return defaultInstance<frmSample>(); }

    Menu mnuFile{*this, "mnuFile"};
    Menu mnuQuit{mnuFile, "mnuQuit"};
    TextBox tbFind{*this, "tbFind"};
    Label lbFind{*this, "lbFind"};
    Frame fraSearch{*this, "fraSearch"};
    OptionButton optAll{fraSearch, "optAll"};
    CheckBox chkCase{*this, "chkCase"};
    ComboBox cbFind{*this, "cbFind"};
    CommandButton cmdNext{*this, "cmdNext"};
    BrokenLabel lbBroken{*this, "lbBroken"};
    Label lbAfter{*this, "lbAfter"};

protected:
    frmSample() : Form("frmSample")
    {
        setCaption("Find@59");
        mnuFile.setCaption("&File@999");
        mnuQuit.setCaption("&Quit@4");
        tbFind.setText("Page@5");
        lbFind.setCaption("&Find What : @60");
        fraSearch.setCaption("Search@61");
        optAll.setCaption("&All pages@63");
        chkCase.setCaption("Match Ca&se@65");
        cbFind.setText("Two Pages@56");
        cmdNext.setCaption("Find &Next@66");
        lbAfter.setCaption("Not found@67");
    }
    friend class platform::forms::Form;
};

} // namespace

TEST(TranslateForm, TranslatesCaptionsAndLeavesTextControlsAlone)
{
    Traduct_Module::nLanguageBase = 3000;
    frmSample& f = frmSample::instance();
    Traduct_Module::TranslateForm(f);

    EXPECT_EQ(str(f.Caption()), "Suchen");
    EXPECT_EQ(str(f.mnuFile.Caption()), "&File");   // no entry: the English form
    EXPECT_EQ(str(f.mnuQuit.Caption()), "&Beenden");
    EXPECT_EQ(str(f.tbFind.Text()), "Page@5");      // a text box keeps its text
    EXPECT_EQ(str(f.lbFind.Caption()), "&Suchen nach :");
    EXPECT_EQ(str(f.fraSearch.Caption()), "Suchbereich");
    EXPECT_EQ(str(f.optAll.Caption()), "&Alle Seiten");
    EXPECT_EQ(str(f.chkCase.Caption()), "Groß-/&Kleinschreibung beachten");
    EXPECT_EQ(str(f.cbFind.Text()), "Two Pages@56"); // so does a combo box
    EXPECT_EQ(str(f.cmdNext.Caption()), "&Weitersuchen");

    // The label that fails ends the translation: the label after it keeps its tagged caption.
    EXPECT_EQ(str(f.lbAfter.Caption()), "Not found@67");
}

TEST(TranslateForm, LabelAfterATextBoxIsTranslated)
{
    class frmTwo : public Form {
    public:
        TextBox Text1{*this, "Text1"};
        Label Label1{*this, "Label1"};
        frmTwo() : Form("frmTwo")
        {
            setCaption("Print Preview@0");
            Text1.setText("Print@3");
            Label1.setCaption("Page@5");
        }
    } f;
    Traduct_Module::nLanguageBase = 8000;
    Traduct_Module::TranslateForm(f);
    EXPECT_EQ(str(f.Caption()), "Nyomtatási kép");
    EXPECT_EQ(str(f.Text1.Text()), "Print@3");
    EXPECT_EQ(str(f.Label1.Caption()), "Oldal");
}
