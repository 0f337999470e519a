/*
 * Lets a program draw its own control and follow the mouse over it. Canvas owns a private QWidget
 * subclass, Surface, which points back to it through mOwner. The constructor sets that pointer and
 * the destructor clears it, so every Surface handler checks it first. Surface turns paint, press,
 * move, release and wheel events into the Canvas callbacks, each run under Guard. Two kinds of
 * state persist between events: mPressClaimed, set at a press and cleared at the final release,
 * decides whether drags and the release are reported, and the wheel remainders carry partial
 * notches over to the next event.
 */
#include "framework/ui/Canvas.h"

#include "framework/core/Yield.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>

namespace fw {

namespace {
constexpr int kWheelStep = 120;  // Qt's eighths of a degree per notch
}

class Canvas::Surface : public QWidget {
public:
    Surface() {
        setMouseTracking(true);
        // Starts with no focus. SetAcceptFocus can change the policy, and Press takes the focus
        // only when the policy includes clicks.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        Canvas* canvas = mOwner;
        if (canvas == nullptr) return;
        QPainter painter(this);
        Graphics g(painter, width(), height());
        NoEventProcessingScope noEvents;
        Canvas::Guard([&] {
            // The backdrop goes down first, so whatever OnPaint draws covers it.
            if (canvas->mBackdrop) g.DrawPicture(canvas->mBackdrop, 0, 0);
            Raise(canvas->OnPaint, g);
        });
    }
    void mousePressEvent(QMouseEvent* event) override { Press(event, false); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { Press(event, true); }
    void mouseMoveEvent(QMouseEvent* event) override {
        Canvas* canvas = mOwner;
        if (canvas == nullptr) return;
        const QPoint at = event->position().toPoint();
        // With no button held this is a plain move. With a button held, a drag is reported only
        // for a press OnMouseDown claimed.
        if (event->buttons() == Qt::NoButton) {
            Canvas::Guard([&] { Raise(canvas->OnMouseMove, at.x(), at.y()); });
        } else if (canvas->mPressClaimed) {
            Canvas::Guard([&] { Raise(canvas->OnMouseDrag, at.x(), at.y()); });
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        Canvas* canvas = mOwner;
        // Reported only once every button is up, so letting go of one of two held buttons does not
        // end the press.
        if (canvas == nullptr || !canvas->mPressClaimed || event->buttons() != Qt::NoButton) return;
        canvas->mPressClaimed = false;
        const QPoint at = event->position().toPoint();
        Canvas::Guard([&] { Raise(canvas->OnMouseUp, at.x(), at.y()); });
    }
    void wheelEvent(QWheelEvent* event) override {
        Canvas* canvas = mOwner;
        if (canvas == nullptr) return;
        // Qt counts up and left as positive; partial notches add up.
        canvas->mWheelRestX -= event->angleDelta().x();
        canvas->mWheelRestY -= event->angleDelta().y();
        // Integer division truncates toward zero and keeps the sign. Two half notches down, -60
        // each, leave rest 120, so dy is 1 and the rest drops to 0. A rest of -130 gives -1 and
        // keeps -10.
        const int dx = canvas->mWheelRestX / kWheelStep;
        const int dy = canvas->mWheelRestY / kWheelStep;
        canvas->mWheelRestX -= dx * kWheelStep;
        canvas->mWheelRestY -= dy * kWheelStep;
        if (dx == 0 && dy == 0) {
            // A partial notch is consumed here so it does not pass on to the parent.
            event->accept();
            return;
        }
        const QPoint at = event->position().toPoint();
        bool used = false;
        Canvas::Guard([&] { used = Raise(canvas->OnMouseWheel, at.x(), at.y(), dx, dy); });
        // An unused wheel step is left unaccepted, so Qt passes it on to the parent widget.
        event->setAccepted(used);
    }

public:
    Canvas* mOwner = nullptr;

private:
    void Press(QMouseEvent* event, bool second) {
        Canvas* canvas = mOwner;
        if (canvas == nullptr) return;
        // One reached by Tab alone leaves the focus where it was.
        if ((focusPolicy() & Qt::ClickFocus) != 0) setFocus(Qt::MouseFocusReason);
        const QPoint at = event->position().toPoint();
        bool claimed = false;
        Canvas::Guard([&] { claimed = Raise(canvas->OnMouseDown, at.x(), at.y()); });
        if (mOwner == nullptr) return;  // the canvas went in its own event
        // A double click's second press goes through OnMouseDown again and sets the claim anew.
        canvas->mPressClaimed = claimed;
        if (second) Canvas::Guard([&] { Raise(canvas->OnDoubleClick, at.x(), at.y()); });
        // An unclaimed press is left unaccepted for the parent.
        event->setAccepted(claimed);
    }
};

Canvas::Canvas(Window& window, Control* container) : Control(window, new Surface(), container) {
    // Surface exists before the Canvas part is built, so the back-pointer can only be set here.
    static_cast<Surface*>(Widget())->mOwner = this;
    SetBounds(0, 0, 100, 100);
}

Canvas::~Canvas() {
    // Events the widget still gets before Control's destructor deletes it then reach no canvas.
    if (Widget() != nullptr) static_cast<Surface*>(Widget())->mOwner = nullptr;
}

void Canvas::SetBackdrop(PicturePtr picture) {
    mBackdrop = std::move(picture);
    Invalidate();
}

void Canvas::Scroll(int dx, int dy) {
    if (Widget() != nullptr) Widget()->scroll(dx, dy);
}

}  // namespace fw
