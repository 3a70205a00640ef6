#include "platform/forms/CommonControls.h"

#include "platform/forms/Form.h"
#include "platform/forms/Internal.h"
#include "platform/forms/Screen.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Locale.h"
#include "platform/runtime/OleDate.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QHelpEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::forms {

using platform::runtime::raiseError;
using platform::runtime::Variant;
using platform::runtime::errInvalidPropertyValue;

namespace {

int px(float twips) { return int(std::lround(twips / Screen::TwipsPerPixelX())); }
int pxY(float twips) { return int(std::lround(twips / Screen::TwipsPerPixelY())); }

[[noreturn]] void raiseOutOfBounds() { raiseError(errIndexOutOfBounds, QStringLiteral("Index out of bounds")); }
[[noreturn]] void raiseNotFound() { raiseError(errElementNotFound, QStringLiteral("Element not found")); }
[[noreturn]] void raiseDuplicateKey()
{
    raiseError(errKeyNotUnique, QStringLiteral("Key is not unique in collection"));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// keyed collections

template <class T>
size_t KeyedCollection<T>::slotOf(const Variant& indexOrKey) const
{
    if (indexOrKey.isString()) {
        const QString& key = indexOrKey.stringRef();
        for (size_t i = 0; i < m_items.size(); ++i)
            if (!key.isEmpty() && m_items[i]->Key() == key)
                return i;
        raiseNotFound();
    }
    const int16_t position = indexOrKey.toInteger();
    if (position < 1 || size_t(position) > m_items.size())
        raiseOutOfBounds();
    return size_t(position - 1);
}

template <class T>
size_t KeyedCollection<T>::addSlot(std::optional<int16_t> index, const QString& key) const
{
    size_t slot = m_items.size();
    if (index) {
        if (*index < 1 || size_t(*index) > m_items.size() + 1)
            raiseOutOfBounds();
        slot = size_t(*index - 1);
    }
    checkUniqueKey(key, nullptr);
    return slot;
}

template <class T>
void KeyedCollection<T>::checkUniqueKey(const QString& key, const T* self) const
{
    if (key.isEmpty())
        return;
    for (const auto& item : m_items)
        if (item.get() != self && item->Key() == key)
            raiseDuplicateKey();
}

template <class T>
int16_t KeyedCollection<T>::positionOf(const T* item) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item)
            return int16_t(i + 1);
    return 0;
}

template <class T>
T& KeyedCollection<T>::insert(size_t slot, std::unique_ptr<T> item)
{
    T& ref = *item;
    m_items.insert(m_items.begin() + std::ptrdiff_t(slot), std::move(item));
    return ref;
}

template <class T>
void KeyedCollection<T>::Remove(const Variant& indexOrKey)
{
    m_items.erase(m_items.begin() + std::ptrdiff_t(slotOf(indexOrKey)));
    changed();
}

template <class T>
void KeyedCollection<T>::Clear()
{
    m_items.clear();
    changed();
}

template class KeyedCollection<ListImage>;
template class KeyedCollection<Button>;
template class KeyedCollection<Panel>;

namespace {

// ---------------------------------------------------------------------------------------------
// aligned controls

// Puts the aligned controls of a container at their edges: the whole width, their own height, stacked
// in creation order (top-aligned ones downwards from the top, bottom-aligned ones upwards).
void alignAll(Container& container)
{
    QWidget* client = container.clientWidget();
    if (!client)
        return;
    const int width = client->width();
    int top = 0;
    int bottom = client->height();
    for (Control* c : container.containerForm().impl().controls) {
        if (&c->ParentContainer() != &container)
            continue;
        int16_t align = vbAlignNone;
        if (c->Kind() == ControlKind::Toolbar)
            align = static_cast<Toolbar*>(c)->alignment();
        else if (c->Kind() == ControlKind::StatusBar)
            align = static_cast<StatusBar*>(c)->alignment();
        auto& s = c->impl().s;
        if (align == vbAlignNone || !s.visible)
            continue;
        s.left = 0;
        s.width = width;
        if (align == vbAlignTop) {
            s.top = top;
            top += s.height;
        } else {
            bottom -= s.height;
            s.top = bottom;
        }
        if (QWidget* w = c->impl().widget.data())
            w->setGeometry(s.left, s.top, s.width, s.height);
    }
}

// Keeps the aligned controls at their edges when the container's client area changes size.
class AlignFilter : public QObject {
public:
    AlignFilter(Control* control, QObject* parent) : QObject(parent), m_control(control) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if ((e->type() == QEvent::Resize || e->type() == QEvent::Show) && m_control->impl().widget)
            alignAll(m_control->ParentContainer());
        return false;
    }

private:
    Control* m_control;
};

