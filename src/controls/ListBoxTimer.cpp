/*
 * Each tick either clears Flag, which a key typed since the previous tick set, or runs the list's
 * initials search.
 */
#include "controls/ListBoxTimer.h"

#include "framework/core/Exceptions.h"

ListBoxTimer::ListBoxTimer(BaseListboxInterface* target) : TargetObject(target) {
    OnAction = [this] { Action(); };
}

void ListBoxTimer::Action() {
    if (Flag) {
        Flag = false;
        return;
    }
    if (TargetObject == nullptr) throw fw::NilObjectException(QStringLiteral("ListBoxTimer has no list"));
    TargetObject->FindInitials();
}
