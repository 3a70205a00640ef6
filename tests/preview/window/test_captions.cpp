// The captions of the library's windows can be read in each of the ten interface languages. A host
// chooses the language through the control and opens each window the way a user does; then every
// caption fits its control as the control's own font measures it (with the room a check box's,
// option button's, button's or frame's own look takes), no two controls of one container overlap,
// and every control lies inside its container, a form's contents also inside what is left of the
// design size once a window manager has framed it.
#include "platform/com/Dispatch.h"
#include "platform/forms/CommonControls.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Internal.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Screen.h"
#include "platform/forms/Testing.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/Variant.h"
#include "preview/control/PreviewOptions.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/Traduct_Module.h"
#include "preview/engine/clsvPreview.h"
#include "preview/window/frmAbout.h"
#include "preview/window/frmFile.h"
#include "preview/window/frmFind.h"
#include "preview/window/frmGotoPage.h"
#include "preview/window/frmPreview.h"
#include "preview/window/frmPrinterSetup.h"
#include "preview/window/frmWait.h"
#include "tests/preview/control/ControlTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using platform::com::callByDispId;
using platform::com::vbMethod;
using platform::runtime::Variant;
namespace forms = platform::forms;
namespace ftesting = platform::forms::testing;

namespace {

// What a window manager's frame takes from a window's design size (the outer size): the borders
// across, the borders and the title bar down, in pixels.
constexpr int kFrameAcross = 8;
constexpr int kFrameDown = 28;

// The text a caption shows: the access-key marks taken out ("&&" stands for one "&").
QString shownText(const QString& caption)
{
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        else if (caption.at(i) == QLatin1Char('&'))
            continue;
        out += caption.at(i);
    }
    return out;
}

// The problems found in one window, one line each.
using Problems = QStringList;

QString where(const forms::Control& c)
{
    return c.Name() + (c.Index() >= 0 ? QStringLiteral("(%1)").arg(c.Index()) : QString());
}

void checkFit(Problems& problems, const forms::Control& c, const QString& text, int needed, int room)
{
    if (needed > room)
        problems << QStringLiteral("%1 \"%2\": needs %3 px, has %4").arg(where(c), text).arg(needed).arg(room);
}

// The width a control of a kind needs around contents of a size, as the style adds it: measured on
// contents wide enough that no minimum width of the kind comes in.
int outerWidth(QStyle* style, QStyle::ContentsType type, const QStyleOption& opt, QSize contents, QWidget* w)
{
    constexpr int kWide = 1000;
    const int padding = style->sizeFromContents(type, &opt, QSize(kWide, contents.height()), w).width() - kWide;
    return contents.width() + padding;
}

// The caption's fit in its control, as the control's kind lays its text out.
void checkCaption(Problems& problems, forms::Control& c, const QString& caption)
{
    QWidget* w = forms::internal::widget(c);
    if (!w || caption.isEmpty())
        return;
    const QString text = shownText(caption);
    const QFontMetrics fm(w->font());
    QStyle* style = w->style();
    switch (c.Kind()) {
    case forms::ControlKind::Label: {
        auto* label = static_cast<QLabel*>(w);
        const QRect room = label->contentsRect();
        if (label->wordWrap()) {
            const QRect used = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, text);
            checkFit(problems, c, text, used.width(), room.width());
            if (used.height() > room.height())
                problems << QStringLiteral("%1 \"%2\": needs %3 px down, has %4")
                                .arg(where(c), text).arg(used.height()).arg(room.height());
        } else {
            checkFit(problems, c, text, fm.horizontalAdvance(text), room.width());
        }
        break;
    }
    case forms::ControlKind::CommandButton: {
        // The text (and picture) with the margins and the bevel the style draws around it.
        auto* button = static_cast<QPushButton*>(w);
        QStyleOptionButton opt;
        opt.initFrom(button);
        QSize contents = fm.size(Qt::TextShowMnemonic, button->text());
        if (!button->icon().isNull())
            contents.rwidth() += button->iconSize().width() + 4;
        checkFit(problems, c, text, outerWidth(style, QStyle::CT_PushButton, opt, contents, w), w->width());
        break;
    }
    case forms::ControlKind::CheckBox:
    case forms::ControlKind::OptionButton: {
        // The text with the indicator and the space beside it.
        const bool check = c.Kind() == forms::ControlKind::CheckBox;
        QStyleOptionButton opt;
        opt.initFrom(w);
        opt.text = check ? static_cast<QCheckBox*>(w)->text() : static_cast<QRadioButton*>(w)->text();
        checkFit(problems, c, text,
                 outerWidth(style, check ? QStyle::CT_CheckBox : QStyle::CT_RadioButton, opt,
                            fm.size(Qt::TextShowMnemonic, opt.text), w),
                 w->width());
        break;
    }
    case forms::ControlKind::Frame: {
        auto* frame = static_cast<QGroupBox*>(w);
        QStyleOptionGroupBox opt;
        opt.initFrom(frame);
        opt.text = frame->title();
        opt.lineWidth = 1;
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        opt.textAlignment = frame->alignment();
        const QRect label = style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, frame);
        // The title keeps the same margin to the right border as to the left one.
        checkFit(problems, c, text, fm.size(Qt::TextShowMnemonic, opt.text).width(),
                 frame->width() - 2 * label.left());
        break;
    }
    default:
        break;
    }
}

