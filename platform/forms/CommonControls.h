#pragma once
// The common controls: the image list, the toolbar and the status bar.
//
//     ImageList ImageListTopToolbar{*this, "ImageListTopToolbar"};
//     Toolbar TopToolbar{*this, "TopToolbar"};
//     ComboBox cbSize1{TopToolbar, "cbSize", 1};          // a control laid over the toolbar
//     StatusBar StatusBar1{*this, "StatusBar"};
//
//     ImageListTopToolbar.ListImages().Add({}, "", LoadPicture(":/images/exit.bmp"));
//     TopToolbar.setImageList(&ImageListTopToolbar);
//     Button& b = TopToolbar.Buttons().Add({}, "Exit", "", tbrDefault, 1);
//     b.setToolTipText("Exit the preview display");
//     TopToolbar.ButtonClick = [this](Button& button) { if (button.Key() == "Exit") cmdExit_Click(); };
//     StatusBar1.Panels()("Page").setText("Page 1/1");
//
// The three collections (ListImages, Buttons, Panels) are 1-based; an item is reached by its position
// or by its key (keys are compared with their letter case and are unique within their collection; ""
// is no key). A position beyond the collection raises 35600, a key that is not there 35601, a
// duplicate key 35602. A reference to an item stays valid until the item is removed, the collection
// cleared or the form unloaded (Unload puts the collections back to their design contents).
//
// The toolbar and the status bar are aligned to an edge of their container (top and bottom by
// default): they take the container's whole width, keep their own height and stack in creation order;
// whatever Left, Top or Width the code gives them is replaced by the aligned place.
#include "platform/forms/Control.h"
#include "platform/runtime/Variant.h"

#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::forms {

class ImageList;
class Toolbar;
class StatusBar;

// Errors of the common controls' collections and images.
constexpr int32_t errIndexOutOfBounds = 35600;        // "Index out of bounds"
constexpr int32_t errElementNotFound = 35601;         // "Element not found"
constexpr int32_t errKeyNotUnique = 35602;            // "Key is not unique in collection"
constexpr int32_t errImageListNotInitialized = 35613;  // "ImageList must be initialized before it can be used"
constexpr int32_t errImageSizeLocked = 35611;         // "Property is read-only if image list contains images"

// Align of the toolbar and the status bar.
constexpr int16_t vbAlignNone = 0;
constexpr int16_t vbAlignTop = 1;
constexpr int16_t vbAlignBottom = 2;

// What the three collections share: their items in order, each reached by its 1-based position or its
// key, and every change told to the control that owns them.
template <class T>
class KeyedCollection {
public:
    int16_t Count() const { return int16_t(m_items.size()); }  // number of items
    // The item at a 1-based position or with a key.
    T& operator()(const runtime::Variant& indexOrKey) const { return *m_items[slotOf(indexOrKey)]; }
    T& Item(const runtime::Variant& indexOrKey) const { return (*this)(indexOrKey); }  // the same
    void Remove(const runtime::Variant& indexOrKey);  // removes one item (35600 / 35601)
    void Clear();                                     // removes every item

protected:
    KeyedCollection() = default;
    ~KeyedCollection() = default;
    // The 0-based slot of the item that a 1-based position or a key names (35600 / 35601).
    size_t slotOf(const runtime::Variant& indexOrKey) const;
    // Where an item added at 1-based `index` goes (the end without one; 35600 outside 1 to Count + 1),
    // once its key is known to be free (35602).
    size_t addSlot(std::optional<int16_t> index, const QString& key) const;
    void checkUniqueKey(const QString& key, const T* self) const;  // 35602 when another item has the key
    int16_t positionOf(const T* item) const;                        // 1-based, 0 when it is not there
    T& insert(size_t slot, std::unique_ptr<T> item);                // puts an item in, telling nobody

    std::vector<std::unique_ptr<T>> m_items;

private:
    virtual void changed() = 0;  // tells the owning control
};

// ---------------------------------------------------------------------------------------------
// ImageList

// One image of an image list.
class ListImage {
public:
    int16_t Index() const;                  // 1-based position in the list
    QString Key() const;                    // "" when the image has no key
    void setKey(const QString& key);        // a key another image has raises 35602
    Picture picture() const;                // the runtime's Picture property: the image at the list's size

private:
    friend class ListImageCollection;
    friend class ImageList;
    ListImage(ImageList* owner) : m_owner(owner) {}
    ImageList* m_owner;
    QString m_key;
    Picture m_picture;
};

