// Message boxes, the common file dialog, modal loops, the end of the program and the test hooks
// that answer them.
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Internal.h"
#include "platform/forms/Menu.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Testing.h"
#include "platform/runtime/App.h"
#include "platform/runtime/Errors.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>

#include <deque>

namespace platform::forms {

using platform::runtime::raiseError;

// Gives the runtime's message box and the common file dialog, and lets tests answer both without
// showing a window. MsgBox and CommonDialog::show share one Hooks block. Each first takes a queued
// answer if one is waiting, and otherwise builds a modal Qt dialog parented to the active form's
// window. Before each real modal loop starts, enteringModalLoop hands one queued test action to
// that loop. endProgram counts every request and either calls the test handler or quits the
// application. The functions in the testing namespace fill, read and reset this shared state.
Form* activeFormOfProgram();

namespace {

// One queued reply to a file dialog: a cancel, or a typed name with a 1-based filter choice, where
// 0 keeps the current one.
struct FileAnswer {
    bool cancel = false;
    QString typed;
    int16_t filterIndex = 0;
};

// All the test-visible state. The queues are consumed front first, in the order the test functions
// pushed them.
struct Hooks {
    std::deque<int32_t> msgBoxAnswers;
    std::vector<testing::MsgBoxRecord> msgBoxes;
    std::deque<FileAnswer> fileAnswers;
    std::optional<testing::FileDialogRecord> lastFileDialog;
    std::deque<std::function<void()>> modalActions;
    std::function<void()> programEnd;
    int programEndRequests = 0;
    bool watchingErrors = false;
    std::vector<int32_t> unhandled;
};

// A function-local static, so the block is built on first use; resetHooks replaces it wholesale
// with a default Hooks.
Hooks& hooks()
{
    static Hooks h;
    return h;
}

// Null when no form is active, which leaves the dialog without a parent window.
QWidget* dialogParent()
{
    if (Form* f = activeFormOfProgram())
        return internal::window(*f);
    return nullptr;
}

// Eats Escape and the window manager's close on boxes without a Cancel button, as the runtime's box
// ignores both there.
class EscapeEater : public QObject {
public:
    using QObject::QObject;
    // Close events are marked ignored and consumed; Escape key presses are swallowed by returning
    // true; every other event passes on.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Close) {
            e->ignore();
            return true;
        }
        return e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape;
    }
};

// Keeps a message box or file dialog on screen when the window manager minimises it.
class MinimiseUndoer : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::WindowStateChange && o->isWidgetType())
            internal::restoreIfMinimisedByDesktop(static_cast<QWidget*>(o));
        // Never consumes the event: it only schedules a restore and lets normal handling continue.
        return false;
    }
};

} // namespace

