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

// The stored frame (its content area) made usable: at least the minimum size;
// at least 20 pixels inside the screens' horizontal span; on its screen, low
// enough that the `above` pixels of title bar and menu bar over the content
// lie within the available area, and at least 21 pixels above the bottom.
// A frame it gives back is given back unchanged, so a window stored where it
// was placed opens there again.
Frame Validate(const std::vector<Screen>& screens, const Frame& stored, qint32 minWidth, qint32 minHeight,
               qint32 above);

// The left edge for a window of `width` that opens beside another window whose
// right edge is `otherRight`: a little right of it when the available area
// (`areaLeft` to `areaRight`) has room, else as far right as the area allows.
qint32 BesideLeft(qint32 otherRight, qint32 areaLeft, qint32 areaRight, qint32 width);

}  // namespace WindowPlacement
