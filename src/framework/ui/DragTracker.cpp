#include "framework/ui/DragTracker.h"

#include "framework/core/Application.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace fw {

class DragTracker::Filter : public QObject {
public:
    Filter(QWidget* widget, Handler onMove, Handler onRelease)
        : mWidget(widget), mOnMove(std::move(onMove)), mOnRelease(std::move(onRelease)) {
        QCoreApplication::instance()->installEventFilter(this);
        mInstalled = true;
    }
    ~Filter() override { Stop(); }

    bool Installed() const { return mInstalled; }

    void Stop() {
        if (!mInstalled) return;
        mInstalled = false;
        if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        (void)watched;
        const QEvent::Type type = event->type();
        if (!mInstalled || (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)) return false;
        // The first time an event is seen (on its window, or on the widget
        // it was sent to) it is taken, so it never reaches a second target.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!mWidget) {
            Stop();
            return false;
        }
        const QPoint at = mWidget->mapFromGlobal(mouse->globalPosition()).toPoint();
        // The handlers run as events of their own: what they throw is
        // reported there, since nothing may pass out through Qt's delivery.
        if (type == QEvent::MouseMove) {
            if (mOnMove) Application::Guard([&] { mOnMove(at.x(), at.y()); });
            return true;
        }
        if (mouse->buttons() != Qt::NoButton) return true;
        Stop();
        // The handler may end the tracker (and this filter) itself.
        Handler release = mOnRelease;
        if (release) Application::Guard([&] { release(at.x(), at.y()); });
        return true;
    }

private:
    QPointer<QWidget> mWidget;
    Handler mOnMove;
    Handler mOnRelease;
    bool mInstalled = false;
};

DragTracker::DragTracker(QWidget* widget, Handler onMove, Handler onRelease)
    : mFilter(std::make_unique<Filter>(widget, std::move(onMove), std::move(onRelease))) {}

DragTracker::~DragTracker() = default;

bool DragTracker::Tracking() const { return mFilter && mFilter->Installed(); }

void DragTracker::Stop() {
    if (mFilter) mFilter->Stop();
}

}  // namespace fw
