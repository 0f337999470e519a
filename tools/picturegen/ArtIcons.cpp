/*
 * Draws the program's vector icons onto transparent canvases from NewCanvas, each painter set up
 * by Prepare. The app icon is laid out in a 64-unit grid. DrawAppIcon maps that grid onto any box,
 * then paints the nest's dark hollow, the folder, the veil and the nest bowl in that order, so
 * each layer covers the ones before it. DrawDisc and the kit helpers Vertical, SoftShadow and
 * CentredText give the badges, padlocks and preference icons a shared raised look. The nest's
 * twigs come from a Twigs generator created fresh in each DrawNest call with a fixed start, so
 * every run gives the same twigs.
 */
#include "Art.h"

#include <QtMath>

namespace art {

namespace {

// The folder that sits in the nest, in the icon's 64-unit grid.
void DrawFolder(QPainter& p) {
    const QRectF back(15, 12, 34, 26);
    QPainterPath backPath;
    backPath.addRoundedRect(back, 2.5, 2.5);
    backPath.addRoundedRect(QRectF(15, 9, 14, 6), 2, 2);
    p.setPen(QPen(QColor(0x23, 0x5C, 0xA8), 0.8));
    p.setBrush(Vertical(back, QColor(0x4A, 0x8F, 0xE0), QColor(0x2C, 0x6A, 0xBD)));
    // simplified() merges the tab and the back into one outline, so the pen draws no line where
    // the two rounded rectangles overlap.
    p.drawPath(backPath.simplified());

    // The front is one unit wider on each side than the back (14 to 50 against 15 to 49) and
    // starts at y 17, so the back's top edge and its tab stay visible above it.
    const QRectF front(14, 17, 36, 22);
    p.setBrush(Vertical(front, QColor(0x8C, 0xC4, 0xFA), QColor(0x4C, 0x95, 0xE8)));
    p.drawRoundedRect(front, 2.5, 2.5);
    p.setPen(QPen(QColor(255, 255, 255, 110), 0.8));
    // A thin light line just inside the front's top edge catches the light.
    p.drawLine(QPointF(15.5, 18.2), QPointF(48.5, 18.2));
}

// A sheer cloth thrown over the folder from the right: it covers the top
// corner, falls past the side and ends in a wavy hem inside the nest, while
// the folder's tab and left side still show.
void DrawVeil(QPainter& p) {
    QPainterPath veil;
    veil.moveTo(27, 7.5);
    veil.cubicTo(34, 6.5, 46, 7, 50, 11);
    veil.cubicTo(53, 15, 53, 24, 57.5, 34);
    veil.cubicTo(53, 32, 50, 36, 45, 34);
    veil.cubicTo(41, 32, 38, 36, 33, 34);
    veil.cubicTo(29, 32, 26, 35.5, 21, 34);
    veil.cubicTo(25, 28, 23, 21, 27, 15);
    veil.cubicTo(29, 12, 28, 9, 27, 7.5);
    veil.closeSubpath();

    // The gradient runs from the upper right (50, 7) toward the lower left (30, 35), and alpha
    // falls from 230 to 160, so more of the folder shows through toward the hem.
    QLinearGradient sheer(50, 7, 30, 35);
    sheer.setColorAt(0, QColor(0xF7, 0xF5, 0xFE, 230));
    sheer.setColorAt(0.5, QColor(0xE3, 0xDE, 0xF8, 185));
    sheer.setColorAt(1, QColor(0xCC, 0xC6, 0xEF, 160));
    p.setPen(QPen(QColor(0x80, 0x78, 0xC0, 200), 0.8));
    p.setBrush(sheer);
    p.drawPath(veil);

    // Folds falling from where the cloth rests on the folder's corner.
    p.save();
    // Clipping to the veil keeps the folds and the shine on the cloth. The surrounding save and
    // restore undo the clip and the pen afterwards.
    p.setClipPath(veil);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x8F, 0x86, 0xD0, 100), 1.2, Qt::SolidLine, Qt::RoundCap));
    // Each row is a start x and y and an end x and y. Both control points share x with their end
    // point, so every fold leaves its start and reaches its end heading straight down.
    const double folds[][4] = {{33, 9, 27, 34}, {40, 8.5, 38, 34}, {46, 10, 48, 34}, {50, 13, 54, 33}};
    for (const auto& f : folds) {
        QPainterPath fold;
        fold.moveTo(f[0], f[1]);
        fold.cubicTo(f[0], f[1] + 10, f[2], f[3] - 12, f[2], f[3]);
        p.drawPath(fold);
    }
    p.setPen(QPen(QColor(255, 255, 255, 210), 1.3, Qt::SolidLine, Qt::RoundCap));
    QPainterPath shine;
    shine.moveTo(29, 9);
    shine.cubicTo(36, 8, 45, 8.5, 48.5, 11.5);
    p.drawPath(shine);
    p.restore();
}

