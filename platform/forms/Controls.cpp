/*
 * Implements the built-in controls on top of Qt widgets; each control keeps its properties in its
 * own state, so they can be read and set whether or not a widget exists. Every getter and setter
 * first calls touch() to load the form. A setter then validates and stores the value and, when a
 * widget is present, pushes it onto that widget; createWidget builds the widget and wires its
 * signals, and applyState pushes the whole stored state onto a new widget. Changes made by code
 * raise their events directly inside the call, while widget signals reach events through
 * fireFromUser; pushes from code block the widget's signals so they do not come back as user
 * events. saveDesign and restoreDesign copy each control's state at the first load and put it back
 * at unload.
 */
#include "platform/forms/Controls.h"

#include "platform/forms/Form.h"
#include "platform/forms/Internal.h"
#include "platform/forms/Screen.h"
#include "platform/runtime/Errors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcutEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTimer>

namespace platform::forms {

using platform::runtime::raiseError;
using platform::runtime::errInvalidCall;
using platform::runtime::errInvalidPropertyValue;

namespace {

// "&x" marks an access key and "&&" stands for "&"; a plain label shows the text without the marks.
QString withoutAccessKeys(const QString& caption)
{
    QString out;
    out.reserve(caption.size());
    // An '&' that has a character after it is skipped and that character is copied as is, so "&&"
    // yields one '&' and "&x" yields 'x'; a lone '&' at the end is dropped. Example: "Save &&
    // &Quit&" becomes "Save & Quit".
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        else if (caption[i] == QLatin1Char('&'))
            continue;
        out += caption[i];
    }
    return out;
}

// Any alignment other than the right-justify and centre constants, left justify included, maps to
// left.
Qt::Alignment horizontal(int16_t alignment)
{
    switch (alignment) {
    case vbRightJustify: return Qt::AlignRight;
    case vbCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

// Accepts only 0, 1 and 2. Callers run it before storing, so a rejected value leaves the old
// alignment in place.
void checkAlignment(int16_t a)
{
    if (a < 0 || a > 2)
        raiseError(errInvalidPropertyValue);
}

// Rounds twips to whole pixels; at 15 twips per pixel, the default width of 1215 twips becomes 81
// pixels. Constructors use it for the default sizes, so those are fixed in pixels when the control
// is created.
int px(float twips) { return int(std::lround(twips / Screen::TwipsPerPixelX())); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Label

namespace {

// The widget of a label. Its caption shows the access key underlined, always, and the key gives the
// focus to the next control after the label in the tab order (the order of the form's controls, in
// which their windows are made) that can take it. A label is drawn by its own Enabled: one on a
// disabled form or frame keeps its colours, as the container draws its labels on the platform.
class LabelWidget : public QLabel {
public:
    LabelWidget(Label* owner, QWidget* parent) : QLabel(parent), m_owner(owner) {}

    // The widget's own text gets the caption without marks, but the raw caption is kept for
    // painting. The previous shortcut is released before a new one is grabbed, so an old access
    // key stops working. When the caption has no access key, QKeySequence::mnemonic gives an empty
    // sequence and no shortcut is grabbed.
    void setCaption(const QString& caption)
    {
        m_caption = caption;
        setText(withoutAccessKeys(caption));
        if (m_shortcut)
            releaseShortcut(m_shortcut);
        m_shortcut = 0;
        const QKeySequence key = QKeySequence::mnemonic(caption);
        if (!key.isEmpty())
            m_shortcut = grabShortcut(key);
        update();
    }

protected:
    bool event(QEvent* e) override
    {
        // Only the shortcut this label grabbed is handled. It is consumed here and never passed to
        // QLabel.
        if (e->type() == QEvent::Shortcut && m_shortcut
            && static_cast<QShortcutEvent*>(e)->shortcutId() == m_shortcut) {
            focusNextControl();
            return true;
        }
        return QLabel::event(e);
    }

    // The border in the label's own state as well.
    void initStyleOption(QStyleOptionFrame* option) const override
    {
        // A label that is not disabled itself gets the Enabled state back, so a disabled container
        // does not grey its border either.
        QLabel::initStyleOption(option);
        if (drawnEnabled()) {
            option->state |= QStyle::State_Enabled;
            option->palette.setCurrentColorGroup(isActiveWindow() ? QPalette::Active : QPalette::Inactive);
        }
    }

    // The raw caption is drawn with TextShowMnemonic, so the access key shows underlined and "&&"
    // shows as one '&'; the text QLabel holds is not what appears on screen.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        drawFrame(&painter);
        // Laid out as the toolkit lays out a plain-text label, with the mnemonic shown.
        QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
        // A negative indent means the default. With a frame, that default is half the width of an
        // 'x' minus the margin, as QLabel computes it.
        int m = indent();
        if (m < 0 && frameWidth())
            m = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin();
        if (m > 0) {
            if (align & Qt::AlignLeft)
                r.setLeft(r.left() + m);
            if (align & Qt::AlignRight)
                r.setRight(r.right() - m);
            if (align & Qt::AlignTop)
                r.setTop(r.top() + m);
            if (align & Qt::AlignBottom)
                r.setBottom(r.bottom() - m);
        }
        const bool enabled = drawnEnabled();
        QPalette pal = palette();
        // The colour group follows the label's own Enabled and whether its window is active, not
        // the state it inherits from its parents.
        pal.setCurrentColorGroup(!enabled ? QPalette::Disabled
                                          : isActiveWindow() ? QPalette::Active : QPalette::Inactive);
        int flags = int(align) | Qt::TextExpandTabs | Qt::TextShowMnemonic;
        if (wordWrap())
            flags |= Qt::TextWordWrap;
        style()->drawItemText(&painter, r, flags, pal, enabled, m_caption, foregroundRole());
    }

private:
    // Drawn enabled unless disabled itself: a disabled form or frame around it does not grey it.
    bool drawnEnabled() const { return !testAttribute(Qt::WA_ForceDisabled); }

    void focusNextControl()
    {
        const ControlCollection& controls = m_owner->Parent().Controls();
        const int count = controls.Count();
        // Finds the label's position in the form's Controls collection, which is the tab order
        // used here; a label not found there does nothing.
        int self = -1;
        for (int i = 0; i < count && self < 0; ++i)
            if (&controls(i) == m_owner)
                self = i;
        if (self < 0)
            return;
        // Walks forward and wraps around, never reaching the label itself. With 5 controls and the
        // label at 3, it tries 4, 0, 1 and then 2, and stops at the first one that can take the
        // focus now.
        for (int step = 1; step < count; ++step) {
            Control& next = controls((self + step) % count);
            if (!internal::takesFocusNow(internal::widget(next)))
                continue;
            // Marks the focus change as coming from the keyboard, so the newly focused control
            // shows its focus indication as it would after Tab.
            window()->setAttribute(Qt::WA_KeyboardFocusChange);
            internal::widget(next)->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }

    Label* m_owner;
    QString m_caption;
    int m_shortcut = 0;
};

} // namespace

Label::Label(Container& c, const QString& name, int16_t index)
    : Control(ControlKind::Label, c, name, index, px(1215), px(255))
{
    // The design caption starts as the control's name, as a newly placed label shows it.
    impl().rawClick = true;
    m.caption = name;
}

QWidget* Label::createWidget(QWidget* parent) { return new LabelWidget(this, parent); }

void Label::applyState()
{
    Control::applyState();
    auto* w = static_cast<LabelWidget*>(widget());
    // Plain text keeps a caption such as "<b>" from being read as markup. fit runs last because
    // the size depends on the caption, font, border and wrap pushed just before.
    w->setTextFormat(Qt::PlainText);
    w->setCaption(m.caption);
    w->setAlignment(horizontal(m.alignment) | Qt::AlignTop);
    w->setWordWrap(m.wordWrap);
    w->setAutoFillBackground(m.backStyle == vbOpaque);
    w->setFrameStyle(m.borderStyle == 1 ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
    fit();
}

void Label::fit()
{
    // Only resizes with AutoSize set and a widget present. The border adds 4 pixels to each
    // dimension. With WordWrap the current width is kept and only the height changes; otherwise a
    // 60x13 pixel text with a border gives a 64x17 label.
    auto* w = static_cast<QLabel*>(widget());
    if (!w || !m.autoSize)
        return;
    const QFont f = internal::toQFont(font());
    const QString text = withoutAccessKeys(m.caption);
    const int frame = m.borderStyle == 1 ? 4 : 0;
    if (m.wordWrap)
        setPxSize(pxWidth(), internal::textHeightPx(f, text) + frame);
    else
        setPxSize(internal::textWidthPx(f, text) + frame, internal::textHeightPx(f, text) + frame);
}

QString Label::Caption() const
{
    touch();
    return m.caption;
}

void Label::setCaption(const QString& caption)
{
    touch();
    m.caption = caption;
    if (auto* w = static_cast<LabelWidget*>(widget())) {
        w->setCaption(caption);
        fit();
    }
}

int16_t Label::Alignment() const
{
    touch();
    return m.alignment;
}

void Label::setAlignment(int16_t a)
{
    touch();
    // Validated before storing; AlignTop keeps the text at the top of the label whatever its
    // height.
    checkAlignment(a);
    m.alignment = a;
    if (auto* w = static_cast<QLabel*>(widget()))
        w->setAlignment(horizontal(a) | Qt::AlignTop);
}

bool Label::AutoSize() const
{
    touch();
    return m.autoSize;
}

void Label::setAutoSize(bool v)
{
    touch();
    // Turning AutoSize off leaves the label at its current size; fit only acts while AutoSize is
    // on.
    m.autoSize = v;
    fit();
}

bool Label::WordWrap() const
{
    touch();
    return m.wordWrap;
}

void Label::setWordWrap(bool v)
{
    touch();
    m.wordWrap = v;
    if (auto* w = static_cast<QLabel*>(widget()))
        w->setWordWrap(v);
    // Changing the wrap changes how the text is measured, so the size is fitted again.
    fit();
}

int16_t Label::BackStyle() const
{
    touch();
    return m.backStyle;
}

void Label::setBackStyle(int16_t style)
{
    touch();
    // Only 0 (transparent) and 1 (opaque) are accepted. An opaque label fills with BackColor; a
    // transparent one lets the container show through.
    if (style != 0 && style != 1)
        raiseError(errInvalidPropertyValue);
    m.backStyle = style;
    if (auto* w = widget()) {
        w->setAutoFillBackground(style == vbOpaque);
        w->update();
    }
}

int16_t Label::BorderStyle() const
{
    touch();
    return m.borderStyle;
}

void Label::setBorderStyle(int16_t style)
{
    touch();
    // A sunken panel for 1 and no frame for 0; fit then adds or removes the border's pixels.
    if (style != 0 && style != 1)
        raiseError(errInvalidPropertyValue);
    m.borderStyle = style;
    if (auto* w = static_cast<QLabel*>(widget()))
        w->setFrameStyle(style == 1 ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
    fit();
}

void Label::setFont(const Font& font)
{
    // The text's size depends on the font, so an autosized label is fitted after the base class
    // applies the font.
    Control::setFont(font);
    fit();
}

void Label::saveDesign()
{
    // The base class saves the shared properties first; the label's own properties are copied
    // after it.
    Control::saveDesign();
    m_design = m;
}

void Label::restoreDesign()
{
    Control::restoreDesign();
    m = m_design;
}

// ---------------------------------------------------------------------------------------------
// TextBox

TextBox::TextBox(Container& c, const QString& name, int16_t index)
    : Control(ControlKind::TextBox, c, name, index, px(1215), px(495))
{
    // The design text starts as the control's name.
    impl().rawClick = true;
    impl().s.back = vbWindowBackground;
    m.text = name;
}

QWidget* TextBox::createWidget(QWidget* parent)
{
    // MultiLine is read only here, so changing it takes effect when the widget is next created.
    // QPlainTextEdit's textChanged also fires for text set by code, which is why every push from
    // code blocks its signals.
    if (m.multiLine) {
        auto* w = new QPlainTextEdit(parent);
        QObject::connect(w, &QPlainTextEdit::textChanged, w, [this, w] {
            m.text = w->toPlainText();
            fireFromUser(Change);
        });
        return w;
    }
    auto* w = new QLineEdit(parent);
    // textEdited fires only for the user's edits; the text is stored before Change runs, so the
    // handler reads the new Text.
    QObject::connect(w, &QLineEdit::textEdited, w, [this](const QString& text) {
        m.text = text;
        fireFromUser(Change);
    });
    return w;
}

void TextBox::applyState()
{
    Control::applyState();
    QWidget* w = widget();
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // Signals are blocked so restoring the text at load raises no Change. A MaxLength of 0
        // means no limit and maps to 32767.
        const QSignalBlocker block(e);
        e->setMaxLength(m.maxLength > 0 ? m.maxLength : 32767);
        e->setText(m.text);
        e->setReadOnly(m.locked);
        e->setAlignment(horizontal(m.alignment) | Qt::AlignVCenter);
        e->setSelection(m.selStart, m.selLength);
        // With no selection, the caret goes back to where SelStart left it.
        if (m.selLength == 0)
            e->setCursorPosition(m.selStart);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        const QSignalBlocker block(p);
        p->setPlainText(m.text);
        p->setReadOnly(m.locked);
    }
}

void TextBox::readSelection() const
{
    // The widget holds the live selection, since the user moves it; this copies it into the stored
    // values before any selection property is read or changed. With no selection, the caret
    // position becomes SelStart with a length of 0.
    QWidget* w = widget();
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (e->hasSelectedText()) {
            m.selStart = int32_t(e->selectionStart());
            m.selLength = int32_t(e->selectedText().size());
        } else {
            m.selStart = int32_t(e->cursorPosition());
            m.selLength = 0;
        }
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        const QTextCursor c = p->textCursor();
        m.selStart = int32_t(c.selectionStart());
        m.selLength = int32_t(c.selectionEnd() - c.selectionStart());
    }
}

QString TextBox::Text() const
{
    touch();
    return m.text;
}

void TextBox::setText(const QString& text)
{
    touch();
    // Setting the same text returns early, without Change and without moving the caret.
    if (text == m.text)
        return;
    m.text = text;
    // New text clears the selection and puts the caret at 0.
    m.selStart = 0;
    m.selLength = 0;
    QWidget* w = widget();
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        const QSignalBlocker block(e);
        e->setMaxLength(32767);
        e->setText(text);
        e->setMaxLength(m.maxLength > 0 ? m.maxLength : 32767);
        e->setCursorPosition(0);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        const QSignalBlocker block(p);
        p->setPlainText(text);
    }
    // Change runs inside this call, so an error in the handler reaches the code that set Text.
    if (Change)
        Change();
}

int32_t TextBox::SelStart() const
{
    touch();
    readSelection();
    return m.selStart;
}

void TextBox::setSelStart(int32_t start)
{
    touch();
    // A negative start raises 380. A start past the end is clamped to the text's length, so text
    // "abc" with SelStart 10 reads back 3, and the selection is cleared.
    if (start < 0)
        raiseError(errInvalidPropertyValue);
    m.selStart = std::min<int32_t>(start, int32_t(m.text.size()));
    m.selLength = 0;
    QWidget* w = widget();
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setCursorPosition(m.selStart);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        QTextCursor c = p->textCursor();
        c.setPosition(m.selStart);
        p->setTextCursor(c);
    }
}

int32_t TextBox::SelLength() const
{
    touch();
    readSelection();
    return m.selLength;
}

void TextBox::setSelLength(int32_t length)
{
    touch();
    if (length < 0)
        raiseError(errInvalidPropertyValue);
    // The selection is read first so the start reflects where the user left the caret. The length
    // is clamped to the rest of the text: for "hello" with start 2, a length of 10 becomes 3.
    readSelection();
    m.selLength = std::min<int32_t>(length, int32_t(m.text.size()) - m.selStart);
    QWidget* w = widget();
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setSelection(m.selStart, m.selLength);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        QTextCursor c = p->textCursor();
        c.setPosition(m.selStart);
        c.setPosition(m.selStart + m.selLength, QTextCursor::KeepAnchor);
        p->setTextCursor(c);
    }
}

QString TextBox::SelText() const
{
    touch();
    readSelection();
    return m.text.mid(m.selStart, m.selLength);
}

void TextBox::setSelText(const QString& text)
{
    touch();
    // The start is saved because setText resets the selection. Example: "hello world" with 6,5
    // selected and SelText "there" gives "hello there" with SelStart 11; setText runs Change when
    // the text differs.
    readSelection();
    const int32_t start = m.selStart;
    QString t = m.text;
    t.replace(start, m.selLength, text);
    setText(t);
    setSelStart(start + int32_t(text.size()));
}

bool TextBox::Locked() const
{
    touch();
    return m.locked;
}

void TextBox::setLocked(bool v)
{
    touch();
    m.locked = v;
    if (auto* e = qobject_cast<QLineEdit*>(widget()))
        e->setReadOnly(v);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(widget()))
        p->setReadOnly(v);
}