void watchContainer(Control* control, QWidget* parent, QWidget* owner)
{
    if (parent)
        parent->installEventFilter(new AlignFilter(control, owner));
}

void checkAlign(int16_t align)
{
    if (align != vbAlignNone && align != vbAlignTop && align != vbAlignBottom)
        raiseError(errInvalidPropertyValue);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// ImageList

int16_t ListImage::Index() const { return m_owner->m_images.positionOf(this); }

QString ListImage::Key() const { return m_key; }

void ListImage::setKey(const QString& key)
{
    m_owner->m_images.checkUniqueKey(key, this);
    m_key = key;
}

Picture ListImage::picture() const { return m_picture; }

ListImage& ListImageCollection::Add(std::optional<int16_t> index, const QString& key, const Picture& picture)
{
    const size_t at = addSlot(index, key);
    if (picture.isEmpty())
        raiseError(platform::runtime::errInvalidPicture);
    auto& m = m_owner->m;
    QImage img = internal::image(picture);
    if (m.width <= 0 || m.height <= 0) {
        m.width = int16_t(std::min(img.width(), 32767));
        m.height = int16_t(std::min(img.height(), 32767));
    }
    std::unique_ptr<ListImage> item(new ListImage(m_owner));
    item->m_key = key;
    item->m_picture = img.size() == QSize(m.width, m.height)
                          ? picture
                          : internal::makePicture(img.scaled(m.width, m.height, Qt::IgnoreAspectRatio,
                                                             Qt::FastTransformation));
    ListImage& ref = insert(at, std::move(item));
    m_owner->imagesChanged();
    return ref;
}

void ListImageCollection::changed() { m_owner->imagesChanged(); }

ImageList::ImageList(Container& c, const QString& name, int16_t index)
    : Control(ControlKind::ImageList, c, name, index, 0, 0)
{
}

ImageList::~ImageList()
{
    // A toolbar that outlives its image list shows no images.
    for (Form* f : allForms())
        for (Control* c : f->impl().controls)
            if (c->Kind() == ControlKind::Toolbar && static_cast<Toolbar*>(c)->m.imageList == this)
                static_cast<Toolbar*>(c)->m.imageList = nullptr;
}

ListImageCollection& ImageList::ListImages()
{
    touch();
    return m_images;
}

int16_t ImageList::ImageWidth() const
{
    touch();
    return m.width;
}

int16_t ImageList::ImageHeight() const
{
    touch();
    return m.height;
}

void ImageList::setImageWidth(int16_t width)
{
    touch();
    if (!m_images.m_items.empty())
        raiseError(errImageSizeLocked, QStringLiteral("Property is read-only if image list contains images"));
    if (width < 0)
        raiseError(errInvalidPropertyValue);
    m.width = width;
}

void ImageList::setImageHeight(int16_t height)
{
    touch();
    if (!m_images.m_items.empty())
        raiseError(errImageSizeLocked, QStringLiteral("Property is read-only if image list contains images"));
    if (height < 0)
        raiseError(errInvalidPropertyValue);
    m.height = height;
}

OLE_COLOR ImageList::MaskColor() const
{
    touch();
    return m.mask;
}

void ImageList::setMaskColor(OLE_COLOR colour)
{
    touch();
    m.mask = colour;
    imagesChanged();
}

bool ImageList::UseMaskColor() const
{
    touch();
    return m.useMask;
}

void ImageList::setUseMaskColor(bool v)
{
    touch();
    m.useMask = v;
    imagesChanged();
}

int16_t ImageList::positionOf(const Variant& indexOrKey) const
{
    return int16_t(m_images.slotOf(indexOrKey) + 1);
}

Picture ImageList::shownImage(int16_t position) const
{
    if (position < 1 || size_t(position) > m_images.m_items.size())
        return {};
    const Picture& picture = m_images.m_items[size_t(position - 1)]->m_picture;
    if (!m.useMask)
        return picture;
    QImage img = internal::image(picture).convertToFormat(QImage::Format_ARGB32);
    const QRgb mask = toQColor(m.mask).rgb() & 0xFFFFFF;
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0xFFFFFF) == mask)
                line[x] = 0;
    }
    return internal::makePicture(img);
}

