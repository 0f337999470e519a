#include "framework/ui/PushButton.h"

#include "framework/core/Graphics.h"

#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace fw {

namespace {
// Captions are plain text: an ampersand is shown, not taken as a mnemonic.
QString Escaped(const QString& caption) {
    QString text = caption;
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// The style (Fusion) outlines the default button and a focused one alike,
// so a focused Cancel looks like the OK beside it that Return presses. The
// default button's face is the highlight colour instead, its caption in the
// colour text takes there, and the focus shows as the ring the framework's
// own controls show, while the keyboard brought it.
class ButtonWidget : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.state &= ~QStyle::State_HasFocus;
        if (isDefault() && isEnabled()) {
            const QColor face = palette().color(QPalette::Highlight);
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(face.darker(130));
            painter.setBrush(isDown() ? face.darker(115) : face);
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
            painter.restore();
            option.palette.setColor(QPalette::ButtonText, palette().color(QPalette::HighlightedText));
            option.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
            painter.drawControl(QStyle::CE_PushButtonLabel, option);
        } else {
            painter.drawControl(QStyle::CE_PushButton, option);
        }
        const Control* control = Control::OfWidget(this);
        if (control != nullptr && control->KeyboardFocused()) {
            Graphics g(painter, width(), height());
            Control::DrawFocusRing(g, 0, 0, width(), height(), 8);
        }
    }
};
}  // namespace

PushButton::PushButton(Window& window, const QString& caption, Control* container)
    : Control(window, new ButtonWidget(Escaped(caption)), container) {
    QPushButton* button = Button();
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    // No mouse, key or reader (whose Press asks at its turn,
    // ButtonAccessible.cpp) clicks a button in a window a modal window
    // blocks; the program's own click (Push) is refused as theirs would be.
    QObject::connect(button, &QPushButton::clicked, button, [this] {
        if (!BlockedByModal()) Guard([this] { Raise(OnAction); });
    });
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