class ListImageCollection : public KeyedCollection<ListImage> {
public:
    // Adds an image at the end or at 1-based `index` (1 to Count + 1, else 35600); the first image of
    // a list without a size sets ImageWidth and ImageHeight, later ones are scaled to them. An empty
    // picture raises 481.
    ListImage& Add(std::optional<int16_t> index = {}, const QString& key = {}, const Picture& picture = {});

private:
    friend class ImageList;
    friend class ListImage;
    explicit ListImageCollection(ImageList* owner) : m_owner(owner) {}
    void changed() override;
    ImageList* m_owner;
};

// A windowless store of equally sized images that a toolbar shows on its buttons.
class ImageList : public Control {
public:
    ImageList(Container& container, const QString& name, int16_t index = -1);
    ~ImageList() override;

    ListImageCollection& ListImages();         // the images
    int16_t ImageWidth() const;                // pixels; 0 until set or until the first image sets it
    void setImageWidth(int16_t width);         // raises 35611 while the list holds images, 380 below 0
    int16_t ImageHeight() const;               // pixels; as ImageWidth
    void setImageHeight(int16_t height);       // as setImageWidth
    OLE_COLOR MaskColor() const;               // the colour drawn transparent (&H00C0C0C0 by default)
    void setMaskColor(OLE_COLOR colour);       // sets the transparent colour
    bool UseMaskColor() const;                 // MaskColor is transparent when shown (True by default)
    void setUseMaskColor(bool v);              // switches the transparency on or off

    // Plumbing: the image at `position` (1-based) as a control shows it, with the mask applied.
    Picture shownImage(int16_t position) const;
    // Plumbing: a text that is the same exactly when shownImage(position) gives the same image.
    QString shownImageIdentity(int16_t position) const;
    // Plumbing: 1-based position of the image named by an index or key (35600 / 35601 when missing).
    int16_t positionOf(const runtime::Variant& indexOrKey) const;

protected:
    QWidget* createWidget(QWidget*) override { return nullptr; }
    void saveDesign() override;
    void restoreDesign() override;

private:
    friend class ListImageCollection;
    friend class ListImage;
    friend class Toolbar;
    void imagesChanged();
    ListImageCollection m_images{this};
    struct Saved {
        QString key;
        Picture picture;
    };
    struct State {
        int16_t width = 0;
        int16_t height = 0;
        OLE_COLOR mask = 0xC0C0C0;
        bool useMask = true;
    } m, m_design;
    std::vector<Saved> m_designImages;
};

// ---------------------------------------------------------------------------------------------
// Toolbar

// Button styles (check and group buttons are not offered).
constexpr int16_t tbrDefault = 0;
constexpr int16_t tbrSeparator = 3;
constexpr int16_t tbrPlaceholder = 4;
// Toolbar Style: raised buttons or the flat look (buttons drawn only while the mouse is over them).
constexpr int16_t tbrStandard = 0;
constexpr int16_t tbrFlat = 1;
// Toolbar TextAlignment: button captions below or to the right of the images.
constexpr int16_t tbrTextAlignBottom = 0;
constexpr int16_t tbrTextAlignRight = 1;

// One button of a toolbar. Separators are fixed gaps; placeholders are gaps of a width the code sets,
// over which another control of the toolbar can lie. A hidden button takes no room.
class Button {
public:
    ~Button();
    int16_t Index() const;                         // 1-based position on the toolbar
    QString Key() const;                           // "" when the button has no key
    void setKey(const QString& key);               // a key another button has raises 35602
    QString Caption() const;                       // the text shown with the image ("" none)
    void setCaption(const QString& caption);       // sets the text (the toolbar resizes its buttons)
    int16_t Style() const;                         // tbrDefault, tbrSeparator or tbrPlaceholder
    void setStyle(int16_t style);                  // another value raises 380
    runtime::Variant Image() const;                // the image's index or key as set (0 none)
    void setImage(const runtime::Variant& image);  // 35613 without an image list, 35600/35601 when missing
    QString ToolTipText() const;                   // the tip shown over the button
    void setToolTipText(const QString& text);      // sets the tip
    bool Visible() const;                          // the button is on the toolbar
    void setVisible(bool v);                       // hides or shows it; the buttons after it move
    bool Enabled() const;                          // the button takes clicks
    void setEnabled(bool v);                       // a disabled button is greyed and takes none
    float Left() const;                            // place and size in the toolbar's scale (twips)
    float Top() const;                             // top edge in twips
    float Width() const;                           // width in twips
    float Height() const;                          // height in twips
    void setWidth(float width);                    // placeholders only (383 for other styles), 380 below 0
    Toolbar& Parent() const { return *m_owner; }   // the toolbar the button is on