QString ImageList::shownImageIdentity(int16_t position) const
{
    if (position < 1 || size_t(position) > m_images.m_items.size())
        return {};
    const QImage& source = internal::image(m_images.m_items[size_t(position - 1)]->m_picture);
    return QStringLiteral("%1/%2/%3").arg(source.cacheKey()).arg(m.useMask).arg(m.mask);
}

void ImageList::imagesChanged()
{
    for (Form* f : allForms())
        if (f->isLoaded())
            for (Control* c : f->impl().controls)
                if (c->Kind() == ControlKind::Toolbar && static_cast<Toolbar*>(c)->m.imageList == this)
                    static_cast<Toolbar*>(c)->buttonsChanged();
}

void ImageList::saveDesign()
{
    Control::saveDesign();
    m_design = m;
    m_designImages.clear();
    for (const auto& item : m_images.m_items)
        m_designImages.push_back({item->m_key, item->m_picture});
}

void ImageList::restoreDesign()
{
    Control::restoreDesign();
    m = m_design;
    m_images.m_items.clear();
    for (const Saved& saved : m_designImages) {
        std::unique_ptr<ListImage> item(new ListImage(this));
        item->m_key = saved.key;
        item->m_picture = saved.picture;
        m_images.m_items.push_back(std::move(item));
    }
}

// ---------------------------------------------------------------------------------------------
// Toolbar

namespace {

constexpr int kSeparatorWidth = 8;  // pixels
constexpr int kButtonTop = 2;

class ToolbarWidget : public QWidget {
public:
    ToolbarWidget(Toolbar* toolbar, QWidget* parent) : QWidget(parent), m_toolbar(toolbar)
    {
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QPalette& pal = palette();
        // A separator is an etched line in the middle of its gap.
        for (int16_t i = 1; i <= m_toolbar->Buttons().Count(); ++i) {
            Button& b = m_toolbar->Buttons()(i);
            if (!b.Visible() || b.Style() != tbrSeparator)
                continue;
            const QRect r = m_toolbar->buttonRect(b);
            const int x = r.center().x();
            p.setPen(pal.color(QPalette::Dark));
            p.drawLine(x, r.top() + 1, x, r.bottom() - 1);
            p.setPen(pal.color(QPalette::Light));
            p.drawLine(x + 1, r.top() + 1, x + 1, r.bottom() - 1);
        }
    }

private:
    Toolbar* m_toolbar;
};

} // namespace

struct Button::Widget {
    QPointer<QToolButton> button;
};

Button::Button(Toolbar* owner, State state) : m_owner(owner), m(std::move(state)), m_w(std::make_unique<Widget>()) {}

Button::~Button()
{
    // The button may be removed from inside its own click: its widget goes once the click is over.
    if (QToolButton* w = m_w->button.data()) {
        internal::disconnectHandlers(w, w);
        w->hide();
        w->deleteLater();
    }
}

int16_t Button::Index() const { return m_owner->m_buttons.positionOf(this); }

QString Button::Key() const { return m.key; }

void Button::setKey(const QString& key)
{
    m_owner->m_buttons.checkUniqueKey(key, this);
    m.key = key;
}

QString Button::Caption() const { return m.caption; }

void Button::setCaption(const QString& caption)
{
    m.caption = caption;
    m_owner->buttonsChanged();
}

int16_t Button::Style() const { return m.style; }

void Button::setStyle(int16_t style)
{
    if (style != tbrDefault && style != tbrSeparator && style != tbrPlaceholder)
        raiseError(errInvalidPropertyValue);
    m.style = style;
    m_owner->createButtonWidget(*this);
    m_owner->buttonsChanged();
}

Variant Button::Image() const { return m.image; }

// 0 (or Empty) is no image; anything else must name an image of the toolbar's image list.
static void checkImage(const Toolbar& toolbar, const Variant& image)
{
    if (image.isEmpty() || (!image.isString() && image.toInteger() == 0))
        return;
    ImageList* list = toolbar.imageList();
    if (!list)
        raiseError(errImageListNotInitialized, QStringLiteral("ImageList must be initialized before it can be used"));
    list->positionOf(image);
}

void Button::setImage(const Variant& image)
{
    checkImage(*m_owner, image);
    m.image = image;
    m_owner->buttonsChanged();
}

QString Button::ToolTipText() const { return m.toolTip; }