// A tiny fixed random sequence, so every build draws the same twigs.
class Twigs {
public:
    // One linear congruential step, with unsigned 32-bit wraparound. Bits 8 to 23 are divided by
    // 65535, so the result lies in 0 to 1 inclusive.
    double Next() {
        mState = mState * 1103515245u + 12345u;
        return double((mState >> 8) & 0xFFFF) / 65535.0;
    }
    // Linear map of Next: it gives low when Next returns 0 and high when Next returns 1.
    double Between(double low, double high) { return low + (high - low) * Next(); }

private:
    // Fixed starting state, so every new Twigs object replays the same sequence.
    quint32 mState = 20240611u;
};

// along is half the twig's length in its direction, so the twig is centred on at. With length 10
// and angle 0, along is (5, 0) and the twig runs from at minus 5 to at plus 5 in x. bend is built
// from the perpendicular of along, with each component scaled by its own random factor of up to a
// quarter. It becomes the quadratic control point, so that example twig bows by at most 1.25 units
// up or down. Each call takes three values from random.
void DrawTwig(QPainter& p, Twigs& random, const QPointF& at, double length, double angle, const QColor& colour) {
    const QPointF along(qCos(angle) * length / 2, qSin(angle) * length / 2);
    const QPointF bend(-along.y() * random.Between(-0.25, 0.25), along.x() * random.Between(-0.25, 0.25));
    QPainterPath twig;
    twig.moveTo(at - along);
    twig.quadTo(at + bend, at + along);
    p.setPen(QPen(colour, random.Between(0.9, 1.6), Qt::SolidLine, Qt::RoundCap));
    p.drawPath(twig);
}