bool TextBox::MultiLine() const { return m.multiLine; }

void TextBox::setMultiLine(bool v) { m.multiLine = v; }

int32_t TextBox::MaxLength() const
{
    touch();
    return m.maxLength;
}

void TextBox::setMaxLength(int32_t length)
{
    touch();
    // A negative length raises 380; 0 stores no limit.
    if (length < 0)
        raiseError(errInvalidPropertyValue);
    m.maxLength = length;
    if (auto* e = qobject_cast<QLineEdit*>(widget())) {
        // Only what the user types is limited; the text already there stays whole.
        if (length == 0 || length >= e->text().size())
            e->setMaxLength(length > 0 ? length : 32767);
    }
}

int16_t TextBox::Alignment() const
{
    touch();
    return m.alignment;
}

void TextBox::setAlignment(int16_t a)
{
    touch();
    checkAlignment(a);
    m.alignment = a;
    if (auto* e = qobject_cast<QLineEdit*>(widget()))
        e->setAlignment(horizontal(a) | Qt::AlignVCenter);
}

void TextBox::saveDesign()
{
    Control::saveDesign();
    m_design = m;
}

void TextBox::restoreDesign()
{
    Control::restoreDesign();
    m = m_design;
}

// ---------------------------------------------------------------------------------------------
// CommandButton