void Button::setToolTipText(const QString& text)
{
    m.toolTip = text;
    if (QToolButton* w = m_w->button.data())
        w->setToolTip(text);
}

bool Button::Visible() const { return m.visible; }

void Button::setVisible(bool v)
{
    m.visible = v;
    m_owner->buttonsChanged();
}

bool Button::Enabled() const { return m.enabled; }

void Button::setEnabled(bool v)
{
    m.enabled = v;
    m_owner->buttonsChanged();
}

float Button::Left() const { return float(m_owner->buttonRect(*this).x() * Screen::TwipsPerPixelX()); }
float Button::Top() const { return float(m_owner->buttonRect(*this).y() * Screen::TwipsPerPixelY()); }
float Button::Width() const { return float(m_owner->buttonRect(*this).width() * Screen::TwipsPerPixelX()); }
float Button::Height() const { return float(m_owner->buttonRect(*this).height() * Screen::TwipsPerPixelY()); }

void Button::setWidth(float width)
{
    if (m.style != tbrPlaceholder)
        raiseError(platform::runtime::errSetNotSupportedReadOnly, QStringLiteral("'Width' property is read-only"));
    if (!(width >= 0.0f) || width > 1e7f)
        raiseError(errInvalidPropertyValue);
    m.width = px(width);
    m_owner->buttonsChanged();
}

Button& ButtonCollection::Add(std::optional<int16_t> index, const QString& key, const QString& caption,
                              int16_t style, const Variant& image)
{
    const size_t at = addSlot(index, key);
    if (style != tbrDefault && style != tbrSeparator && style != tbrPlaceholder)
        raiseError(errInvalidPropertyValue);
    checkImage(*m_owner, image);
    Button::State state;
    state.key = key;
    state.caption = caption;
    state.style = style;
    state.image = image;
    Button& ref = insert(at, std::unique_ptr<Button>(new Button(m_owner, std::move(state))));
    m_owner->createButtonWidget(ref);
    m_owner->buttonsChanged();
    return ref;
}

void ButtonCollection::changed() { m_owner->buttonsChanged(); }

Toolbar::Toolbar(Container& c, const QString& name, int16_t index)
    : Control(ControlKind::Toolbar, c, name, index, px(4800), pxY(420))
{
}

Toolbar::~Toolbar() = default;

ButtonCollection& Toolbar::Buttons()
{
    touch();
    return m_buttons;
}

ImageList* Toolbar::imageList() const
{
    touch();
    return m.imageList;
}

void Toolbar::setImageList(ImageList* list)
{
    touch();
    m.imageList = list;
    buttonsChanged();
}

int16_t Toolbar::Align() const
{
    touch();
    return m.align;
}

void Toolbar::setAlign(int16_t align)
{
    touch();
    checkAlign(align);
    m.align = align;
    applyGeometry();
}

int16_t Toolbar::Style() const
{
    touch();
    return m.style;
}

void Toolbar::setStyle(int16_t style)
{
    touch();
    if (style != tbrStandard && style != tbrFlat)
        raiseError(errInvalidPropertyValue);
    m.style = style;
    buttonsChanged();
}

int16_t Toolbar::TextAlignment() const
{
    touch();
    return m.textAlignment;
}

void Toolbar::setTextAlignment(int16_t alignment)
{
    touch();
    if (alignment != tbrTextAlignBottom && alignment != tbrTextAlignRight)
        raiseError(errInvalidPropertyValue);
    m.textAlignment = alignment;
    buttonsChanged();
}

void Toolbar::setVisible(bool v)
{
    Control::setVisible(v);
    alignAll(ParentContainer());
}

void Toolbar::Refresh()
{
    touch();
    buttonsChanged();
    Control::Refresh();
}

double Toolbar::unitsPerPixelX() const { return Screen::TwipsPerPixelX(); }
double Toolbar::unitsPerPixelY() const { return Screen::TwipsPerPixelY(); }
QWidget* Toolbar::clientWidget() const { return widget(); }

QWidget* Toolbar::createWidget(QWidget* parent)
{
    auto* w = new ToolbarWidget(this, parent);
    watchContainer(this, parent, w);
    return w;
}

void Toolbar::applyState()
{
    Control::applyState();
    for (auto& b : m_buttons.m_items)
        createButtonWidget(*b);
    buttonsChanged();
}

void Toolbar::applyGeometry()
{
    Control::applyGeometry();
    alignAll(ParentContainer());
}