// The bowl runs down from (4, 36) to the bottom at (32, 61), rises to (60, 36) and returns along a
// curve that sags to (32, 42.75) at its middle. Only the front of the nest is filled, below that
// curve.
void DrawNest(QPainter& p) {
    QPainterPath bowl;
    bowl.moveTo(4, 36);
    bowl.cubicTo(4, 52, 18, 61, 32, 61);
    bowl.cubicTo(46, 61, 60, 52, 60, 36);
    bowl.cubicTo(50, 45, 14, 45, 4, 36);
    bowl.closeSubpath();

    p.setPen(Qt::NoPen);
    p.setBrush(Vertical(bowl.boundingRect(), QColor(0x8E, 0x5B, 0x2A), QColor(0x4F, 0x2E, 0x10)));
    p.drawPath(bowl);

    const QColor palette[] = {QColor(0xD9, 0xA8, 0x6A), QColor(0xB0, 0x77, 0x3E), QColor(0x7C, 0x4B, 0x1E),
                              QColor(0xE8, 0xC2, 0x8A), QColor(0x5C, 0x35, 0x13)};
    // Every twig below takes values from this one sequence in turn. Adding, removing or reordering
    // any draw moves every later twig, including the ones on the rim.
    Twigs random;
    p.save();
    p.setClipPath(bowl);
    // The 90 twigs are scattered over the bowl's bounding box and the clip trims the parts outside
    // it. Angles stay within 0.6 radians of level. About three draws in ten (Next below 0.3) add a
    // further 0.9 radian tilt. Colours cycle through the palette in order.
    for (int i = 0; i < 90; ++i) {
        const QPointF at(random.Between(4, 60), random.Between(38, 61));
        const double angle = random.Between(-0.6, 0.6) + (random.Next() < 0.3 ? 0.9 : 0.0);
        DrawTwig(p, random, at, random.Between(7, 15), angle, palette[i % 5]);
    }
    // darker toward the bottom, lit along the top
    p.fillRect(QRectF(0, 36, 64, 26), Vertical(QRectF(0, 36, 64, 26), QColor(0, 0, 0, 0), QColor(40, 20, 0, 90)));
    // Dropping the clip here lets the rim and its twigs reach past the bowl's edge.
    p.restore();

    // The rim: a thick twisted band with twigs poking out of it.
    QPainterPath rim;
    // This is the bowl's upper curve traced the other way, so the band covers the seam between the
    // dark hollow and the filled front.
    rim.moveTo(4, 36);
    rim.cubicTo(14, 45, 50, 45, 60, 36);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x5E, 0x37, 0x14), 4.6, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(rim);
    // The lighter, narrower stroke sits half a unit higher, so the dark stroke shows mostly along
    // the rim's lower edge.
    p.setPen(QPen(QColor(0xB9, 0x84, 0x4A), 3.0, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(rim.translated(0, -0.5));
    // The 26 twigs sit at random fractions along the rim, jittered up to 1.2 units vertically.
    // angleAtPercent counts degrees counter-clockwise with y up, so it is negated and turned into
    // radians to match the y-down qCos and qSin in DrawTwig. Each twig is then turned by up to
    // 0.35 radians. The palette index (i * 3) % 5 visits the colours in the order 0, 3, 1, 4, 2.
    for (int i = 0; i < 26; ++i) {
        const double t = random.Between(0.0, 1.0);
        const QPointF at = rim.pointAtPercent(t) + QPointF(0, random.Between(-1.2, 1.0));
        const double slope = qDegreesToRadians(-rim.angleAtPercent(t));
        DrawTwig(p, random, at, random.Between(6, 11), slope + random.Between(-0.35, 0.35), palette[(i * 3) % 5]);
    }
}

QPainterPath Circle(const QPointF& centre, double radius) {
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

// A raised disc: soft shadow below, a rim line and a top-lit fill.
void DrawDisc(QPainter& p, const QPointF& centre, double radius, const QPointF& shadow, int shadowStrength,
              const QColor& rim, const QColor& top, const QColor& bottom) {
    // The shadow goes first so the disc covers all of it except the offset edge.
    const QPainterPath disc = Circle(centre, radius);
    SoftShadow(p, disc, shadow, shadowStrength);
    // An invalid rim colour, such as a default QColor(), turns the outline off.
    p.setPen(rim.isValid() ? QPen(rim, 1.0) : QPen(Qt::NoPen));
    p.setBrush(Vertical(disc.boundingRect(), top, bottom));
    p.drawPath(disc);
}

}  // namespace

// save and restore keep the caller's transform. x and y scale separately, so a box that is not
// square stretches the icon. The About banner's 116-unit box gives a scale of 1.8125.
void DrawAppIcon(QPainter& p, const QRectF& box) {
    p.save();
    p.translate(box.topLeft());
    p.scale(box.width() / 64.0, box.height() / 64.0);
    // Dark inside of the nest, behind the folder.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4E, 0x2E, 0x12));
    // This dark ellipse spans y 30 to 42, behind the folder's lower edge. The bowl drawn last
    // covers its lower part, leaving it as the nest's hollow.
    p.drawEllipse(QRectF(5, 30, 54, 12));
    DrawFolder(p);
    DrawVeil(p);
    DrawNest(p);
    p.restore();
}

// size is in logical pixels; the canvas holds size times Scale() real pixels.
QImage AppIcon(int size) {
    QImage image = NewCanvas(size, size);
    QPainter p(&image);
    Prepare(p);
    DrawAppIcon(p, QRectF(0, 0, size, size));
    return image;
}

QImage PadLock(bool open) {
    QImage image = NewCanvas(64, 64);
    QPainter p(&image);
    Prepare(p);

    // Both padlocks stand on the same disc, so they can share one mask.
    const QPointF centre(32, 31.5);
    DrawDisc(p, centre, 29.5, QPointF(0, 1.2), 60, QColor(0x8E, 0x9A, 0xAA), QColor(0xF1, 0xF4, 0xF8),
             QColor(0xBE, 0xC8, 0xD5));
    // A light ring 1.5 units inside the disc's edge gives it a bevel.
    p.setPen(QPen(QColor(255, 255, 255, 150), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 28, 28);

    // Shackle: a steel U; open, it is lifted with its right leg out of the body.
    const double lift = open ? 7 : 0;
    // The arc's box is centred at y 22 - lift with radius 8, so it begins exactly where the left
    // leg ends. It sweeps clockwise over the top to (40, 22 - lift). Closed, both legs reach y 33,
    // inside the body that starts at 31. Open, lift is 7, and the right leg stops at y 17, far
    // above the body.
    QPainterPath shackle;
    shackle.moveTo(24, 33);
    shackle.lineTo(24, 22 - lift);
    shackle.arcTo(QRectF(24, 14 - lift, 16, 16), 180, -180);
    shackle.lineTo(40, open ? 24 - lift : 33);
    // The dark 5.6-wide stroke under the 3.6-wide steel stroke leaves a one-unit dark edge on each
    // side. Flat caps end the legs square, and the body drawn later hides their lower ends.
    p.setPen(QPen(QColor(0x55, 0x5D, 0x68), 5.6, Qt::SolidLine, Qt::FlatCap));
    p.drawPath(shackle);
    QLinearGradient steel(22, 0, 42, 0);
    steel.setColorAt(0, QColor(0xA3, 0xAB, 0xB5));
    steel.setColorAt(0.35, QColor(0xF2, 0xF4, 0xF6));
    steel.setColorAt(1, QColor(0x8A, 0x93, 0x9E));
    p.setPen(QPen(QBrush(steel), 3.6, Qt::SolidLine, Qt::FlatCap));
    p.drawPath(shackle);
    if (open) {
        // the free end of the leg, rounded off
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x55, 0x5D, 0x68));
        // The ellipse's half-width of 2.8 equals half the dark stroke's width, so it rounds off
        // the flat cap at the free end.
        p.drawEllipse(QPointF(40, 24 - lift), 2.8, 1.3);
    }

    // Brass body with a keyhole.
    const QRectF body(17, 31, 30, 22);
    QPainterPath bodyPath;
    bodyPath.addRoundedRect(body, 4, 4);
    SoftShadow(p, bodyPath, QPointF(0, 1), 50);
    p.setPen(QPen(QColor(0x8C, 0x5E, 0x0C), 1.0));
    p.setBrush(Vertical(body, QColor(0xF7, 0xD0, 0x6A), QColor(0xC9, 0x8B, 0x14)));
    // Insetting by half the pen width keeps the one-unit outline inside the body rectangle.
    p.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), 3.5, 3.5);
    p.setPen(QPen(QColor(255, 246, 210, 170), 1.0));
    p.drawLine(QPointF(20, 32.8), QPointF(44, 32.8));

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4A, 0x30, 0x05));
    // The keyhole is a circle of radius 2.8 at (32, 40) and a trapezoid that widens from y 41 down
    // to 47.5. Both use the same dark brush and overlap.
    p.drawEllipse(QPointF(32, 40), 2.8, 2.8);
    QPainterPath slot;
    slot.moveTo(30.6, 41);
    slot.lineTo(33.4, 41);
    slot.lineTo(34.2, 47.5);
    slot.lineTo(29.8, 47.5);
    slot.closeSubpath();
    p.drawPath(slot);
    return image;
}

