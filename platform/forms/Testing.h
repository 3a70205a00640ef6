#pragma once
// Test hooks of the forms layer: answers for the next message boxes and file dialogs, an action run
// inside the next modal loop, the end of the program, and user actions on menus and buttons. A test
// that uses them never blocks on a window.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace platform::forms {
class Menu;
class Control;
}

namespace platform::forms::testing {

struct MsgBoxRecord {
    QString Prompt;
    QString Title;
    int32_t Buttons = 0;
    int32_t Answer = 0;
};

// The next message box returns `answer` without showing (answers queue up in order).
void answerNextMsgBox(int32_t answer);
// The message boxes shown or answered since the process started (or the last clear).
std::optional<MsgBoxRecord> lastMsgBox();
const std::vector<MsgBoxRecord>& msgBoxes();
void clearMsgBoxes();
int pendingMsgBoxAnswers();

struct FileDialogRecord {
    bool Save = false;
    QString DialogTitle;
    QString InitDir;
    QString Filter;
    QString DefaultExt;
    int16_t FilterIndex = 0;
    int32_t Flags = 0;
    QString FileName;  // the name the dialog started with
    bool Cancelled = false;
};

// The next file dialog returns as if the user typed `typedName` (a full path, or a name taken in the
// dialog's folder) and chose filter `filterIndex` (0 keeps the dialog's FilterIndex).
void answerNextFileDialog(const QString& typedName, int16_t filterIndex = 0);
// The next file dialog is cancelled.
void cancelNextFileDialog();
std::optional<FileDialogRecord> lastFileDialog();

// Runs `action` inside the next modal loop (a modal form, a message box or file dialog without a
// queued answer, a pop-up menu), once the loop is running.
void onNextModal(std::function<void()> action);

// Replaces what ending the program does (by default: quit the application's event loop) and counts
// the requests.
void onProgramEnd(std::function<void()> handler);
int programEndRequests();

// User actions: choose a menu item (as if clicked; a disabled or hidden item does nothing) and click
// a button-like control.
void chooseMenu(Menu& menu);
void click(Control& control);

// The mouse position that the layer reports (GetCursorPos, WindowFromPoint of the user32 layer), in
// global screen pixels, until clearCursorPos; the offscreen platform has no pointer that tests can move.
void setCursorPos(int x, int y);
void clearCursorPos();

// Runtime errors that user-caused event handlers raised (numbers), since the last clear; while this
// list is watched they are not written to the log.
void watchUnhandledErrors();
const std::vector<int32_t>& unhandledErrors();

// Drops every hook above: queued answers, pending modal actions, the records, the program-end handler
// and its count, the watched errors and the cursor position.
void resetHooks();

} // namespace platform::forms::testing
