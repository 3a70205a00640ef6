#pragma once
// Controls with the runtime's semantics.
//
// A control is a member object of its form class, created with the form (or a container control such
// as a Frame or a PictureBox) it sits on, its name and, for an element of a control array, its index:
//
//     Label lbMessage{*this, "lbMessage"};
//     PictureBox Container1{*this, "Container"};
//     PictureBox pictPreview0{Container1, "pictPreview", 0};
//
// Properties are read through a getter named as the property (`Caption()`) and written through a
// setter (`setCaption(...)`); methods keep the runtime's names (`Move`, `SetFocus`, `ZOrder`).
// Positions and sizes are in the scale of the control's container: twips on a form by default,
// pixels inside a PictureBox whose ScaleMode is 3. Positions are held as whole screen pixels, as the
// runtime does, so a value reads back rounded to the nearest pixel.
//
// Events are std::function members of the control, assigned by the form's code and called with the
// runtime's arguments (by-reference arguments are the ones a handler may change):
//
//     cmdPrint.Click = [this] { cmdPrint_Click(); };
//     tbFind.KeyPress = [this](int16_t& KeyAscii) { if (KeyAscii == 13) KeyAscii = 0; };
//
// Events of the form itself are virtual methods of Form (Form_Load, Form_Resize, ...). An event that
// the user causes and whose handler fails with a runtime error is reported as an unhandled error
// (see Form.h) and goes no further; an event that code causes (setting a CheckBox's Value, a
// TextBox's Text) runs inside that call, so its failure reaches the caller.
//
// Touching any property or method of a control loads its form (without showing it), as the runtime
// does; design values set in the form class's constructor are the values every Load starts from, and
// Unload puts every control back to them.
#include "platform/forms/Color.h"
#include "platform/forms/Font.h"
#include "platform/forms/Picture.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QWidget;
class QObject;

namespace platform::forms {

class Form;
class Control;

enum class ControlKind {
    Label,
    TextBox,
    CommandButton,
    CheckBox,
    OptionButton,
    Frame,
    ComboBox,
    ListBox,
    Shape,
    Image,
    Timer,
    Menu,
    PictureBox,
    HScrollBar,
    VScrollBar,
    CommonDialog,
    WebBrowser,  // platform/web
    Toolbar,       // CommonControls.h
    StatusBar,
    ImageList,
    DriveListBox,  // FileControls.h
    DirListBox,
    FileListBox,
};

// Mouse pointer values (Form, Control and Screen MousePointer).
constexpr int16_t vbDefault = 0;
constexpr int16_t vbArrow = 1;
constexpr int16_t vbCrosshair = 2;
constexpr int16_t vbIbeam = 3;
constexpr int16_t vbIconPointer = 4;
constexpr int16_t vbSizePointer = 5;
constexpr int16_t vbSizeNESW = 6;
constexpr int16_t vbSizeNS = 7;
constexpr int16_t vbSizeNWSE = 8;
constexpr int16_t vbSizeWE = 9;
constexpr int16_t vbUpArrow = 10;
constexpr int16_t vbHourglass = 11;
constexpr int16_t vbNoDrop = 12;
constexpr int16_t vbArrowHourglass = 13;
constexpr int16_t vbArrowQuestion = 14;
constexpr int16_t vbSizeAll = 15;
constexpr int16_t vbCustom = 99;  // the control's MouseIcon

// Fill styles (Shape, PictureBox).
constexpr int16_t vbFSSolid = 0;
constexpr int16_t vbFSTransparent = 1;
constexpr int16_t vbHorizontalLine = 2;
constexpr int16_t vbVerticalLine = 3;
constexpr int16_t vbUpwardDiagonal = 4;
constexpr int16_t vbDownwardDiagonal = 5;
constexpr int16_t vbCross = 6;
constexpr int16_t vbDiagonalCross = 7;

// Mouse buttons and shift states as the mouse and key events report them.
constexpr int16_t vbLeftButton = 1;
constexpr int16_t vbRightButton = 2;
constexpr int16_t vbMiddleButton = 4;
constexpr int16_t vbShiftMask = 1;
constexpr int16_t vbCtrlMask = 2;
constexpr int16_t vbAltMask = 4;

// Key codes of KeyDown/KeyUp (letters and digits are their upper-case character codes).
constexpr int16_t vbKeyBack = 8;
constexpr int16_t vbKeyTab = 9;
constexpr int16_t vbKeyReturn = 13;
constexpr int16_t vbKeyShift = 16;
constexpr int16_t vbKeyControl = 17;
constexpr int16_t vbKeyMenu = 18;
constexpr int16_t vbKeyPause = 19;
constexpr int16_t vbKeyCapital = 20;
constexpr int16_t vbKeyEscape = 27;
constexpr int16_t vbKeySpace = 32;
constexpr int16_t vbKeyPageUp = 33;
constexpr int16_t vbKeyPageDown = 34;
constexpr int16_t vbKeyEnd = 35;
constexpr int16_t vbKeyHome = 36;
constexpr int16_t vbKeyLeft = 37;
constexpr int16_t vbKeyUp = 38;
constexpr int16_t vbKeyRight = 39;
constexpr int16_t vbKeyDown = 40;
constexpr int16_t vbKeyInsert = 45;
constexpr int16_t vbKeyDelete = 46;
constexpr int16_t vbKeyNumpad0 = 96;
constexpr int16_t vbKeyMultiply = 106;
constexpr int16_t vbKeyAdd = 107;
constexpr int16_t vbKeySubtract = 109;
constexpr int16_t vbKeyDecimal = 110;
constexpr int16_t vbKeyDivide = 111;
constexpr int16_t vbKeyF1 = 112;
constexpr int16_t vbKeyF2 = 113;
constexpr int16_t vbKeyF3 = 114;
constexpr int16_t vbKeyF4 = 115;
constexpr int16_t vbKeyF5 = 116;
constexpr int16_t vbKeyF6 = 117;
constexpr int16_t vbKeyF7 = 118;
constexpr int16_t vbKeyF8 = 119;
constexpr int16_t vbKeyF9 = 120;
constexpr int16_t vbKeyF10 = 121;
constexpr int16_t vbKeyF11 = 122;
constexpr int16_t vbKeyF12 = 123;

// What a control can sit on: a form, a Frame or a PictureBox. Positions of the controls inside are in
// the container's scale.
class Container {
public:
    virtual ~Container() = default;
    virtual Form& containerForm() = 0;
    // How many of the container's scale units make one pixel.
    virtual double unitsPerPixelX() const = 0;
    virtual double unitsPerPixelY() const = 0;
    // The widget that holds the children (null while the form is not loaded).
    virtual QWidget* clientWidget() const = 0;
};

class Control {
public:
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control();