// The entries of a drop-down list: each fits the list's field when chosen.
void checkListEntries(Problems& problems, forms::ComboBox& list)
{
    auto* w = qobject_cast<QComboBox*>(forms::internal::widget(list));
    if (!w || list.Style() != forms::vbComboDropdownList)
        return;
    QStyleOptionComboBox opt;
    opt.initFrom(w);
    opt.editable = false;
    opt.frame = w->hasFrame();
    const QRect field = w->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, w);
    const QFontMetrics fm(w->font());
    for (int16_t i = 0; i < list.ListCount(); ++i)
        checkFit(problems, list, list.List(i), fm.horizontalAdvance(list.List(i)), field.width());
}

bool hasCaption(const forms::Control& c)
{
    switch (c.Kind()) {
    case forms::ControlKind::Label:
    case forms::ControlKind::CommandButton:
    case forms::ControlKind::CheckBox:
    case forms::ControlKind::OptionButton:
    case forms::ControlKind::Frame:
        return true;
    default:
        return false;
    }
}

// The place of a shown control in its container's client area, in pixels.
std::optional<QRect> placeOf(const forms::Control& c)
{
    QWidget* w = forms::internal::widget(c);
    if (!w || !w->isVisibleTo(w->window()))
        return std::nullopt;
    return w->geometry();
}

// The room a container gives its controls: a frame's inside below its title, a picture box's
// client, a form's client area; with `framed`, a form's client also no larger than what a window
// manager's frame leaves of its design size.
QRect roomOf(forms::Container& container, bool framed)
{
    QWidget* client = container.clientWidget();
    if (auto* frame = qobject_cast<QGroupBox*>(client)) {
        QStyleOptionGroupBox opt;
        opt.initFrom(frame);
        opt.text = frame->title();
        opt.lineWidth = 1;
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect label = frame->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, frame);
        return frame->rect().adjusted(1, label.bottom() + 1, -1, -1);
    }
    auto* form = dynamic_cast<forms::Form*>(&container);
    if (form && framed) {
        const int outerWidth = int(form->Width() / forms::Screen::TwipsPerPixelX());
        const int outerHeight = int(form->Height() / forms::Screen::TwipsPerPixelY());
        return QRect(0, 0, std::min(client->width(), outerWidth - kFrameAcross),
                     std::min(client->height(), outerHeight - kFrameDown));
    }
    return client ? client->rect() : QRect();
}

struct WindowCheck {
    // Controls whose place the window's own rules set apart: the print setup dialog's progress lines
    // below its normal area, the preview's page inside its scrolled area, its button panel that is
    // wider than the window and hangs off its left edge (the panel's controls are checked).
    QStringList placedApart;
    // Controls laid out from the client area as the window finds it (bars along an edge, rules across
    // the window): checked against the client area itself, not against the framed design size.
    QStringList fromClient;
    // Pairs of controls that lie over each other by design (a zoom box over its list's edit field).
    QList<QPair<QString, QString>> overlapping;
    // Lists whose entries are not the library's own (the printers of the machine).
    QStringList foreignLists;
    // Further texts a control shows at other times (the progress messages of a progress line).
    QList<QPair<forms::Control*, QString>> otherTexts;
};