void Toolbar::createButtonWidget(Button& button)
{
    QWidget* w = widget();
    const bool wanted = w && button.m.style == tbrDefault;
    QToolButton* existing = button.m_w->button.data();
    if (!wanted) {
        if (existing) {
            internal::disconnectHandlers(existing, existing);
            existing->hide();
            existing->deleteLater();
            button.m_w->button = nullptr;
        }
        return;
    }
    if (existing)
        return;
    auto* b = new QToolButton(w);
    b->setFocusPolicy(Qt::NoFocus);
    Button* target = &button;
    QObject::connect(b, &QToolButton::clicked, b, [this, target] { clickFromUser(*target); });
    // Controls laid over the toolbar stay above its buttons.
    b->lower();
    button.m_w->button = b;
}

void Toolbar::pushButton(Button& button)
{
    QToolButton* b = button.m_w->button.data();
    if (!b)
        return;
    QIcon icon;
    if (m.imageList && !(button.m.image.isEmpty() || (!button.m.image.isString() && button.m.image.toInteger() == 0))) {
        // An image that has gone from the list since shows nothing.
        try {
            const int16_t position = m.imageList->positionOf(button.m.image);
            const ImageList& list = *m.imageList;
            // One icon per picture and mask, made once: every change to the toolbar pushes all its
            // buttons again and every showing of the window builds them anew, and a new icon each
            // time would leave the toolkit's caches of its paintings new entries each time.
            static QHash<QString, QIcon> icons;
            const QString key = list.shownImageIdentity(position);
            if (auto it = icons.constFind(key); it != icons.constEnd()) {
                icon = *it;
            } else {
                const Picture shown = list.shownImage(position);
                if (!shown.isEmpty())
                    icon = QIcon(QPixmap::fromImage(internal::image(shown)));
                if (icons.size() >= 1024)  // pictures made and dropped again and again
                    icons.clear();
                icons.insert(key, icon);
            }
        } catch (const platform::runtime::RuntimeError&) {
        }
    }
    b->setIcon(icon);
    if (m.imageList && m.imageList->m.width > 0)
        b->setIconSize(QSize(m.imageList->m.width, m.imageList->m.height));
    b->setText(button.m.caption);
    b->setToolTip(button.m.toolTip);
    b->setEnabled(button.m.enabled);
    b->setAutoRaise(m.style == tbrFlat);
    if (button.m.caption.isEmpty())
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    else
        b->setToolButtonStyle(m.textAlignment == tbrTextAlignRight ? Qt::ToolButtonTextBesideIcon
                                                                   : Qt::ToolButtonTextUnderIcon);
}

void Toolbar::buttonsChanged()
{
    if (!widget())
        return;
    for (auto& b : m_buttons.m_items)
        pushButton(*b);
    layoutButtons();
}

QRect Toolbar::buttonRect(const Button& button) const
{
    // Every ordinary button has the same size: room for the image and for the longest caption.
    int imageWidth = 16;
    int imageHeight = 15;
    if (m.imageList && m.imageList->m.width > 0 && m.imageList->m.height > 0) {
        imageWidth = m.imageList->m.width;
        imageHeight = m.imageList->m.height;
    }
    const QFontMetrics fm(internal::toQFont(impl().s.font));
    int textWidth = -1;
    for (const auto& b : m_buttons.m_items)
        if (b->m.visible && b->m.style == tbrDefault && !b->m.caption.isEmpty())
            textWidth = std::max(textWidth, fm.horizontalAdvance(b->m.caption));
    int width = imageWidth + 7;
    int height = imageHeight + 6;
    if (textWidth >= 0) {
        if (m.textAlignment == tbrTextAlignRight) {
            width = imageWidth + textWidth + 13;
            height = std::max(imageHeight, fm.height()) + 6;
        } else {
            width = std::max(imageWidth, textWidth) + 8;
            height = imageHeight + fm.height() + 8;
        }
    }
    int x = 0;
    for (const auto& b : m_buttons.m_items) {
        int w = 0;
        if (b->m.visible) {
            switch (b->m.style) {
            case tbrSeparator: w = kSeparatorWidth; break;
            case tbrPlaceholder: w = b->m.width >= 0 ? b->m.width : kSeparatorWidth; break;
            default: w = width; break;
            }
        }
        if (b.get() == &button)
            return QRect(x, kButtonTop, w, height);
        x += w;
    }
    return {};
}