    // Plumbing: the state that makes a button.
    struct State {
        QString key;
        QString caption;
        int16_t style = tbrDefault;
        runtime::Variant image = int16_t(0);
        QString toolTip;
        bool visible = true;
        bool enabled = true;
        int width = -1;  // pixels; -1 the style's own width
    };

private:
    friend class Toolbar;
    friend class ButtonCollection;
    Button(Toolbar* owner, State state);
    Toolbar* m_owner;
    State m;
    struct Widget;
    std::unique_ptr<Widget> m_w;
};

class ButtonCollection : public KeyedCollection<Button> {
public:
    // Adds a button at the end or at 1-based `index` (1 to Count + 1, else 35600) with a key, a
    // caption, a style and an image (index or key into the toolbar's image list, 0 none).
    Button& Add(std::optional<int16_t> index = {}, const QString& key = {}, const QString& caption = {},
                int16_t style = tbrDefault, const runtime::Variant& image = int16_t(0));

private:
    friend class Toolbar;
    friend class Button;
    explicit ButtonCollection(Toolbar* owner) : m_owner(owner) {}
    void changed() override;
    Toolbar* m_owner;
};

// A row of buttons along an edge of the form; also a container for controls laid over its
// placeholders (positions inside it in twips).
class Toolbar : public Control, public Container {
public:
    Toolbar(Container& container, const QString& name, int16_t index = -1);
    ~Toolbar() override;

    ButtonCollection& Buttons();                       // the buttons, left to right
    ImageList* imageList() const;                      // the runtime's ImageList property (null none)
    void setImageList(ImageList* list);                // the images the buttons show
    int16_t Align() const;                             // vbAlignTop (default), vbAlignBottom or vbAlignNone
    void setAlign(int16_t align);                      // another value raises 380
    int16_t Style() const;                             // tbrStandard or tbrFlat
    void setStyle(int16_t style);                      // the flat look; another value raises 380
    int16_t TextAlignment() const;                     // tbrTextAlignBottom or tbrTextAlignRight
    void setTextAlignment(int16_t alignment);          // where captions go; another value raises 380
    void setVisible(bool v) override;                  // also re-stacks the aligned controls
    void Refresh() override;                           // lays the buttons out again and repaints

    // The user clicked a button (ordinary buttons only: separators and placeholders take no clicks).
    std::function<void(Button& button)> ButtonClick;

    // Container.
    Form& containerForm() override { return Parent(); }
    double unitsPerPixelX() const override;
    double unitsPerPixelY() const override;
    QWidget* clientWidget() const override;

    // Plumbing.
    int16_t alignment() const { return m.align; }      // Align without loading the form
    void layoutButtons();                              // places the buttons' widgets
    QRect buttonRect(const Button& button) const;      // pixels inside the toolbar
    QWidget* buttonWidget(const Button& button) const;  // the widget of an ordinary button (null for none)
    void clickFromUser(Button& button);                // what a click on the button's widget does

protected:
    QWidget* createWidget(QWidget* parent) override;
    void applyState() override;
    void applyGeometry() override;
    void saveDesign() override;
    void restoreDesign() override;

private:
    friend class Button;
    friend class ButtonCollection;
    friend class ImageList;
    void createButtonWidget(Button& button);
    void pushButton(Button& button);
    void buttonsChanged();
    ButtonCollection m_buttons{this};
    struct State {
        ImageList* imageList = nullptr;
        int16_t align = vbAlignTop;
        int16_t style = tbrStandard;
        int16_t textAlignment = tbrTextAlignBottom;
    } m, m_design;
    std::vector<Button::State> m_designButtons;
};

// ---------------------------------------------------------------------------------------------
// StatusBar

// Panel styles: a text, or the current time or date that the status bar keeps up to date.
constexpr int16_t sbrText = 0;
constexpr int16_t sbrTime = 5;
constexpr int16_t sbrDate = 6;
// Panel AutoSize: the panel keeps its Width, or shares the width the other panels leave.
constexpr int16_t sbrNoAutoSize = 0;
constexpr int16_t sbrSpring = 1;

