#include "framework/ui/CheckBox.h"

#include <QCheckBox>

namespace fw {

CheckBox::CheckBox(Window& window, const QString& caption, Control* container)
    : Control(window, new QCheckBox(), container) {
    SetCaption(caption);
    // Neither a mouse, a key nor a reader turns a box in a window a modal
    // window blocks (a reader's Toggle asks at its turn, ButtonAccessible.cpp),
    // while the program's own SetValue goes through: a sheet's answer sets the
    // box of the window it still blocks.
    QObject::connect(Box(), &QCheckBox::toggled, Box(), [this] { Guard([this] { Raise(OnAction); }); });
    SetBounds(0, 0, 100, 20);
}

QCheckBox* CheckBox::Box() const { return static_cast<QCheckBox*>(Widget()); }

QString CheckBox::Caption() const { return Box()->text().replace(QLatin1String("&&"), QLatin1String("&")); }

void CheckBox::SetCaption(const QString& caption) {
    QString text = caption;
    Box()->setText(text.replace(QLatin1Char('&'), QLatin1String("&&")));
}

bool CheckBox::Value() const { return Box()->isChecked(); }

void CheckBox::SetValue(bool value) { Box()->setChecked(value); }

}  // namespace fw
