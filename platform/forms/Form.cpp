#include "platform/forms/Form.h"

#include "platform/forms/Controls.h"
#include "platform/forms/FormPrivate.h"
#include "platform/forms/Internal.h"
#include "platform/forms/Menu.h"
#include "platform/forms/Screen.h"
#include "platform/forms/Testing.h"
#include "platform/runtime/Errors.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform::forms {

using platform::runtime::raiseError;
using platform::runtime::RuntimeError;

QObject* makeControlEventFilter(Control* control, QObject* parent);

namespace {
std::vector<Form*>& formList()
{
    static std::vector<Form*> forms;
    return forms;
}
Form* g_activeForm = nullptr;

std::function<void(int32_t, const QString&)>& unhandledHandler()
{
    static std::function<void(int32_t, const QString&)> h;
    return h;
}
} // namespace

std::vector<Form*> allForms() { return formList(); }

namespace {
std::vector<Form**>& defaultInstanceSlotList()
{
    static std::vector<Form**> list;
    return list;
}
} // namespace

void Form::registerDefaultInstance(Form*& slot) { defaultInstanceSlotList().push_back(&slot); }

void releaseDefaultInstances()
{
    auto& pending = defaultInstanceSlotList();
    while (!pending.empty()) {
        Form** slot = pending.back();
        pending.pop_back();
        Form* form = *slot;
        *slot = nullptr;
        if (!form)
            continue;
        if (form->isLoaded()) {
            try {
                form->Unload();
            } catch (...) {
            }
        }
        delete form;
    }
}

Form* activeFormOfProgram() { return g_activeForm; }

void setUnhandledErrorHandler(std::function<void(int32_t number, const QString& description)> handler)
{
    unhandledHandler() = std::move(handler);
}

void reportUnhandledError(std::exception_ptr error)
{
    const RuntimeError e = platform::runtime::toRuntimeError(error);
    if (unhandledHandler())
        unhandledHandler()(e.number(), e.description());
    else
        qWarning("Run-time error '%d': %s", e.number(), qPrintable(e.description()));
}

namespace internal {

void guarded(const std::function<void()>& f)
{
    try {
        f();
    } catch (...) {
        reportUnhandledError(std::current_exception());
    }
}

} // namespace internal

// ---------------------------------------------------------------------------------------------
// the window

static void windowMovedOrSized(Form& form);
static void watchFrames();
namespace {
// How deep the layer is inside the toolkit's own handling of a window event (activation, paint,
// close, resize, state change) while it runs a form's handler. The toolkit holds pointers across
// that handling (the window that had the focus, the window being closed), so nothing may pump events
// there: a pump can delete a window the toolkit still uses.
int g_toolkitEventDepth = 0;

struct ToolkitEventScope {
    ToolkitEventScope() { ++g_toolkitEventDepth; }
    ~ToolkitEventScope() { --g_toolkitEventDepth; }
    ToolkitEventScope(const ToolkitEventScope&) = delete;
    ToolkitEventScope& operator=(const ToolkitEventScope&) = delete;
};
} // namespace

bool internal::insideToolkitEvent() { return g_toolkitEventDepth > 0; }

class ClientArea : public QWidget {
public:
    ClientArea(Form* form, QWidget* parent) : QWidget(parent), m_form(form)
    {
        setObjectName(QStringLiteral("client"));
        setAutoFillBackground(true);
    }
    Form* m_form;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ToolkitEventScope scope;
        if (m_form)
            FormPrivate::paint(*m_form);
    }
};

class FormWindow : public QWidget {
public:
    explicit FormWindow(Form* form) : QWidget(nullptr), m_form(form)
    {
        client = new ClientArea(form, this);
        // A click on the window's own ground, or on a control that takes no focus (a toolbar button,
        // a status bar, a label), leaves the focus on the control that has it; the window itself
        // takes the keys only while none of its controls has the focus.
        setFocusPolicy(Qt::NoFocus);
    }

    void layoutClient()
    {
        int mbh = 0;
        if (menuBar) {
            bool any = false;
            for (QAction* a : menuBar->actions())
                any = any || a->isVisible();
            if (any) {
                mbh = menuBar->heightForWidth(width());
                if (mbh <= 0)
                    mbh = menuBar->sizeHint().height();
            }
            menuBar->setGeometry(0, 0, width(), mbh);
            menuBar->setVisible(mbh > 0);
        }
        client->setGeometry(0, mbh, width(), std::max(0, height() - mbh));
    }

    Form* m_form;
    QPointer<QMenuBar> menuBar;
    ClientArea* client;
    QSize lastFiredSize{-1, -1};
    int lastFiredState = -1;
    QMargins lastFiredFrame;
    QPointer<QWindow> m_watched;
    // The last frame the window system named for this window that was a frame at all (see frameOf).
    std::optional<QMargins> lastSaneFrame;
    // The size last given to the window for its normal size: the window's own size is then the
    // normal size asked, even where the frame left it no room and it was given the least size.
    QSize appliedSize;

