#include "app/WindowPlacement.h"

#include <algorithm>

namespace WindowPlacement {

qint32 CurrentScreen(const std::vector<Screen>& screens, qint32 left, qint32 width) {
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const Screen& s = screens[i];
        const qint64 right = qint64(s.left) + s.width;
        if (s.left <= left && left < right) return qint32(i);
        if (s.left < qint64(left) + width && left < right) return qint32(i);
    }
    return 0;
}

Frame Validate(const std::vector<Screen>& screens, const Frame& stored, qint32 minWidth, qint32 minHeight,
               qint32 above) {
    // The span always holds x = 0.
    double spanLeft = 0;
    double spanRight = 0;
    for (const Screen& s : screens) {
        spanLeft = std::min(spanLeft, double(s.left));
        spanRight = std::max(spanRight, double(s.left) + s.width);
    }
    Frame frame;
    frame.width = std::max(minWidth, stored.width);
    frame.height = std::max(minHeight, stored.height);
    // When the two bounds cross, the lower one wins.
    frame.left = qint32(std::max(std::min(double(stored.left), spanRight - 20), spanLeft - frame.width + 20));
    frame.top = stored.top;
    if (!screens.empty()) {
        const Screen& s = screens[std::size_t(CurrentScreen(screens, frame.left, frame.width))];
        frame.top = qint32(std::max(std::min(double(stored.top), double(s.top) + s.height - 21),
                                    double(s.availableTop) + above));
    }
    return frame;
}

qint32 BesideLeft(qint32 otherRight, qint32 areaLeft, qint32 areaRight, qint32 width) {
    // Wide enough for the desktop's window borders to stay apart.
    constexpr qint64 kGap = 20;
    // An area narrower than the window keeps its left edge, where the title
    // bar begins.
    return qint32(std::max(std::min(qint64(otherRight) + kGap, qint64(areaRight) - width), qint64(areaLeft)));
}

}  // namespace WindowPlacement
