#pragma once

#include "framework/ui/Control.h"

#include <functional>

class QPushButton;

namespace fw {

// A push button. The default button answers Return and Enter, the cancel
// button Escape and Command-period, anywhere in its window; either may also
// be both. A click or one of those keys raises Action.
class PushButton : public Control {
public:
    explicit PushButton(Window& window, const QString& caption = QString(), Control* container = nullptr);

    QString Caption() const;
    void SetCaption(const QString& caption);
    bool Default() const { return mDefault; }
    void SetDefault(bool on);
    bool Cancel() const { return mCancel; }
    void SetCancel(bool on) { mCancel = on; }

    // Presses the button as a click does (nothing while it is disabled, or
    // while a modal window blocks its window).
    void Push();

    QPushButton* Button() const;

    std::function<void()> OnAction;

private:
    bool mDefault = false;
    bool mCancel = false;
};

}  // namespace fw
