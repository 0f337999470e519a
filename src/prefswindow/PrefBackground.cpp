/*
 * Paints the preferences toolbar strip. It first draws a white picture whose grey mask lets only
 * part of the white through, which lightens whatever lies beneath it evenly. It then draws a grey
 * line on the bottom row.
 */
#include "prefswindow/PrefBackground.h"

#include "framework/ui/Accessible.h"

#include <QColor>

namespace {
// White at 59/255: the mask's grey lets that much of it through.
const QColor kVeilMask(196, 196, 196);
// 58 % of full intensity.
const QColor kBottomLine(148, 148, 148);
}  // namespace

PrefBackground::PrefBackground(fw::Window& window, fw::Control* container) : fw::Canvas(window, container) {
    // The strip never takes the focus, so Tab stops only on the controls it holds.
    SetAcceptFocus(false);
    fw::Canvas::OnPaint = [this](fw::Graphics& g) { Paint(g); };
}

void PrefBackground::Paint(fw::Graphics& g) {
    const int w = g.Width();
    const int h = g.Height();
    // When the picture can't be created, the lightening is skipped and only the line is drawn.
    if (fw::PicturePtr veil = fw::Picture::CreateAtScreenDepth(w, h, PixelRatio())) {
        fw::Graphics image = veil->Graphics();
        image.SetForeColor(QColor(255, 255, 255));
        image.FillRect(0, 0, w, h);
        fw::Graphics mask = veil->Mask()->Graphics();
        mask.SetForeColor(kVeilMask);
        mask.FillRect(0, 0, w, h);
        g.DrawPicture(veil, 0, 0);
    }
    g.SetForeColor(kBottomLine);
    // h - 1 is the last row: for the 51-pixel strip, the line runs along y = 50.
    g.DrawLine(0, h - 1, w, h - 1);
}

void PrefBackground::DescribeAccessible(fw::AccessibleFacts& facts) const { facts.role = QAccessible::PageTabList; }
