#pragma once

// What a test finds as a screen reader finds it: nodes of the accessible
// tree, walked down from a window by role and name.
#include "framework/ui/Testing.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// A screen reader listening on the accessibility bus, as Qt's bridge to it
// treats the keys meanwhile: each key press and release from the keyboard
// (sent by the desktop, or by a test with the time the desktop gives it) is
// held back for the reader, and once the reader has answered (HandOn) a copy
// without that time is posted to where it was going and delivered. The
// shortcut override Qt sends before a press goes on at once, as the bridge
// leaves it alone. It takes the keys before every filter installed earlier,
// as the bridge does.
class ListeningReader : public QObject {
public:
    ListeningReader() { QCoreApplication::instance()->installEventFilter(this); }
    ~ListeningReader() override {
        QCoreApplication::instance()->removeEventFilter(this);
        HandOn();
    }
    ListeningReader(const ListeningReader&) = delete;
    ListeningReader& operator=(const ListeningReader&) = delete;

    // The reader answers: what it holds goes on, in the order it came.
    static void HandOn() {
        for (ListeningReader* reader : Readers()) {
            for (auto& [receiver, copy] : std::exchange(reader->mHeld, {})) {
                if (receiver) QCoreApplication::postEvent(receiver, copy.release());
            }
        }
        QCoreApplication::sendPostedEvents();
    }
    // How many key presses and releases it held back.
    int Heard() const { return mHeard; }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (!event->spontaneous() && key->timestamp() == 0) return false;
        ++mHeard;
        mHeld.emplace_back(receiver, std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(),
                                                                 key->nativeScanCode(), key->nativeVirtualKey(),
                                                                 key->nativeModifiers(), key->text(),
                                                                 key->isAutoRepeat(), key->count()));
        return true;
    }

private:
    static std::vector<ListeningReader*>& Readers() {
        static std::vector<ListeningReader*> readers;
        return readers;
    }

    struct Registration {
        explicit Registration(ListeningReader* reader) : mReader(reader) { Readers().push_back(reader); }
        ~Registration() { std::erase(Readers(), mReader); }
        ListeningReader* mReader;
    } mRegistration{this};
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QKeyEvent>>> mHeld;
    int mHeard = 0;
};

// One way a held key reaches the program: its repeats marked or as fresh
// presses, with or without a screen reader listening.
struct Hold {
    bool listening;
    fw::testing::HeldKey::Repeats repeats;

    std::string Describe() const {
        return std::string(listening ? "a reader listening, " : "no reader, ") +
               (repeats == fw::testing::HeldKey::Repeats::Marked ? "repeats marked" : "repeats as fresh presses");
    }
};

inline std::vector<Hold> HoldsWithAndWithoutAReader() {
    using Repeats = fw::testing::HeldKey::Repeats;
    return {{false, Repeats::Marked}, {false, Repeats::AsFreshPresses}, {true, Repeats::Marked},
            {true, Repeats::AsFreshPresses}};
}

}  // namespace testsupport