namespace internal {

void restoreIfMinimisedByDesktop(QWidget* window)
{
    // Only modal windows without a minimise button are brought back; a window that may be
    // minimised, or a non-modal one, is left alone.
    if (!window->isMinimized() || window->windowModality() == Qt::NonModal ||
        (window->windowFlags() & Qt::WindowMinimizeButtonHint))
        return;
    // Deferred to the event loop and checked again, so a window that is no longer minimised by
    // then is not touched.
    QTimer::singleShot(0, window, [window] {
        if (!window->isMinimized())
            return;
        window->showNormal();
        window->raise();
        window->activateWindow();
    });
}

void enteringModalLoop()
{
    auto& h = hooks();
    // Each modal loop takes at most one action, so a test queues one action per dialog it expects,
    // in order.
    if (h.modalActions.empty())
        return;
    std::function<void()> action = std::move(h.modalActions.front());
    h.modalActions.pop_front();
    // The zero timer fires only once events are processed, which is inside the modal exec() that
    // the caller starts right after this call.
    QTimer::singleShot(0, qApp, [action] { guarded(action); });
}

void endProgram()
{
    auto& h = hooks();
    // Counted even when a handler takes over, so tests can see that an end was asked for.
    ++h.programEndRequests;
    // A set handler fully replaces quitting.
    if (h.programEnd) {
        h.programEnd();
        return;
    }
    // Quits the running event loop at once; when none runs yet, the program ends as soon as it starts.
    QCoreApplication::quit();
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

} // namespace internal

// ---------------------------------------------------------------------------------------------
// MsgBox

int32_t MsgBox(const QString& prompt, int32_t buttons, std::optional<QString> title)
{
    // The low four bits choose the button layout. Anything above the last layout's kind, or a
    // negative value, raises before any box is shown.
    const int32_t kind = buttons & 0x0F;
    if (kind > vbRetryCancel || buttons < 0)
        raiseError(platform::runtime::errInvalidCall);
    // A title that is given, even an empty one, wins over the application title.
    const QString caption = title ? *title : platform::runtime::App().Title();
    auto& h = hooks();
    // A queued answer returns without showing a box and without taking a modal action, but it is
    // still recorded like a real answer.
    if (!h.msgBoxAnswers.empty()) {
        const int32_t answer = h.msgBoxAnswers.front();
        h.msgBoxAnswers.pop_front();
        h.msgBoxes.push_back({prompt, caption, buttons, answer});
        return answer;
    }

    // The runtime's box: a title bar with only a close button, and plain text buttons (no pictures from
    // the desktop's icon theme), in the runtime's order.
    struct Button {
        const char* text;
        QMessageBox::ButtonRole role;
        int32_t value;
    };
    // Indexed by kind, so the order of these six rows must match the kind values that the check
    // above lets through.
    static const std::vector<std::vector<Button>> layouts = {
        {{"OK", QMessageBox::AcceptRole, vbOK}},
        {{"OK", QMessageBox::AcceptRole, vbOK}, {"Cancel", QMessageBox::RejectRole, vbCancel}},
        {{"&Abort", QMessageBox::RejectRole, vbAbort},
         {"&Retry", QMessageBox::AcceptRole, vbRetry},
         {"&Ignore", QMessageBox::AcceptRole, vbIgnore}},
        {{"&Yes", QMessageBox::YesRole, vbYes}, {"&No", QMessageBox::NoRole, vbNo}, {"Cancel", QMessageBox::RejectRole, vbCancel}},
        {{"&Yes", QMessageBox::YesRole, vbYes}, {"&No", QMessageBox::NoRole, vbNo}},
        {{"&Retry", QMessageBox::AcceptRole, vbRetry}, {"Cancel", QMessageBox::RejectRole, vbCancel}},
    };
    QMessageBox box(dialogParent());
    box.setWindowTitle(caption);
    box.setText(prompt);
    // The prompt is shown literally, so markup-like text in it is never rendered.
    box.setTextFormat(Qt::PlainText);
    switch (buttons & 0x70) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    const auto& layout = layouts[size_t(kind)];
    std::vector<QAbstractButton*> made;
    for (const Button& b : layout) {
        QPushButton* button = box.addButton(QString::fromLatin1(b.text), b.role);
        button->setIcon(QIcon());
        made.push_back(button);
    }
    // Wide enough for the whole title beside the window manager's buttons: a short prompt would
    // otherwise leave the title cut.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // A fixed allowance is added to the caption's text width to make room for the title bar's
        // own buttons.
        const int titleWidth = QFontMetrics(QApplication::font()).horizontalAdvance(caption) + 160;
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                      1, grid->columnCount());
    }
    // Two bits choose the default button. The index is clamped to the last button, so asking for
    // the third button on a two-button box selects the second.
    const size_t defaultIndex = size_t((buttons & 0x300) >> 8);
    box.setDefaultButton(static_cast<QPushButton*>(made[std::min(defaultIndex, made.size() - 1)]));
    QAbstractButton* escape = nullptr;
    // The escape button is the Cancel button, or the single OK of the OK-only kind.
    // Abort/Retry/Ignore and Yes/No boxes end up with none.
    for (size_t i = 0; i < layout.size(); ++i)
        if (layout[i].value == vbCancel || kind == vbOKOnly)
            escape = made[i];
    // Only a box that can be answered by Escape offers the close box.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                       | (escape ? Qt::WindowCloseButtonHint : Qt::WindowFlags()));
    EscapeEater eater;
    MinimiseUndoer undoer;
    // Installed on every box. The Escape/close filter below is only added when no escape button
    // exists.
    box.installEventFilter(&undoer);
    if (escape)
        box.setEscapeButton(escape);
    else
        box.installEventFilter(&eater);
    // Must come before exec() so that a queued test action runs inside this box's modal loop.
    internal::enteringModalLoop();
    box.exec();
    // Used when no button was clicked: the escape button's value, or vbCancel when there is none.
    int32_t answer = escape ? layout[size_t(std::find(made.begin(), made.end(), escape) - made.begin())].value : vbCancel;
    for (size_t i = 0; i < made.size(); ++i)
        if (box.clickedButton() == made[i])
            answer = layout[i].value;
    // Real answers are recorded as well, so tests see every box, whether it was answered by a
    // queue or by a user.
    h.msgBoxes.push_back({prompt, caption, buttons, answer});
    return answer;
}