QImage QuestionMarkBadge() {
    QImage image = NewCanvas(128, 128);
    QPainter p(&image);
    Prepare(p);
    // The badge fills only the lower right of the 128 canvas, from x 63 to 125 and y 62 to 124.
    // The rest stays transparent.
    const QPointF centre(94, 93);
    DrawDisc(p, centre, 31, QPointF(0, 2), 70, QColor(), QColor(0xFD, 0xFD, 0xFD), QColor(0xFD, 0xFD, 0xFD));
    // The orange disc sits inside the white one and leaves a white ring 3.5 units wide. With zero
    // offset and zero strength, its own shadow adds nothing.
    DrawDisc(p, centre, 27.5, QPointF(), 0, QColor(), QColor(0xF8, 0xB1, 0x3C), QColor(0xD9, 0x6A, 0x00));
    // gloss on the upper half
    p.setBrush(Vertical(QRectF(72, 67, 44, 24), QColor(255, 255, 255, 110), QColor(255, 255, 255, 0)));
    p.drawEllipse(QRectF(73, 68, 42, 24));

    p.setFont(UiFont(42, true));
    p.setPen(QColor(0x8A, 0x3C, 0x00, 140));
    // Text is drawn up from its baseline, so the baselines sit below the disc centre. The dark
    // copy goes 1.5 units lower first, as a drop shadow under the white mark.
    CentredText(p, QStringLiteral("?"), centre.x(), centre.y() + 16);
    p.setPen(QColor(0xFF, 0xFF, 0xFF));
    CentredText(p, QStringLiteral("?"), centre.x(), centre.y() + 14.5);
    return image;
}