CommandButton::CommandButton(Container& c, const QString& name, int16_t index)
    : Control(ControlKind::CommandButton, c, name, index, px(1215), px(495))
{
    m.caption = name;
}

QWidget* CommandButton::createWidget(QWidget* parent)
{
    // With autoDefault off, the button does not take the default role when it gets the focus. The
    // user's click reaches Click through clickFromUser.
    auto* w = internal::newPushButton(parent);
    w->setAutoDefault(false);
    QObject::connect(w, &QPushButton::clicked, w, [this] { clickFromUser(); });
    return w;
}

// The button's picture as its icon, at the picture's own size.
static void showButtonPicture(QPushButton* w, const Picture& picture)
{
    // An empty picture removes the icon. Otherwise the icon size is set to the image's own size,
    // so it is not scaled to the style's default.
    if (picture.isEmpty()) {
        w->setIcon(QIcon());
        return;
    }
    const QImage& img = internal::image(picture);
    w->setIcon(QIcon(QPixmap::fromImage(img)));
    w->setIconSize(img.size());
}

void CommandButton::applyState()
{
    Control::applyState();
    auto* w = static_cast<QPushButton*>(widget());
    w->setText(m.caption);
    showButtonPicture(w, m.picture);
}

Picture CommandButton::picture() const
{
    touch();
    return m.picture;
}

void CommandButton::setPicture(const Picture& picture)
{
    touch();
    m.picture = picture;
    if (auto* w = static_cast<QPushButton*>(widget()))
        showButtonPicture(w, picture);
}

void CommandButton::clickFromUser() { fireFromUser(Click); }

QString CommandButton::Caption() const
{
    touch();
    return m.caption;
}

void CommandButton::setCaption(const QString& caption)
{
    touch();
    m.caption = caption;
    if (auto* w = static_cast<QPushButton*>(widget()))
        w->setText(caption);
}

bool CommandButton::Default() const
{
    touch();
    return m.isDefault;
}

