#pragma once
// Forms with the runtime's semantics.
//
// A form is a class deriving from Form, reached through its default instance:
//
//     class frmAbout : public platform::forms::Form {
//     public:
//         static frmAbout& instance() { return defaultInstance<frmAbout>(); }
//         CommandButton cmdOk{*this, "cmdOk"};
//     protected:
//         frmAbout() : Form("frmAbout") { setCaption("About"); cmdOk.Move(120, 120, 975, 300); }
//         friend class platform::forms::Form;
//         void Form_Load() override { ... }
//     };
//
// The constructor sets the design values of the form and its controls; they are what every Load
// starts from. The form's own member variables live as long as the form object (the default instance
// lives as long as the process) and survive Unload.
//
// Events of the form are the virtual Form_* methods. Touching any property of the form (or of one of
// its controls) loads it without showing it, as the runtime does: Load runs Form_Load. Unload asks
// Form_QueryUnload and Form_Unload (each may cancel), then destroys the window and puts the controls
// back to their design values. Unloading the main form, or the last loaded form, ends the program.
//
// The implicit load needs to know that the constructor has finished: the default instance knows it.
// A form object created directly (a test's local form) loads only through Load or Show; until then
// whatever is set on it is taken as its design.
#include "platform/forms/Color.h"
#include "platform/forms/Control.h"
#include "platform/forms/Font.h"
#include "platform/forms/Picture.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform::forms {

class Menu;

// Show styles.
constexpr int16_t vbModeless = 0;
constexpr int16_t vbModal = 1;
// Window states.
constexpr int16_t vbNormal = 0;
constexpr int16_t vbMinimized = 1;
constexpr int16_t vbMaximized = 2;
// Unload modes of Form_QueryUnload.
constexpr int16_t vbFormControlMenu = 0;  // the user closed the window (close box, system menu, Alt+F4)
constexpr int16_t vbFormCode = 1;  // the Unload statement
constexpr int16_t vbAppWindows = 2;  // the session ends
constexpr int16_t vbAppTaskManager = 3;
constexpr int16_t vbFormMDIForm = 4;
constexpr int16_t vbFormOwner = 5;
// Form border styles.
constexpr int16_t vbBSNone = 0;
constexpr int16_t vbFixedSingle = 1;
constexpr int16_t vbSizable = 2;
constexpr int16_t vbFixedDialog = 3;
constexpr int16_t vbFixedToolWindow = 4;
constexpr int16_t vbSizableToolWindow = 5;
// Start-up positions (applied at the first Show after each Load).
constexpr int16_t vbStartUpManual = 0;
constexpr int16_t vbStartUpOwner = 1;
constexpr int16_t vbStartUpScreen = 2;
constexpr int16_t vbStartUpWindowsDefault = 3;
// Scale modes of forms and picture boxes.
constexpr int16_t vbTwips = 1;
constexpr int16_t vbPixels = 3;

class Form : public Container {
public:
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const QString& Name() const { return m_name; }

    // Life cycle.
    void Load();    // the Load statement; does nothing when the form is loaded
    void Unload();  // the Unload statement; QueryUnload or Unload may cancel it
    bool isLoaded() const;
    // Shows the form (loading it first). A modal Show runs a nested event loop and returns when the
    // form is hidden or unloaded; showing a visible modeless form modally raises error 400.
    void Show(int16_t modal = vbModeless, Form* owner = nullptr);
    void Hide();
    void Refresh();
    // A form flagged as the main form ends the program when it unloads, even while other forms are
    // loaded.
    void setMainForm(bool main);
    bool isMainForm() const;