QImage GeneralPreferencesIcon() {
    QImage image = NewCanvas(32, 32);
    QPainter p(&image);
    Prepare(p);
    const QPointF c(16, 15.5);
    constexpr int teeth = 8;
    QPainterPath gear;
    // The outline has 32 points, 11.25 degrees apart, that alternate between inner radius 11 and
    // outer radius 14.5 in pairs. The first point is at -95.625 degrees, just left of straight up
    // in y-down coordinates, and the first tip point is at -84.375 degrees.
    for (int i = 0; i < teeth * 4; ++i) {
        // four points per tooth: rising flank, tip, tip, falling flank
        const double step = 2 * M_PI / (teeth * 4);
        const double angle = i * step - M_PI / 2 - step / 2;
        const double radius = (i % 4 == 1 || i % 4 == 2) ? 14.5 : 11.0;
        const QPointF point(c.x() + radius * qCos(angle), c.y() + radius * qSin(angle));
        if (i == 0) gear.moveTo(point);
        else gear.lineTo(point);
    }
    gear.closeSubpath();
    // Subtracting the hub leaves a hole, so the shadow and the background show through the centre.
    gear = gear.subtracted(Circle(c, 4.2));

    SoftShadow(p, gear, QPointF(0, 0.8), 60);
    p.setPen(QPen(QColor(0x45, 0x4C, 0x55), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Vertical(gear.boundingRect(), QColor(0xC5, 0xCB, 0xD2), QColor(0x6C, 0x75, 0x80)));
    p.drawPath(gear);
    // a raised ring around the hub
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 120), 1.2));
    p.drawEllipse(c, 7.6, 7.6);
    p.setPen(QPen(QColor(0x3C, 0x43, 0x4C, 140), 1.0));
    // The dark ring just outside the light one completes the raised edge around the hub.
    p.drawEllipse(c, 8.8, 8.8);
    return image;
}

