#pragma once

#include <QtGlobal>

#include <vector>

// Where a window goes on the screens attached now, as pure functions of the
// screens so every arrangement can be checked without them.
namespace WindowPlacement {

struct Screen {
    qint32 left = 0;
    qint32 top = 0;
    qint32 width = 0;
    qint32 height = 0;
    qint32 availableTop = 0;  // below panels and menu bars along the top
};

struct Frame {
    qint32 left = 0;
    qint32 top = 0;
    qint32 width = 0;
    qint32 height = 0;
};

// The first screen holding the window's left edge, else the first the window
// overlaps horizontally, else 0.
qint32 CurrentScreen(const std::vector<Screen>& screens, qint32 left, qint32 width);

// The stored frame made usable: at least the minimum size; at least 20 pixels
// inside the screens' horizontal span; on its screen, at least 21 pixels below
// the top of the available area and 21 above the bottom.
Frame Validate(const std::vector<Screen>& screens, const Frame& stored, qint32 minWidth, qint32 minHeight);

}  // namespace WindowPlacement
