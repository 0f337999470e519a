#pragma once

#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace fw {

// Keeps a drag reaching the code that started it, wherever the pointer goes
// and even when the widget that took the press hides itself (Qt stops
// delivering a press's moves and release to a hidden widget).
//
// While a tracker lives, every mouse move and the release of the last
// button, wherever they are aimed in the application, go to its callbacks
// instead, in the coordinates of the given widget. The release ends the
// tracking before its callback runs, so that callback may process events.
// What a callback throws goes to Application's unhandled-exception handler.
class DragTracker {
public:
    using Handler = std::function<void(int x, int y)>;

    DragTracker(QWidget* widget, Handler onMove, Handler onRelease);
    ~DragTracker();
    DragTracker(const DragTracker&) = delete;
    DragTracker& operator=(const DragTracker&) = delete;

    bool Tracking() const;
    void Stop();

private:
    class Filter;
    std::unique_ptr<Filter> mFilter;
};

}  // namespace fw