void CommandButton::setDefault(bool v)
{
    touch();
    // Setting Default on clears it on every other CommandButton of the form, whatever its
    // container, so at most one holds it; clearing it touches only this button. Only the stored
    // flags change here.
    if (v) {
        for (Control* c : Parent().Controls())
            if (c != this && c->Kind() == ControlKind::CommandButton)
                static_cast<CommandButton*>(c)->m.isDefault = false;
    }
    m.isDefault = v;
}

bool CommandButton::Cancel() const
{
    touch();
    return m.isCancel;
}

void CommandButton::setCancel(bool v)
{
    touch();
    // The same rule as Default: at most one CommandButton of the form holds Cancel.
    if (v) {
        for (Control* c : Parent().Controls())
            if (c != this && c->Kind() == ControlKind::CommandButton)
                static_cast<CommandButton*>(c)->m.isCancel = false;
    }
    m.isCancel = v;
}

void CommandButton::setValue(bool v)
{
    touch();
    // Value is not stored: True runs Click at once, inside this call, and False does nothing.
    if (v && Click)
        Click();
}

void CommandButton::saveDesign()
{
    Control::saveDesign();
    m_design = m;
}

void CommandButton::restoreDesign()
{
    Control::restoreDesign();
    m = m_design;
}

// ---------------------------------------------------------------------------------------------
// CheckBox

