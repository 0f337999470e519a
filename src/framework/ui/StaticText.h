#pragma once

#include "framework/ui/Control.h"

#include <QColor>

class QLabel;

namespace fw {

// A text label. Its text is always plain text, never markup, whatever it
// holds. It draws from its top edge; Multiline wraps at word boundaries.
class StaticText : public Control {
public:
    enum class Alignment { Left, Center, Right };

    explicit StaticText(Window& window, const QString& text = QString(), Control* container = nullptr);

    QString Text() const;
    void SetText(const QString& text);
    Alignment TextAlign() const { return mAlign; }
    void SetTextAlign(Alignment align);
    bool Multiline() const;
    void SetMultiline(bool on);
    // The text's colour, also while the control is disabled.
    void SetTextColor(const QColor& colour);

    QLabel* Label() const;

private:
    Alignment mAlign = Alignment::Left;
};

}  // namespace fw