void Toolbar::layoutButtons()
{
    QWidget* w = widget();
    if (!w)
        return;
    for (auto& b : m_buttons.m_items) {
        if (QToolButton* tb = b->m_w->button.data()) {
            tb->setGeometry(buttonRect(*b));
            tb->setVisible(b->m.visible);
        }
    }
    w->update();
}

QWidget* Toolbar::buttonWidget(const Button& button) const { return button.m_w->button.data(); }

void Toolbar::clickFromUser(Button& button)
{
    if (!button.m.visible || !button.m.enabled || button.m.style != tbrDefault)
        return;
    fireFromUser([this, &button] {
        if (ButtonClick)
            ButtonClick(button);
    });
}

void Toolbar::saveDesign()
{
    Control::saveDesign();
    m_design = m;
    m_designButtons.clear();
    for (const auto& b : m_buttons.m_items)
        m_designButtons.push_back(b->m);
}

void Toolbar::restoreDesign()
{
    Control::restoreDesign();
    m = m_design;
    m_buttons.m_items.clear();
    for (const Button::State& state : m_designButtons)
        m_buttons.m_items.emplace_back(new Button(this, state));
}

// ---------------------------------------------------------------------------------------------
// StatusBar

namespace {

class StatusBarWidget : public QWidget {
public:
    StatusBarWidget(StatusBar* bar, QWidget* parent) : QWidget(parent), m_bar(bar)
    {
        setAutoFillBackground(true);
        // Time and date panels follow the clock.
        auto* clock = new QTimer(this);
        QObject::connect(clock, &QTimer::timeout, this, [this] { update(); });
        clock->start(1000);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const std::vector<QRect> rects = m_bar->panelRects();
        for (int16_t i = 1; i <= int16_t(rects.size()); ++i) {
            const QRect r = rects[size_t(i - 1)];
            if (r.width() <= 0)
                continue;
            Panel& panel = m_bar->Panels()(i);
            qDrawShadePanel(&p, r.adjusted(1, 1, -1, -1), palette(), true, 1);
            QRect inner = r.adjusted(4, 2, -4, -2);
            QImage img = internal::image(panel.picture());
            // A picture taller than the panel is shown at the panel's height, as an icon.
            if (!img.isNull() && img.height() > inner.height())
                img = img.scaledToHeight(inner.height(), Qt::SmoothTransformation);
            if (!img.isNull()) {
                p.drawImage(QPoint(inner.left(), inner.top() + (inner.height() - img.height()) / 2), img);
                inner.setLeft(inner.left() + img.width() + 2);
            }
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       fontMetrics().elidedText(panel.shownText(), Qt::ElideRight, inner.width()));
        }
    }

    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(e);
            if (Panel* panel = m_bar->panelAt(help->pos().x()); panel && !panel->ToolTipText().isEmpty()) {
                QToolTip::showText(help->globalPos(), panel->ToolTipText(), this);
                return true;
            }
        }
        return QWidget::event(e);
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        // The release that ends a double-click is no click of its own.
        if (m_afterDoubleClick) {
            m_afterDoubleClick = false;
            return;
        }
        if (!rect().contains(e->position().toPoint()))
            return;
        if (Panel* panel = m_bar->panelAt(int(e->position().x())))
            m_bar->panelClickFromUser(*panel, false);
    }

    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        m_afterDoubleClick = true;
        if (Panel* panel = m_bar->panelAt(int(e->position().x())))
            m_bar->panelClickFromUser(*panel, true);
    }

private:
    StatusBar* m_bar;
    bool m_afterDoubleClick = false;
};

} // namespace

int16_t Panel::Index() const { return m_owner->m_panels.positionOf(this); }

QString Panel::Key() const { return m.key; }

void Panel::setKey(const QString& key)
{
    m_owner->m_panels.checkUniqueKey(key, this);
    m.key = key;
}

QString Panel::Text() const { return m.text; }

void Panel::setText(const QString& text)
{
    m.text = text;
    m_owner->panelsChanged();
}

int16_t Panel::Style() const { return m.style; }

static void checkPanelStyle(int16_t style)
{
    if (style != sbrText && style != sbrTime && style != sbrDate)
        raiseError(errInvalidPropertyValue);
}

void Panel::setStyle(int16_t style)
{
    checkPanelStyle(style);
    m.style = style;
    m_owner->panelsChanged();
}

