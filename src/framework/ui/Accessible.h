#pragma once

#include "platform/ScopedHook.h"

#include <QAccessible>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace fw {

// What assistive technology (a screen reader) is told of a control that
// draws itself, or of an item drawn inside one (a list's row, a row's
// button). The framework asks afresh at every question, so the answer is
// always the control's state of the moment; a control class fills in what
// it knows (Control::DescribeAccessible) over what the framework knows of
// its widget (shown, enabled, focusable, focused).
struct AccessibleFacts {
    QAccessible::Role role = QAccessible::Client;
    QString name;
    QString description;
    // The text read out by a reader that reads a text (a label's, a table's);
    // none when the control shows no text of its own.
    std::optional<QString> text;
    QAccessible::State state;
    // The actions it answers now, by QAccessibleActionInterface's names.
    QStringList actions;
    // Where an item is, in its control's own coordinates.
    QRect bounds;
};

// Makes the framework's own controls known to assistive technology: the
// canvases, the list boxes and the other controls drawn by the framework.
// The application object calls it once; later calls do nothing.
void InstallAccessibility();

// Whether assistive technology listens; changes are told only then.
bool AccessibilityListening();
// Tells assistive technology of a change, while it listens.
void TellAccessibility(QAccessibleEvent& event);

// Tests, while one lives: what the framework tells assistive technology
// goes to this function too, whether a reader listens or not.
using AccessibilityHeard = std::function<void(QAccessibleEvent& event)>;
class AccessibilityHeardOverride : public plat::testing::ScopedHook<AccessibilityHeard> {
public:
    explicit AccessibilityHeardOverride(AccessibilityHeard heard);
};

}  // namespace fw
