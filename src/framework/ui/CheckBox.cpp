#include "framework/ui/CheckBox.h"

#include <QCheckBox>
#include <QSignalBlocker>

#include <utility>

namespace fw {

CheckBox::CheckBox(Window& window, const QString& caption, Control* container)
    : Control(window, new QCheckBox(), container) {
    SetCaption(caption);
    QObject::connect(Box(), &QCheckBox::toggled, Box(), [this] { Guard([this] { Toggled(); }); });
    SetBounds(0, 0, 100, 20);
}

QCheckBox* CheckBox::Box() const { return static_cast<QCheckBox*>(Widget()); }

QString CheckBox::Caption() const { return Box()->text().replace(QLatin1String("&&"), QLatin1String("&")); }

void CheckBox::SetCaption(const QString& caption) {
    QString text = caption;
    Box()->setText(text.replace(QLatin1Char('&'), QLatin1String("&&")));
}

bool CheckBox::Value() const { return Box()->isChecked(); }

void CheckBox::SetValue(bool value) {
    const bool outer = std::exchange(mSetting, true);
    Box()->setChecked(value);
    mSetting = outer;
}

// No mouse or key turns a box in a window a modal window blocks; a reader's
// Toggle does (Qt's own account of the box clicks it), and is refused as that
// click would be. The box is put back unheard, so it shows what it holds.
// The program's own SetValue goes through: a sheet's answer sets the box of
// the window it still blocks.
void CheckBox::Toggled() {
    if (!mSetting && BlockedByModal()) {
        const QSignalBlocker unheard(Box());
        Box()->setChecked(!Box()->isChecked());
        return;
    }
    Raise(OnAction);
}

}  // namespace fw
