#pragma once

#include <QString>

#include <functional>

class QAccessibleInterface;
class QObject;
class QWidget;

// What the framework's accounts for assistive technology share
// (Accessible.cpp, ListBoxAccessible.cpp, ButtonAccessible.cpp,
// MenuItemAccessible.cpp); not for the controls themselves.
namespace fw {

class Control;

// The name of a control: its owner's, its label's, else the one its class gives.
QString AccessibleNameOf(const Control& control, const QString& own);

// Whether a click could reach the widget now: it is there, shown and
// enabled, and no modal window blocks its window (Qt's own rule, as
// Control::BlockedByModal).
bool ClickCouldReach(const QWidget* widget);

// Runs an action asked for by assistive technology from the event loop, once
// the request is answered, so a reader never waits on what the action opens
// (a modal window's loop runs outside the request). At its turn the action
// runs only while `reachable` answers that a click could reach what it acts
// on: a modal window may have come up since the request. Nothing runs when
// `context` has gone by then.
void AccessibleLater(QObject* context, std::function<bool()> reachable, std::function<void()> action);

// The same for the control of that widget: nothing when the control has
// gone by then, or when a click could not reach it (ClickCouldReach).
void AccessibleLater(QWidget* widget, std::function<void()> action);

// A reader's SetFocus moves the focus for someone at the keyboard: it comes
// as Tab brings it, the ring showing and the keys acting with it, from the
// event loop (AccessibleLater) where a click could reach the widget.
void FocusForTheKeyboardLater(QWidget* widget);

// Qt's push buttons and check boxes, the framework's and those of Qt's own
// dialogs alike, told as Qt tells them, their actions run by AccessibleLater.
QAccessibleInterface* MakeButtonAccessible(QObject* button);

}  // namespace fw
