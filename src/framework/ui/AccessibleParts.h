#pragma once

#include <QString>

#include <functional>

class QWidget;

// What the framework's accounts for assistive technology share
// (Accessible.cpp, ListBoxAccessible.cpp); not for the controls themselves.
namespace fw {

class Control;

// The name of a control: its owner's, its label's, else the one its class gives.
QString AccessibleNameOf(const Control& control, const QString& own);

// Runs an action asked for by assistive technology on the control of that
// widget from the event loop, once the request is answered; nothing when the
// control has gone by then, or while a modal window blocks its window (a
// reader acts only where a click could).
void AccessibleLater(QWidget* widget, std::function<void()> action);

}  // namespace fw