    // Identity.
    ControlKind Kind() const { return m_kind; }
    bool TypeOf(ControlKind kind) const { return m_kind == kind; }
    const QString& Name() const { return m_name; }
    int16_t Index() const { return m_index; }  // -1 when the control is not an element of an array
    Form& Parent() const { return *m_form; }
    Container& ParentContainer() const { return *m_container; }
    int64_t hWnd() const;  // an opaque handle, stable for the control's life

    // Caption: Label, CommandButton, CheckBox, OptionButton, Frame and Menu have one; for any other
    // kind both raise error 438.
    virtual QString Caption() const;
    virtual void setCaption(const QString& caption);

    // Place and size in the container's scale.
    float Left() const;
    float Top() const;
    float Width() const;
    float Height() const;
    void setLeft(float v);
    void setTop(float v);
    void setWidth(float v);
    void setHeight(float v);
    void Move(float left, std::optional<float> top = {}, std::optional<float> width = {},
              std::optional<float> height = {});

    bool Visible() const;
    virtual void setVisible(bool v);
    bool Enabled() const;
    virtual void setEnabled(bool v);
    QString Tag() const;
    void setTag(const QString& tag);
    QString ToolTipText() const;
    void setToolTipText(const QString& text);

    Font font() const;
    virtual void setFont(const Font& font);
    QString FontName() const { return font().Name; }
    float FontSize() const { return font().Size; }
    bool FontBold() const { return font().Bold; }
    bool FontItalic() const { return font().Italic; }
    bool FontUnderline() const { return font().Underline; }
    bool FontStrikethru() const { return font().Strikethrough; }
    void setFontName(const QString& v);
    void setFontSize(float v);  // 0 or less, or above 2160 points, raises error 380
    void setFontBold(bool v);
    void setFontItalic(bool v);
    void setFontUnderline(bool v);
    void setFontStrikethru(bool v);

    OLE_COLOR ForeColor() const;
    virtual void setForeColor(OLE_COLOR c);
    OLE_COLOR BackColor() const;
    virtual void setBackColor(OLE_COLOR c);

    int16_t MousePointer() const;
    void setMousePointer(int16_t pointer);  // an unknown value raises error 380
    Picture MouseIcon() const;
    void setMouseIcon(const Picture& icon);

    // Gives the control the focus; a hidden or disabled control (or one on a hidden form) raises error 5.
    void SetFocus();
    // 0 brings the control to the front of its container, 1 sends it to the back.
    void ZOrder(int16_t position = 0);
    virtual void Refresh();

    // Events shared by the visible controls.
    std::function<void()> Click;
    std::function<void()> DblClick;
    std::function<void()> GotFocus;
    std::function<void()> LostFocus;
    std::function<void(int16_t& KeyCode, int16_t Shift)> KeyDown;
    std::function<void(int16_t& KeyCode, int16_t Shift)> KeyUp;
    std::function<void(int16_t& KeyAscii)> KeyPress;
    // X and Y in the control's own scale (a PictureBox's ScaleMode, twips elsewhere).
    std::function<void(int16_t Button, int16_t Shift, float X, float Y)> MouseDown;
    std::function<void(int16_t Button, int16_t Shift, float X, float Y)> MouseMove;
    std::function<void(int16_t Button, int16_t Shift, float X, float Y)> MouseUp;