    // Window.
    QString Caption() const;
    void setCaption(const QString& caption);
    bool Visible() const;
    void setVisible(bool visible);  // true shows modelessly, false hides
    bool Enabled() const;
    void setEnabled(bool enabled);
    int16_t WindowState() const;
    void setWindowState(int16_t state);  // 0 normal, 1 minimised, 2 maximised; other values error 380
    // Twips. The place is the corner of the frame that the window manager draws, the size the outer
    // one, frame and title bar included (the client area is ScaleWidth and ScaleHeight).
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
    // The client area (below the menu bar) in the form's ScaleMode.
    float ScaleWidth() const;
    float ScaleHeight() const;
    int16_t ScaleMode() const;
    void setScaleMode(int16_t mode);  // 1 twips or 3 pixels; other values raise error 380
    int16_t MousePointer() const;
    void setMousePointer(int16_t pointer);
    // The picture of the custom pointer (MousePointer 99) over the window.
    Picture MouseIcon() const;
    void setMouseIcon(const Picture& icon);
    Picture Icon() const;
    void setIcon(const Picture& icon);
    int16_t BorderStyle() const;
    void setBorderStyle(int16_t style);
    bool ControlBox() const;
    void setControlBox(bool v);
    bool MinButton() const;
    void setMinButton(bool v);
    bool MaxButton() const;
    void setMaxButton(bool v);
    bool ShowInTaskbar() const;
    void setShowInTaskbar(bool v);
    int16_t StartUpPosition() const;
    void setStartUpPosition(int16_t v);
    bool KeyPreview() const;
    void setKeyPreview(bool v);
    OLE_COLOR BackColor() const;
    void setBackColor(OLE_COLOR c);
    OLE_COLOR ForeColor() const;
    void setForeColor(OLE_COLOR c);
    Font font() const;
    void setFont(const Font& font);
    void setFontName(const QString& v);
    void setFontSize(float v);
    void setFontBold(bool v);
    void setFontItalic(bool v);
    void setFontUnderline(bool v);
    void setFontStrikethru(bool v);
    QString FontName() const { return font().Name; }
    float FontSize() const { return font().Size; }
    bool FontBold() const { return font().Bold; }
    // Size of a text in the form's font, in its ScaleMode (several lines: the widest line, and the
    // line height times the number of lines).
    float TextWidth(const QString& text) const;
    float TextHeight(const QString& text) const;
    int64_t hWnd() const;  // opaque, stable for the form's life
    // Every control in creation order.
    const ControlCollection& Controls() const;
    void SetFocus();
    void ZOrder(int16_t position = 0);
    // Shows a menu as a pop-up at the mouse position and returns when it closes.
    void PopupMenu(Menu& menu);

    // Runs `step` as soon as the event being handled is over, when the program is back in its event
    // loop; a step that pumps events (DoEvents, a zoom, a modal dialog) must not run inside the
    // toolkit's own activation, paint or close handling, where the pump can delete a window that the
    // toolkit still holds. Steps run in the order queued; a step of a form that is unloaded first is
    // dropped. A runtime error of the step is reported as an event handler's is.
    void QueueStep(std::function<void()> step);

    // Window helpers behind the Win32 calls of the system.
    void SetTopMost(bool topMost);  // keeps the window above the others while set
    void LockRedraw(bool lock);     // stops and restarts painting of the window
    void BringToTop();              // to the front of the z-order and active

    // Container.
    Form& containerForm() override { return *this; }
    double unitsPerPixelX() const override;
    double unitsPerPixelY() const override;
    QWidget* clientWidget() const override;

    // Platform plumbing.
    struct Impl;
    Impl& impl() const { return *m_impl; }

protected:
    explicit Form(const QString& name);

    // The default instance of a form class: created on first use, lives until
    // releaseDefaultInstances (the process's end otherwise). Form_Initialize runs once, right after
    // construction.
    template <class T>
    static T& defaultInstance()
    {
        static Form* instance = nullptr;
        if (!instance) {
            T* f = new T();
            instance = f;
            registerDefaultInstance(instance);
            f->initialized();
        }
        return static_cast<T&>(*instance);
    }

    // Loads the form when it is not loaded (the runtime's implicit load).
    void touch() const;

    // Events.
    virtual void Form_Initialize() {}
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_Deactivate() {}
    virtual void Form_Resize() {}
    virtual void Form_Paint() {}
    virtual void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) {}
    virtual void Form_Unload(int16_t& Cancel) {}
    virtual void Form_KeyDown(int16_t& KeyCode, int16_t Shift) {}
    virtual void Form_KeyUp(int16_t& KeyCode, int16_t Shift) {}
    virtual void Form_KeyPress(int16_t& KeyAscii) {}

private:
    friend class Control;
    friend struct FormPrivate;
    friend class FormWindow;
    friend class ControlEventFilter;
    void initialized();
    void unloadWith(int16_t mode);
    static void registerDefaultInstance(Form*& slot);

    QString m_name;
    std::unique_ptr<Impl> m_impl;
};

// What happens to a runtime error that an event handler raised while the user caused the event: the
// default writes it to the log (the number and the description) and the program goes on.
void setUnhandledErrorHandler(std::function<void(int32_t number, const QString& description)> handler);
void reportUnhandledError(std::exception_ptr error);

// Every form object that exists (loaded or not), in creation order.
std::vector<Form*> allForms();

// Sets every default instance to Nothing, newest first: a loaded one is unloaded (its events run; a
// cancel or a failure there does not keep it), then the object is destroyed, so the next use creates
// the form afresh with its design values and new member variables.
void releaseDefaultInstances();

} // namespace platform::forms
