#include "platform/forms/Control.h"

#include "platform/forms/Form.h"
#include "platform/forms/FormPrivate.h"
#include "platform/forms/Internal.h"
#include "platform/forms/Screen.h"
#include "platform/forms/Testing.h"
#include "platform/runtime/Errors.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOption>

#include <cmath>
#include <optional>

namespace platform::forms {

using platform::runtime::raiseError;

// ---------------------------------------------------------------------------------------------
// internal helpers

namespace internal {

int fontPixelSize(float points)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return std::max(1, int(std::lround(points * dpi / 72.0)));
}

QFont toQFont(const Font& font)
{
    static const bool substitutions = [] {
        // The Windows face names that windows and documents ask for, on the metric-compatible faces.
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
        QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
        return true;
    }();
    (void)substitutions;
    QFont f(font.Name.trimmed());
    f.setPixelSize(fontPixelSize(font.Size));
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setUnderline(font.Underline);
    f.setStrikeOut(font.Strikethrough);
    return f;
}

static QStringList textLines(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

int textWidthPx(const QFont& font, const QString& text)
{
    const QFontMetrics fm(font);
    int width = 0;
    for (const QString& line : textLines(text))
        width = std::max(width, fm.horizontalAdvance(line));
    return width;
}

int textHeightPx(const QFont& font, const QString& text)
{
    const QFontMetrics fm(font);
    return int(textLines(text).size()) * fm.height();
}

namespace {
struct HandleEntry {
    Form* form = nullptr;
    Control* control = nullptr;
    PictureBox* box = nullptr;
};
QHash<int64_t, HandleEntry>& handles()
{
    static QHash<int64_t, HandleEntry> h;
    return h;
}
} // namespace

int64_t newHandle()
{
    static int64_t next = 0x10010;
    next += 4;
    return next;
}

void registerHandle(int64_t handle, Form* form, Control* control, PictureBox* box)
{
    handles().insert(handle, HandleEntry{form, control, box});
}

void unregisterHandle(int64_t handle) { handles().remove(handle); }

Form* formFromHwnd(int64_t hwnd) { return handles().value(hwnd).form; }
Control* controlFromHwnd(int64_t hwnd) { return handles().value(hwnd).control; }
PictureBox* pictureBoxFromHdc(int64_t hdc) { return handles().value(hdc).box; }

QWidget* widget(const Control& control) { return control.impl().widget.data(); }

bool takesFocusNow(const QWidget* w)
{
    return w && (w->focusPolicy() & Qt::TabFocus) && !w->isWindow() && w->isVisible() && w->isEnabled();
}

namespace {
std::optional<QPoint>& cursorOverride()
{
    static std::optional<QPoint> pos;
    return pos;
}

// Kinds that draw on their container instead of having a window of their own.
bool windowless(ControlKind kind)
{
    return kind == ControlKind::Label || kind == ControlKind::Shape || kind == ControlKind::Image;
}
} // namespace

QPoint cursorPos() { return cursorOverride() ? *cursorOverride() : QCursor::pos(); }

int64_t windowAt(const QPoint& global)
{
    // The widget under the point may be a part of a control (the edit field of a combo box): the
    // nearest widget up the chain that a control or form owns gives the handle.
    for (const QWidget* w = QApplication::widgetAt(global); w; w = w->parentWidget()) {
        for (auto it = handles().cbegin(); it != handles().cend(); ++it) {
            const HandleEntry& e = it.value();
            if (e.control && e.control->impl().widget == w && !windowless(e.control->Kind()))
                return it.key();
            if (e.form && (window(*e.form) == w || e.form->clientWidget() == w))
                return it.key();
        }
    }
    return 0;
}

bool validPointer(int16_t pointer) { return (pointer >= 0 && pointer <= 15) || pointer == 99; }

bool applyPointer(QWidget* w, int16_t pointer, const Picture& icon)
{
    if (!w)
        return false;
    static const Qt::CursorShape shapes[] = {
        Qt::ArrowCursor,     Qt::ArrowCursor,     Qt::CrossCursor,   Qt::IBeamCursor,   Qt::ArrowCursor,
        Qt::SizeAllCursor,   Qt::SizeBDiagCursor, Qt::SizeVerCursor, Qt::SizeFDiagCursor, Qt::SizeHorCursor,
        Qt::UpArrowCursor,   Qt::WaitCursor,      Qt::ForbiddenCursor, Qt::BusyCursor,  Qt::WhatsThisCursor,
        Qt::SizeAllCursor,
    };
    if (pointer == 0) {
        w->unsetCursor();
    } else if (pointer == 99) {
        if (icon.isEmpty())
            w->unsetCursor();
        else
            w->setCursor(QCursor(QPixmap::fromImage(image(icon))));
    } else if (pointer > 0 && pointer <= 15) {
        w->setCursor(QCursor(shapes[pointer]));
    }
    return true;
}

int16_t shiftOf(Qt::KeyboardModifiers m)
{
    int16_t s = 0;
    if (m & Qt::ShiftModifier)
        s |= vbShiftMask;
    if (m & Qt::ControlModifier)
        s |= vbCtrlMask;
    if (m & Qt::AltModifier)
        s |= vbAltMask;
    return s;
}

int16_t keyCodeOf(int key, Qt::KeyboardModifiers m)
{
    const bool keypad = m & Qt::KeypadModifier;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return int16_t(key);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return int16_t(keypad ? vbKeyNumpad0 + (key - Qt::Key_0) : key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return int16_t(vbKeyF1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace: return vbKeyBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vbKeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vbKeyReturn;
    case Qt::Key_Shift: return vbKeyShift;
    case Qt::Key_Control: return vbKeyControl;
    case Qt::Key_Alt: return vbKeyMenu;
    case Qt::Key_Pause: return vbKeyPause;
    case Qt::Key_CapsLock: return vbKeyCapital;
    case Qt::Key_Escape: return vbKeyEscape;
    case Qt::Key_Space: return vbKeySpace;
    case Qt::Key_PageUp: return vbKeyPageUp;
    case Qt::Key_PageDown: return vbKeyPageDown;
    case Qt::Key_End: return vbKeyEnd;
    case Qt::Key_Home: return vbKeyHome;
    case Qt::Key_Left: return vbKeyLeft;
    case Qt::Key_Up: return vbKeyUp;
    case Qt::Key_Right: return vbKeyRight;
    case Qt::Key_Down: return vbKeyDown;
    case Qt::Key_Insert: return vbKeyInsert;
    case Qt::Key_Delete: return vbKeyDelete;
    case Qt::Key_Print: return 44;
    case Qt::Key_Menu: return 93;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    case Qt::Key_Asterisk: return keypad ? vbKeyMultiply : 0;
    case Qt::Key_Plus: return keypad ? vbKeyAdd : 187;
    case Qt::Key_Minus: return keypad ? vbKeySubtract : 189;
    case Qt::Key_Period: return keypad ? vbKeyDecimal : 190;
    case Qt::Key_Slash: return keypad ? vbKeyDivide : 191;
    case Qt::Key_Comma: return 188;
    case Qt::Key_Semicolon: return 186;
    case Qt::Key_Equal: return 187;
    default: return 0;
    }
}

} // namespace internal

// ---------------------------------------------------------------------------------------------
// event filter: focus, keys and mouse of a control's widgets

class ControlEventFilter : public QObject {
public:
    ControlEventFilter(Control* control, QObject* parent) : QObject(parent), m_control(control) {}

    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        Control& c = *m_control;
        QWidget* main = c.impl().widget.data();
        switch (ev->type()) {
        case QEvent::FocusIn:
            if (obj == main)
                internal::guarded([&] {
                    if (c.GotFocus)
                        c.GotFocus();
                });
            break;
        case QEvent::FocusOut:
            if (obj == main)
                internal::guarded([&] {
                    if (c.LostFocus)
                        c.LostFocus();
                });
            break;
        case QEvent::KeyPress:
            if (FormPrivate::isKeyTarget(c, obj))
                return FormPrivate::keyPress(c.Parent(), &c, static_cast<QKeyEvent*>(ev)) || keepsKey(c, ev);
            break;
        case QEvent::KeyRelease:
            if (FormPrivate::isKeyTarget(c, obj))
                return FormPrivate::keyRelease(c.Parent(), &c, static_cast<QKeyEvent*>(ev)) || keepsKey(c, ev);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::MouseButtonDblClick:
            mouse(c, obj, static_cast<QMouseEvent*>(ev));
            break;
        default:
            break;
        }
        return false;
    }

private:
    // A key goes to the focused control only. A control with no key handling of its own (a picture
    // box, a frame) keeps the keys it was given, so that the toolkit does not pass them on to its
    // container as well (where a handler that moved the focus would see them a second time). Tab
    // still moves the focus.
    static bool keepsKey(const Control& c, QEvent* ev)
    {
        if (c.Kind() != ControlKind::PictureBox && c.Kind() != ControlKind::Frame)
            return false;
        const int key = static_cast<QKeyEvent*>(ev)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            return false;
        ev->accept();
        return true;
    }

    static int16_t buttonOf(Qt::MouseButton b)
    {
        switch (b) {
        case Qt::LeftButton: return vbLeftButton;
        case Qt::RightButton: return vbRightButton;
        case Qt::MiddleButton: return vbMiddleButton;
        default: return 0;
        }
    }
    static int16_t buttonsOf(Qt::MouseButtons b)
    {
        int16_t r = 0;
        if (b & Qt::LeftButton)
            r |= vbLeftButton;
        if (b & Qt::RightButton)
            r |= vbRightButton;
        if (b & Qt::MiddleButton)
            r |= vbMiddleButton;
        return r;
    }

    void mouse(Control& c, QObject* obj, QMouseEvent* ev)
    {
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w)
            return;
        // The mouse moves over a control far more often than anything else happens to it: a control
        // that does not follow it is done at once.
        if (ev->type() == QEvent::MouseMove && !c.MouseMove)
            return;
        // Positions relative to the control's client area (the mouse widget registered last for a
        // picture box is its client).
        QWidget* client = c.impl().widget.data();
        if (QWidget* inner = client ? client->findChild<QWidget*>(QStringLiteral("client"), Qt::FindDirectChildrenOnly) : nullptr)
            client = inner;
        if (!client)
            return;
        const QPoint p = client->mapFromGlobal(w->mapToGlobal(ev->position().toPoint()));
        const float x = float(p.x() * FormPrivate::ownUnitsPerPixelX(c));
        const float y = float(p.y() * FormPrivate::ownUnitsPerPixelY(c));
        const int16_t shift = internal::shiftOf(ev->modifiers());
        switch (ev->type()) {
        case QEvent::MouseButtonPress:
            internal::guarded([&] {
                if (c.MouseDown)
                    c.MouseDown(buttonOf(ev->button()), shift, x, y);
            });
            break;
        case QEvent::MouseMove:
            internal::guarded([&] {
                if (c.MouseMove)
                    c.MouseMove(buttonsOf(ev->buttons()), shift, x, y);
            });
            break;
        case QEvent::MouseButtonRelease:
            internal::guarded([&] {
                if (c.MouseUp)
                    c.MouseUp(buttonOf(ev->button()), shift, x, y);
            });
            if (c.impl().rawClick && ev->button() == Qt::LeftButton && w->rect().contains(ev->position().toPoint()))
                internal::guarded([&] {
                    if (c.Click)
                        c.Click();
                });
            break;
        case QEvent::MouseButtonDblClick:
            internal::guarded([&] {
                if (c.DblClick)
                    c.DblClick();
            });
            break;
        default:
            break;
        }
    }

