#pragma once
// The standard controls. Every control is created with its container (a form, Frame or PictureBox),
// its name and, in a control array, its index; see Control.h for the property, event and load rules.
#include "platform/forms/Control.h"

#include <QStringList>

class QTimer;

namespace platform::forms {

// Alignment of Label and TextBox text.
constexpr int16_t vbLeftJustify = 0;
constexpr int16_t vbRightJustify = 1;
constexpr int16_t vbCenter = 2;
// BackStyle of Label and Shape.
constexpr int16_t vbTransparent = 0;
constexpr int16_t vbOpaque = 1;
// CheckBox values.
constexpr int16_t vbUnchecked = 0;
constexpr int16_t vbChecked = 1;
constexpr int16_t vbGrayed = 2;

// A text on the form; "&" marks the access key (shown underlined) and "&&" stands for "&". Alt with
// the key puts the focus on the next control after the label, in the order of the form's controls,
// that can take it (shown, enabled, of a kind that takes the focus). A label is drawn by its own
// Enabled: on a disabled form or frame it keeps its colours.
class Label : public Control {
public:
    Label(Container& container, const QString& name, int16_t index = -1);
    QString Caption() const override;
    void setCaption(const QString& caption) override;
    int16_t Alignment() const;
    void setAlignment(int16_t alignment);
    bool AutoSize() const;
    void setAutoSize(bool v);
    bool WordWrap() const;
    void setWordWrap(bool v);
    int16_t BackStyle() const;
    void setBackStyle(int16_t style);
    int16_t BorderStyle() const;  // 0 none, 1 fixed single
    void setBorderStyle(int16_t style);
    void setFont(const Font& font) override;

protected:
    QWidget* createWidget(QWidget* parent) override;
    void applyState() override;
    void saveDesign() override;
    void restoreDesign() override;

private:
    void fit();
    struct State {
        QString caption;
        int16_t alignment = 0;
        bool autoSize = false;
        bool wordWrap = false;
        int16_t backStyle = 1;
        int16_t borderStyle = 0;
    } m, m_design;
};

class TextBox : public Control {
public:
    TextBox(Container& container, const QString& name, int16_t index = -1);
    QString Text() const;
    void setText(const QString& text);  // raises Change when the text differs
    int32_t SelStart() const;
    void setSelStart(int32_t start);  // also empties the selection
    int32_t SelLength() const;
    void setSelLength(int32_t length);
    QString SelText() const;
    void setSelText(const QString& text);
    bool Locked() const;
    void setLocked(bool v);
    bool MultiLine() const;
    void setMultiLine(bool v);  // a design property: takes effect at the next load
    int32_t MaxLength() const;
    void setMaxLength(int32_t length);  // 0 no limit; limits what the user types
    int16_t Alignment() const;
    void setAlignment(int16_t alignment);

    std::function<void()> Change;

protected:
    QWidget* createWidget(QWidget* parent) override;
    void applyState() override;
    void saveDesign() override;
    void restoreDesign() override;

private:
    void readSelection() const;
    struct State {
        QString text;
        int32_t selStart = 0;
        int32_t selLength = 0;
        bool locked = false;
        bool multiLine = false;
        int32_t maxLength = 0;
        int16_t alignment = 0;
    };
    mutable State m;
    State m_design;
};

class CommandButton : public Control {
public:
    CommandButton(Container& container, const QString& name, int16_t index = -1);
    QString Caption() const override;
    void setCaption(const QString& caption) override;
    // Enter anywhere on the form clicks the Default button (unless another button has the focus);
    // Escape clicks the Cancel button.
    bool Default() const;
    void setDefault(bool v);  // one Default button per form: setting it clears the others
    bool Cancel() const;
    void setCancel(bool v);
    // Setting Value to true clicks the button.
    void setValue(bool v);
    // A picture button (the runtime's graphical style): the picture is shown beside the caption.
    Picture picture() const;  // the runtime's Picture property
    void setPicture(const Picture& picture);