// ---------------------------------------------------------------------------------------------
// CommonDialog

CommonDialog::CommonDialog(Container& c, const QString& name, int16_t index)
    : Control(ControlKind::CommonDialog, c, name, index, 32, 32)
{
}

// Generates a getter and setter pair for a plain field of m. Both call touch() first, like the
// hand-written accessors below.
#define DIALOG_PROPERTY(Type, Arg, Getter, Setter, field)                                                             \
    Type CommonDialog::Getter() const                                                                                \
    {                                                                                                                \
        touch();                                                                                                     \
        return m.field;                                                                                              \
    }                                                                                                                \
    void CommonDialog::Setter(Arg v)                                                                                 \
    {                                                                                                                \
        touch();                                                                                                     \
        m.field = v;                                                                                                 \
    }

DIALOG_PROPERTY(QString, const QString&, InitDir, setInitDir, initDir)
DIALOG_PROPERTY(QString, const QString&, DefaultExt, setDefaultExt, defaultExt)
DIALOG_PROPERTY(QString, const QString&, Filter, setFilter, filter)
DIALOG_PROPERTY(int32_t, int32_t, Flags, setFlags, flags)
DIALOG_PROPERTY(bool, bool, CancelError, setCancelError, cancelError)
DIALOG_PROPERTY(QString, const QString&, DialogTitle, setDialogTitle, dialogTitle)
#undef DIALOG_PROPERTY

int16_t CommonDialog::FilterIndex() const
{
    touch();
    return m.filterIndex;
}

void CommonDialog::setFilterIndex(int16_t index)
{
    touch();
    m.filterIndex = index;
}

QString CommonDialog::FileName() const
{
    touch();
    return m.fileName;
}

void CommonDialog::setFileName(const QString& name)
{
    touch();
    m.fileName = name;
    // The title is what follows the last '/' or '\'. With neither, lastIndexOf gives -1 and the
    // whole name is kept. Example: "C:\dir\a.txt" gives "a.txt".
    m.fileTitle = name.mid(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
}

QString CommonDialog::FileTitle() const
{
    touch();
    return m.fileTitle;
}

void CommonDialog::ShowOpen() { show(false); }
void CommonDialog::ShowSave() { show(true); }

namespace {

// "text|pattern|text|pattern" as the dialog's name filters ("text (patterns)").
QStringList nameFilters(const QString& filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Pairs are read two parts at a time, so a trailing description without a pattern is dropped.
    // Example: "Text|*.txt;*.log|All|*.*" gives "Text (*.txt *.log)" and "All (*.*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts[i] + QStringLiteral(" (") + patterns.trimmed() + QLatin1Char(')');
    }
    return out;
}

} // namespace