    // The frame is looked at again once the events in hand are done, when the toolkit's record of
    // it is up to date: it places a window in the normal state anew, and it changes the outer size of
    // a maximised one.
    void lookAtFrameLater()
    {
        QPointer<FormWindow> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self && self->m_form) {
                    windowMovedOrSized(*self->m_form);
                    FormPrivate::fireResizeIfChanged(*self->m_form);
                }
            },
            Qt::QueuedConnection);
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::Show || e->type() == QEvent::WinIdChange)
            watchPlatformWindow();
        if (m_form && (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate)) {
            ToolkitEventScope scope;
            FormPrivate::activated(*m_form, e->type() == QEvent::WindowActivate);
        }
        return QWidget::event(e);
    }
    void closeEvent(QCloseEvent* e) override
    {
        ToolkitEventScope scope;
        if (!m_form) {
            e->accept();
            return;
        }
        bool accepted = false;
        FormPrivate::closeRequested(*m_form, vbFormControlMenu, accepted);
        // Unload destroys the window itself; a cancelled close keeps it.
        e->ignore();
    }
    void resizeEvent(QResizeEvent* e) override
    {
        ToolkitEventScope scope;
        layoutClient();
        QWidget::resizeEvent(e);
        if (m_form) {
            windowMovedOrSized(*m_form);
            FormPrivate::fireResizeIfChanged(*m_form);
        }
    }
    void moveEvent(QMoveEvent* e) override
    {
        QWidget::moveEvent(e);
        if (m_form)
            windowMovedOrSized(*m_form);
    }
    // The window manager frames a window before it maps it, but a frame that leaves the client where
    // it was moves and sizes nothing: the frame is looked at once more just after each exposure of
    // the window (the first comes when it is mapped), so that a frame unlike the one that stood in
    // for it takes its place; and whenever the window manager names a new frame for the window,
    // which it may do after it has sized the window (on maximising, on a busy machine).
    void watchPlatformWindow()
    {
        QWindow* h = windowHandle();
        if (!h || h == m_watched)
            return;
        if (m_watched)
            m_watched->removeEventFilter(this);
        m_watched = h;
        h->installEventFilter(this);
        watchFrames();
    }
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        if (obj == m_watched && e->type() == QEvent::Expose && m_watched->isExposed())
            lookAtFrameLater();
        return QWidget::eventFilter(obj, e);
    }
    void changeEvent(QEvent* e) override
    {
        ToolkitEventScope scope;
        QWidget::changeEvent(e);
        if (m_form && e->type() == QEvent::WindowStateChange) {
            if (m_form->impl().s.windowState != vbMinimized)
                internal::restoreIfMinimisedByDesktop(this);
            FormPrivate::fireResizeIfChanged(*m_form);
        }
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        QWidget* focus = QApplication::focusWidget();
        if (m_form && (!focus || focus == this || focus == client)) {
            if (FormPrivate::keyPress(*m_form, nullptr, e))
                return;
        }
        QWidget::keyPressEvent(e);
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        QWidget* focus = QApplication::focusWidget();
        if (m_form && (!focus || focus == this || focus == client)) {
            if (FormPrivate::keyRelease(*m_form, nullptr, e))
                return;
        }
        QWidget::keyReleaseEvent(e);
    }
};

// The window manager names a window's frame in a property of the window (_NET_FRAME_EXTENTS). The
// toolkit reads it anew when next asked, but tells nobody that it changed: each change is watched
// for here, for the forms' windows, once a window of the X server has been shown.
class FrameWatcher : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
        if (change->atom != m_frameExtents || m_frameExtents == XCB_ATOM_NONE)
            return false;
        if (auto* w = dynamic_cast<FormWindow*>(QWidget::find(WId(change->window))))
            w->lookAtFrameLater();
        return false;
    }

    explicit FrameWatcher(xcb_connection_t* connection)
    {
        static const char name[] = "_NET_FRAME_EXTENTS";
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        if (reply) {
            m_frameExtents = reply->atom;
            std::free(reply);
        }
    }

private:
    xcb_atom_t m_frameExtents = XCB_ATOM_NONE;
};

static void watchFrames()
{
    static bool installed = false;
    if (installed)
        return;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    installed = true;
    // Lives as long as the program: the application keeps a pointer to it.
    qGuiApp->installNativeEventFilter(new FrameWatcher(x11->connection()));
}

// ---------------------------------------------------------------------------------------------
// FormPrivate

static void applyWindowSize(Form& form);
static void applyNormalPlace(Form& form, bool keepOnScreen);
static QMargins frameOf(const QWidget* w);

static FormWindow* win(const Form& f) { return f.impl().window.data(); }

// The window system answers a state change (maximise, minimise, restore) with the new geometry a
// moment later; the runtime's state change is complete when it returns, so the answer is taken in.
// Inside the toolkit's own handling of a window event it is not waited for (a pump there could
// delete a window the toolkit still holds): the new geometry then arrives as a resize just after.
static void settleWindowState()
{
    if (internal::insideToolkitEvent())
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Brings a top-level window to the front (the offscreen platform has no stacking to change).
static void raiseWindow(QWidget* w)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        w->raise();
}

QWidget* internal::window(const Form& form) { return win(form); }

bool FormPrivate::isKeyTarget(const Control& c, QObject* obj)
{
    QWidget* main = c.impl().widget.data();
    if (obj != main)
        return false;
    // A container does not take the keys that its focused child passed on.
    QWidget* focus = QApplication::focusWidget();
    return !(focus && focus != main && main->isAncestorOf(focus));
}

static bool s_replaying = false;

bool FormPrivate::keyPress(Form& form, Control* target, QKeyEvent* ev)
{
    if (s_replaying)
        return false;
    auto& d = form.impl();
    int16_t code = internal::keyCodeOf(ev->key(), ev->modifiers());
    const int16_t shift = internal::shiftOf(ev->modifiers());
    bool consumed = false;
    if (code != 0) {
        if (d.s.keyPreview || !target) {
            internal::guarded([&] { form.Form_KeyDown(code, shift); });
            consumed = code == 0;
        }
        if (!consumed && target && target->KeyDown) {
            internal::guarded([&] { target->KeyDown(code, shift); });
            consumed = code == 0;
        }
    }
    if (consumed)
        return true;

    // The Default and Cancel buttons.
    const bool enter = ev->key() == Qt::Key_Return || ev->key() == Qt::Key_Enter;
    if ((enter || ev->key() == Qt::Key_Escape) && ev->modifiers() == Qt::NoModifier) {
        auto* multiLine = target && target->Kind() == ControlKind::TextBox &&
                                  static_cast<TextBox*>(target)->MultiLine()
                              ? target
                              : nullptr;
        if (enter && target && target->Kind() == ControlKind::CommandButton) {
            static_cast<CommandButton*>(target)->clickFromUser();
            return true;
        }
        if (!(enter && multiLine)) {
            for (Control* c : d.controls) {
                if (c->Kind() != ControlKind::CommandButton)
                    continue;
                auto* b = static_cast<CommandButton*>(c);
                const bool match = enter ? b->isDefaultButton() : b->isCancelButton();
                QWidget* w = b->impl().widget.data();
                if (match && w && w->isVisibleTo(w->window()) && w->isEnabled()) {
                    b->clickFromUser();
                    return true;
                }
            }
        }
    }

    const QString text = ev->text();
    if (!text.isEmpty() && text.at(0).unicode() < 0x7F00) {
        const int16_t original = int16_t(text.at(0).unicode());
        int16_t ascii = original;
        if (d.s.keyPreview || !target)
            internal::guarded([&] { form.Form_KeyPress(ascii); });
        if (ascii != 0 && target && target->KeyPress)
            internal::guarded([&] { target->KeyPress(ascii); });
        if (ascii == 0)
            return true;
        if (ascii != original && target && target->impl().widget) {
            // The handler changed the character: the control receives the new one instead.
            QKeyEvent replacement(QEvent::KeyPress, 0, ev->modifiers(), QString(QChar(char16_t(ascii))));
            s_replaying = true;
            QCoreApplication::sendEvent(target->impl().widget.data(), &replacement);
            s_replaying = false;
            return true;
        }
    }
    return false;
}

