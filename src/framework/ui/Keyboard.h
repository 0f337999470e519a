#pragma once

#include <QString>
#include <Qt>

#include <functional>

class QEvent;
class QKeyEvent;
class QObject;

namespace fw {

// The text of a key press as the key events give it: the typed character,
// or for keys that type none the classic control codes (Enter 3, Backspace
// 8, Tab 9, Return 13, Escape 27, Left 28, Right 29, Up 30, Down 31,
// forward Delete 127; Home 1, End 4, Page Up 11, Page Down 12). Empty for
// keys without any (a modifier alone, function keys).
QString KeyText(const QKeyEvent& event);

// The keyboard's cancel key, which presses a window's cancel button: Escape,
// or the period key with Ctrl.
bool IsCancelKey(const QKeyEvent& event);

// A key held down acts once wherever it doesn't type: its repeats go only to
// the widget that had the focus at its press, and only where that widget
// types the key (a field its characters, Backspace and Delete, an editor of
// several lines Return too, a list that selects rows by a name typed at it
// the characters of the name but Space), and no menu item's shortcut fires
// again. Keys that move (the arrows, Page Up and Down, Home, End, Tab)
// repeat wherever they are. So a window or a field that takes the focus
// while the key is held (an alert after a wrong password, the dialog a
// button brings up, the window behind the one a Ctrl+W closed) takes nothing
// from it until it is pressed again. Qt marks most repeats; on X11 it
// sometimes reports one as a release and a fresh press of the key with one
// timestamp, which is a repeat too. Every window installs it.
class HeldKeys {
public:
    using Deliverer = std::function<bool(QObject*, QEvent*)>;

    static void Install();
    // The first sight of a key event, which the application object gives
    // every event before any filter sees it (WidgetApplication): while a
    // screen reader listens, Qt's accessibility bridge holds each key press
    // and release the desktop sends a window back and hands a copy on once
    // the reader has answered, without the time the desktop gave it. So a
    // repeat that X11 reports as a release and a fresh press with one
    // timestamp is told here, where the times are still there, and goes on
    // marked, as Qt marks the others; and a copy is matched with the key
    // event it stands for, whose place among the desktop's keys tells where
    // it goes: a key typed before the menu now open appeared goes where it
    // was typed, not to the menu, and one typed at a menu that has closed
    // since goes to the window that has the keyboard now. Everything else
    // goes to deliver as it is.
    static bool Deliver(QObject* receiver, QEvent* event, const Deliverer& deliver);
    // The application object tells it of every widget shown: a menu or a
    // list opening over a window is noted against the keys typed so far.
    static void Shown(QObject* widget);
};
// The modifier keys held now, asked of the desktop rather than taken from the
// last event. Command is Ctrl, Option is Alt and Control is Meta.
// Tests set the state with fw::testing::KeyboardScope.
class Keyboard {
public:
    static Qt::KeyboardModifiers Modifiers();
    static bool AsyncCommandKey() { return Modifiers().testFlag(Qt::ControlModifier); }
    static bool AsyncOptionKey() { return Modifiers().testFlag(Qt::AltModifier); }
    static bool AsyncControlKey() { return Modifiers().testFlag(Qt::MetaModifier); }
    static bool AsyncShiftKey() { return Modifiers().testFlag(Qt::ShiftModifier); }
};

}  // namespace fw
