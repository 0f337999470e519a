#include "Art.h"

#include <QFontMetricsF>
#include <QRadialGradient>

#include <cmath>

namespace art {

namespace {

constexpr int kSwitchWidth = 93;
constexpr int kSwitchHeight = 28;

QPainterPath SwitchShape() {
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, kSwitchWidth, kSwitchHeight), kSwitchHeight / 2.0, kSwitchHeight / 2.0);
    return path;
}

// The track slides with the knob: the blue "ON" half leads it from the left,
// the grey "OFF" half trails it on the right, as on a real slide switch.
void SwitchTrack(QPainter& p, double knobX, bool pressed) {
    const QRectF box(0, 0, kSwitchWidth, kSwitchHeight);
    const double knobCentre = knobX + 13;
    const double darken = pressed ? 0.88 : 1.0;
    auto shade = [darken](int r, int g, int b) {
        return QColor(int(r * darken), int(g * darken), int(b * darken));
    };

    p.fillRect(QRectF(knobCentre, 0, kSwitchWidth, kSwitchHeight),
               Vertical(box, shade(0xC4, 0xC8, 0xCE), shade(0xF3, 0xF4, 0xF6)));
    p.fillRect(QRectF(knobCentre - kSwitchWidth, 0, kSwitchWidth, kSwitchHeight),
               Vertical(box, shade(0x1C, 0x5F, 0xC4), shade(0x58, 0x9E, 0xF0)));

    p.setFont(UiFont(12.5, true));
    const double baseline = 18.5;
    // "ON" sits in the middle of the blue part when the switch is fully on.
    const double onCentre = knobX - 31.5;
    p.setPen(QColor(0, 40, 110, 120));
    CentredText(p, QStringLiteral("ON"), onCentre, baseline - 1);
    p.setPen(QColor(0xFF, 0xFF, 0xFF));
    CentredText(p, QStringLiteral("ON"), onCentre, baseline);

    const double offCentre = knobX + 26 + 32.5;
    p.setPen(QColor(0xFF, 0xFF, 0xFF, 200));
    CentredText(p, QStringLiteral("OFF"), offCentre, baseline + 1);
    p.setPen(shade(0x6E, 0x73, 0x7A));
    CentredText(p, QStringLiteral("OFF"), offCentre, baseline);

    // Inner shadow along the top edge makes the track look sunk.
    QLinearGradient inner(0, 0, 0, 9);
    inner.setColorAt(0, QColor(0, 0, 0, 70));
    inner.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(0, 0, kSwitchWidth, 9), inner);
}

void SwitchKnob(QPainter& p, double knobX, bool pressed) {
    const QRectF knob(knobX + 0.5, 1.0, 26, 26);
    QPainterPath knobPath;
    knobPath.addEllipse(knob);
    SoftShadow(p, knobPath, QPointF(0, 1), 45);

    p.setPen(QPen(QColor(0x86, 0x8B, 0x92), 1.0));
    p.setBrush(pressed ? Vertical(knob, QColor(0xDD, 0xDF, 0xE2), QColor(0xC2, 0xC5, 0xCA))
                       : Vertical(knob, QColor(0xFD, 0xFD, 0xFD), QColor(0xDC, 0xDE, 0xE1)));
    p.drawEllipse(knob.adjusted(0.5, 0.5, -0.5, -0.5));

    // A soft highlight on the upper half of the knob.
    const QRectF gloss = knob.adjusted(4, 2.5, -4, -13);
    QLinearGradient shine = Vertical(gloss, QColor(255, 255, 255, pressed ? 70 : 170), QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawEllipse(gloss);
}

}  // namespace

QImage Switch(double knob, bool pressed) {
    QImage image = NewCanvas(kSwitchWidth, kSwitchHeight);
    QPainter p(&image);
    Prepare(p);
    const QPainterPath shape = SwitchShape();
    const double knobX = 1.0 + knob * (kSwitchWidth - 28.0);

    p.setClipPath(shape);
    SwitchTrack(p, knobX, pressed);
    SwitchKnob(p, knobX, pressed);
    p.setClipping(false);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x7A, 0x80, 0x88), 1.0));
    p.drawRoundedRect(QRectF(0.5, 0.5, kSwitchWidth - 1, kSwitchHeight - 1), 13.5, 13.5);
    return image;
}