// One panel of a status bar; a hidden panel takes no room.
class Panel {
public:
    int16_t Index() const;                     // 1-based position, left to right
    QString Key() const;                       // "" when the panel has no key
    void setKey(const QString& key);           // a key another panel has raises 35602
    QString Text() const;                      // the panel's text (a time or date panel shows the clock instead)
    void setText(const QString& text);         // sets and shows the text
    int16_t Style() const;                     // sbrText, sbrTime or sbrDate
    void setStyle(int16_t style);              // another value raises 380
    int16_t AutoSize() const;                  // sbrNoAutoSize or sbrSpring
    void setAutoSize(int16_t autoSize);        // another value raises 380
    float Width() const;                       // twips; a spring panel gives the width it has now
    void setWidth(float width);                // twips, 380 below 0 (a spring panel keeps sharing)
    float Left() const;                        // twips from the status bar's left edge
    Picture picture() const;                   // the runtime's Picture property: shown left of the text
    void setPicture(const Picture& picture);   // sets the picture (an empty one removes it)
    QString ToolTipText() const;               // the tip shown over the panel
    void setToolTipText(const QString& text);  // sets the tip
    bool Visible() const;                      // the panel is on the status bar
    void setVisible(bool v);                   // hides or shows it; the panels after it move
    StatusBar& Parent() const { return *m_owner; }  // the status bar the panel is on

    // Plumbing: the text the panel shows now (the formatted clock for time and date panels).
    QString shownText() const;
    struct State {
        QString key;
        QString text;
        int16_t style = sbrText;
        int16_t autoSize = sbrNoAutoSize;
        int width = 96;  // pixels (1440 twips)
        Picture picture;
        QString toolTip;
        bool visible = true;
    };

private:
    friend class StatusBar;
    friend class PanelCollection;
    Panel(StatusBar* owner, State state) : m_owner(owner), m(std::move(state)) {}
    StatusBar* m_owner;
    State m;
};

class PanelCollection : public KeyedCollection<Panel> {
public:
    // Adds a panel at the end or at 1-based `index` (1 to Count + 1, else 35600) with a key, a text,
    // a style and a picture.
    Panel& Add(std::optional<int16_t> index = {}, const QString& key = {}, const QString& text = {},
               int16_t style = sbrText, const Picture& picture = {});

private:
    friend class StatusBar;
    friend class Panel;
    explicit PanelCollection(StatusBar* owner) : m_owner(owner) {}
    void changed() override;
    StatusBar* m_owner;
};

// A row of panels along an edge of the form (the bottom by default). A new status bar has no panels.
class StatusBar : public Control {
public:
    StatusBar(Container& container, const QString& name, int16_t index = -1);
    ~StatusBar() override;

    PanelCollection& Panels();                 // the panels, left to right
    int16_t Align() const;                     // vbAlignBottom (default), vbAlignTop or vbAlignNone
    void setAlign(int16_t align);              // another value raises 380
    void setVisible(bool v) override;          // also re-stacks the aligned controls

    std::function<void(Panel& panel)> PanelClick;     // the user clicked a panel (left button)
    std::function<void(Panel& panel)> PanelDblClick;  // the user double-clicked a panel (left button)

    // Plumbing.
    int16_t alignment() const { return m.align; }      // Align without loading the form
    std::vector<QRect> panelRects() const;     // pixels inside the status bar, one per panel (empty when hidden)
    Panel* panelAt(int x) const;               // the visible panel at a pixel column, null for none
    void panelClickFromUser(Panel& panel, bool doubleClick);  // what the mouse on the widget does

protected:
    QWidget* createWidget(QWidget* parent) override;
    void applyGeometry() override;
    void saveDesign() override;
    void restoreDesign() override;

private:
    friend class Panel;
    friend class PanelCollection;
    void panelsChanged();
    PanelCollection m_panels{this};
    struct State {
        int16_t align = vbAlignBottom;
    } m, m_design;
    std::vector<Panel::State> m_designPanels;
};

// A picture from the desktop's icon theme by its standard name (freedesktop naming), size x size
// pixels: the desktop's own theme first, then Adwaita (the theme the setup installs); an empty picture
// when neither has the name.
Picture LoadThemePicture(const QString& iconName, int size);

// How clearly a picture stands out from a background colour it is drawn on: the contrast ratio of
// relative luminances (1 to 21, as accessibility guidelines measure a symbol on its ground) between
// the background and the strongest tenth of the picture's pixels that show other than the
// background, each taken as it shows over it (a picture's rendering on that background measures the
// same). 1 for an empty picture or one that shows only the background.
double PictureContrast(const Picture& picture, OLE_COLOR background);

// User actions on the common controls for tests: each acts as the mouse does (a hidden or disabled
// item, or one on a hidden toolbar or status bar, takes nothing).
namespace testing {
void click(Button& button);        // clicks the button
void click(Panel& panel);          // clicks the panel
void doubleClick(Panel& panel);    // double-clicks the panel
} // namespace testing

} // namespace platform::forms