    // Plumbing.
    bool isDefaultButton() const { return m.isDefault; }
    bool isCancelButton() const { return m.isCancel; }
    void clickFromUser();

protected:
    QWidget* createWidget(QWidget* parent) override;
    void applyState() override;
    void saveDesign() override;
    void restoreDesign() override;

private:
    struct State {
        QString caption;
        bool isDefault = false;
        bool isCancel = false;
        Picture picture;
    } m, m_design;
};

class CheckBox : public Control {
public:
    CheckBox(Container& container, const QString& name, int16_t index = -1);
    QString Caption() const override;
    void setCaption(const QString& caption) override;
    int16_t Value() const;
    void setValue(int16_t value);  // 0, 1 or 2 (grey); another value raises error 380; a change raises Click

protected:
    QWidget* createWidget(QWidget* parent) override;
    void applyState() override;
    void saveDesign() override;
    void restoreDesign() override;

private:
    struct State {
        QString caption;
        int16_t value = 0;
    } m, m_design;
};

// Option buttons of one container exclude each other.
class OptionButton : public Control {
public:
    OptionButton(Container& container, const QString& name, int16_t index = -1);
    QString Caption() const override;
    void setCaption(const QString& caption) override;
    bool Value() const;
    void setValue(bool value);  // true clears the others of the container and raises Click

    // Plumbing.
    void clearFromSibling() { m.value = false; }

protected:
    QWidget* createWidget(QWidget* parent) override;
    void applyState() override;
    void saveDesign() override;
    void restoreDesign() override;

private:
    void selected(bool fromUser);
    struct State {
        QString caption;
        bool value = false;
    } m, m_design;
};

// A captioned container.
class Frame : public Control, public Container {
public:
    Frame(Container& container, const QString& name, int16_t index = -1);
    QString Caption() const override;
    void setCaption(const QString& caption) override;
    int16_t BorderStyle() const;
    void setBorderStyle(int16_t style);

    Form& containerForm() override { return Parent(); }
    double unitsPerPixelX() const override;
    double unitsPerPixelY() const override;
    QWidget* clientWidget() const override;

protected:
    QWidget* createWidget(QWidget* parent) override;
    void applyState() override;
    void saveDesign() override;
    void restoreDesign() override;

private:
    struct State {
        QString caption;
        int16_t borderStyle = 1;
    } m, m_design;
};

// The list behind ComboBox and ListBox.
class ListControl : public Control {
public:
    // Adds an item at the end or before `index`; an index beyond the end raises error 5.
    void AddItem(const QString& item, std::optional<int16_t> index = {});
    void RemoveItem(int16_t index);  // out of range raises error 5
    void Clear();
    QString List(int16_t index) const;  // out of range gives ""
    void setList(int16_t index, const QString& item);
    int16_t ListCount() const;
    int16_t ListIndex() const;      // -1 when none is selected
    void setListIndex(int16_t index);  // -1 to ListCount - 1, else error 380; a change raises Click
    int32_t ItemData(int16_t index) const;
    void setItemData(int16_t index, int32_t data);
    bool Sorted() const;
    void setSorted(bool v);  // items added while set are inserted in text order

protected:
    ListControl(ControlKind kind, Container& container, const QString& name, int16_t index, int w, int h);
    void saveDesign() override;
    void restoreDesign() override;
    virtual void pushItems() = 0;
    virtual void pushIndex() = 0;
    struct Item {
        QString text;
        int32_t data = 0;
    };
    struct ListState {
        std::vector<Item> items;
        int16_t listIndex = -1;
        bool sorted = false;
    } l, l_design;
    void userSelected(int index);
};

// Combo styles.
constexpr int16_t vbComboDropdown = 0;
constexpr int16_t vbComboSimple = 1;
constexpr int16_t vbComboDropdownList = 2;

class ComboBox : public ListControl {
public:
    ComboBox(Container& container, const QString& name, int16_t index = -1);
    // The edit field's text (for a drop-down list: the selected item's text; setting a text that is no
    // item raises error 383 there).
    QString Text() const;
    void setText(const QString& text);
    int16_t Style() const;
    void setStyle(int16_t style);  // a design property: takes effect at the next load

