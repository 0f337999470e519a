/*
 * Draws a busy wheel of twelve spokes on its own widget. A timer owned by that widget moves the
 * darkest spoke on every 80 ms while the widget is shown. The control reads that step back for
 * tests, and it reports itself busy to assistive technology while it shows.
 */
#include "framework/ui/ProgressWheel.h"

#include "framework/ui/Accessible.h"

#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cmath>

namespace fw {

namespace {
constexpr int kSpokes = 12;
constexpr int kTurnMs = 80;
}  // namespace

class ProgressWheel::Surface : public QWidget {
public:
    Surface() {
        mTimer.setInterval(kTurnMs);
        QObject::connect(&mTimer, &QTimer::timeout, this, [this] {
            // The step wraps at kSpokes, so it runs 0 to 11 and back to 0.
            step = (step + 1) % kSpokes;
            update();
        });
    }
    int step = 0;

protected:
    // The timer runs only between show and hide, so a hidden wheel never repaints itself.
    void showEvent(QShowEvent*) override { mTimer.start(); }
    void hideEvent(QHideEvent*) override { mTimer.stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The wheel fits the shorter side; for the default 16 by 16 the radius is 8.
        const double radius = std::min(width(), height()) / 2.0;
        painter.translate(width() / 2.0, height() / 2.0);
        QPen pen;
        // The stroke thickens with the radius but is never under 1.5; at radius 8 it is 8 / 4.5,
        // about 1.78.
        pen.setWidthF(std::max(1.5, radius / 4.5));
        pen.setCapStyle(Qt::RoundCap);
        for (int i = 0; i < kSpokes; ++i) {
            // The spoke at the current step is darkest; the trail fades behind it.
            const int age = (step - i + kSpokes) % kSpokes;
            QColor colour(0x40, 0x40, 0x40);
            colour.setAlphaF(1.0 - age * 0.07);
            pen.setColor(colour);
            painter.setPen(pen);
            // The angle starts at minus a quarter turn, so spoke 0 points straight up.
            const double angle = i * 2 * M_PI / kSpokes - M_PI / 2;
            painter.drawLine(QPointF(std::cos(angle) * radius * 0.45, std::sin(angle) * radius * 0.45),
                             QPointF(std::cos(angle) * radius * 0.9, std::sin(angle) * radius * 0.9));
        }
    }

private:
    QTimer mTimer;
};

ProgressWheel::ProgressWheel(Window& window, Control* container) : Control(window, new Surface(), container) {
    SetBounds(0, 0, 16, 16);
}

// The cast holds because the constructor always gives the control a Surface.
int ProgressWheel::Step() const { return static_cast<const Surface*>(Widget())->step; }

void ProgressWheel::DescribeAccessible(AccessibleFacts& facts) const {
    facts.role = QAccessible::ProgressBar;
    facts.state.busy = IsShowing();
}

}  // namespace fw
