#include "platform/forms/Menu.h"

#include "platform/forms/Form.h"
#include "platform/forms/FormPrivate.h"
#include "platform/forms/Internal.h"
#include "platform/runtime/Errors.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace platform::forms {

using platform::runtime::raiseError;

Menu::Menu(Form& form, const QString& name, int16_t index) : Control(ControlKind::Menu, form, name, index)
{
    m.caption = name;
}

Menu::Menu(Menu& parent, const QString& name, int16_t index)
    : Control(ControlKind::Menu, parent.Parent(), name, index), m_parent(&parent)
{
    m.caption = name;
    parent.m_children.push_back(this);
}

Menu::~Menu()
{
    if (m_parent)
        std::erase(m_parent->m_children, this);
    if (Parent().isLoaded()) {
        if (m_menu)
            delete m_menu;
        else
            delete m_action;
    }
}

QWidget* Menu::createWidget(QWidget*)
{
    Form& form = Parent();
    QWidget* window = internal::window(form);
    if (!m_parent) {
        QMenuBar* bar = FormPrivate::menuBar(form, true);
        if (m_children.empty()) {
            m_action = new QAction(bar);
            bar->addAction(m_action);
        } else {
            m_menu = new QMenu(window);
            m_action = bar->addMenu(m_menu);
        }
    } else if (QMenu* parentMenu = m_parent->m_menu) {
        if (m_children.empty()) {
            m_action = new QAction(parentMenu);
            parentMenu->addAction(m_action);
        } else {
            m_menu = new QMenu(window);
            m_action = parentMenu->addMenu(m_menu);
        }
    }
    if (m_menu)
        QObject::connect(m_menu, &QMenu::aboutToShow, m_menu, [this] { fireFromUser(Click); });
    else if (m_action)
        QObject::connect(m_action, &QAction::triggered, m_action, [this] {
            // The runtime never ticks an item by itself: the handler decides.
            m_action->setChecked(m.checked);
            fireFromUser(Click);
        });
    applyMenuState();
    return nullptr;
}

void Menu::destroyingWidget()
{
    if (m_action)
        internal::disconnectHandlers(m_action, m_action);
    if (m_menu)
        internal::disconnectHandlers(m_menu, m_menu);
    m_action = nullptr;
    m_menu = nullptr;
}

void Menu::applyMenuState()
{
    if (!m_action)
        return;
    const auto& s = impl().s;
    const bool separator = m.caption == QStringLiteral("-") && m_parent && !m_menu;
    m_action->setSeparator(separator);
    // A separator carries no text: styles draw a separator's text as a section title, a stray "-".
    m_action->setText(separator ? QString() : m.caption);
    m_action->setShortcut(QKeySequence::fromString(m.shortcut, QKeySequence::PortableText));
    m_action->setShortcutContext(Qt::WindowShortcut);
    m_action->setCheckable(m.checked);
    m_action->setChecked(m.checked);
    m_action->setEnabled(s.enabled);
    m_action->setVisible(s.visible);
    if (!m_parent)
        FormPrivate::relayout(Parent());
}

QString Menu::Caption() const
{
    touch();
    return m.caption;
}

void Menu::setCaption(const QString& caption)
{
    touch();
    m.caption = caption;
    applyMenuState();
}

QString Menu::Shortcut() const
{
    touch();
    return m.shortcut;
}

void Menu::setShortcut(const QString& shortcut)
{
    touch();
    if (!shortcut.isEmpty()) {
        const QKeySequence seq = QKeySequence::fromString(shortcut, QKeySequence::PortableText);
        if (seq.isEmpty() || seq[0].key() == Qt::Key_unknown)
            raiseError(platform::runtime::errInvalidPropertyValue);
    }
    m.shortcut = shortcut;
    applyMenuState();
}

bool Menu::Checked() const
{
    touch();
    return m.checked;
}

void Menu::setChecked(bool v)
{
    touch();
    m.checked = v;
    applyMenuState();
}

void Menu::setVisible(bool v)
{
    touch();
    impl().s.visible = v;
    applyMenuState();
}

void Menu::setEnabled(bool v)
{
    touch();
    impl().s.enabled = v;
    applyMenuState();
}

bool Menu::isSeparator() const { return m.caption == QStringLiteral("-"); }

QMenu* Menu::popup() const
{
    touch();
    return m_menu;
}

QAction* Menu::action() const
{
    touch();
    return m_action;
}

void Menu::saveDesign()
{
    Control::saveDesign();
    m_design = m;
}

void Menu::restoreDesign()
{
    Control::restoreDesign();
    m = m_design;
}

} // namespace platform::forms
