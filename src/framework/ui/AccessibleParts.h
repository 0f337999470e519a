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

// Runs an action asked for by assistive technology from the event loop, once
// the request is answered; nothing when the widget has gone by then.
void AccessibleLater(QWidget* widget, std::function<void()> action);

}  // namespace fw