QImage UpdatesPreferencesIcon() {
    QImage image = NewCanvas(32, 32);
    QPainter p(&image);
    Prepare(p);
    const QPointF c(16, 15.5);
    DrawDisc(p, c, 14.5, QPointF(0, 0.8), 60, QColor(0x1A, 0x55, 0xA8), QColor(0x6F, 0xB3, 0xF8),
             QColor(0x1F, 0x66, 0xC9));

    // Two arrows chasing each other round the disc.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF), 2.4, Qt::SolidLine, Qt::FlatCap));
    const QRectF ring(c.x() - 8, c.y() - 8, 16, 16);
    // drawArc takes sixteenths of a degree. The arcs cover 95 to 230 degrees and 275 to 410 (50)
    // degrees, with two 45-degree gaps between them.
    p.drawArc(ring, 95 * 16, 135 * 16);
    p.drawArc(ring, 275 * 16, 135 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xFF, 0xFF));
    // Each arc runs counter-clockwise; its head points along the way it runs.
    auto head = [&](double degrees) {
        const double a = qDegreesToRadians(degrees);
        // Qt's arc angles count counter-clockwise with y up, so the sine is subtracted to find the
        // arc's end on screen. along is the counter-clockwise tangent there and out points away
        // from the centre. The triangle's tip lies 4.2 units ahead, and its base lies 4 units
        // either side of the ring, 0.8 units back.
        const QPointF end(c.x() + 8 * qCos(a), c.y() - 8 * qSin(a));
        const QPointF along(-qSin(a), -qCos(a));
        const QPointF out(qCos(a), -qSin(a));
        QPolygonF arrow;
        arrow << end + along * 4.2 << end + out * 4.0 - along * 0.8 << end - out * 4.0 - along * 0.8;
        p.drawPolygon(arrow);
    };
    head(230);
    head(50);
    return image;
}

