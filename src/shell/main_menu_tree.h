#pragma once
// The main window's menu tree, in the order of the menu bar: each entry's menu, name and caption.
#include <QList>
#include <QString>

namespace kestal {

struct MainMenuEntry {
    QString menu;     // the name of the menu that holds the entry; empty for the menu bar
    QString name;     // the object name of its action (and of its menu, for a submenu)
    QString caption;  // "&" stands before the access key
};

// Every entry; an entry is a submenu when other entries name it as their menu.
const QList<MainMenuEntry>& mainMenuTree();
bool isSubmenu(const QString& name);

}  // namespace kestal