void CommonDialog::show(bool save)
{
    touch();
    auto& h = hooks();
    // Captures the properties as they were before the dialog, so the record shows what the dialog
    // was opened with, not what it returned.
    testing::FileDialogRecord record{save, m.dialogTitle, m.initDir, m.filter, m.defaultExt, m.filterIndex,
                                     m.flags, m.fileName, false};
    const QString folder = m.initDir.isEmpty() ? QDir::currentPath() : m.initDir;
    const QString caption = m.dialogTitle.isEmpty() ? (save ? QStringLiteral("Save As") : QStringLiteral("Open"))
                                                    : m.dialogTitle;
    // 1-based, as FilterIndex is. It is changed only by a queued answer with a positive index or
    // by the filter the user leaves selected.
    int16_t chosenFilter = m.filterIndex;
    // One round of the dialog: the name typed, or nothing when it was cancelled.
    const auto choose = [&](const QString& startName) -> std::optional<QString> {
        // A queued answer stands in for the whole dialog, including its filter choice. No window
        // and no modal action are used.
        if (!h.fileAnswers.empty()) {
            const FileAnswer answer = h.fileAnswers.front();
            h.fileAnswers.pop_front();
            if (answer.cancel)
                return std::nullopt;
            if (answer.filterIndex > 0)
                chosenFilter = answer.filterIndex;
            return answer.typed;
        }
        const QStringList filters = nameFilters(m.filter);
        QFileDialog dialog(dialogParent(), caption, folder);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // An open dialog requires an existing file only when cdlOFNFileMustExist is set; otherwise
        // any name is accepted.
        dialog.setFileMode(save ? QFileDialog::AnyFile
                                : (m.flags & cdlOFNFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        // The question about replacing a file is asked below, of the full name with its extension.
        if (save)
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            // FilterIndex is 1-based; values outside the list leave Qt's default filter selected.
            if (chosenFilter >= 1 && chosenFilter <= filters.size())
                dialog.selectNameFilter(filters[chosenFilter - 1]);
        }
        if (!m.defaultExt.isEmpty())
            dialog.setDefaultSuffix(m.defaultExt);
        if (!startName.isEmpty())
            dialog.selectFile(startName);
        MinimiseUndoer undoer;
        dialog.installEventFilter(&undoer);
        internal::enteringModalLoop();
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        // The selected filter is located by its text, so two filters with identical text both map
        // to the first one.
        const qsizetype i = filters.indexOf(dialog.selectedNameFilter());
        if (i >= 0)
            chosenFilter = int16_t(i + 1);
        return dialog.selectedFiles().first();
    };
    // The last part of a path the dialog has joined with "/".
    const auto titleOf = [](const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); };
    // The full path of a typed name: in the dialog's folder when it names none, with the default
    // extension when it has none.
    const auto fullPath = [&](QString path) {
        // Relative names are joined to the starting folder, not to any folder the user browsed to.
        // Example: folder "/home/u", typed "notes", default extension "txt" gives
        // "/home/u/notes.txt". "a.b" gets no extension added.
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (QDir::isRelativePath(path)) {
            QString base = folder;
            base.replace(QLatin1Char('\\'), QLatin1Char('/'));
            if (!base.endsWith(QLatin1Char('/')))
                base += QLatin1Char('/');
            path = base + path;
        }
        if (!m.defaultExt.isEmpty() && !titleOf(path).contains(QLatin1Char('.')))
            path += QLatin1Char('.') + m.defaultExt;
        return path;
    };

    std::optional<QString> path;
    // A name refused at the replace question becomes the start name of the next round.
    QString startName = m.fileName;
    for (;;) {
        const std::optional<QString> typed = choose(startName);
        if (!typed)
            break;
        const QString candidate = fullPath(*typed);
        // Asked to, a save names an existing file only once the user has agreed to replace it. No
        // brings the dialog back for another name; Cancel ends it as a cancelled dialog.
        if (save && (m.flags & cdlOFNOverwritePrompt) && QFileInfo::exists(candidate)) {
            // This question goes through MsgBox itself, so a test that answers the file dialog by
            // queue must also queue an answer for this box.
            const int32_t answer = MsgBox(titleOf(candidate) + QStringLiteral(" already exists.\r\nDo you want to replace it?"),
                                          vbYesNoCancel | vbExclamation | vbDefaultButton2, caption);
            if (answer == vbNo) {
                startName = candidate;
                continue;
            }
            // Cancel, or a close that yields vbCancel, ends the loop with no path, which is
            // treated as a cancelled dialog.
            if (answer != vbYes)
                break;
        }
        path = candidate;
        break;
    }
    record.Cancelled = !path;
    // Stored before CancelError can raise, so tests can inspect a cancelled dialog too.
    h.lastFileDialog = record;
    if (!path) {
        if (m.cancelError)
            raiseError(platform::runtime::errCancel);
        return;
    }
    // The properties change only on success. A cancel leaves FileName, FileTitle and FilterIndex
    // as they were.
    m.fileName = *path;
    m.fileTitle = titleOf(*path);
    m.filterIndex = chosenFilter;
}