int16_t Panel::AutoSize() const { return m.autoSize; }

void Panel::setAutoSize(int16_t autoSize)
{
    if (autoSize != sbrNoAutoSize && autoSize != sbrSpring)
        raiseError(errInvalidPropertyValue);
    m.autoSize = autoSize;
    m_owner->panelsChanged();
}

float Panel::Width() const
{
    if (m.autoSize == sbrSpring)
        return float(m_owner->panelRects()[size_t(Index() - 1)].width() * Screen::TwipsPerPixelX());
    return float(m.width * Screen::TwipsPerPixelX());
}

void Panel::setWidth(float width)
{
    if (!(width >= 0.0f) || width > 1e7f)
        raiseError(errInvalidPropertyValue);
    m.width = px(width);
    m_owner->panelsChanged();
}

float Panel::Left() const
{
    return float(m_owner->panelRects()[size_t(Index() - 1)].x() * Screen::TwipsPerPixelX());
}

Picture Panel::picture() const { return m.picture; }

void Panel::setPicture(const Picture& picture)
{
    m.picture = picture;
    m_owner->panelsChanged();
}

QString Panel::ToolTipText() const { return m.toolTip; }

void Panel::setToolTipText(const QString& text) { m.toolTip = text; }

bool Panel::Visible() const { return m.visible; }

void Panel::setVisible(bool v)
{
    m.visible = v;
    m_owner->panelsChanged();
}

QString Panel::shownText() const
{
    using namespace platform::runtime;
    switch (m.style) {
    case sbrTime: return userLocale().toString(Now().time(), QLocale::ShortFormat);
    case sbrDate: return Format(Variant(Date()), QStringLiteral("Short Date"));
    default: return m.text;
    }
}

Panel& PanelCollection::Add(std::optional<int16_t> index, const QString& key, const QString& text, int16_t style,
                            const Picture& picture)
{
    const size_t at = addSlot(index, key);
    checkPanelStyle(style);
    Panel::State state;
    state.key = key;
    state.text = text;
    state.style = style;
    state.picture = picture;
    Panel& ref = insert(at, std::unique_ptr<Panel>(new Panel(m_owner, std::move(state))));
    m_owner->panelsChanged();
    return ref;
}

void PanelCollection::changed() { m_owner->panelsChanged(); }

StatusBar::StatusBar(Container& c, const QString& name, int16_t index)
    : Control(ControlKind::StatusBar, c, name, index, px(4800), pxY(315))
{
}

StatusBar::~StatusBar() = default;

PanelCollection& StatusBar::Panels()
{
    touch();
    return m_panels;
}

int16_t StatusBar::Align() const
{
    touch();
    return m.align;
}

void StatusBar::setAlign(int16_t align)
{
    touch();
    checkAlign(align);
    m.align = align;
    applyGeometry();
}

void StatusBar::setVisible(bool v)
{
    Control::setVisible(v);
    alignAll(ParentContainer());
}

QWidget* StatusBar::createWidget(QWidget* parent)
{
    auto* w = new StatusBarWidget(this, parent);
    watchContainer(this, parent, w);
    return w;
}

void StatusBar::applyGeometry()
{
    Control::applyGeometry();
    alignAll(ParentContainer());
}

std::vector<QRect> StatusBar::panelRects() const
{
    const auto& items = m_panels.m_items;
    const int height = pxHeight();
    int fixed = 0;
    int springs = 0;
    for (const auto& p : items) {
        if (!p->m.visible)
            continue;
        if (p->m.autoSize == sbrSpring)
            ++springs;
        else
            fixed += p->m.width;
    }
    // Spring panels share what the others leave, the last one taking the odd pixels.
    const int rest = std::max(0, pxWidth() - fixed);
    std::vector<QRect> rects;
    rects.reserve(items.size());
    int x = 0;
    int springsSeen = 0;
    for (const auto& p : items) {
        int w = 0;
        if (p->m.visible) {
            if (p->m.autoSize == sbrSpring) {
                ++springsSeen;
                w = rest / springs + (springsSeen == springs ? rest % springs : 0);
            } else {
                w = p->m.width;
            }
        }
        rects.emplace_back(x, 0, w, height);
        x += w;
    }
    return rects;
}

Panel* StatusBar::panelAt(int x) const
{
    const std::vector<QRect> rects = panelRects();
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].width() > 0 && x >= rects[i].left() && x <= rects[i].right())
            return m_panels.m_items[i].get();
    return nullptr;
}