bool FormPrivate::keyRelease(Form& form, Control* target, QKeyEvent* ev)
{
    if (s_replaying)
        return false;
    int16_t code = internal::keyCodeOf(ev->key(), ev->modifiers());
    const int16_t shift = internal::shiftOf(ev->modifiers());
    if (code == 0)
        return false;
    if (form.impl().s.keyPreview || !target) {
        internal::guarded([&] { form.Form_KeyUp(code, shift); });
        if (code == 0)
            return true;
    }
    if (target && target->KeyUp) {
        internal::guarded([&] { target->KeyUp(code, shift); });
        if (code == 0)
            return true;
    }
    return false;
}

QMenuBar* FormPrivate::menuBar(Form& form, bool create)
{
    FormWindow* w = win(form);
    if (!w)
        return nullptr;
    if (!w->menuBar && create) {
        w->menuBar = new QMenuBar(w);
        w->menuBar->setNativeMenuBar(false);
    }
    return w->menuBar.data();
}

void FormPrivate::relayout(Form& form)
{
    if (FormWindow* w = win(form))
        w->layoutClient();
}

void FormPrivate::createWidgets(Form& form)
{
    for (Control* c : form.impl().controls) {
        QWidget* parent = c->ParentContainer().clientWidget();
        QWidget* w = c->createWidget(parent);
        if (!w)
            continue;
        c->impl().widget = w;
        c->impl().filter = makeControlEventFilter(c, w);
        // Each widget of the control raises the control's mouse events for what it receives, and
        // keeps it: the toolkit would hand an event that a widget leaves unused on to its parent (a
        // picture box's inner client to the picture box, a label to the frame around it), and one
        // press would be two MouseDowns. Each also follows the mouse with no button held, so that
        // MouseMove comes whenever the mouse moves over the control, not only while a button is down
        // (a widget that did not would swallow the move unseen, since it passes nothing on).
        w->installEventFilter(c->impl().filter);
        w->setAttribute(Qt::WA_NoMousePropagation);
        w->setMouseTracking(true);
        for (QWidget* child : w->findChildren<QWidget*>()) {
            child->installEventFilter(c->impl().filter);
            child->setAttribute(Qt::WA_NoMousePropagation);
            child->setMouseTracking(true);
        }
        c->applyState();
        w->setVisible(c->impl().s.visible);
    }
}

void FormPrivate::destroyWidgets(Form& form)
{
    auto& controls = form.impl().controls.m_items;
    // Children first: the widgets of contained controls go before their containers.
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        Control* c = *it;
        c->destroyingWidget();
        if (QWidget* w = c->impl().widget.data()) {
            w->removeEventFilter(c->impl().filter);
            for (QWidget* child : w->findChildren<QWidget*>())
                child->removeEventFilter(c->impl().filter);
            internal::disconnectHandlers(w, w);
            for (QObject* child : w->findChildren<QObject*>())
                internal::disconnectHandlers(child, w);
        }
        c->impl().widget = nullptr;
        c->impl().filter = nullptr;
    }
}

void FormPrivate::fireResizeIfChanged(Form& form)
{
    auto& d = form.impl();
    FormWindow* w = win(form);
    if (!w || !d.loaded || d.loading || d.unloading)
        return;
    const int state = form.WindowState();
    // Seen maximised or minimised on the screen: the next normal state is a restore, which gives the
    // window its normal place and size again (the window manager's own idea of them is not kept: a
    // window first mapped maximised has none, and one hidden while maximised comes back in the
    // maximised size). A window manager may report the normal state while it maps the window, before
    // it maximises it: that is no restore, and placing the window then would undo the maximising.
    if (state != vbNormal && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed()) {
        d.shownInState = true;
        d.stateFrame = frameOf(w);
    }
    if (state == vbNormal && d.shownInState && w->isVisible()) {
        d.shownInState = false;
        applyNormalPlace(form, true);
    }
    // A maximised window's outer size is the screen's, its own size what the frame leaves of it: a
    // new frame changes what its size reads.
    const QSize size = w->client->size();
    const QMargins frame = state == vbMaximized ? frameOf(w) : QMargins();
    if (size == w->lastFiredSize && state == w->lastFiredState && frame == w->lastFiredFrame)
        return;
    w->lastFiredSize = size;
    w->lastFiredState = state;
    w->lastFiredFrame = frame;
    internal::guarded([&] { form.Form_Resize(); });
}

void FormPrivate::activated(Form& form, bool active)
{
    auto& d = form.impl();
    if (!d.loaded || d.unloading || d.active == active)
        return;
    // A late activation of a window that has been hidden meanwhile is not an activation.
    if (active && !(d.window && d.window->isVisible()))
        return;
    d.active = active;
    if (active) {
        g_activeForm = &form;
        internal::guarded([&] { form.Form_Activate(); });
    } else {
        if (g_activeForm == &form)
            g_activeForm = nullptr;
        internal::guarded([&] { form.Form_Deactivate(); });
    }
}

void FormPrivate::paint(Form& form)
{
    if (form.impl().loaded && !form.impl().unloading)
        internal::guarded([&] { form.Form_Paint(); });
}

void FormPrivate::closeRequested(Form& form, int16_t mode, bool& accepted)
{
    internal::guarded([&] { form.unloadWith(mode); });
    accepted = !form.impl().loaded;
}

// ---------------------------------------------------------------------------------------------
// Form

Form::Form(const QString& name) : m_name(name), m_impl(std::make_unique<Impl>())
{
    m_impl->handle = internal::newHandle();
    internal::registerHandle(m_impl->handle, this, nullptr, nullptr);
    formList().push_back(this);
}

Form::~Form()
{
    auto& forms = formList();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    if (g_activeForm == this)
        g_activeForm = nullptr;
    internal::unregisterHandle(m_impl->handle);
    for (QEventLoop* loop : m_impl->modalLoops)
        loop->quit();
    if (FormWindow* w = win(*this)) {
        w->m_form = nullptr;
        w->client->m_form = nullptr;
        delete w;
    }
}

void Form::initialized()
{
    m_impl->ready = true;
    Form_Initialize();
}

void Form::touch() const
{
    auto& d = *m_impl;
    if (!d.loaded && d.ready && !d.loading && !d.unloading)
        const_cast<Form*>(this)->Load();
}

bool Form::isLoaded() const { return m_impl->loaded; }

