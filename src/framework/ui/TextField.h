#pragma once

#include "framework/ui/Control.h"

#include <functional>

class QLineEdit;

namespace fw {

// A one-line text field; with Password on it shows bullets. TextChange
// follows every change of the text, by typing or by code. A limit of 0
// means no limit.
class TextField : public Control {
public:
    explicit TextField(Window& window, Control* container = nullptr);

    QString Text() const;
    void SetText(const QString& text);
    bool Password() const;
    void SetPassword(bool on);
    int LimitText() const { return mLimit; }
    void SetLimitText(int limit);
    bool ReadOnly() const;
    void SetReadOnly(bool on);
    int SelStart() const;
    int SelLength() const;
    void Select(int start, int length);
    void SelectAll();

    QLineEdit* Field() const;

    std::function<void()> OnTextChange;

private:
    int mLimit = 0;
};

}  // namespace fw
