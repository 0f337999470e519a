// How a list box draws its rows, cells and heading.
#include "framework/ui/ListBox.h"

#include "framework/core/Yield.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace fw {

namespace {

// Gap in pixels between a cell's or heading column's edge and its text.
constexpr int kTextInset = 4;

// The heading's shade runs from this colour at its top to the next one at its bottom; the three
// after it are the line under the heading, the dividers between its columns and its text.
const QColor kHeadingTop(0xFB, 0xFB, 0xFB);
const QColor kHeadingBottom(0xE8, 0xE9, 0xEB);
const QColor kHeadingLine(0xB9, 0xBC, 0xC1);
const QColor kHeadingDivider(0xCB, 0xCE, 0xD2);
const QColor kHeadingText(0x2E, 0x31, 0x36);
// Translucent white laid over the whole viewport, after rows and heading, when the list is
// disabled.
const QColor kDisabledVeil(0xFF, 0xFF, 0xFF, 0x66);

}  // namespace

// Paints the area white, then every visible row slot from the scroll position, cell by cell, then
// the heading over the rows' top, then the disabled veil last.
void ListBox::Paint(QWidget& viewport, const QRect& area) {
    QPainter painter(&viewport);
    painter.fillRect(area, Qt::white);
    NoEventProcessingScope noEvents;
    const int head = HeadingHeight();
    const int rowHeight = RowHeight();
    const std::vector<int> lefts = ColumnLefts();
    // Rounds up so a partly shown last row gets a slot: inner height 100, heading 20 and row
    // height 16 give (80 + 15) / 16 = 5 slots.
    const int slotCount = (InnerHeight() - head + rowHeight - 1) / rowHeight;
    const int first = ScrollPosition();
    for (int i = 0; i < slotCount; ++i) {
        // A slot can lie past the last row; PaintCell then paints only the background.
        const int row = first + i;
        const int top = head + i * rowHeight;
        for (int c = 0; c < mColumnCount; ++c) {
            const int left = lefts[static_cast<size_t>(c)];
            // The lefts hold one more entry than there are columns, each cell's width being the
            // step to the next; zero-width columns and cells outside the area are skipped.
            const QRect cell(left, top, lefts[static_cast<size_t>(c) + 1] - left, rowHeight);
            if (cell.width() > 0 && cell.intersects(area)) PaintCell(painter, row, c, cell);
        }
    }
    if (mHasHeading) PaintHeading(painter);
    if (!Enabled()) painter.fillRect(viewport.rect(), kDisabledVeil);
}

void ListBox::PaintCell(QPainter& painter, int row, int column, const QRect& cell) {
    painter.save();
    // The cell's own origin and clip keep each handler and the text inside the cell.
    painter.translate(cell.topLeft());
    painter.setClipRect(QRect(0, 0, cell.width(), cell.height()));
    auto prepare = [this](Graphics& g) {
        g.SetTextFont(TextFont());
        g.SetTextSize(TextSize());
        g.SetBold(Bold());
        g.SetItalic(Italic());
        g.SetUnderline(Underline());
    };
    Graphics background(painter, cell.width(), cell.height());
    prepare(background);
    bool painted = false;
    Guard([&] { painted = Raise(OnCellBackgroundPaint, background, row, column); });
    const Row* r = RowAt(row);
    // A selected row is highlighted only if no background handler painted the cell.
    const bool highlighted = !painted && r != nullptr && r->selected;
    if (highlighted) painter.fillRect(QRect(0, 0, cell.width(), cell.height()), Viewport()->palette().highlight());
    if (r != nullptr) {
        Graphics g(painter, cell.width(), cell.height());
        prepare(g);
        g.SetForeColor(highlighted ? Viewport()->palette().highlightedText().color() : QColor(Qt::black));
        // Only the cell text's first line is drawn, cut at the first '\n' and then the first '\r'.
        const QString text = r->cells[column].section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('\r'), 0, 0);
        // Centres the text vertically: cell height 16, text height 12 and ascent 10 give a
        // baseline at 2 + 10 = 12.
        const int y = (cell.height() - g.TextHeight()) / 2 + g.TextAscent();
        const int width = g.StringWidth(text);
        int x = kTextInset;
        switch (ColumnAlignment(column)) {
        case Alignment::Center: x = std::max((cell.width() - width) / 2, 0); break;
        // Text wider than the cell falls back to the left inset: cell width 50 and text width 60
        // give max(-14, 4) = 4.
        case Alignment::Right: x = std::max(cell.width() - width - kTextInset, kTextInset); break;
        case Alignment::Default:
        case Alignment::Left: break;
        }
        bool drawn = false;
        Guard([&] { drawn = Raise(OnCellTextPaint, g, row, column, x, y); });
        // Drawn only if no text handler drew it, in the width left right of x less 2, never under
        // 1.
        if (!drawn) g.DrawString(text, x, y, std::max(cell.width() - x - 2, 1), true);
    }
    painter.restore();
}

void ListBox::PaintHeading(QPainter& painter) {
    const int width = InnerWidth();
    QLinearGradient shade(0, 0, 0, kHeadingHeight);
    shade.setColorAt(0, kHeadingTop);
    shade.setColorAt(1, kHeadingBottom);
    painter.fillRect(QRect(0, 0, width, kHeadingHeight - 1), shade);
    painter.fillRect(QRect(0, kHeadingHeight - 1, width, 1), kHeadingLine);
    const QFont font = ResolveFont(QStringLiteral("SmallSystem"), 0);
    const QFontMetrics metrics(font);
    painter.setFont(font);
    const std::vector<int> lefts = ColumnLefts();
    const int baseline = (kHeadingHeight - 1 - metrics.height()) / 2 + metrics.ascent();
    for (int c = 0; c < mColumnCount; ++c) {
        const int left = lefts[static_cast<size_t>(c)];
        const int right = lefts[static_cast<size_t>(c) + 1];
        if (c > 0) painter.fillRect(QRect(left - 1, 3, 1, kHeadingHeight - 7), kHeadingDivider);
        // A 100-pixel column gives 100 - 8 - 1 = 91 pixels of room for the elided heading; a
        // column with no room gets no text.
        const int room = right - left - 2 * kTextInset - 1;
        if (room <= 0) continue;
        const QString text = metrics.elidedText(mHeadings.value(c), Qt::ElideRight, room);
        const int textWidth = metrics.horizontalAdvance(text);
        int x = left + kTextInset + 1;
        if (ColumnAlignment(c) == Alignment::Center) x = left + (right - left - textWidth) / 2;
        if (ColumnAlignment(c) == Alignment::Right) x = right - kTextInset - 1 - textWidth;
        painter.setPen(kHeadingText);
        painter.drawText(QPoint(x, baseline), text);
    }
}

}  // namespace fw
