#pragma once

#include "framework/ui/Control.h"

#include <functional>

class QCheckBox;

namespace fw {

// A check box; Action follows every change of Value, by a click or by code.
class CheckBox : public Control {
public:
    explicit CheckBox(Window& window, const QString& caption = QString(), Control* container = nullptr);

    QString Caption() const;
    void SetCaption(const QString& caption);
    bool Value() const;
    void SetValue(bool value);

    QCheckBox* Box() const;

    std::function<void()> OnAction;
};

}  // namespace fw