    Control* m_control;
};

QObject* makeControlEventFilter(Control* control, QObject* parent) { return new ControlEventFilter(control, parent); }

// ---------------------------------------------------------------------------------------------
// Control

Control::Control(ControlKind kind, Container& container, const QString& name, int16_t index, int w, int h)
    : m_kind(kind), m_name(name), m_index(index), m_form(&container.containerForm()), m_container(&container),
      m_impl(std::make_unique<Impl>())
{
    m_impl->s.width = w;
    m_impl->s.height = h;
    m_impl->handle = internal::newHandle();
    internal::registerHandle(m_impl->handle, nullptr, this, nullptr);
    m_form->impl().controls.m_items.push_back(this);
}

Control::Control(ControlKind kind, Form& form, const QString& name, int16_t index)
    : m_kind(kind), m_name(name), m_index(index), m_form(&form), m_container(&form),
      m_impl(std::make_unique<Impl>())
{
    m_impl->handle = internal::newHandle();
    internal::registerHandle(m_impl->handle, nullptr, this, nullptr);
    m_form->impl().controls.m_items.push_back(this);
}

Control::~Control()
{
    auto& items = m_form->impl().controls.m_items;
    items.erase(std::remove(items.begin(), items.end(), this), items.end());
    internal::unregisterHandle(m_impl->handle);
    if (QWidget* w = m_impl->widget.data()) {
        w->removeEventFilter(m_impl->filter);
        delete w;
    }
}

