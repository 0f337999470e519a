#include "framework/ui/PushButton.h"

#include <QPushButton>

namespace fw {

namespace {
// Captions are plain text: an ampersand is shown, not taken as a mnemonic.
QString Escaped(const QString& caption) {
    QString text = caption;
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}
}  // namespace

PushButton::PushButton(Window& window, const QString& caption, Control* container)
    : Control(window, new QPushButton(Escaped(caption)), container) {
    QPushButton* button = Button();
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    QObject::connect(button, &QPushButton::clicked, button, [this] { Guard([this] { Raise(OnAction); }); });
    SetBounds(0, 0, 80, 20);
}

QPushButton* PushButton::Button() const { return static_cast<QPushButton*>(Widget()); }

QString PushButton::Caption() const {
    QString text = Button()->text();
    return text.replace(QLatin1String("&&"), QLatin1String("&"));
}

void PushButton::SetCaption(const QString& caption) { Button()->setText(Escaped(caption)); }

void PushButton::SetDefault(bool on) {
    mDefault = on;
    Button()->setDefault(on);
}

void PushButton::Push() {
    if (Widget() != nullptr && Widget()->isEnabled()) Button()->click();
}

}  // namespace fw
