#pragma once
// The forms layer's plumbing, for the platform layer itself and for tests only: the Qt objects behind
// forms, controls, pictures and picture boxes, and the handle registry. The system's code never
// includes this header.
#include "platform/forms/Control.h"
#include "platform/forms/Form.h"
#include "platform/forms/Picture.h"

#include <QFont>
#include <QImage>
#include <QPalette>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class QComboBox;
class QEventLoop;
class QPushButton;
class QScrollBar;

namespace platform::forms {

class PictureBox;
class FormWindow;

// Properties every control carries; positions and sizes in pixels of the container's client area.
struct CommonState {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool visible = true;
    bool enabled = true;
    QString tag;
    QString toolTip;
    Font font;
    OLE_COLOR fore = vbWindowText;
    OLE_COLOR back = vbButtonFace;
    int16_t mousePointer = 0;
    Picture mouseIcon;
};

struct Control::Impl {
    CommonState s;
    CommonState design;
    QPointer<QWidget> widget;
    QObject* filter = nullptr;
    bool rawClick = false;  // Click comes from the mouse (labels, pictures, frames, text boxes)
    int64_t handle = 0;
};

struct FormState {
    QString caption;
    // The window's normal (not maximised, not minimised) place and size, in pixels: the place is the
    // top-left corner of the frame that the window manager draws, the size the outer one, frame and
    // title bar included. Until the window manager has framed the window, the frame it gave windows of
    // the kind stands in for the window's own.
    int left = 0;
    int top = 0;
    int width = 320;
    int height = 240;
    bool positioned = false;  // Left or Top set: the window is not placed by the system
    int16_t windowState = 0;
    int16_t scaleMode = 1;
    int16_t mousePointer = 0;
    Picture mouseIcon;
    Picture icon;
    int16_t borderStyle = 2;
    bool controlBox = true;
    bool minButton = true;
    bool maxButton = true;
    bool showInTaskbar = true;
    int16_t startUpPosition = 3;
    bool keyPreview = false;
    bool enabled = true;
    OLE_COLOR back = vbButtonFace;
    OLE_COLOR fore = vbWindowText;
    Font font;
};

struct Form::Impl {
    FormState s;
    FormState design;
    bool designSaved = false;
    bool ready = false;
    bool loaded = false;
    bool loading = false;
    bool unloading = false;
    bool mainForm = false;
    bool active = false;
    bool startupPending = false;
    bool topMost = false;
    bool shownInState = false;  // shown maximised or minimised: the next normal state is a restore
    // The place is the start-up centre of `centreArea`: worked out again once the frame is known.
    bool centred = false;
    QRect centreArea;
    bool applyingPlace = false;  // the normal place and size are being given to the window
    QMargins appliedFrame;       // the frame that the last normal place was worked out with
    std::optional<QMargins> stateFrame;  // the frame it had while maximised or minimised
    QPointer<FormWindow> window;
    QPointer<QWidget> client;
    ControlCollection controls;
    std::vector<QEventLoop*> modalLoops;
    int64_t handle = 0;
};

namespace internal {
// The furthest a figure may reach from the device origin, in device pixels: far beyond any page
// or surface, and well inside what the painter computes with. A position or length that is no
// number or lies beyond it raises Overflow before it reaches the painter.
inline constexpr double kDeviceLimit = 1 << 22;
double fitDevice(double v);
} // namespace internal

namespace internal {

// Fonts: the runtime's font as a Qt font (pixel size from the points at the screen's resolution, as the
// Windows font mapper rounds it).
QFont toQFont(const Font& font);
int fontPixelSize(float points);
// Text size in pixels in a font, several lines measured as the runtime does.
int textWidthPx(const QFont& font, const QString& text);
int textHeightPx(const QFont& font, const QString& text);

// Pictures.
const QImage& image(const Picture& picture);  // a null image for an empty picture
Picture makePicture(const QImage& image);

// The persistent surface of a picture box (its client area, one pixel per pixel). Code that draws on it
// directly calls surfaceChanged afterwards so that the box repaints.
QImage& surface(PictureBox& box);
void surfaceChanged(PictureBox& box);
// The text background colour of the picture box's device context (what SetBkColor sets); used behind
// printed text when FontTransparent is False. BackColor resets it.
OLE_COLOR textBackColor(const PictureBox& box);
void setTextBackColor(PictureBox& box, OLE_COLOR colour);

// Handles: opaque numbers for forms, controls and picture-box device contexts.
int64_t newHandle();
Form* formFromHwnd(int64_t hwnd);
Control* controlFromHwnd(int64_t hwnd);
PictureBox* pictureBoxFromHdc(int64_t hdc);
void registerHandle(int64_t handle, Form* form, Control* control, PictureBox* box);
void unregisterHandle(int64_t handle);

QWidget* widget(const Control& control);
QWidget* window(const Form& form);  // the form's top-level window (null while not loaded)
// Whether the user could put the focus on this widget now with Tab: a kind that takes it, shown and
// enabled (its containers too), not a window of its own.
bool takesFocusNow(const QWidget* w);
// True while the layer runs a form's handler from inside the toolkit's own handling of a window
// event (activation, paint, close, resize, state change), where nothing may pump events.
bool insideToolkitEvent();

// Cuts the connections the layer made from `sender`'s signals to handlers that run in the context of
// `context` (a control's own widget, action or timer). The toolkit's own connections stay: among them
// the ones that drop its per-object caches (the accessibility interfaces) when the object goes, which
// would otherwise keep every widget's interface alive after the widget.
inline void disconnectHandlers(QObject* sender, QObject* context) { QObject::disconnect(sender, nullptr, context, nullptr); }

// The one palette of the given colours that the widgets below hand to the style. The toolkit gives
// every widget with colours of its own a palette of a new identity, and the style names its cached
// drawings of combo boxes, scroll bars and buttons by that identity: each loaded control would leave
// new names in the toolkit's pixmap cache, which keeps the names of drawings it has dropped. Drawings
// of the same colours share their names instead, and what the cache keeps stays bounded.
QPalette sharedPalette(const QPalette& palette);
QComboBox* newComboBox(QWidget* parent);
QScrollBar* newScrollBar(Qt::Orientation orientation, QWidget* parent);
QPushButton* newPushButton(QWidget* parent);

// The mouse position in global screen pixels (what testing::setCursorPos set, while it is set).
QPoint cursorPos();
// The handle of the innermost window at a global screen position: the control whose widget is there
// (a windowless control, such as a label, gives its container's), else its form's; 0 where no shown
// window of the program is.
int64_t windowAt(const QPoint& global);

// Runs an event that the user caused: a runtime error goes to the unhandled-error handler.
void guarded(const std::function<void()>& f);

// Mouse pointer values as Qt cursors (nullopt for the default pointer).
bool applyPointer(QWidget* w, int16_t pointer, const Picture& icon);
bool validPointer(int16_t pointer);

// Key codes: a Qt key with its modifiers as the runtime's key code and shift state.
int16_t keyCodeOf(int qtKey, Qt::KeyboardModifiers modifiers);
int16_t shiftOf(Qt::KeyboardModifiers modifiers);

// The modal loop of the forms layer: runs the action queued by testing::onNextModal inside the loop
// that is about to start.
void enteringModalLoop();

// A modal window without a minimise button that the window manager minimised anyway (some draw the
// button whatever a window asks for) is shown again: the windows it blocks could not bring it back.
// Called when the window's state has changed.
void restoreIfMinimisedByDesktop(QWidget* window);

// The end of the program (the last or main form unloaded).
void endProgram();

} // namespace internal
} // namespace platform::forms