// Every caption, list entry, place and overlap of a loaded, shown window.
Problems checkWindow(forms::Form& form, const WindowCheck& rules = {})
{
    Problems problems;
    QHash<forms::Container*, QList<forms::Control*>> byContainer;
    for (forms::Control* c : form.Controls()) {
        if (!placeOf(*c))
            continue;
        if (hasCaption(*c))
            checkCaption(problems, *c, c->Caption());
        if (c->Kind() == forms::ControlKind::ComboBox && !rules.foreignLists.contains(where(*c)))
            checkListEntries(problems, static_cast<forms::ComboBox&>(*c));
        byContainer[&c->ParentContainer()].append(c);
    }
    for (const auto& [control, text] : rules.otherTexts)
        checkCaption(problems, *control, text);

    const auto allowed = [&](const forms::Control& a, const forms::Control& b) {
        for (const auto& [x, y] : rules.overlapping)
            if ((where(a) == x && where(b) == y) || (where(a) == y && where(b) == x))
                return true;
        return false;
    };
    const auto outside = [&](const forms::Control& c, const QRect& place, const QRect& room, const char* what) {
        problems << QStringLiteral("%1 at %2,%3 %4x%5 lies outside %6 %7x%8")
                        .arg(where(c))
                        .arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height())
                        .arg(QLatin1String(what))
                        .arg(room.width()).arg(room.height());
    };
    QWidget* formClient = form.clientWidget();
    for (auto it = byContainer.begin(); it != byContainer.end(); ++it) {
        const QList<forms::Control*>& controls = it.value();
        for (qsizetype i = 0; i < controls.size(); ++i) {
            const forms::Control& c = *controls[i];
            const QRect place = *placeOf(c);
            if (!rules.placedApart.contains(where(c))) {
                const bool framed = !rules.fromClient.contains(where(c));
                const QRect room = roomOf(*it.key(), framed);
                if (!room.contains(place))
                    outside(c, place, room, "its container's");
                // Inside a container that is itself placed apart, still inside the window.
                const QRect inForm(forms::internal::widget(c)->parentWidget()->mapTo(formClient, place.topLeft()),
                                   place.size());
                const QRect formRoom = roomOf(form, framed);
                if (it.key() != &form && !formRoom.contains(inForm))
                    outside(c, inForm, formRoom, "the window's");
            }
            for (qsizetype j = i + 1; j < controls.size(); ++j)
                if (place.intersects(*placeOf(*controls[j])) && !allowed(c, *controls[j]))
                    problems << QStringLiteral("%1 and %2 overlap").arg(where(c), where(*controls[j]));
        }
    }
    return problems;
}

class Captions : public ::testing::TestWithParam<controltest::InterfaceLanguage> {
protected:
    void SetUp() override
    {
        ftesting::onProgramEnd([] {});
        platform::printing::usePdfPrinters(testenv::makeTempSubdir("jobs"), {"Alpha"});
        hosted.host->initNew();
        callByDispId(hosted.dispatch(), GetParam().member, vbMethod);
        // The bottom button panel in place of the top toolbar, every button shown.
        control().setShowToolbar(false);
        control().setPreviewModal(false);
        PreviewOptions::bEnableSaveFileOption = true;
    }
    void TearDown() override
    {
        for (forms::Form* f : std::initializer_list<forms::Form*>{&frmPreview::instance(), &frmWait::instance()})
            if (f->isLoaded())
                f->Unload();
        Traduct_Module::nLanguageBase = 0;
    }

    PrintPreview& control() { return hosted.control(); }

    // A two-page document, as a host records it.
    void record()
    {
        control().Preview(Variant(QStringLiteral("one")));
        control().NewPages();
        control().Preview(Variant(QStringLiteral("two")));
    }

    // The preview window of a two-page document, open modelessly.
    frmPreview& openPreview()
    {
        record();
        control().EndDocument(Variant(int32_t(PREVIEW_SCREEN)));
        QApplication::processEvents();
        return frmPreview::instance();
    }

    // Runs `inside` within the modal window that `open` opens.
    static void whileOpen(const std::function<void()>& open, const std::function<void()>& inside)
    {
        bool ran = false;
        ftesting::onNextModal([&] {
            QApplication::processEvents();
            ran = true;
            inside();
        });
        open();
        EXPECT_TRUE(ran);
    }

    void report(const char* window, const Problems& problems)
    {
        EXPECT_TRUE(problems.isEmpty()) << GetParam().name << ", " << window << ":\n  "
                                        << problems.join(QStringLiteral("\n  ")).toStdString();
    }

    controltest::HostedControl hosted;
};

