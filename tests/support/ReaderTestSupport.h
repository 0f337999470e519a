#pragma once

// What a test finds as a screen reader finds it: nodes of the accessible
// tree, walked down from a window by role and name.

#include <QAccessible>
#include <QString>
#include <QWidget>

namespace testsupport {

// The first node of that role and name at or under `node`, depth first;
// nullptr when there is none.
inline QAccessibleInterface* FindNode(QAccessibleInterface* node, QAccessible::Role role, const QString& name) {
    if (node == nullptr) return nullptr;
    if (node->role() == role && node->text(QAccessible::Name) == name) return node;
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface* found = FindNode(node->child(i), role, name)) return found;
    }
    return nullptr;
}

// A menu of the window's menu bar by its title, or with `item` an item of
// that menu by its name, as a reader walks to it from the window.
inline QAccessibleInterface* MenuNode(QWidget* window, const QString& menu, const QString& item = QString()) {
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
    QAccessibleInterface* bar = nullptr;
    for (int i = 0; root != nullptr && bar == nullptr && i < root->childCount(); ++i) {
        if (root->child(i)->role() == QAccessible::MenuBar) bar = root->child(i);
    }
    QAccessibleInterface* title = bar != nullptr ? FindNode(bar, QAccessible::MenuItem, menu) : nullptr;
    if (item.isEmpty() || title == nullptr) return title;
    return FindNode(title, QAccessible::MenuItem, item);
}

// What a reader is told of an item of a menu of the window's bar now: "on",
// "off", or "missing" where there is no such item.
inline const char* MenuItemTold(QWidget* window, const QString& menu, const QString& item) {
    QAccessibleInterface* node = MenuNode(window, menu, item);
    return node == nullptr ? "missing" : node->state().disabled ? "off" : "on";
}

}  // namespace testsupport