void StatusBar::panelClickFromUser(Panel& panel, bool doubleClick)
{
    fireFromUser([this, &panel, doubleClick] {
        const auto& handler = doubleClick ? PanelDblClick : PanelClick;
        if (handler)
            handler(panel);
    });
}

void StatusBar::panelsChanged()
{
    if (QWidget* w = widget())
        w->update();
}

void StatusBar::saveDesign()
{
    Control::saveDesign();
    m_design = m;
    m_designPanels.clear();
    for (const auto& p : m_panels.m_items)
        m_designPanels.push_back(p->m);
}

void StatusBar::restoreDesign()
{
    Control::restoreDesign();
    m = m_design;
    m_panels.m_items.clear();
    for (const Panel::State& state : m_designPanels)
        m_panels.m_items.emplace_back(new Panel(this, state));
}

// ---------------------------------------------------------------------------------------------
// icon theme

Picture LoadThemePicture(const QString& iconName, int size)
{
    // The theme the desktop named when the program started; "hicolor" is only the base every theme
    // inherits, not a theme of its own.
    static const QString desktopTheme = QIcon::themeName();
    QStringList themes;
    if (!desktopTheme.isEmpty() && desktopTheme != QLatin1String("hicolor"))
        themes << desktopTheme;
    themes << QStringLiteral("Adwaita");
    Picture found;
    for (const QString& theme : themes) {
        QIcon::setThemeName(theme);
        const QIcon icon = QIcon::fromTheme(iconName);
        if (!icon.isNull()) {
            const QImage img = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
            if (!img.isNull() && img.size() == QSize(size, size)) {
                found = internal::makePicture(img);
                break;
            }
        }
    }
    QIcon::setThemeName(desktopTheme);
    return found;
}

namespace {

// Relative luminance of a colour (sRGB, as the accessibility guidelines define it).
double luminance(QRgb c)
{
    auto channel = [](int v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

} // namespace

double PictureContrast(const Picture& picture, OLE_COLOR background)
{
    const QImage& img = internal::image(picture);
    if (img.isNull())
        return 1.0;
    const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
    const QColor ground = toQColor(background);
    const double groundLuminance = luminance(ground.rgb());
    std::vector<double> ratios;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const int a = qAlpha(line[x]);
            auto over = [a](int fore, int back) { return (fore * a + back * (255 - a) + 127) / 255; };
            const QRgb shown = qRgb(over(qRed(line[x]), ground.red()), over(qGreen(line[x]), ground.green()),
                                    over(qBlue(line[x]), ground.blue()));
            if (shown == ground.rgb())  // the ground shows: no part of the symbol
                continue;
            const double l = luminance(shown);
            ratios.push_back((std::max(l, groundLuminance) + 0.05) / (std::min(l, groundLuminance) + 0.05));
        }
    }
    if (ratios.empty())
        return 1.0;
    // The strongest tenth: a few stray pixels do not make a pale symbol clear.
    const auto tenth = ratios.begin() + std::ptrdiff_t((ratios.size() - 1) * 9 / 10);
    std::nth_element(ratios.begin(), tenth, ratios.end());
    return *tenth;
}

// ---------------------------------------------------------------------------------------------
// test hooks

namespace testing {

void click(Button& button)
{
    Toolbar& toolbar = button.Parent();
    if (!toolbar.Visible() || !toolbar.Enabled() || !button.Visible() || !button.Enabled()
        || button.Style() != tbrDefault)
        return;
    // Through the button's widget, as a mouse click arrives.
    if (auto* b = qobject_cast<QToolButton*>(toolbar.buttonWidget(button)))
        b->click();
}

static void mouseOnPanel(Panel& panel, bool doubleClick)
{
    StatusBar& bar = panel.Parent();
    if (!bar.Visible() || !bar.Enabled() || !panel.Visible())
        return;
    QWidget* w = internal::widget(bar);
    const QRect r = bar.panelRects()[size_t(panel.Index() - 1)];
    if (!w || r.width() <= 0)
        return;
    const QPointF at = QPointF(r.center());
    const QPointF global = QPointF(w->mapToGlobal(r.center()));
    auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    if (doubleClick) {
        send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
    }
}

void click(Panel& panel) { mouseOnPanel(panel, false); }
void doubleClick(Panel& panel) { mouseOnPanel(panel, true); }

} // namespace testing
} // namespace platform::forms
