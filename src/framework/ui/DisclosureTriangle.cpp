/*
 * Draws a disclosure triangle on its own widget and flips its value when a click is released
 * inside it, when a press key comes while it has the keyboard focus, or when assistive technology
 * presses it. The private Surface widget paints from its owner's value and passes input to
 * SetValue. SetValue repaints, reports the state change to accessibility and then raises OnAction.
 */
#include "framework/ui/DisclosureTriangle.h"

#include "framework/core/Graphics.h"
#include "framework/ui/Accessible.h"
#include "framework/ui/Keyboard.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace fw {

class DisclosureTriangle::Surface : public QWidget {
public:
    DisclosureTriangle* owner = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        if (owner == nullptr) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The triangle spans 60% of the shorter side. At the default 13×13 the side is 7.8, so the
        // downward triangle runs from (2.6, 3.9) to (10.4, 3.9) to (6.5, 9.62).
        const double side = std::min(width(), height()) * 0.6;
        const QPointF centre(width() / 2.0, height() / 2.0);
        QPainterPath path;
        if (owner->mValue) {  // pointing down
            path.moveTo(centre.x() - side / 2, centre.y() - side / 3);
            path.lineTo(centre.x() + side / 2, centre.y() - side / 3);
            path.lineTo(centre.x(), centre.y() + side / 2.5);
        } else {  // pointing right
            path.moveTo(centre.x() - side / 3, centre.y() - side / 2);
            path.lineTo(centre.x() - side / 3, centre.y() + side / 2);
            path.lineTo(centre.x() + side / 2.5, centre.y());
        }
        path.closeSubpath();
        const QColor colour = isEnabled() ? QColor(0x5A, 0x5A, 0x5A) : QColor(0xAA, 0xAA, 0xAA);
        painter.fillPath(path, mPressed ? colour.darker(150) : colour);
        if (owner->KeyboardFocused()) {
            Graphics g(painter, width(), height());
            Control::DrawFocusRing(g, 0, 0, width(), height(), std::min(width(), height()) / 2);
        }
    }
    void keyPressEvent(QKeyEvent* event) override {
        // Keys that are not press keys, or that come without keyboard focus, go on to QWidget so
        // they can propagate.
        if (owner == nullptr || !Control::IsPressKey(KeyText(*event)) || !owner->KeyboardFocused()) {
            QWidget::keyPressEvent(event);
            return;
        }
        owner->SetValue(!owner->mValue);
        event->accept();
    }
    void mousePressEvent(QMouseEvent* event) override {
        mPressed = true;
        update();
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const bool inside = rect().contains(event->position().toPoint());
        mPressed = false;
        update();
        // Releasing outside the widget cancels the click: the pressed shading clears but the value
        // stays.
        if (inside && owner != nullptr) owner->SetValue(!owner->mValue);
    }

private:
    bool mPressed = false;
};

DisclosureTriangle::DisclosureTriangle(Window& window, Control* container)
    : Control(window, new Surface(), container) {
    static_cast<Surface*>(Widget())->owner = this;
    // Takes focus only from Tab, so a click leaves the focus where it was.
    Widget()->setFocusPolicy(Qt::TabFocus);
    SetBounds(0, 0, 13, 13);
}

void DisclosureTriangle::SetValue(bool open) {
    if (open == mValue) return;
    mValue = open;
    Invalidate();
    QAccessible::State expanded;
    expanded.expanded = true;
    // Both flags are set because opening or closing changes both states.
    expanded.collapsed = true;
    AccessibleStateChanged(expanded);
    Guard([this] { Raise(OnAction); });
}

void DisclosureTriangle::DescribeAccessible(AccessibleFacts& facts) const {
    facts.role = QAccessible::Button;
    facts.state.expandable = true;
    facts.state.expanded = mValue;
    facts.state.collapsed = !mValue;
    if (Enabled()) facts.actions << QAccessibleActionInterface::pressAction();
}

void DisclosureTriangle::DoAccessibleAction(const QString& action) {
    if (action == QAccessibleActionInterface::pressAction() && Enabled() && IsShowing()) SetValue(!mValue);
}

}  // namespace fw