void CommonDialog::saveDesign()
{
    // The whole property block is snapshotted, so restoreDesign brings every dialog property back
    // at once.
    Control::saveDesign();
    m_design = m;
}

void CommonDialog::restoreDesign()
{
    Control::restoreDesign();
    m = m_design;
}

// ---------------------------------------------------------------------------------------------
// test hooks

namespace testing {

// Answers are used first in, first out, one per MsgBox call.
void answerNextMsgBox(int32_t answer) { hooks().msgBoxAnswers.push_back(answer); }

std::optional<MsgBoxRecord> lastMsgBox()
{
    if (hooks().msgBoxes.empty())
        return std::nullopt;
    return hooks().msgBoxes.back();
}

const std::vector<MsgBoxRecord>& msgBoxes() { return hooks().msgBoxes; }
// Clears only the records; answers still queued stay pending.
void clearMsgBoxes() { hooks().msgBoxes.clear(); }
int pendingMsgBoxAnswers() { return int(hooks().msgBoxAnswers.size()); }

void answerNextFileDialog(const QString& typedName, int16_t filterIndex)
{
    hooks().fileAnswers.push_back({false, typedName, filterIndex});
}

// Queues a reply that makes the next show() behave as cancelled, raising errCancel if CancelError
// is set.
void cancelNextFileDialog() { hooks().fileAnswers.push_back({true, {}, 0}); }

std::optional<FileDialogRecord> lastFileDialog() { return hooks().lastFileDialog; }

// Each action is taken by the next modal loop entered, one per loop, in queue order.
void onNextModal(std::function<void()> action) { hooks().modalActions.push_back(std::move(action)); }

void onProgramEnd(std::function<void()> handler) { hooks().programEnd = std::move(handler); }

int programEndRequests() { return hooks().programEndRequests; }

void chooseMenu(Menu& menu)
{
    // A hidden menu between this one and the top blocks the choice. The topmost menu's own
    // visibility is not checked by this loop.
    for (Menu* m = &menu; m; m = m->parentMenu())
        if (!m->Visible() && m != &menu && m->parentMenu())
            return;
    if (!menu.Visible() || !menu.Enabled())
        return;
    // A menu with a submenu only announces that it is about to show; only a leaf's action is
    // triggered.
    if (QMenu* popup = menu.popup()) {
        emit popup->aboutToShow();
        return;
    }
    if (QAction* a = menu.action())
        a->trigger();
}

void click(Control& control)
{
    // Button widgets go through their own click(), which Qt ignores on a disabled button. Other
    // controls run Click directly, and only when Enabled.
    if (auto* b = qobject_cast<QAbstractButton*>(internal::widget(control))) {
        b->click();
        return;
    }
    if (control.Enabled() && control.Click)
        internal::guarded(control.Click);
}

void watchUnhandledErrors()
{
    hooks().watchingErrors = true;
    hooks().unhandled.clear();
    // Replaces any previous handler; each unhandled error's number is kept in order, and the
    // message is discarded.
    setUnhandledErrorHandler([](int32_t number, const QString&) { hooks().unhandled.push_back(number); });
}

const std::vector<int32_t>& unhandledErrors() { return hooks().unhandled; }

void resetHooks()
{
    // Drops every queue, record, handler and count in one assignment. The error handler is then
    // removed separately, since it lives outside this block.
    hooks() = Hooks{};
    setUnhandledErrorHandler(nullptr);
    clearCursorPos();
}

} // namespace testing
} // namespace platform::forms
