#pragma once

#include "framework/ui/Control.h"

#include <functional>

class QPlainTextEdit;

namespace fw {

// A multi-line plain-text area, editable or read-only.
class TextArea : public Control {
public:
    explicit TextArea(Window& window, Control* container = nullptr);

    QString Text() const;
    void SetText(const QString& text);
    bool ReadOnly() const;
    void SetReadOnly(bool on);

    QPlainTextEdit* Editor() const;

    std::function<void()> OnTextChange;

};

}  // namespace fw
