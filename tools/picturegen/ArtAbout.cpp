#include "Art.h"

namespace art {

namespace {

constexpr int kBannerWidth = 534;
constexpr int kBannerHeight = 303;

// Soft, overlapping bands of sheer colour along the bottom of the banner,
// the veil of the program's name. Kept pale so the buttons on it stay clear.
void DrawVeilBands(QPainter& p) {
    struct Band {
        double y0, y1, y2;
        QColor colour;
    };
    const Band bands[] = {
        {246, 222, 262, QColor(0xC9, 0xC3, 0xEE, 70)},
        {258, 238, 250, QColor(0xAF, 0xCB, 0xF2, 70)},
        {270, 250, 282, QColor(0xD8, 0xE4, 0xF8, 110)},
    };
    p.setPen(Qt::NoPen);
    for (const Band& band : bands) {
        QPainterPath path;
        path.moveTo(0, band.y0);
        path.cubicTo(150, band.y1, 360, band.y2 + 22, kBannerWidth, band.y1);
        path.lineTo(kBannerWidth, kBannerHeight);
        path.lineTo(0, kBannerHeight);
        path.closeSubpath();
        p.setBrush(band.colour);
        p.drawPath(path);
    }
}

}  // namespace

QImage AboutBanner() {
    QImage image = NewCanvas(kBannerWidth, kBannerHeight);
    image.fill(Qt::white);
    QPainter p(&image);
    Prepare(p);

    DrawVeilBands(p);

    // The application icon on the left, on a faint halo.
    const QRectF icon(22, 70, 116, 116);
    QRadialGradient halo(icon.center(), 76);
    halo.setColorAt(0, QColor(0xE6, 0xEC, 0xFA, 255));
    halo.setColorAt(1, QColor(0xE6, 0xEC, 0xFA, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(icon.center(), 76, 76);
    DrawAppIcon(p, icon);

    // The program's name and its line of purpose are the window's own text,
    // over the empty middle of the banner, where a screen reader finds them
    // and a translation reaches them.
    return image;
}

QImage MakerLogo() {
    QImage image = NewCanvas(152, 37);
    QPainter p(&image);
    Prepare(p);

    // The mark: a rounded tile with a leaf-cut "D".
    const QRectF tile(3, 3, 31, 31);
    p.setPen(Qt::NoPen);
    QLinearGradient fill(tile.topLeft(), tile.bottomRight());
    fill.setColorAt(0, QColor(0x1F, 0xB5, 0xA9));
    fill.setColorAt(1, QColor(0x23, 0x5F, 0xC8));
    p.setBrush(fill);
    p.drawRoundedRect(tile, 7, 7);

    QPainterPath letter;
    letter.moveTo(11.5, 9.5);
    letter.lineTo(18.5, 9.5);
    letter.cubicTo(26.5, 9.5, 28.5, 15, 28.5, 18.5);
    letter.cubicTo(28.5, 22, 26.5, 27.5, 18.5, 27.5);
    letter.lineTo(11.5, 27.5);
    letter.closeSubpath();
    QPainterPath counter;
    counter.moveTo(16, 14);
    counter.cubicTo(22, 13.5, 24, 16, 24, 18.5);
    counter.cubicTo(24, 21, 22, 23.5, 16, 23);
    counter.cubicTo(18, 20, 18, 17, 16, 14);
    counter.closeSubpath();
    p.setBrush(QColor(0xFF, 0xFF, 0xFF));
    p.drawPath(letter.subtracted(counter));

    p.setFont(UiFont(22, true));
    p.setPen(QColor(0x26, 0x2E, 0x3A));
    p.drawText(QPointF(42, 23), QStringLiteral("Dranul"));
    QFont small = UiFont(7.5, true);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 2.2);
    p.setFont(small);
    p.setPen(QColor(0x6E, 0x77, 0x84));
    p.drawText(QPointF(43.5, 33.5), QStringLiteral("SOFTWARE"));
    return image;
}

}  // namespace art