TEST_P(Captions, EveryWindowFitsItsTexts)
{
    frmPreview& preview = openPreview();
    ASSERT_TRUE(preview.Toolbar.Visible());
    report("preview window",
           checkWindow(preview, {.placedApart = {"Toolbar", "pictPreview(0)"},
                                 .fromClient = {"StatusBar"},
                                 .overlapping = {{"lbSize(0)", "cbSize(0)"}, {"lbSize(1)", "cbSize(1)"}}}));

    whileOpen([&] { ftesting::click(preview.cmdFind); }, [&] {
        frmFind& find = frmFind::instance();
        report("find", checkWindow(find));
        ftesting::click(find.cmdCancel);
    });

    whileOpen([&] { ftesting::doubleClick(preview.StatusBar.Panels()(Variant(QStringLiteral("Page")))); }, [&] {
        frmGotoPage& gotoPage = frmGotoPage::instance();
        // The largest page count the page box takes.
        gotoPage.lbMax.setCaption(QStringLiteral("/ 999"));
        report("go to page", checkWindow(gotoPage));
        ftesting::click(gotoPage.cmdCancel);
    });

    whileOpen([&] { ftesting::click(preview.cmdAbout); }, [&] {
        report("about", checkWindow(frmAbout::instance(),
                                    {.fromClient = {"Line1(0)", "Line1(1)", "Label1(0)", "Label1(1)", "Label1(2)",
                                                    "Label1(4)", "Label1(5)", "Label1(6)"}}));
        ftesting::click(frmAbout::instance().cmdOk);
    });

    whileOpen([&] { ftesting::click(preview.cmdPrint); }, [&] {
        frmPrinterSetup& setup = frmPrinterSetup::instance();
        ftesting::click(setup.chkFile);
        report("print setup", checkWindow(setup, {.placedApart = {"lbMessage", "lbPage"}, .foreignLists = {"cbPrinter"}}));
        whileOpen([&] { ftesting::click(setup.pictFile); }, [&] {
            report("file selection", checkWindow(frmFile::instance()));
            ftesting::click(frmFile::instance().cmdCancel);
        });
        ftesting::click(setup.cmdCancel);
    });
}

// The progress windows while pages print: the print setup dialog grown to show its two lines, and
// the wait window when the dialog is not open; each line also fits the message of loading a text file.
TEST_P(Captions, ProgressWindowsFitTheirMessages)
{
    const auto progressRules = [](forms::Label& message, forms::Label& page) {
        // The lines are placed from the client area the window has (the print setup dialog puts them
        // just below its normal area).
        return WindowCheck{.fromClient = {"lbMessage", "lbPage"},
                           .foreignLists = {"cbPrinter"},
                           .otherTexts = {{&message, Traduct_Module::TranslateText(QStringLiteral("Please wait : Reading file@35"))},
                            {&message, Traduct_Module::TranslateText(QStringLiteral("Please wait : Printing@69"))},
                            {&page, Traduct_Module::TranslateText(QStringLiteral("Page@5")) + QStringLiteral(" 999")}}};
    };
    Problems seen;
    bool looked = false;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        frmPrinterSetup& setup = frmPrinterSetup::instance();
        frmWait& wait = frmWait::instance();
        if (setup.isLoaded() && setup.Height() == frmPrinterSetup::kProgressHeight) {
            seen << checkWindow(setup, progressRules(setup.lbMessage, setup.lbPage));
            looked = true;
        } else if (!setup.isLoaded() && wait.isLoaded() && wait.Visible()) {
            seen << checkWindow(wait, progressRules(wait.lbMessage, wait.lbPage));
            looked = true;
        }
    });

    // The wait window: the document printed as the host ends it on the printer.
    record();
    timer.start();
    control().EndDocument(Variant(int32_t(PREVIEW_PRINTER)));
    timer.stop();
    EXPECT_TRUE(looked);
    seen.removeDuplicates();
    report("wait window", seen);

    // The print setup dialog, printing all pages.
    frmPreview& preview = openPreview();
    seen.clear();
    looked = false;
    whileOpen([&] { ftesting::click(preview.cmdPrint); }, [&] {
        timer.start();
        ftesting::click(frmPrinterSetup::instance().cmdPrint);
        timer.stop();
    });
    EXPECT_TRUE(looked);
    seen.removeDuplicates();
    report("print setup while printing", seen);
}

INSTANTIATE_TEST_SUITE_P(, Captions, ::testing::ValuesIn(controltest::kInterfaceLanguages),
                         controltest::languageTestName);

} // namespace