QImage UpdateIcon(int frame) {
    QImage image = NewCanvas(70, 70);
    QPainter p(&image);
    Prepare(p);
    // Only frame 2 is lit; every other value gives the plain look.
    const bool lit = frame == 2;
    const QPointF c(35, 34);
    if (lit) {
        QRadialGradient glow(c, 35);
        // Positions below the first stop take its colour. The solid glow reaches 0.78 × 35 = 27.3,
        // just under the disc's radius of 28, so only the fade from 28 to 35 shows beyond the
        // disc.
        glow.setColorAt(0.78, QColor(0x4C, 0x9B, 0xF5, 120));
        glow.setColorAt(1.0, QColor(0x4C, 0x9B, 0xF5, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(c, 35, 35);
    }
    DrawDisc(p, c, 28, QPointF(0, 1.5), 70, QColor(0x16, 0x4E, 0xA0),
             lit ? QColor(0x8C, 0xC6, 0xFF) : QColor(0x62, 0xA8, 0xF4),
             lit ? QColor(0x2F, 0x7C, 0xE2) : QColor(0x1A, 0x5C, 0xC0));
    p.setPen(Qt::NoPen);
    p.setBrush(Vertical(QRectF(15, 8, 40, 26), QColor(255, 255, 255, 120), QColor(255, 255, 255, 0)));
    p.drawEllipse(QRectF(15, 8, 40, 26));

    // A download arrow over a tray; in the lit frame it has dropped further in.
    const double drop = lit ? 3 : 0;
    QPolygonF arrow;
    // The shaft spans x 30 to 40 from y 17 to 31, and the head spans x 23 to 47 down to its tip at
    // y 43. drop moves all of it down 3 units in the lit frame.
    arrow << QPointF(30, 17 + drop) << QPointF(40, 17 + drop) << QPointF(40, 31 + drop)
          << QPointF(47, 31 + drop) << QPointF(35, 43 + drop) << QPointF(23, 31 + drop)
          << QPointF(30, 31 + drop);
    p.setBrush(QColor(0x0E, 0x3E, 0x86, 90));
    // A translucent dark copy 1.2 units lower gives the white arrow its shadow.
    p.drawPolygon(arrow.translated(0, 1.2));
    p.setBrush(QColor(0xFF, 0xFF, 0xFF));
    p.drawPolygon(arrow);
    p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPolygonF tray;
    // An open U from y 42 to 48. The arrow's tip at 43, or 46 when lit, dips into it.
    tray << QPointF(20, 42) << QPointF(20, 48) << QPointF(50, 48) << QPointF(50, 42);
    p.drawPolyline(tray);
    return image;
}

QImage GenericFolderIcon() {
    QImage image = NewCanvas(128, 128);
    QPainter p(&image);
    Prepare(p);

    // The back with its tab, then the front leaning out of it a little.
    const QRectF back(10, 26, 108, 80);
    QPainterPath backPath;
    backPath.addRoundedRect(back, 6, 6);
    backPath.addRoundedRect(QRectF(10, 17, 42, 18), 5, 5);
    // The tab is merged into the back before the shadow and the stroke, so neither traces the
    // overlap.
    backPath = backPath.simplified();
    SoftShadow(p, backPath, QPointF(0, 1.5), 45);
    p.setPen(QPen(QColor(0x23, 0x5C, 0xA8), 1.2));
    p.setBrush(Vertical(backPath.boundingRect(), QColor(0x4A, 0x8F, 0xE0), QColor(0x2C, 0x6A, 0xBD)));
    p.drawPath(backPath);

    // A sheet of paper peeking out between back and front.
    p.setPen(QPen(QColor(0xB8, 0xC2, 0xCE), 1.0));
    // The gradient covers only y 30 to 60. The lower part of the 40-unit sheet takes the end
    // colour.
    p.setBrush(Vertical(QRectF(18, 30, 92, 30), QColor(0xFF, 0xFF, 0xFF), QColor(0xE6, 0xEB, 0xF1)));
    p.drawRoundedRect(QRectF(18, 31, 92, 40), 3, 3);

    QPainterPath front;
    // The front extends 4 units past the back on each side and 6 units below it.
    front.addRoundedRect(QRectF(6, 42, 116, 70), 6, 6);
    // The upward offset casts the shadow onto the sheet and the back just above the front's top
    // edge.
    SoftShadow(p, front, QPointF(0, -1), 30);
    p.setPen(QPen(QColor(0x2A, 0x67, 0xB8), 1.2));
    p.setBrush(Vertical(front.boundingRect(), QColor(0x8C, 0xC4, 0xFA), QColor(0x4C, 0x95, 0xE8)));
    p.drawPath(front);
    p.setPen(QPen(QColor(255, 255, 255, 130), 1.4));
    p.drawLine(QPointF(11, 44.5), QPointF(117, 44.5));
    return image;
}

QImage GenericDocumentIcon() {
    QImage image = NewCanvas(128, 128);
    QPainter p(&image);
    Prepare(p);

    // A blank page with its top right corner folded down.
    constexpr double left = 24, top = 8, right = 104, bottom = 120, fold = 24;
    QPainterPath page;
    // The top right corner is cut on a diagonal from (80, 8) to (104, 32). The other three corners
    // are rounded with quadratic curves of radius 4.
    page.moveTo(left + 4, top);
    page.lineTo(right - fold, top);
    page.lineTo(right, top + fold);
    page.lineTo(right, bottom - 4);
    page.quadTo(right, bottom, right - 4, bottom);
    page.lineTo(left + 4, bottom);
    page.quadTo(left, bottom, left, bottom - 4);
    page.lineTo(left, top + 4);
    page.quadTo(left, top, left + 4, top);
    page.closeSubpath();
    SoftShadow(p, page, QPointF(0, 1.5), 45);
    p.setPen(QPen(QColor(0x8E, 0x98, 0xA4), 1.2));
    p.setBrush(Vertical(page.boundingRect(), QColor(0xFF, 0xFF, 0xFF), QColor(0xE9, 0xED, 0xF2)));
    p.drawPath(page);

    QPainterPath corner;
    // The flap runs down the fold's left edge, rounds into its bottom edge, and closes back along
    // the cut diagonal.
    corner.moveTo(right - fold, top);
    corner.lineTo(right - fold, top + fold - 4);
    corner.quadTo(right - fold, top + fold, right - fold + 4, top + fold);
    corner.lineTo(right, top + fold);
    corner.closeSubpath();
    SoftShadow(p, corner, QPointF(-1, 1), 35);
    // The gradient runs from the flap's inner corner (80, 32) toward the middle of the cut at (92,
    // 20).
    QLinearGradient paper(right - fold, top + fold, right - fold / 2, top + fold / 2);
    paper.setColorAt(0, QColor(0xF4, 0xF6, 0xF9));
    paper.setColorAt(1, QColor(0xD2, 0xD8, 0xE0));
    p.setPen(QPen(QColor(0x8E, 0x98, 0xA4), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(paper);
    p.drawPath(corner);
    return image;
}

}  // namespace art
