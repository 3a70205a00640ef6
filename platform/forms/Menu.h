#pragma once
// Menus: a menu bar title is created on the form, an item on its parent menu, in the order they
// appear. "&" in a caption marks the access key, a caption of "-" makes a separator, and an item with
// items of its own is a sub-menu. A top-level menu that is not Visible is not on the menu bar but can
// still be shown with Form::PopupMenu.
//
//     Menu mnuFile{*this, "mnuFile"};
//     Menu mnuFileNew{mnuFile, "mnuFileNew"};
//     ControlArray<Menu> mnuFileLastUsed{mnuFile, "mnuFileLastUsed", 0, 4};
//
// Click is raised when the user chooses the item (for a menu with items: when it opens).
#include "platform/forms/Control.h"

#include <vector>

class QAction;
class QMenu;

namespace platform::forms {

class Menu : public Control {
public:
    Menu(Form& form, const QString& name, int16_t index = -1);
    Menu(Menu& parent, const QString& name, int16_t index = -1);
    ~Menu() override;

    QString Caption() const override;
    void setCaption(const QString& caption) override;
    // A key combination such as "Ctrl+N", "F3" or "Shift+Del"; "" for none. An unknown text raises
    // error 380.
    QString Shortcut() const;
    void setShortcut(const QString& shortcut);
    bool Checked() const;
    void setChecked(bool v);
    void setVisible(bool v) override;
    void setEnabled(bool v) override;
    Menu* parentMenu() const { return m_parent; }
    bool isSeparator() const;

    // Plumbing.
    QMenu* popup() const;     // the drop-down of a menu with items
    QAction* action() const;  // the entry in its parent (menu bar or menu)

protected:
    QWidget* createWidget(QWidget* parent) override;
    void destroyingWidget() override;
    void saveDesign() override;
    void restoreDesign() override;

private:
    void applyMenuState();
    Menu* m_parent = nullptr;
    std::vector<Menu*> m_children;
    struct State {
        QString caption;
        QString shortcut;
        bool checked = false;
    } m, m_design;
    QMenu* m_menu = nullptr;
    QAction* m_action = nullptr;
};

} // namespace platform::forms