QImage Reveal(RevealLook look) {
    constexpr int size = 20;
    QImage image = NewCanvas(size, size);
    QPainter p(&image);
    Prepare(p);
    const QRectF circle(1, 0.5, 18, 18);
    QPainterPath shape;
    shape.addEllipse(circle);

    // The shadow is part of the shape every look shares.
    SoftShadow(p, shape, QPointF(0, 1), 50);

    struct Colours {
        QColor rim, top, bottom, glyph;
    };
    const Colours colours = [look]() -> Colours {
        switch (look) {
            case RevealLook::Rollover:
                return {QColor(0x3C, 0x7B, 0xD6), QColor(0xFF, 0xFF, 0xFF), QColor(0xD3, 0xE3, 0xF8), QColor(0x1F, 0x5F, 0xC0)};
            case RevealLook::Pressed:
                return {QColor(0x5A, 0x60, 0x68), QColor(0xA9, 0xAE, 0xB5), QColor(0xC8, 0xCC, 0xD2), QColor(0x22, 0x26, 0x2C)};
            case RevealLook::Selected:
                return {QColor(0xE8, 0xF0, 0xFC), QColor(0xFE, 0xFE, 0xFE), QColor(0xE4, 0xEC, 0xF8), QColor(0x2A, 0x62, 0xC4)};
            case RevealLook::Normal: break;
        }
        return {QColor(0x86, 0x8C, 0x94), QColor(0xFB, 0xFB, 0xFC), QColor(0xD6, 0xD9, 0xDE), QColor(0x45, 0x4B, 0x54)};
    }();
    const QColor& rim = colours.rim;
    const QColor& top = colours.top;
    const QColor& bottom = colours.bottom;
    const QColor& glyph = colours.glyph;
    p.setPen(QPen(rim, 1.0));
    p.setBrush(Vertical(circle, top, bottom));
    p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));

    // Magnifying glass: lens up and to the left, handle to the lower right.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(glyph, 1.7));
    p.drawEllipse(QPointF(8.6, 8.1), 3.6, 3.6);
    p.setPen(QPen(glyph, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11.4, 10.9), QPointF(14.0, 13.5));
    return image;
}

QImage ListButton(bool add) {
    constexpr int width = 23;
    constexpr int height = 20;
    QImage image = NewCanvas(width, height);
    QPainter p(&image);
    const QRectF box(0, 0, width, height);
    p.fillRect(box, Vertical(box, QColor(0xFF, 0xFF, 0xFF), QColor(0xE4, 0xE6, 0xE9)));
    // Square corners and a one-pixel frame: the two buttons stand edge to
    // edge and share the border column where they meet. Filled, not stroked,
    // so the frame covers whole pixels at any scale.
    const QColor frame(0x9C, 0xA1, 0xA8);
    p.fillRect(QRect(0, 0, width, 1), frame);
    p.fillRect(QRect(0, height - 1, width, 1), frame);
    p.fillRect(QRect(0, 0, 1, height), frame);
    p.fillRect(QRect(width - 1, 0, 1, height), frame);
    p.fillRect(QRect(1, 1, width - 2, 1), QColor(0xFF, 0xFF, 0xFF));

    // An eight-pixel plus of two-pixel strokes, both centred on (11, 10), so
    // the strokes land on whole pixels and stay sharp.
    const QColor glyph(0x3F, 0x45, 0x4D);
    p.fillRect(QRect(7, 9, 8, 2), glyph);
    if (add) p.fillRect(QRect(10, 6, 2, 8), glyph);
    return image;
}

QImage CancelButton() {
    constexpr int size = 16;
    QImage image = NewCanvas(size, size);
    QPainter p(&image);
    Prepare(p);
    const QRectF circle(1, 1, 14, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(Vertical(circle, QColor(0xA2, 0xA6, 0xAC), QColor(0x76, 0x7B, 0x82)));
    p.drawEllipse(circle);
    p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF), 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.4, 5.4), QPointF(10.6, 10.6));
    p.drawLine(QPointF(10.6, 5.4), QPointF(5.4, 10.6));
    return image;
}

}  // namespace art

namespace art {

QImage PoofStrip() {
    constexpr int kFrame = 128;
    constexpr int kFrames = 5;
    QImage strip = NewCanvas(kFrame, kFrame * kFrames);
    QPainter p(&strip);
    // A puff of cloud that swells, breaks into smaller puffs and fades. Each
    // frame is drawn whole on its own and then faded, so overlapping puffs
    // show no seams.
    for (int i = 0; i < kFrames; ++i) {
        const double t = i / double(kFrames - 1);
        QImage frame = NewCanvas(kFrame, kFrame);
        QPainter f(&frame);
        Prepare(f);
        f.setPen(Qt::NoPen);
        const QPointF centre(kFrame / 2.0, kFrame / 2.0 + 4);
        const double spread = 14 + 34 * t;
        const double size = 24 - 10 * t * t;
        auto puff = [&](const QPointF& at, double radius) {
            QRadialGradient shade(at + QPointF(-radius * 0.3, -radius * 0.4), radius * 1.35);
            shade.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
            shade.setColorAt(0.5, QColor(0xEC, 0xEE, 0xF1));
            shade.setColorAt(1, QColor(0xAE, 0xB3, 0xBB));
            f.setBrush(shade);
            f.drawEllipse(at, radius, radius);
        };
        // The heart of the cloud first, while it holds together.
        if (i < 3) puff(centre, size * (1.15 - 0.3 * i));
        constexpr int kPuffs = 8;
        for (int k = 0; k < kPuffs; ++k) {
            // Every other puff sits a little further out, so the rim is ragged.
            const double angle = (k + 0.3 * i) * 2 * M_PI / kPuffs;
            const double reach = spread * (k % 2 == 0 ? 1.0 : 0.78);
            const QPointF at = centre + QPointF(std::cos(angle) * reach, std::sin(angle) * reach * 0.8);
            puff(at, size * (k % 2 == 0 ? 0.72 : 0.6));
        }
        f.end();
        p.setOpacity(1.0 - 0.72 * t);
        p.drawImage(0, i * kFrame, frame);
    }
    return strip;
}

}  // namespace art