static void showCheck(QCheckBox* w, int16_t value)
{
    // Tristate is on only while the value is grayed. Signals are blocked so showing the value
    // raises no click.
    const QSignalBlocker block(w);
    w->setTristate(value == vbGrayed);
    w->setCheckState(value == vbChecked ? Qt::Checked : value == vbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
}

CheckBox::CheckBox(Container& c, const QString& name, int16_t index)
    : Control(ControlKind::CheckBox, c, name, index, px(1215), px(495))
{
    m.caption = name;
}

QWidget* CheckBox::createWidget(QWidget* parent)
{
    auto* w = new QCheckBox(parent);
    QObject::connect(w, &QCheckBox::clicked, w, [this, w] {
        // The stored value drives the box rather than Qt's own toggle: a checked box becomes
        // unchecked, and unchecked or grayed becomes checked, so a grayed (2) box goes to checked
        // (1).
        m.value = m.value == vbChecked ? vbUnchecked : vbChecked;
        showCheck(w, m.value);
        fireFromUser(Click);
    });
    return w;
}

void CheckBox::applyState()
{
    Control::applyState();
    auto* w = static_cast<QCheckBox*>(widget());
    w->setText(m.caption);
    showCheck(w, m.value);
}

QString CheckBox::Caption() const
{
    touch();
    return m.caption;
}

void CheckBox::setCaption(const QString& caption)
{
    touch();
    m.caption = caption;
    if (auto* w = static_cast<QCheckBox*>(widget()))
        w->setText(caption);
}

int16_t CheckBox::Value() const
{
    touch();
    return m.value;
}

void CheckBox::setValue(int16_t value)
{
    touch();
    // Only 0 to 2 are accepted. Setting the current value returns without Click; any other value
    // runs Click inside this call.
    if (value < 0 || value > 2)
        raiseError(errInvalidPropertyValue);
    if (value == m.value)
        return;
    m.value = value;
    if (auto* w = static_cast<QCheckBox*>(widget()))
        showCheck(w, value);
    if (Click)
        Click();
}

void CheckBox::saveDesign()
{
    Control::saveDesign();
    m_design = m;
}

void CheckBox::restoreDesign()
{
    Control::restoreDesign();
    m = m_design;
}

// ---------------------------------------------------------------------------------------------
// OptionButton

OptionButton::OptionButton(Container& c, const QString& name, int16_t index)
    : Control(ControlKind::OptionButton, c, name, index, px(1215), px(495))
{
    m.caption = name;
}

QWidget* OptionButton::createWidget(QWidget* parent)
{
    auto* w = new QRadioButton(parent);
    QObject::connect(w, &QRadioButton::clicked, w, [this] {
        // Clicking an option that is already selected raises no Click.
        if (!m.value)
            selected(true);
    });
    return w;
}

void OptionButton::applyState()
{
    Control::applyState();
    auto* w = static_cast<QRadioButton*>(widget());
    w->setText(m.caption);
    const QSignalBlocker block(w);
    // Auto-exclusive buttons cannot be unchecked directly, so exclusivity is switched off around
    // setChecked and then restored.
    w->setAutoExclusive(false);
    w->setChecked(m.value);
    w->setAutoExclusive(true);
}

void OptionButton::selected(bool fromUser)
{
    m.value = true;
    // The group is every OptionButton of the same form on the same container; every other member
    // is cleared in its state and on its widget, with signals blocked.
    for (Control* c : Parent().Controls()) {
        if (c == this || c->Kind() != ControlKind::OptionButton || &c->ParentContainer() != &ParentContainer())
            continue;
        auto* other = static_cast<OptionButton*>(c);
        other->clearFromSibling();
        if (auto* w = static_cast<QRadioButton*>(other->widget())) {
            const QSignalBlocker block(w);
            w->setAutoExclusive(false);
            w->setChecked(false);
            w->setAutoExclusive(true);
        }
    }
    if (auto* w = static_cast<QRadioButton*>(widget())) {
        const QSignalBlocker block(w);
        w->setChecked(true);
    }
    // A user's click goes through fireFromUser; a selection made by code runs Click directly, so
    // its error reaches the caller.
    if (fromUser)
        fireFromUser(Click);
    else if (Click)
        Click();
}

QString OptionButton::Caption() const
{
    touch();
    return m.caption;
}

void OptionButton::setCaption(const QString& caption)
{
    touch();
    m.caption = caption;
    if (auto* w = static_cast<QRadioButton*>(widget()))
        w->setText(caption);
}

bool OptionButton::Value() const
{
    touch();
    return m.value;
}

void OptionButton::setValue(bool value)
{
    touch();
    // Selecting an option that is already selected does nothing and raises no Click.
    if (value) {
        if (!m.value)
            selected(false);
        return;
    }
    // Clearing touches only this option and raises no Click, so the group can be left with none
    // selected.
    m.value = false;
    if (auto* w = static_cast<QRadioButton*>(widget())) {
        const QSignalBlocker block(w);
        w->setAutoExclusive(false);
        w->setChecked(false);
        w->setAutoExclusive(true);
    }
}

void OptionButton::saveDesign()
{
    Control::saveDesign();
    m_design = m;
}

void OptionButton::restoreDesign()
{
    Control::restoreDesign();
    m = m_design;
}

// ---------------------------------------------------------------------------------------------
// Frame

Frame::Frame(Container& c, const QString& name, int16_t index)
    : Control(ControlKind::Frame, c, name, index, px(1695), px(1215))
{
    impl().rawClick = true;
    m.caption = name;
}

QWidget* Frame::createWidget(QWidget* parent)
{
    auto* w = new QGroupBox(parent);
    // The group box fills its own background, so BackColor shows behind the children.
    w->setAutoFillBackground(true);
    return w;
}

void Frame::applyState()
{
    Control::applyState();
    auto* w = static_cast<QGroupBox*>(widget());
    w->setTitle(m.caption);
    // BorderStyle 0 gives a flat group box, 1 the framed one.
    w->setFlat(m.borderStyle == 0);
}

QString Frame::Caption() const
{
    touch();
    return m.caption;
}

void Frame::setCaption(const QString& caption)
{
    touch();
    m.caption = caption;
    if (auto* w = static_cast<QGroupBox*>(widget()))
        w->setTitle(caption);
}

int16_t Frame::BorderStyle() const
{
    touch();
    return m.borderStyle;
}

void Frame::setBorderStyle(int16_t style)
{
    touch();
    if (style != 0 && style != 1)
        raiseError(errInvalidPropertyValue);
    m.borderStyle = style;
    if (auto* w = static_cast<QGroupBox*>(widget()))
        w->setFlat(style == 0);
}

// Children of a Frame are always placed in twips. The group box itself is the client widget, so
// their positions are relative to it.
double Frame::unitsPerPixelX() const { return Screen::TwipsPerPixelX(); }
double Frame::unitsPerPixelY() const { return Screen::TwipsPerPixelY(); }
QWidget* Frame::clientWidget() const { return widget(); }

void Frame::saveDesign()
{
    Control::saveDesign();
    m_design = m;
}

void Frame::restoreDesign()
{
    Control::restoreDesign();
    m = m_design;
}

// ---------------------------------------------------------------------------------------------
// ListControl

ListControl::ListControl(ControlKind kind, Container& c, const QString& name, int16_t index, int w, int h)
    : Control(kind, c, name, index, w, h)
{
    impl().s.back = vbWindowBackground;
}

void ListControl::AddItem(const QString& item, std::optional<int16_t> index)
{
    touch();
    // An explicit index may be 0 to ListCount inclusive and takes precedence over Sorted; anything
    // else raises 5. Without an index, a sorted list inserts after every item that compares equal
    // or lower case-insensitively, so "banana" goes between "apple" and "Cherry", and equal items
    // keep the order they were added in.
    size_t at = l.items.size();
    if (index) {
        if (*index < 0 || size_t(*index) > l.items.size())
            raiseError(errInvalidCall);
        at = size_t(*index);
    } else if (l.sorted) {
        at = 0;
        while (at < l.items.size() && QString::compare(l.items[at].text, item, Qt::CaseInsensitive) <= 0)
            ++at;
    }
    // A list already holding 32767 items raises out of memory.
    if (l.items.size() >= 32767)
        raiseError(platform::runtime::errOutOfMemory);
    l.items.insert(l.items.begin() + std::ptrdiff_t(at), Item{item, 0});
    // The selection moves with its item: ListIndex 2 becomes 3 after an insert at 0, 1 or 2. No
    // Click is raised.
    if (l.listIndex >= 0 && int(at) <= l.listIndex)
        ++l.listIndex;
    pushItems();
}

void ListControl::RemoveItem(int16_t index)
{
    touch();
    if (index < 0 || size_t(index) >= l.items.size())
        raiseError(errInvalidCall);
    l.items.erase(l.items.begin() + index);
    // Removing the selected item leaves nothing selected; removing one before it shifts it down,
    // so ListIndex 4 becomes 3 after removing item 1.
    if (l.listIndex == index)
        l.listIndex = -1;
    else if (l.listIndex > index)
        --l.listIndex;
    pushItems();
}

void ListControl::Clear()
{
    touch();
    l.items.clear();
    l.listIndex = -1;
    pushItems();
}

QString ListControl::List(int16_t index) const
{
    touch();
    // An index out of range reads as an empty string rather than an error, unlike setList and
    // ItemData.
    if (index < 0 || size_t(index) >= l.items.size())
        return {};
    return l.items[size_t(index)].text;
}

void ListControl::setList(int16_t index, const QString& item)
{
    touch();
    if (index < 0 || size_t(index) >= l.items.size())
        raiseError(platform::runtime::errInvalidPropertyArrayIndex);
    // Only the text changes. The item keeps its ItemData and position, and ListIndex is untouched.
    l.items[size_t(index)].text = item;
    pushItems();
}

int16_t ListControl::ListCount() const
{
    touch();
    return int16_t(l.items.size());
}

int16_t ListControl::ListIndex() const
{
    touch();
    return l.listIndex;
}

void ListControl::setListIndex(int16_t index)
{
    touch();
    // The valid range is -1 to ListCount-1, so with 3 items -1 to 2. Setting the current index
    // raises no Click; any other runs Click inside this call.
    if (index < -1 || index >= int16_t(l.items.size()))
        raiseError(errInvalidPropertyValue);
    if (index == l.listIndex)
        return;
    l.listIndex = index;
    pushIndex();
    if (Click)
        Click();
}

void ListControl::userSelected(int index)
{
    // Indexes the widget reports outside the list, and repeats of the current index, are ignored.
    if (index == l.listIndex || index < -1 || index >= int(l.items.size()))
        return;
    l.listIndex = int16_t(index);
    pushIndex();
    fireFromUser(Click);
}

int32_t ListControl::ItemData(int16_t index) const
{
    touch();
    if (index < 0 || size_t(index) >= l.items.size())
        raiseError(platform::runtime::errInvalidPropertyArrayIndex);
    return l.items[size_t(index)].data;
}

void ListControl::setItemData(int16_t index, int32_t data)
{
    touch();
    if (index < 0 || size_t(index) >= l.items.size())
        raiseError(platform::runtime::errInvalidPropertyArrayIndex);
    l.items[size_t(index)].data = data;
}

bool ListControl::Sorted() const
{
    touch();
    return l.sorted;
}

void ListControl::setSorted(bool v)
{
    touch();
    // Sorted affects only later AddItem calls; the items already there keep their order.
    l.sorted = v;
}

void ListControl::saveDesign()
{
    Control::saveDesign();
    l_design = l;
}

void ListControl::restoreDesign()
{
    Control::restoreDesign();
    l = l_design;
}

// ---------------------------------------------------------------------------------------------
// ComboBox

ComboBox::ComboBox(Container& c, const QString& name, int16_t index)
    : ListControl(ControlKind::ComboBox, c, name, index, px(1215), px(315))
{
    m.text = name;
}

QWidget* ComboBox::createWidget(QWidget* parent)
{
    auto* w = internal::newComboBox(parent);
    // Style is read only here, so it takes effect when the widget is next created. NoInsert keeps
    // Enter from adding the typed text to the list.
    w->setEditable(m.style != vbComboDropdownList);
    w->setInsertPolicy(QComboBox::NoInsert);
    QObject::connect(w, qOverload<int>(&QComboBox::activated), w, [this](int i) {
        // Choosing an item copies its text into Text before the event runs, so the handler reads
        // the new text.
        if (i >= 0 && size_t(i) < l.items.size())
            m.text = l.items[size_t(i)].text;
        if (i == l.listIndex)
            fireFromUser(Click);  // choosing the shown item again clicks as well
        else
            userSelected(i);
    });
    if (QLineEdit* e = w->lineEdit()) {
        QObject::connect(e, &QLineEdit::textEdited, w, [this](const QString& text) {
            // Typing leaves no item selected but raises Change, not Click; the widget's current
            // index is not pushed here.
            m.text = text;
            l.listIndex = -1;
            fireFromUser(Change);
        });
    }
    return w;
}

void ComboBox::applyState()
{
    Control::applyState();
    pushItems();
}

void ComboBox::pushItems()
{
    auto* w = static_cast<QComboBox*>(widget());
    if (!w)
        return;
    // The widget is rebuilt from the stored items with signals blocked, then pushIndex restores
    // the selection and the shown text.
    const QSignalBlocker block(w);
    w->clear();
    for (const Item& item : l.items)
        w->addItem(item.text);
    pushIndex();
}

void ComboBox::pushIndex()
{
    // The text follows the selected item. A drop-down list with nothing selected shows empty text;
    // an editable style keeps its typed text.
    if (l.listIndex >= 0)
        m.text = l.items[size_t(l.listIndex)].text;
    else if (m.style == vbComboDropdownList)
        m.text.clear();
    auto* w = static_cast<QComboBox*>(widget());
    if (!w)
        return;
    const QSignalBlocker block(w);
    w->setCurrentIndex(l.listIndex);
    if (w->isEditable())
        w->setEditText(m.text);
}

QString ComboBox::Text() const
{
    touch();
    return m.text;
}

void ComboBox::setText(const QString& text)
{
    touch();
    // A drop-down list's Text can only pick an item: the first case-insensitive match is selected
    // through setListIndex, which runs Click if the index changes, and no match raises the
    // read-only error.
    if (m.style == vbComboDropdownList) {
        for (size_t i = 0; i < l.items.size(); ++i) {
            if (QString::compare(l.items[i].text, text, Qt::CaseInsensitive) == 0) {
                setListIndex(int16_t(i));
                return;
            }
        }
        raiseError(platform::runtime::errSetNotSupportedReadOnly,
                   QStringLiteral("'Text' property is read-only"));
    }
    m.text = text;
    l.listIndex = -1;
    // Otherwise the text is stored as given, and ListIndex becomes the exact, case-sensitive
    // match, the last one when several items match, or -1. Change then runs inside this call.
    for (size_t i = 0; i < l.items.size(); ++i)
        if (l.items[i].text == text)
            l.listIndex = int16_t(i);
    if (auto* w = static_cast<QComboBox*>(widget())) {
        const QSignalBlocker block(w);
        w->setCurrentIndex(l.listIndex);
        w->setEditText(text);
    }
    if (Change)
        Change();
}

int16_t ComboBox::Style() const
{
    touch();
    return m.style;
}

void ComboBox::setStyle(int16_t style)
{
    // Only 0 to 2 are accepted.
    if (style < 0 || style > 2)
        raiseError(errInvalidPropertyValue);
    m.style = style;
}

void ComboBox::saveDesign()
{
    ListControl::saveDesign();
    m_design = m;
}

void ComboBox::restoreDesign()
{
    ListControl::restoreDesign();
    m = m_design;
}

// ---------------------------------------------------------------------------------------------
// ListBox

ListBox::ListBox(Container& c, const QString& name, int16_t index)
    : ListControl(ControlKind::ListBox, c, name, index, px(1215), px(1035))
{
}

QWidget* ListBox::createWidget(QWidget* parent)
{
    auto* w = new QListWidget(parent);
    // currentRowChanged also fires when the list is rebuilt, but the pushes block signals, so only
    // the user's changes reach userSelected. A double-click on an item raises DblClick.
    QObject::connect(w, &QListWidget::currentRowChanged, w, [this](int row) { userSelected(row); });
    QObject::connect(w, &QListWidget::itemDoubleClicked, w, [this] { fireFromUser(DblClick); });
    return w;
}

void ListBox::applyState()
{
    Control::applyState();
    pushItems();
}

void ListBox::pushItems()
{
    auto* w = static_cast<QListWidget*>(widget());
    if (!w)
        return;
    const QSignalBlocker block(w);
    w->clear();
    for (const Item& item : l.items)
        w->addItem(item.text);
    pushIndex();
}

void ListBox::pushIndex()
{
    auto* w = static_cast<QListWidget*>(widget());
    if (!w)
        return;
    const QSignalBlocker block(w);
    // Row -1 leaves the list with no current row.
    w->setCurrentRow(l.listIndex);
}

// With nothing selected, List(-1) gives an empty string.
QString ListBox::Text() const { return List(ListIndex()); }

// ---------------------------------------------------------------------------------------------
// Shape

namespace {

Qt::BrushStyle brushOf(int16_t fillStyle)
{
    switch (fillStyle) {
    case vbFSSolid: return Qt::SolidPattern;
    case vbHorizontalLine: return Qt::HorPattern;
    case vbVerticalLine: return Qt::VerPattern;
    case vbUpwardDiagonal: return Qt::BDiagPattern;
    case vbDownwardDiagonal: return Qt::FDiagPattern;
    case vbCross: return Qt::CrossPattern;
    case vbDiagonalCross: return Qt::DiagCrossPattern;
    // Transparent fill and unknown values draw no pattern; the painter already skips the fill when
    // it is transparent.
    default: return Qt::NoBrush;
    }
}

class ShapeWidget : public QWidget {
public:
    ShapeWidget(Shape* shape, QWidget* parent) : QWidget(parent), m_shape(shape)
    {
        // Clicks pass through the shape to whatever lies beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Shape::State& s = m_shape->state();
        QPainter p(this);
        QRect r = rect();
        // Square, circle and rounded square use the largest centred square: a 100x60 rectangle
        // gives a 60x60 figure starting 20 pixels in from the left.
        if (s.shape == vbShapeSquare || s.shape == vbShapeCircle || s.shape == vbShapeRoundedSquare) {
            const int side = std::min(r.width(), r.height());
            r = QRect(r.x() + (r.width() - side) / 2, r.y() + (r.height() - side) / 2, side, side);
        }
        // BorderStyle 0 draws no border; any other style is at least 1 pixel wide. The figure is
        // inset by half the pen width, so a thick stroke stays inside the control.
        const int bw = s.borderStyle == 0 ? 0 : std::max<int>(1, s.borderWidth);
        // The border lies inside the control's rectangle.
        const QRectF inner = QRectF(r).adjusted(bw / 2.0, bw / 2.0, -bw / 2.0, -bw / 2.0);
        auto drawFigure = [&](const QRectF& rr) {
            switch (s.shape) {
            case vbShapeOval:
            case vbShapeCircle: p.drawEllipse(rr); break;
            case vbShapeRoundedRectangle:
            case vbShapeRoundedSquare: {
                // Rounded corners have a radius of one eighth of the figure's shorter side.
                const double radius = std::min(rr.width(), rr.height()) / 8.0;
                p.drawRoundedRect(rr, radius, radius);
                break;
            }
            default: p.drawRect(rr); break;
            }
        };
        p.setPen(Qt::NoPen);
        // The back colour is painted first and the fill pattern over it, so a hatch shows on top
        // of an opaque background.
        if (s.backStyle == vbOpaque) {
            p.setBrush(toQColor(m_shape->BackColor()));
            drawFigure(inner);
        }
        if (s.fillStyle != vbFSTransparent) {
            p.setBrush(QBrush(toQColor(s.fillColor), brushOf(s.fillStyle)));
            drawFigure(inner);
        }
        if (bw > 0) {
            static const Qt::PenStyle styles[] = {Qt::NoPen,      Qt::SolidLine,      Qt::DashLine,  Qt::DotLine,
                                                  Qt::DashDotLine, Qt::DashDotDotLine, Qt::SolidLine};
            QPen pen(toQColor(s.borderColor));
            pen.setWidth(bw);
            // The table maps BorderStyle 0 to 6 onto pen styles. Borders wider than 1 pixel are
            // always solid.
            pen.setStyle(bw > 1 ? Qt::SolidLine : styles[std::clamp<int>(s.borderStyle, 0, 6)]);
            pen.setJoinStyle(Qt::MiterJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // A 1-pixel rectangle is drawn one pixel smaller, because Qt's outline covers one
            // pixel beyond a QRect's width and height and would be cut off at the right and bottom
            // edges.
            if (bw == 1 && (s.shape == vbShapeRectangle || s.shape == vbShapeSquare))
                p.drawRect(QRect(r.x(), r.y(), r.width() - 1, r.height() - 1));
            else
                drawFigure(inner);
        }
    }

private:
    Shape* m_shape;
};

} // namespace

Shape::Shape(Container& c, const QString& name, int16_t index)
    : Control(ControlKind::Shape, c, name, index, px(1215), px(1215))
{
    impl().s.back = vbWindowBackground;
}

QWidget* Shape::createWidget(QWidget* parent) { return new ShapeWidget(this, parent); }

// Each getter loads the form and returns the stored field. Each setter tests `check` against v,
// raises 380 when it fails, stores the value and repaints; none raises an event.
#define SHAPE_PROPERTY(Type, Getter, Setter, field, check)                                                            \
    Type Shape::Getter() const                                                                                       \
    {                                                                                                                \
        touch();                                                                                                     \
        return m.field;                                                                                              \
    }                                                                                                                \
    void Shape::Setter(Type v)                                                                                       \
    {                                                                                                                \
        touch();                                                                                                     \
        if (!(check))                                                                                                \
            raiseError(errInvalidPropertyValue);                                                                     \
        m.field = v;                                                                                                 \
        if (QWidget* w = widget())                                                                                   \
            w->update();                                                                                             \
    }

// Valid values: ShapeKind 0 to 5, BackStyle 0 or 1, FillStyle 0 to 7, BorderStyle 0 to 6,
// BorderWidth 1 to 8192; colours are taken as given.
SHAPE_PROPERTY(int16_t, ShapeKind, setShapeKind, shape, v >= 0 && v <= 5)
SHAPE_PROPERTY(int16_t, BackStyle, setBackStyle, backStyle, v == 0 || v == 1)
SHAPE_PROPERTY(int16_t, FillStyle, setFillStyle, fillStyle, v >= 0 && v <= 7)
SHAPE_PROPERTY(OLE_COLOR, FillColor, setFillColor, fillColor, true)
SHAPE_PROPERTY(OLE_COLOR, BorderColor, setBorderColor, borderColor, true)
SHAPE_PROPERTY(int16_t, BorderStyle, setBorderStyle, borderStyle, v >= 0 && v <= 6)
SHAPE_PROPERTY(int16_t, BorderWidth, setBorderWidth, borderWidth, v >= 1 && v <= 8192)
#undef SHAPE_PROPERTY

void Shape::saveDesign()
{
    Control::saveDesign();
    m_design = m;
}

void Shape::restoreDesign()
{
    Control::restoreDesign();
    m = m_design;
}

// ---------------------------------------------------------------------------------------------
// Image

namespace {
class ImageWidget : public QWidget {
public:
    ImageWidget(platform::forms::Image* image, QWidget* parent) : QWidget(parent), m_image(image) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        const auto& s = m_image->state();
        QPainter p(this);
        const QImage& img = internal::image(s.picture);
        // With a border, the picture lies 1 pixel in. Stretch scales it to the inner area;
        // otherwise it is drawn at its own size from the top-left corner and clipped.
        const int border = s.borderStyle == 1 ? 1 : 0;
        const QRect inner = rect().adjusted(border, border, -border, -border);
        if (!img.isNull()) {
            if (s.stretch)
                p.drawImage(inner, img);
            else
                p.drawImage(inner.topLeft(), img);
        }
        if (border) {
            p.setPen(Qt::black);
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

private:
    platform::forms::Image* m_image;
};
} // namespace

Image::Image(Container& c, const QString& name, int16_t index)
    : Control(ControlKind::Image, c, name, index, px(1215), px(1215))
{
    impl().rawClick = true;
}

QWidget* Image::createWidget(QWidget* parent) { return new ImageWidget(this, parent); }

void Image::fit()
{
    // Without Stretch the control takes the picture's size plus 2 pixels when it has a border, so
    // a 32x32 picture gives 34x34. With Stretch or no picture the size is kept.
    if (m.stretch || m.picture.isEmpty())
        return;
    const QImage& img = internal::image(m.picture);
    const int border = m.borderStyle == 1 ? 2 : 0;
    setPxSize(img.width() + border, img.height() + border);
}

Picture Image::picture() const
{
    touch();
    return m.picture;
}

void Image::setPicture(const Picture& picture)
{
    touch();
    m.picture = picture;
    // Fitted before repainting, so the new size and picture show together.
    fit();
    if (QWidget* w = widget())
        w->update();
}

bool Image::Stretch() const
{
    touch();
    return m.stretch;
}

void Image::setStretch(bool v)
{
    touch();
    m.stretch = v;
    // Turning Stretch off shrinks or grows the control to the picture; turning it on keeps the
    // current size.
    fit();
    if (QWidget* w = widget())
        w->update();
}

int16_t Image::BorderStyle() const
{
    touch();
    return m.borderStyle;
}

void Image::setBorderStyle(int16_t style)
{
    touch();
    // Only 0 and 1 are accepted; a change refits, since the border adds or removes 2 pixels.
    if (style != 0 && style != 1)
        raiseError(errInvalidPropertyValue);
    m.borderStyle = style;
    fit();
    if (QWidget* w = widget())
        w->update();
}

void Image::saveDesign()
{
    Control::saveDesign();
    m_design = m;
}

void Image::restoreDesign()
{
    Control::restoreDesign();
    m = m_design;
}

// ---------------------------------------------------------------------------------------------
// Timer

Timer::Timer(Container& c, const QString& name, int16_t index) : Control(ControlKind::Timer, c, name, index, 0, 0) {}

QWidget* Timer::createWidget(QWidget* parent)
{
    // The timer is windowless, so no widget is returned. The QTimer is parented to the container's
    // widget, so it exists only while the form is loaded, and Tick goes through fireFromUser.
    m_timer = new QTimer(parent);
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { fireFromUser(Tick); });
    restart();
    return nullptr;
}

void Timer::destroyingWidget()
{
    // The timer is deleted before its parent goes, and the pointer is cleared so restart does
    // nothing until the next load.
    delete m_timer;
    m_timer = nullptr;
}

void Timer::restart()
{
    if (!m_timer)
        return;
    // Stopping before starting makes any change to Interval or Enabled count from zero again. It
    // runs only while Enabled and with Interval above 0, so Interval 0 stops it.
    m_timer->stop();
    if (impl().s.enabled && m_interval > 0)
        m_timer->start(m_interval);
}

int32_t Timer::Interval() const
{
    touch();
    return m_interval;
}

void Timer::setInterval(int32_t ms)
{
    touch();
    // Only 0 to 65535 milliseconds are accepted.
    if (ms < 0 || ms > 65535)
        raiseError(errInvalidPropertyValue);
    m_interval = ms;
    restart();
}

void Timer::setEnabled(bool v)
{
    touch();
    // Enabled here only starts or stops the timer through restart.
    impl().s.enabled = v;
    restart();
}

void Timer::saveDesign()
{
    Control::saveDesign();
    m_designInterval = m_interval;
}

void Timer::restoreDesign()
{
    Control::restoreDesign();
    m_interval = m_designInterval;
}

// ---------------------------------------------------------------------------------------------
// ScrollBar

ScrollBar::ScrollBar(ControlKind kind, Container& c, const QString& name, int16_t index)
    : Control(kind, c, name, index, kind == ControlKind::HScrollBar ? px(1215) : px(255),
              kind == ControlKind::HScrollBar ? px(255) : px(1215))
{
}

HScrollBar::HScrollBar(Container& c, const QString& name, int16_t index)
    : ScrollBar(ControlKind::HScrollBar, c, name, index)
{
}

VScrollBar::VScrollBar(Container& c, const QString& name, int16_t index)
    : ScrollBar(ControlKind::VScrollBar, c, name, index)
{
}

QWidget* ScrollBar::createWidget(QWidget* parent)
{
    // The default size is 1215x255 twips for a horizontal bar and 255x1215 for a vertical one.
    auto* w = internal::newScrollBar(Kind() == ControlKind::HScrollBar ? Qt::Horizontal : Qt::Vertical, parent);
    QObject::connect(w, &QScrollBar::valueChanged, w, [this, w](int v) {
        // The value is stored before the event runs. Moves while the slider is dragged raise
        // Scroll and other moves raise Change; releasing the slider raises Change once more.
        m.value = int16_t(v);
        fireFromUser(w->isSliderDown() ? Scroll : Change);
    });
    QObject::connect(w, &QScrollBar::sliderReleased, w, [this] { fireFromUser(Change); });
    return w;
}

void ScrollBar::pushRange()
{
    auto* w = static_cast<QScrollBar*>(widget());
    if (!w)
        return;
    const QSignalBlocker block(w);
    // Min may exceed Max, but Qt needs an ordered range. The range is passed ordered and the
    // appearance inverted, so the Min end stays at the left or top: with Min 100 and Max 0, a
    // value of 100 shows at the left or top.
    w->setRange(std::min(m.min, m.max), std::max(m.min, m.max));
    w->setInvertedAppearance(m.min > m.max);
    w->setSingleStep(m.smallChange);
    w->setPageStep(m.largeChange);
    w->setValue(m.value);
}

void ScrollBar::applyState()
{
    Control::applyState();
    pushRange();
}

int16_t ScrollBar::Min() const
{
    touch();
    return m.min;
}

int16_t ScrollBar::Max() const
{
    touch();
    return m.max;
}

int16_t ScrollBar::Value() const
{
    touch();
    return m.value;
}

int16_t ScrollBar::SmallChange() const
{
    touch();
    return m.smallChange;
}

int16_t ScrollBar::LargeChange() const
{
    touch();
    return m.largeChange;
}

// Changing a bound moves a value that falls outside it onto the bound, as the runtime does.
void ScrollBar::setMin(int16_t v)
{
    touch();
    m.min = v;
    const int16_t lo = std::min(m.min, m.max), hi = std::max(m.min, m.max);
    const int16_t old = m.value;
    // Example: with Min 0, Max 100 and Value 80, setting Max to 50 moves Value to 50 and runs
    // Change inside the call.
    m.value = std::clamp(m.value, lo, hi);
    pushRange();
    if (old != m.value && Change)
        Change();
}

void ScrollBar::setMax(int16_t v)
{
    touch();
    m.max = v;
    const int16_t lo = std::min(m.min, m.max), hi = std::max(m.min, m.max);
    const int16_t old = m.value;
    m.value = std::clamp(m.value, lo, hi);
    pushRange();
    if (old != m.value && Change)
        Change();
}

void ScrollBar::setValue(int16_t v)
{
    touch();
    // The value must lie between Min and Max in either order, or 380 is raised. Setting the
    // current value raises no Change.
    if (v < std::min(m.min, m.max) || v > std::max(m.min, m.max))
        raiseError(errInvalidPropertyValue);
    if (v == m.value)
        return;
    m.value = v;
    pushRange();
    if (Change)
        Change();
}

void ScrollBar::setSmallChange(int16_t v)
{
    touch();
    // SmallChange and LargeChange must be at least 1.
    if (v < 1)
        raiseError(errInvalidPropertyValue);
    m.smallChange = v;
    pushRange();
}

void ScrollBar::setLargeChange(int16_t v)
{
    touch();
    if (v < 1)
        raiseError(errInvalidPropertyValue);
    m.largeChange = v;
    pushRange();
}

void ScrollBar::saveDesign()
{
    Control::saveDesign();
    m_design = m;
}

void ScrollBar::restoreDesign()
{
    Control::restoreDesign();
    m = m_design;
}

} // namespace platform::forms