    // Platform plumbing (used by Form; not for the system's code).
    struct Impl;
    Impl& impl() const { return *m_impl; }

protected:
    Control(ControlKind kind, Container& container, const QString& name, int16_t index,
            int defaultWidthPx, int defaultHeightPx);
    Control(ControlKind kind, Form& form, const QString& name, int16_t index);  // menus

    // Loads the form when it is not loaded (the runtime's implicit load).
    void touch() const;

    // The widget of the control (null for windowless kinds and while the form is not loaded).
    QWidget* widget() const;

    // Creates the control's widget under `parent`; windowless kinds return nullptr.
    virtual QWidget* createWidget(QWidget* parent) = 0;
    // Pushes every property of the control onto its widget.
    virtual void applyState();
    // Called before the widget is destroyed (the form unloads).
    virtual void destroyingWidget() {}
    // The design state: saved at the form's first load, restored when it unloads.
    virtual void saveDesign();
    virtual void restoreDesign();
    // The control's own scale for mouse events (twips by default).
    virtual double ownUnitsPerPixelX() const;
    virtual double ownUnitsPerPixelY() const;
    // Raises the event with a guard when the user caused it.
    void fireFromUser(const std::function<void()>& event);
    // Widget geometry in pixels relative to the container's client area.
    virtual void applyGeometry();
    int pxLeft() const;
    int pxTop() const;
    int pxWidth() const;
    int pxHeight() const;
    void setPxSize(int width, int height);

    friend class Form;
    friend struct FormPrivate;
    friend class ControlEventFilter;

private:
    ControlKind m_kind;
    QString m_name;
    int16_t m_index;
    Form* m_form;
    Container* m_container;
    std::unique_ptr<Impl> m_impl;
};

// Every control of a form, in creation order (menus, timers and dialogs included).
class ControlCollection {
public:
    int Count() const { return int(m_items.size()); }
    Control& operator()(int index) const;  // 0-based; out of range raises error 9
    Control& Item(int index) const { return (*this)(index); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    friend class Form;
    friend class Control;
    friend struct FormPrivate;
    std::vector<Control*> m_items;
};

// The errors of control arrays: 340 for an element that is not there, 360 for one given twice.
[[noreturn]] void raiseMissingArrayElement(const QString& name, int16_t index);
[[noreturn]] void raiseDuplicateArrayElement(const QString& name, int16_t index);

// One element of a control array whose elements sit on different containers.
struct ArrayElement {
    int16_t index;
    Container& container;
};

// A control array: elements created with the form at the design indices, reached as array(index).
//     ControlArray<Menu> mnuFileLastUsed{mnuFile, "mnuFileLastUsed", 0, 4};
//     mnuFileLastUsed(2).setCaption(path);
// The elements may also sit on containers of their own, each index with its container:
//     ControlArray<ComboBox> cbSize{"cbSize", {{0, pnlButtons}, {1, TopToolbar}}};
template <class T>
class ControlArray {
public:
    // Elements on the containers given; an index given twice raises 360.
    ControlArray(const QString& name, std::initializer_list<ArrayElement> elements) : m_name(name)
    {
        for (const ArrayElement& e : elements) {
            if (m_items.count(e.index))
                raiseDuplicateArrayElement(name, e.index);
            m_items.emplace(e.index, std::make_unique<T>(e.container, name, e.index));
        }
    }
    template <class Owner>
    ControlArray(Owner& owner, const QString& name, int16_t lbound, int16_t ubound)
        : m_name(name)
    {
        for (int16_t i = lbound; i <= ubound; ++i)
            m_items.emplace(i, std::make_unique<T>(owner, name, i));
    }
    template <class Owner>
    ControlArray(Owner& owner, const QString& name, int16_t single) : ControlArray(owner, name, single, single)
    {
    }

    T& operator()(int16_t index) const;  // a missing element raises error 340
    int16_t Count() const { return int16_t(m_items.size()); }
    int16_t LBound() const { return m_items.empty() ? 0 : m_items.begin()->first; }
    int16_t UBound() const { return m_items.empty() ? -1 : m_items.rbegin()->first; }
    const QString& Name() const { return m_name; }
    // Calls f for each element in index order (the usual way to share one handler).
    void forEach(const std::function<void(T&)>& f) const
    {
        for (auto& [i, item] : m_items)
            f(*item);
    }

private:
    QString m_name;
    std::map<int16_t, std::unique_ptr<T>> m_items;
};

template <class T>
T& ControlArray<T>::operator()(int16_t index) const
{
    auto it = m_items.find(index);
    if (it == m_items.end())
        raiseMissingArrayElement(m_name, index);
    return *it->second;
}

} // namespace platform::forms