    std::function<void()> Change;  // the user edited the text

protected:
    QWidget* createWidget(QWidget* parent) override;
    void applyState() override;
    void saveDesign() override;
    void restoreDesign() override;
    void pushItems() override;
    void pushIndex() override;

private:
    struct State {
        QString text;
        int16_t style = 0;
    } m, m_design;
};

class ListBox : public ListControl {
public:
    ListBox(Container& container, const QString& name, int16_t index = -1);
    QString Text() const;  // the selected item's text, "" when none

protected:
    QWidget* createWidget(QWidget* parent) override;
    void applyState() override;
    void pushItems() override;
    void pushIndex() override;
};

// Shape kinds.
constexpr int16_t vbShapeRectangle = 0;
constexpr int16_t vbShapeSquare = 1;
constexpr int16_t vbShapeOval = 2;
constexpr int16_t vbShapeCircle = 3;
constexpr int16_t vbShapeRoundedRectangle = 4;
constexpr int16_t vbShapeRoundedSquare = 5;
// A drawn figure; it takes no mouse input.
class Shape : public Control {
public:
    Shape(Container& container, const QString& name, int16_t index = -1);
    int16_t ShapeKind() const;  // the runtime's Shape property
    void setShapeKind(int16_t kind);
    int16_t BackStyle() const;  // 0 transparent (default), 1 opaque in BackColor
    void setBackStyle(int16_t style);
    int16_t FillStyle() const;  // 1 transparent (default), 0 solid, 2 to 7 hatches
    void setFillStyle(int16_t style);
    OLE_COLOR FillColor() const;
    void setFillColor(OLE_COLOR c);
    OLE_COLOR BorderColor() const;
    void setBorderColor(OLE_COLOR c);
    int16_t BorderStyle() const;  // 0 transparent, 1 solid (default), 2 to 6 dashes
    void setBorderStyle(int16_t style);
    int16_t BorderWidth() const;  // pixels
    void setBorderWidth(int16_t width);

    // Plumbing.
    struct State {
        int16_t shape = 0;
        int16_t backStyle = 0;
        int16_t fillStyle = 1;
        OLE_COLOR fillColor = 0;
        OLE_COLOR borderColor = vbWindowText;
        int16_t borderStyle = 1;
        int16_t borderWidth = 1;
    };
    const State& state() const { return m; }

protected:
    QWidget* createWidget(QWidget* parent) override;
    void saveDesign() override;
    void restoreDesign() override;

private:
    State m, m_design;
};

// A picture on the form: at its own size (the control takes the picture's size), or stretched to the
// control when Stretch is set.
class Image : public Control {
public:
    Image(Container& container, const QString& name, int16_t index = -1);
    Picture picture() const;  // the runtime's Picture property
    void setPicture(const Picture& picture);
    bool Stretch() const;
    void setStretch(bool v);
    int16_t BorderStyle() const;
    void setBorderStyle(int16_t style);

    // Plumbing.
    struct State {
        Picture picture;
        bool stretch = false;
        int16_t borderStyle = 0;
    };
    const State& state() const { return m; }

protected:
    QWidget* createWidget(QWidget* parent) override;
    void saveDesign() override;
    void restoreDesign() override;

private:
    void fit();
    State m, m_design;
};

// Raises Timer every Interval milliseconds while Enabled and Interval > 0 and its form is loaded.
class Timer : public Control {
public:
    Timer(Container& container, const QString& name, int16_t index = -1);
    int32_t Interval() const;
    void setInterval(int32_t ms);  // 0 to 65535, else error 380
    void setEnabled(bool v) override;

    std::function<void()> Tick;  // the runtime's Timer event

protected:
    QWidget* createWidget(QWidget* parent) override;
    void destroyingWidget() override;
    void saveDesign() override;
    void restoreDesign() override;

private:
    void restart();
    int32_t m_interval = 0;
    int32_t m_designInterval = 0;
    QTimer* m_timer = nullptr;
};

// HScrollBar and VScrollBar.
class ScrollBar : public Control {
public:
    int16_t Min() const;
    void setMin(int16_t v);
    int16_t Max() const;
    void setMax(int16_t v);
    int16_t Value() const;
    void setValue(int16_t v);  // outside Min..Max raises error 380; a change raises Change
    int16_t SmallChange() const;
    void setSmallChange(int16_t v);  // 1 to 32767, else error 380
    int16_t LargeChange() const;
    void setLargeChange(int16_t v);

    std::function<void()> Change;  // the value changed (code, click or the end of a drag)
    std::function<void()> Scroll;  // the thumb is being dragged

protected:
    ScrollBar(ControlKind kind, Container& container, const QString& name, int16_t index);
    QWidget* createWidget(QWidget* parent) override;
    void applyState() override;
    void saveDesign() override;
    void restoreDesign() override;

private:
    void pushRange();
    struct State {
        int16_t min = 0;
        int16_t max = 32767;
        int16_t value = 0;
        int16_t smallChange = 1;
        int16_t largeChange = 1;
    } m, m_design;
};

class HScrollBar : public ScrollBar {
public:
    HScrollBar(Container& container, const QString& name, int16_t index = -1);
};

class VScrollBar : public ScrollBar {
public:
    VScrollBar(Container& container, const QString& name, int16_t index = -1);
};

} // namespace platform::forms