int64_t Control::hWnd() const
{
    touch();
    return m_impl->handle;
}

void Control::touch() const { m_form->touch(); }

QWidget* Control::widget() const { return m_impl->widget.data(); }

QString Control::Caption() const { raiseError(platform::runtime::errObjectDoesntSupportMember); }

void Control::setCaption(const QString&) { raiseError(platform::runtime::errObjectDoesntSupportMember); }

int Control::pxLeft() const { return m_impl->s.left; }
int Control::pxTop() const { return m_impl->s.top; }
int Control::pxWidth() const { return m_impl->s.width; }
int Control::pxHeight() const { return m_impl->s.height; }

static int toPx(float v, double unitsPerPixel)
{
    const double px = double(v) / unitsPerPixel;
    if (!std::isfinite(px) || std::fabs(px) > 1e7)
        raiseError(platform::runtime::errInvalidPropertyValue);
    return int(std::lround(px));
}

float Control::Left() const
{
    touch();
    return float(m_impl->s.left * m_container->unitsPerPixelX());
}
float Control::Top() const
{
    touch();
    return float(m_impl->s.top * m_container->unitsPerPixelY());
}
float Control::Width() const
{
    touch();
    return float(m_impl->s.width * m_container->unitsPerPixelX());
}
float Control::Height() const
{
    touch();
    return float(m_impl->s.height * m_container->unitsPerPixelY());
}