static Qt::WindowFlags flagsFor(const FormState& s, bool topMost)
{
    const bool tool = s.borderStyle == vbFixedToolWindow || s.borderStyle == vbSizableToolWindow;
    Qt::WindowFlags f;
    if (tool)
        f = Qt::Tool;
    else if (!s.showInTaskbar || s.borderStyle == vbFixedDialog)
        f = Qt::Dialog;
    else
        f = Qt::Window;
    if (s.borderStyle == vbBSNone) {
        f |= Qt::FramelessWindowHint;
    } else {
        f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (s.controlBox) {
            f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (!tool && s.borderStyle != vbFixedDialog) {
                if (s.minButton)
                    f |= Qt::WindowMinimizeButtonHint;
                if (s.maxButton)
                    f |= Qt::WindowMaximizeButtonHint;
            }
        }
    }
    if (topMost)
        f |= Qt::WindowStaysOnTopHint;
    return f;
}

static bool fixedSize(const FormState& s)
{
    return s.borderStyle == vbFixedSingle || s.borderStyle == vbFixedDialog || s.borderStyle == vbFixedToolWindow;
}

// Whether the window is in the normal state for the window system (maximised or minimised windows
// keep their normal place and size for their restore).
static bool inNormalState(const QWidget* w)
{
    return !(w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

// The frame that the window manager draws around a shown window, as the window system names it;
// none is known before the window manager has framed the window. (The widget's own record of its
// frame is not used: it goes stale when a window hidden while maximised is shown again.) Without a
// window manager (the offscreen platform draws none) there is no frame.
//
// Any program may write that property, so a value is a frame only when it could be one: no side
// negative (the toolkit reads the property's unsigned numbers as signed ones, so a huge number reads
// negative), and the frame narrower and lower than the screen. Any other value is taken for the last
// frame the window had, or, for a window that had none yet, the frame of its kind (none when no
// window of the kind was framed). All sides then lie between 0 and the screen's size, so nothing
// worked out with a frame can overflow.
static bool saneFrame(const QMargins& m, const QWidget* w)
{
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    const QSize limit = screen ? screen->geometry().size() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (m.left() < 0 || m.right() < 0 || m.top() < 0 || m.bottom() < 0)
        return false;
    // Each side is below the limit first, so that the sums cannot overflow.
    return m.left() < limit.width() && m.right() < limit.width() && m.top() < limit.height() &&
           m.bottom() < limit.height() && m.left() + m.right() < limit.width() &&
           m.top() + m.bottom() < limit.height();
}

static QMargins standInFrame(const FormWindow* w);

static QMargins frameOf(const QWidget* w)
{
    QWindow* h = w->windowHandle();
    if (!w->isVisible() || !h || !h->handle() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return {};
    const QMargins named = h->frameMargins();
    auto* form = dynamic_cast<const FormWindow*>(w);
    if (saneFrame(named, w)) {
        if (form)
            const_cast<FormWindow*>(form)->lastSaneFrame = named;
        return named;
    }
    if (!form)
        return {};
    if (form->lastSaneFrame)
        return *form->lastSaneFrame;
    const QMargins standIn = standInFrame(form);
    return saneFrame(standIn, w) ? standIn : QMargins();
}

// The frame the window manager last gave a window of the same kind (type of window, sizable or not)
// stands in for a window not framed yet: it gives windows of a kind the same frame. Failing that, the
// frame of any window framed before is the nearest guess.
static int frameKind(const FormWindow* w)
{
    const bool fixed = w->m_form && fixedSize(w->m_form->impl().s);
    return int(w->windowFlags() & Qt::WindowType_Mask) * 2 + (fixed ? 1 : 0);
}

static QHash<int, QMargins>& framesByKind()
{
    static QHash<int, QMargins> frames;
    return frames;
}
static QMargins s_lastFrame;

static void frameSeen(const FormWindow* w, QMargins frame)
{
    framesByKind()[frameKind(w)] = frame;
    s_lastFrame = frame;
}

static QMargins standInFrame(const FormWindow* w)
{
    const auto& frames = framesByKind();
    if (auto it = frames.constFind(frameKind(w)); it != frames.constEnd())
        return *it;
    return s_lastFrame;
}

// The frame of the window in the normal state. Just restored, the window system still names the frame
// the window had while maximised (a window manager may draw no borders then) until the window
// manager has framed it anew: the stand-in frame serves meanwhile.
static QMargins expectedFrame(const FormWindow* w)
{
    const QMargins m = frameOf(w);
    if (w->windowFlags() & Qt::FramelessWindowHint)
        return m;
    const auto& stateFrame = w->m_form ? w->m_form->impl().stateFrame : std::optional<QMargins>();
    const bool stale = m.isNull() || (stateFrame && *stateFrame == m && inNormalState(w));
    if (!stale)
        return m;
    const QMargins standIn = standInFrame(w);
    return standIn.isNull() ? m : standIn;
}

// The corner of the frame around a window.
static QPoint frameCorner(const FormWindow* w)
{
    const QMargins m = expectedFrame(w);
    return w->geometry().topLeft() - QPoint(m.left(), m.top());
}

// Where the window stands with its frame: the frame's corner and the outer size.
static QRect outerRect(const FormWindow* w)
{
    return {frameCorner(w), w->size().grownBy(expectedFrame(w))};
}

// Puts the frame's corner at `at`. A window not shown yet is placed with its frame when it is first
// mapped. A window that has been shown is moved by its client area, below the frame the window
// system names for it (or the frame it will get back when it is hidden): the widget's own record of
// its frame, through which a plain move goes, is stale after it was hidden maximised.
static void moveFrameTo(QWidget* w, QPoint at, QMargins frame)
{
    QWindow* h = w->windowHandle();
    if (!h || !h->handle()) {
        w->move(at);
        return;
    }
    // The client area is placed itself: the toolkit's move works out the client's place from its
    // own record of the frame, which holds whatever was last written into the window's property.
    const QPoint client = at + QPoint(frame.left(), frame.top());
    w->setGeometry(QRect(client, w->size()));
}

// The window's own size, as asked. A maximised or minimised window keeps the size for its restore.
static void applyWindowSize(Form& form)
{
    FormWindow* w = win(form);
    if (!w)
        return;
    const auto& s = form.impl().s;
    if (w->isVisible() && !inNormalState(w))
        return;
    // The size asked is the outer one: the window's own is what the frame leaves of it.
    const QMargins frame = expectedFrame(w);
    const QSize size(std::max(1, s.width - frame.left() - frame.right()),
                     std::max(1, s.height - frame.top() - frame.bottom()));
    w->appliedSize = size;
    const bool was = form.impl().applyingPlace;
    form.impl().applyingPlace = true;
    if (fixedSize(s)) {
        w->setFixedSize(size);
    } else {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        w->resize(size);
    }
    form.impl().applyingPlace = was;
    w->layoutClient();
}

// The frame of `frame`'s size moved wholly onto the screen that holds most of it (its top-left
// corner first when it is larger than the screen).
static QPoint ontoScreen(QRect frame)
{
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return frame.topLeft();
    const QRect area = screen->availableGeometry();
    int x = std::min(frame.x(), area.right() + 1 - frame.width());
    int y = std::min(frame.y(), area.bottom() + 1 - frame.height());
    return {std::max(x, area.x()), std::max(y, area.y())};
}

// Gives the window its normal place (the frame's corner) and size; a start-up centre is worked out
// anew with the frame known now, and `keepOnScreen` moves the frame wholly onto the screen.
static void applyNormalPlace(Form& form, bool keepOnScreen)
{
    FormWindow* w = win(form);
    if (!w)
        return;
    auto& d = form.impl();
    auto& s = d.s;
    if (w->isVisible() && !inNormalState(w)) {
        applyWindowSize(form);
        return;
    }
    const QMargins frame = expectedFrame(w);
    const QSize outer(s.width, s.height);
    if (d.centred && d.centreArea.isValid()) {
        s.left = d.centreArea.center().x() + 1 - (outer.width() + 1) / 2;
        s.top = d.centreArea.center().y() + 1 - (outer.height() + 1) / 2;
    }
    if (keepOnScreen) {
        const QPoint at = ontoScreen(QRect(QPoint(s.left, s.top), outer));
        s.left = at.x();
        s.top = at.y();
    }
    d.appliedFrame = frame;
    const bool was = d.applyingPlace;
    d.applyingPlace = true;
    moveFrameTo(w, QPoint(s.left, s.top), frame);
    d.applyingPlace = was;
    applyWindowSize(form);
}

// The window was moved or sized. Once the window manager has framed it (or changed its frame), a
// window in the normal state is placed again, so that its frame, not its client area, stands where
// it was asked to. A move or size by the user (or the window manager) otherwise becomes the normal
// place and size, which a restore gives back; a frame that fills the whole screen is a maximising
// under way, whose new state is told a moment later.
static void windowMovedOrSized(Form& form)
{
    auto& d = form.impl();
    FormWindow* w = win(form);
    if (!w || !d.loaded || d.applyingPlace || !w->isVisible() || !inNormalState(w))
        return;
    const QMargins named = frameOf(w);
    const bool frameless = w->windowFlags() & Qt::FramelessWindowHint;
    if (named.isNull() && !frameless)
        return;  // not framed yet
    if (d.stateFrame && named != *d.stateFrame)
        d.stateFrame.reset();  // framed anew in the normal state
    const QMargins frame = expectedFrame(w);
    if (!frameless && !d.stateFrame)
        frameSeen(w, frame);
    if (frame != d.appliedFrame) {
        // Framed now (or framed anew): placed and sized again with the real frame, which raises
        // Resize when the window's own size changes by it.
        applyNormalPlace(form, true);
        return;
    }
    const QRect outer = outerRect(w);
    if (QScreen* screen = w->screen(); screen && outer.contains(screen->availableGeometry()))
        return;
    auto& s = d.s;
    if (outer.topLeft() != QPoint(s.left, s.top))
        d.centred = false;
    s.left = outer.x();
    s.top = outer.y();
    // The size given for the normal size stands for it: the window's outer size differs from the
    // one asked only when the frame left the window no room (it then has the least size).
    if (!fixedSize(s) && w->size() != w->appliedSize) {
        s.width = outer.width();
        s.height = outer.height();
        w->appliedSize = QSize();  // sized by the user: every later size is the user's too
    }
}

static void applyColoursAndFont(Form& form)
{
    FormWindow* w = win(form);
    if (!w)
        return;
    const auto& s = form.impl().s;
    QPalette p = w->palette();
    p.setColor(QPalette::Window, toQColor(s.back));
    p.setColor(QPalette::WindowText, toQColor(s.fore));
    w->client->setPalette(p);
    w->setFont(internal::toQFont(s.font));
    w->client->update();
}

void Form::Load()
{
    auto& d = *m_impl;
    d.ready = true;
    if (d.loaded || d.loading)
        return;
    d.loading = true;
    if (!d.designSaved) {
        d.design = d.s;
        for (Control* c : d.controls)
            c->saveDesign();
        d.designSaved = true;
    }
    auto* w = new FormWindow(this);
    d.window = w;
    d.client = w->client;
    w->setWindowFlags(flagsFor(d.s, d.topMost));
    w->setWindowTitle(d.s.caption);
    if (!d.s.icon.isEmpty())
        w->setWindowIcon(QIcon(QPixmap::fromImage(internal::image(d.s.icon))));
    applyColoursAndFont(*this);
    internal::applyPointer(w, d.s.mousePointer, d.s.mouseIcon);
    w->setEnabled(d.s.enabled);
    if (d.s.positioned)
        w->move(d.s.left, d.s.top);
    FormPrivate::createWidgets(*this);
    applyWindowSize(*this);
    if (d.s.windowState == vbMaximized)
        w->setWindowState(Qt::WindowMaximized);
    else if (d.s.windowState == vbMinimized)
        w->setWindowState(Qt::WindowMinimized);
    d.loaded = true;
    d.startupPending = true;
    d.shownInState = false;
    d.centred = false;
    d.appliedFrame = QMargins();
    d.stateFrame.reset();
    d.active = false;
    try {
        Form_Load();
    } catch (...) {
        d.loading = false;
        throw;
    }
    d.loading = false;
}

void Form::Unload() { unloadWith(vbFormCode); }

void Form::unloadWith(int16_t mode)
{
    auto& d = *m_impl;
    if (!d.loaded || d.unloading)
        return;
    d.unloading = true;
    try {
        int16_t cancel = 0;
        Form_QueryUnload(cancel, mode);
        if (cancel == 0)
            Form_Unload(cancel);
        if (cancel != 0) {
            d.unloading = false;
            return;
        }
    } catch (...) {
        d.unloading = false;
        throw;
    }
    for (QEventLoop* loop : d.modalLoops)
        loop->quit();
    FormPrivate::destroyWidgets(*this);
    if (FormWindow* w = win(*this)) {
        w->m_form = nullptr;
        w->client->m_form = nullptr;
        w->hide();
        w->deleteLater();
    }
    d.window = nullptr;
    d.client = nullptr;
    d.loaded = false;
    d.active = false;
    if (g_activeForm == this)
        g_activeForm = nullptr;
    d.s = d.design;
    for (Control* c : d.controls)
        c->restoreDesign();
    d.unloading = false;

    bool anyLoaded = false;
    for (Form* f : formList())
        anyLoaded = anyLoaded || f->impl().loaded;
    if (d.mainForm || !anyLoaded)
        internal::endProgram();
}

void Form::setMainForm(bool main) { m_impl->mainForm = main; }
bool Form::isMainForm() const { return m_impl->mainForm; }

// The start-up position: the frame centred on the owner or the screen, worked out again once the
// window manager has framed the window (the normal place then stays centred through maximising and
// minimising until the window is moved); or the place that was set.
static void placeAtStartUp(Form& form, Form* owner)
{
    auto& d = form.impl();
    const auto& s = d.s;
    QRect area;
    if (s.startUpPosition == vbStartUpOwner && owner && win(*owner) && win(*owner)->isVisible())
        area = outerRect(win(*owner));
    else if (s.startUpPosition == vbStartUpOwner || s.startUpPosition == vbStartUpScreen)
        area = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect();
    d.centred = area.isValid();
    d.centreArea = area;
    if (d.centred || s.startUpPosition == vbStartUpManual || s.positioned)
        applyNormalPlace(form, d.centred);
}

void Form::Show(int16_t modal, Form* owner)
{
    auto& d = *m_impl;
    d.ready = true;
    Load();
    FormWindow* w = win(*this);
    if (!w)
        return;
    if (modal && w->isVisible())
        raiseError(400, QStringLiteral("Form already displayed; can't show modally"));
    if (d.startupPending) {
        placeAtStartUp(*this, owner ? owner : g_activeForm);
        d.startupPending = false;
    }
    if (modal)
        w->setWindowModality(Qt::ApplicationModal);
    if (!w->isVisible()) {
        const int16_t state = d.s.windowState;
        // A window hidden while maximised or minimised (into the notification area) and shown normal
        // again comes back in its normal place and size, not in the maximised one it was hidden in.
        if (state == vbNormal)
            applyNormalPlace(*this, true);
        if (state == vbMaximized)
            w->showMaximized();
        else if (state == vbMinimized)
            w->showMinimized();
        else
            w->show();
        // Mapped again, the window is given its place once more: the window manager frames it there.
        if (state == vbNormal && win(*this))
            applyNormalPlace(*this, true);
        if (state != vbNormal) {
            d.shownInState = false;
            settleWindowState();
            // A window whose platform window was made again while it was shown (an embedded browser
            // does that) comes up in the normal state: it is asked once more.
            if (win(*this) && state == vbMaximized && !(w->windowState() & Qt::WindowMaximized)) {
                w->showMaximized();
                settleWindowState();
            }
        }
    }
    if (!win(*this))
        return;  // unloaded by its own resize handler
    raiseWindow(w);
    w->activateWindow();
    // One form is active at a time: the one this form takes over from is deactivated first, and a
    // modal form gives the activation back to it when it closes.
    Form* previous = g_activeForm != this ? g_activeForm : nullptr;
    if (!d.active && w->windowState() != Qt::WindowMinimized) {
        if (previous)
            FormPrivate::activated(*previous, false);
        d.active = true;
        g_activeForm = this;
        Form_Activate();
    }
    if (!modal)
        return;
    if (!win(*this) || !w->isVisible()) {
        if (win(*this))
            w->setWindowModality(Qt::NonModal);
        return;
    }
    QEventLoop loop;
    d.modalLoops.push_back(&loop);
    internal::enteringModalLoop();
    loop.exec(QEventLoop::DialogExec);
    d.modalLoops.erase(std::remove(d.modalLoops.begin(), d.modalLoops.end(), &loop), d.modalLoops.end());
    if (FormWindow* still = win(*this); still && !still->isVisible())
        still->setWindowModality(Qt::NonModal);
    const bool closed = !win(*this) || !win(*this)->isVisible();
    if (closed && previous && std::find(formList().begin(), formList().end(), previous) != formList().end()) {
        if (FormWindow* back = win(*previous); back && back->isVisible() && !g_activeForm) {
            back->activateWindow();
            FormPrivate::activated(*previous, true);
        }
    }
}

void Form::Hide()
{
    touch();
    auto& d = *m_impl;
    if (FormWindow* w = win(*this)) {
        w->hide();
        w->setWindowModality(Qt::NonModal);
    }
    if (d.active) {
        d.active = false;
        if (g_activeForm == this)
            g_activeForm = nullptr;
    }
    for (QEventLoop* loop : d.modalLoops)
        loop->quit();
}

void Form::QueueStep(std::function<void()> step)
{
    FormWindow* w = win(*this);
    if (!w || !step)
        return;
    // The window carries the step: a window unloaded (or destroyed) first takes the step with it.
    QPointer<FormWindow> window(w);
    QMetaObject::invokeMethod(
        w,
        [this, window, step = std::move(step)] {
            if (window && window->m_form == this)
                internal::guarded(step);
        },
        Qt::QueuedConnection);
}

void Form::Refresh()
{
    touch();
    if (FormWindow* w = win(*this))
        w->repaint();
}

QString Form::Caption() const
{
    touch();
    return m_impl->s.caption;
}

void Form::setCaption(const QString& caption)
{
    touch();
    m_impl->s.caption = caption;
    if (FormWindow* w = win(*this))
        w->setWindowTitle(caption);
}

bool Form::Visible() const
{
    touch();
    FormWindow* w = win(*this);
    return w && w->isVisible();
}

void Form::setVisible(bool visible)
{
    if (visible)
        Show(vbModeless);
    else
        Hide();
}

bool Form::Enabled() const
{
    touch();
    return m_impl->s.enabled;
}

void Form::setEnabled(bool enabled)
{
    touch();
    m_impl->s.enabled = enabled;
    if (FormWindow* w = win(*this))
        w->setEnabled(enabled);
}

int16_t Form::WindowState() const
{
    touch();
    FormWindow* w = win(*this);
    if (!w)
        return m_impl->s.windowState;
    const Qt::WindowStates st = w->windowState();
    if (st & Qt::WindowMinimized)
        return vbMinimized;
    if (st & Qt::WindowMaximized)
        return vbMaximized;
    return w->isVisible() ? int16_t(vbNormal) : m_impl->s.windowState;
}

void Form::setWindowState(int16_t state)
{
    touch();
    if (state < 0 || state > 2)
        raiseError(platform::runtime::errInvalidPropertyValue);
    auto& d = *m_impl;
    d.s.windowState = state;
    FormWindow* w = win(*this);
    if (!w)
        return;
    if (!w->isVisible()) {
        w->setWindowState(state == vbMaximized ? Qt::WindowMaximized
                                               : state == vbMinimized ? Qt::WindowMinimized : Qt::WindowNoState);
        return;
    }
    if (state == vbMaximized) {
        w->showMaximized();
    } else if (state == vbMinimized) {
        w->showMinimized();
    } else {
        const bool restoring = !inNormalState(w);
        w->showNormal();
        if (restoring) {
            d.shownInState = false;
            applyNormalPlace(*this, true);
        }
    }
    settleWindowState();
    if (win(*this))
        FormPrivate::fireResizeIfChanged(*this);
}

// A shown window answers with its live place (its frame's corner) and outer size (frame and title
// bar included); a hidden one with the normal place and size it will be shown in.
static QRect liveOrNormal(const Form& form)
{
    const auto& s = form.impl().s;
    FormWindow* w = win(form);
    if (!w || !w->isVisible())
        return {s.left, s.top, s.width, s.height};
    return outerRect(w);
}

float Form::Left() const
{
    touch();
    return float(liveOrNormal(*this).x() * Screen::TwipsPerPixelX());
}

float Form::Top() const
{
    touch();
    return float(liveOrNormal(*this).y() * Screen::TwipsPerPixelY());
}

float Form::Width() const
{
    touch();
    return float(liveOrNormal(*this).width() * Screen::TwipsPerPixelX());
}

float Form::Height() const
{
    touch();
    return float(liveOrNormal(*this).height() * Screen::TwipsPerPixelY());
}

static int twipsToPx(float v, float tpp)
{
    const double px = double(v) / tpp;
    if (!std::isfinite(px) || std::fabs(px) > 1e7)
        raiseError(platform::runtime::errInvalidPropertyValue);
    return int(std::lround(px));
}

void Form::Move(float left, std::optional<float> top, std::optional<float> width, std::optional<float> height)
{
    touch();
    auto& s = m_impl->s;
    FormWindow* w = win(*this);
    // The window's normal place and size are the base for the values not given (a maximised window
    // takes the new ones at its restore).
    if (w && w->isVisible() && inNormalState(w)) {
        const QRect outer = outerRect(w);
        s.top = outer.y();
        s.width = outer.width();
        s.height = outer.height();
    }
    s.left = twipsToPx(left, Screen::TwipsPerPixelX());
    if (top)
        s.top = twipsToPx(*top, Screen::TwipsPerPixelY());
    if (width)
        s.width = std::max(1, twipsToPx(*width, Screen::TwipsPerPixelX()));
    if (height)
        s.height = std::max(1, twipsToPx(*height, Screen::TwipsPerPixelY()));
    s.positioned = true;
    m_impl->centred = false;
    if (w) {
        applyNormalPlace(*this, false);
        FormPrivate::fireResizeIfChanged(*this);
    }
}

void Form::setLeft(float v) { Move(v, Top()); }
void Form::setTop(float v) { Move(Left(), v); }

void Form::setWidth(float v)
{
    touch();
    auto& s = m_impl->s;
    if (FormWindow* w = win(*this); w && w->isVisible() && inNormalState(w))
        s.height = outerRect(w).height();
    s.width = std::max(1, twipsToPx(v, Screen::TwipsPerPixelX()));
    applyWindowSize(*this);
    FormPrivate::fireResizeIfChanged(*this);
}

void Form::setHeight(float v)
{
    touch();
    auto& s = m_impl->s;
    if (FormWindow* w = win(*this); w && w->isVisible() && inNormalState(w))
        s.width = outerRect(w).width();
    s.height = std::max(1, twipsToPx(v, Screen::TwipsPerPixelY()));
    applyWindowSize(*this);
    FormPrivate::fireResizeIfChanged(*this);
}

double Form::unitsPerPixelX() const { return m_impl->s.scaleMode == vbPixels ? 1.0 : Screen::TwipsPerPixelX(); }
double Form::unitsPerPixelY() const { return m_impl->s.scaleMode == vbPixels ? 1.0 : Screen::TwipsPerPixelY(); }
QWidget* Form::clientWidget() const { return m_impl->client.data(); }

float Form::ScaleWidth() const
{
    touch();
    FormWindow* w = win(*this);
    return float((w ? w->client->width() : m_impl->s.width) * unitsPerPixelX());
}

float Form::ScaleHeight() const
{
    touch();
    FormWindow* w = win(*this);
    return float((w ? w->client->height() : m_impl->s.height) * unitsPerPixelY());
}

int16_t Form::ScaleMode() const
{
    touch();
    return m_impl->s.scaleMode;
}

void Form::setScaleMode(int16_t mode)
{
    touch();
    if (mode != vbTwips && mode != vbPixels)
        raiseError(platform::runtime::errInvalidPropertyValue);
    m_impl->s.scaleMode = mode;
}

int16_t Form::MousePointer() const
{
    touch();
    return m_impl->s.mousePointer;
}

void Form::setMousePointer(int16_t pointer)
{
    touch();
    if (!internal::validPointer(pointer))
        raiseError(platform::runtime::errInvalidPropertyValue);
    // The same pointer again (a timer puts the default back many times a second) changes nothing.
    if (pointer == m_impl->s.mousePointer)
        return;
    m_impl->s.mousePointer = pointer;
    internal::applyPointer(win(*this), pointer, m_impl->s.mouseIcon);
}

Picture Form::MouseIcon() const
{
    touch();
    return m_impl->s.mouseIcon;
}

void Form::setMouseIcon(const Picture& icon)
{
    touch();
    m_impl->s.mouseIcon = icon;
    if (m_impl->s.mousePointer == vbCustom)
        internal::applyPointer(win(*this), vbCustom, icon);
}

Picture Form::Icon() const
{
    touch();
    return m_impl->s.icon;
}

void Form::setIcon(const Picture& icon)
{
    touch();
    m_impl->s.icon = icon;
    if (FormWindow* w = win(*this))
        w->setWindowIcon(icon.isEmpty() ? QIcon() : QIcon(QPixmap::fromImage(internal::image(icon))));
}

static void reapplyFlags(Form& form)
{
    FormWindow* w = win(form);
    if (!w)
        return;
    const bool visible = w->isVisible();
    w->setWindowFlags(flagsFor(form.impl().s, form.impl().topMost));
    applyNormalPlace(form, false);
    if (visible)
        w->show();
}

int16_t Form::BorderStyle() const
{
    touch();
    return m_impl->s.borderStyle;
}

void Form::setBorderStyle(int16_t style)
{
    touch();
    if (style < 0 || style > 5)
        raiseError(platform::runtime::errInvalidPropertyValue);
    m_impl->s.borderStyle = style;
    reapplyFlags(*this);
}

bool Form::ControlBox() const
{
    touch();
    return m_impl->s.controlBox;
}
void Form::setControlBox(bool v)
{
    touch();
    m_impl->s.controlBox = v;
    reapplyFlags(*this);
}
bool Form::MinButton() const
{
    touch();
    return m_impl->s.minButton;
}
void Form::setMinButton(bool v)
{
    touch();
    m_impl->s.minButton = v;
    reapplyFlags(*this);
}
bool Form::MaxButton() const
{
    touch();
    return m_impl->s.maxButton;
}
void Form::setMaxButton(bool v)
{
    touch();
    m_impl->s.maxButton = v;
    reapplyFlags(*this);
}
bool Form::ShowInTaskbar() const
{
    touch();
    return m_impl->s.showInTaskbar;
}
void Form::setShowInTaskbar(bool v)
{
    touch();
    m_impl->s.showInTaskbar = v;
    reapplyFlags(*this);
}

int16_t Form::StartUpPosition() const
{
    touch();
    return m_impl->s.startUpPosition;
}

void Form::setStartUpPosition(int16_t v)
{
    touch();
    if (v < 0 || v > 3)
        raiseError(platform::runtime::errInvalidPropertyValue);
    m_impl->s.startUpPosition = v;
}

bool Form::KeyPreview() const
{
    touch();
    return m_impl->s.keyPreview;
}

void Form::setKeyPreview(bool v)
{
    touch();
    m_impl->s.keyPreview = v;
}

OLE_COLOR Form::BackColor() const
{
    touch();
    return m_impl->s.back;
}

void Form::setBackColor(OLE_COLOR c)
{
    touch();
    m_impl->s.back = c;
    applyColoursAndFont(*this);
}

OLE_COLOR Form::ForeColor() const
{
    touch();
    return m_impl->s.fore;
}

void Form::setForeColor(OLE_COLOR c)
{
    touch();
    m_impl->s.fore = c;
    applyColoursAndFont(*this);
}

Font Form::font() const
{
    touch();
    return m_impl->s.font;
}

void Form::setFont(const Font& font)
{
    touch();
    if (!(font.Size > 0.0f && font.Size <= 2160.0f))
        raiseError(platform::runtime::errInvalidPropertyValue);
    m_impl->s.font = font;
    applyColoursAndFont(*this);
}

void Form::setFontName(const QString& v)
{
    Font f = font();
    f.Name = v;
    setFont(f);
}
void Form::setFontSize(float v)
{
    Font f = font();
    f.Size = v;
    setFont(f);
}
void Form::setFontBold(bool v)
{
    Font f = font();
    f.Bold = v;
    setFont(f);
}
void Form::setFontItalic(bool v)
{
    Font f = font();
    f.Italic = v;
    setFont(f);
}
void Form::setFontUnderline(bool v)
{
    Font f = font();
    f.Underline = v;
    setFont(f);
}
void Form::setFontStrikethru(bool v)
{
    Font f = font();
    f.Strikethrough = v;
    setFont(f);
}

float Form::TextWidth(const QString& text) const
{
    touch();
    return float(internal::textWidthPx(internal::toQFont(m_impl->s.font), text) * unitsPerPixelX());
}

float Form::TextHeight(const QString& text) const
{
    touch();
    return float(internal::textHeightPx(internal::toQFont(m_impl->s.font), text) * unitsPerPixelY());
}

int64_t Form::hWnd() const
{
    touch();
    return m_impl->handle;
}

const ControlCollection& Form::Controls() const
{
    touch();
    return m_impl->controls;
}

void Form::SetFocus()
{
    touch();
    FormWindow* w = win(*this);
    if (!w || !w->isVisible() || !m_impl->s.enabled)
        raiseError(platform::runtime::errInvalidCall);
    w->activateWindow();
    // The form's focus is its active control's: the control that had the focus last takes it again
    // (after the window was hidden and shown, the toolkit still names it), or else the first control
    // in the tab order that can take it. The window itself takes the keys only when no control can.
    QWidget* last = w->focusWidget();
    const auto canTake = [w](QWidget* c) {
        return c && c != w && c != w->client && w->isAncestorOf(c) && c->isVisibleTo(w) && c->isEnabled() &&
               c->window() == w;
    };
    if (!canTake(last)) {
        last = nullptr;
        for (QWidget* c = w->nextInFocusChain(); c && c != w; c = c->nextInFocusChain()) {
            if (canTake(c) && internal::takesFocusNow(c)) {
                last = c;
                break;
            }
        }
    }
    if (last)
        last->setFocus(Qt::ActiveWindowFocusReason);
    else
        w->setFocus(Qt::OtherFocusReason);
}

void Form::ZOrder(int16_t position)
{
    touch();
    if (FormWindow* w = win(*this)) {
        if (position == 0)
            raiseWindow(w);
        else
            w->lower();
    }
}

void Form::PopupMenu(Menu& menu)
{
    touch();
    QMenu* popup = menu.popup();
    if (!popup)
        return;
    internal::enteringModalLoop();
    popup->exec(QCursor::pos());
}

void Form::SetTopMost(bool topMost)
{
    touch();
    m_impl->topMost = topMost;
    // A shown window is only told the new stacking: setting its flags anew would map it again, and the
    // window manager would place it afresh.
    FormWindow* w = win(*this);
    if (w && w->isVisible() && w->windowHandle()) {
        const Qt::WindowFlags flags = flagsFor(m_impl->s, topMost);
        w->overrideWindowFlags(flags);
        w->windowHandle()->setFlags(flags);
        return;
    }
    reapplyFlags(*this);
}

void Form::LockRedraw(bool lock)
{
    touch();
    if (FormWindow* w = win(*this)) {
        w->setUpdatesEnabled(!lock);
        if (!lock)
            w->update();
    }
}

void Form::BringToTop()
{
    touch();
    if (FormWindow* w = win(*this)) {
        raiseWindow(w);
        w->activateWindow();
    }
}

} // namespace platform::forms