void Control::setLeft(float v) { Move(v); }
void Control::setTop(float v) { Move(Left(), v); }
void Control::setWidth(float v) { Move(Left(), Top(), v); }
void Control::setHeight(float v) { Move(Left(), Top(), Width(), v); }

void Control::Move(float left, std::optional<float> top, std::optional<float> width, std::optional<float> height)
{
    touch();
    auto& s = m_impl->s;
    const int l = toPx(left, m_container->unitsPerPixelX());
    const int t = top ? toPx(*top, m_container->unitsPerPixelY()) : s.top;
    const int w = width ? toPx(*width, m_container->unitsPerPixelX()) : s.width;
    const int h = height ? toPx(*height, m_container->unitsPerPixelY()) : s.height;
    if (w < 0 || h < 0)
        raiseError(platform::runtime::errInvalidPropertyValue);
    s.left = l;
    s.top = t;
    setPxSize(w, h);
}

void Control::setPxSize(int width, int height)
{
    m_impl->s.width = width;
    m_impl->s.height = height;
    applyGeometry();
}

void Control::applyGeometry()
{
    if (QWidget* w = widget())
        w->setGeometry(m_impl->s.left, m_impl->s.top, m_impl->s.width, m_impl->s.height);
}

bool Control::Visible() const
{
    touch();
    return m_impl->s.visible;
}

void Control::setVisible(bool v)
{
    touch();
    m_impl->s.visible = v;
    if (QWidget* w = widget())
        w->setVisible(v);
}

bool Control::Enabled() const
{
    touch();
    return m_impl->s.enabled;
}

void Control::setEnabled(bool v)
{
    touch();
    m_impl->s.enabled = v;
    if (QWidget* w = widget())
        w->setEnabled(v);
}

QString Control::Tag() const
{
    touch();
    return m_impl->s.tag;
}

void Control::setTag(const QString& tag)
{
    touch();
    m_impl->s.tag = tag;
}

QString Control::ToolTipText() const
{
    touch();
    return m_impl->s.toolTip;
}

void Control::setToolTipText(const QString& text)
{
    touch();
    m_impl->s.toolTip = text;
    if (QWidget* w = widget())
        w->setToolTip(text);
}

Font Control::font() const
{
    touch();
    return m_impl->s.font;
}

void Control::setFont(const Font& font)
{
    touch();
    if (!(font.Size > 0.0f && font.Size <= 2160.0f))
        raiseError(platform::runtime::errInvalidPropertyValue);
    m_impl->s.font = font;
    if (QWidget* w = widget())
        w->setFont(internal::toQFont(font));
}

void Control::setFontName(const QString& v)
{
    Font f = font();
    f.Name = v;
    setFont(f);
}
void Control::setFontSize(float v)
{
    Font f = font();
    f.Size = v;
    setFont(f);
}
void Control::setFontBold(bool v)
{
    Font f = font();
    f.Bold = v;
    setFont(f);
}
void Control::setFontItalic(bool v)
{
    Font f = font();
    f.Italic = v;
    setFont(f);
}
void Control::setFontUnderline(bool v)
{
    Font f = font();
    f.Underline = v;
    setFont(f);
}
void Control::setFontStrikethru(bool v)
{
    Font f = font();
    f.Strikethrough = v;
    setFont(f);
}

// The control's colours. A disabled control keeps its background but draws its text (caption,
// access key, contents) in the scheme's grey text colour whatever its ForeColor: the toolkit's own
// disabled grey is nearly the button face of the classic scheme, on which a caption would vanish.
static void applyColours(QWidget* w, OLE_COLOR fore, OLE_COLOR back)
{
    if (!w)
        return;
    QPalette p = w->palette();
    const QColor f = toQColor(fore);
    const QColor b = toQColor(back);
    const QColor greyed = toQColor(vbGrayText);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Active, role, f);
        p.setColor(QPalette::Inactive, role, f);
        p.setColor(QPalette::Disabled, role, greyed);
    }
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        p.setColor(role, b);
    w->setPalette(p);
}

namespace internal {

QPalette sharedPalette(const QPalette& palette)
{
    // A window has a handful of colour sets; a program that makes ever new ones (colours computed
    // at run time) starts the table again rather than keep them all.
    static QList<QPalette> shared;
    for (const QPalette& p : shared)
        if (p == palette && p.currentColorGroup() == palette.currentColorGroup())
            return p;
    if (shared.size() >= 64)
        shared.clear();
    shared.append(palette);
    return palette;
}

namespace {
// A widget of the toolkit that hands the style the shared palette of its colours.
template <class Widget, class Option>
class SharedPaletteWidget : public Widget {
public:
    using Widget::Widget;

protected:
    void initStyleOption(Option* option) const override
    {
        Widget::initStyleOption(option);
        // Asked at every paint and hover: the table is searched only when the colours or the group
        // have changed since the last time.
        const qint64 key = option->palette.cacheKey();
        const QPalette::ColorGroup group = option->palette.currentColorGroup();
        if (key != m_seenKey || group != m_seenGroup) {
            m_shared = sharedPalette(option->palette);
            m_seenKey = key;
            m_seenGroup = group;
        }
        option->palette = m_shared;
    }

private:
    mutable qint64 m_seenKey = 0;
    mutable QPalette::ColorGroup m_seenGroup = QPalette::NColorGroups;
    mutable QPalette m_shared;
};
} // namespace

QComboBox* newComboBox(QWidget* parent) { return new SharedPaletteWidget<QComboBox, QStyleOptionComboBox>(parent); }
QScrollBar* newScrollBar(Qt::Orientation orientation, QWidget* parent)
{
    return new SharedPaletteWidget<QScrollBar, QStyleOptionSlider>(orientation, parent);
}
QPushButton* newPushButton(QWidget* parent) { return new SharedPaletteWidget<QPushButton, QStyleOptionButton>(parent); }

} // namespace internal

OLE_COLOR Control::ForeColor() const
{
    touch();
    return m_impl->s.fore;
}

void Control::setForeColor(OLE_COLOR c)
{
    touch();
    m_impl->s.fore = c;
    applyColours(widget(), m_impl->s.fore, m_impl->s.back);
}

OLE_COLOR Control::BackColor() const
{
    touch();
    return m_impl->s.back;
}

void Control::setBackColor(OLE_COLOR c)
{
    touch();
    m_impl->s.back = c;
    applyColours(widget(), m_impl->s.fore, m_impl->s.back);
    if (QWidget* w = widget())
        w->update();
}

int16_t Control::MousePointer() const
{
    touch();
    return m_impl->s.mousePointer;
}

void Control::setMousePointer(int16_t pointer)
{
    touch();
    if (!internal::validPointer(pointer))
        raiseError(platform::runtime::errInvalidPropertyValue);
    m_impl->s.mousePointer = pointer;
    internal::applyPointer(widget(), pointer, m_impl->s.mouseIcon);
}

Picture Control::MouseIcon() const
{
    touch();
    return m_impl->s.mouseIcon;
}

void Control::setMouseIcon(const Picture& icon)
{
    touch();
    m_impl->s.mouseIcon = icon;
    if (m_impl->s.mousePointer == vbCustom)
        internal::applyPointer(widget(), vbCustom, icon);
}

void Control::SetFocus()
{
    touch();
    QWidget* w = widget();
    if (!w || !m_impl->s.visible || !m_impl->s.enabled || !m_form->Visible() || !w->isVisible())
        raiseError(platform::runtime::errInvalidCall);
    w->setFocus(Qt::OtherFocusReason);
}

void Control::ZOrder(int16_t position)
{
    touch();
    if (QWidget* w = widget()) {
        if (position == 0)
            w->raise();
        else
            w->lower();
    }
}

void Control::Refresh()
{
    touch();
    if (QWidget* w = widget())
        w->repaint();
}

void Control::applyState()
{
    QWidget* w = widget();
    if (!w)
        return;
    auto& s = m_impl->s;
    applyGeometry();
    w->setEnabled(s.enabled);
    w->setToolTip(s.toolTip);
    w->setFont(internal::toQFont(s.font));
    applyColours(w, s.fore, s.back);
    internal::applyPointer(w, s.mousePointer, s.mouseIcon);
}

void Control::saveDesign() { m_impl->design = m_impl->s; }
void Control::restoreDesign() { m_impl->s = m_impl->design; }

double Control::ownUnitsPerPixelX() const { return Screen::TwipsPerPixelX(); }
double Control::ownUnitsPerPixelY() const { return Screen::TwipsPerPixelY(); }

void Control::fireFromUser(const std::function<void()>& event)
{
    if (event)
        internal::guarded(event);
}

Control& ControlCollection::operator()(int index) const
{
    if (index < 0 || index >= int(m_items.size()))
        raiseError(platform::runtime::errSubscript);
    return *m_items[size_t(index)];
}

void raiseMissingArrayElement(const QString& name, int16_t index)
{
    raiseError(340, QStringLiteral("Control array element '%1' doesn't exist").arg(index));
}

void raiseDuplicateArrayElement(const QString& name, int16_t index)
{
    raiseError(360, QStringLiteral("Object already loaded: %1(%2)").arg(name).arg(index));
}

namespace testing {

void setCursorPos(int x, int y) { internal::cursorOverride() = QPoint(x, y); }
void clearCursorPos() { internal::cursorOverride().reset(); }

} // namespace testing
} // namespace platform::forms
