/*
 * Shared drawing kit used by every picture. SetScale sets one global factor that NewCanvas
 * multiplies into each canvas. The device pixel ratio then keeps painting in logical units, so the
 * scale must be set before any canvas is made. The other helpers supply the shared gradient, font,
 * soft shadow and centred text.
 */
#include "Art.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainterPathStroker>

namespace art {

namespace {
int gScale = 1;
}  // namespace

// Zero or negative scales clamp to 1.
void SetScale(int scale) { gScale = scale < 1 ? 1 : scale; }

int Scale() { return gScale; }

QImage NewCanvas(int width, int height) {
    // At scale 2, a 64 × 64 canvas holds 128 × 128 pixels, while painter coordinates still run
    // from 0 to 64.
    QImage image(width * gScale, height * gScale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(gScale);
    image.fill(Qt::transparent);
    return image;
}

void Prepare(QPainter& painter) {
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
}

QLinearGradient Vertical(const QRectF& box, const QColor& top, const QColor& bottom) {
    QLinearGradient gradient(box.topLeft(), box.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

QFont UiFont(double pixelSize, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Noto Sans"), QStringLiteral("sans-serif")});
    // Rounds to the nearest whole pixel size, so 7.5 becomes 8 and 12.5 becomes 13.
    font.setPixelSize(static_cast<int>(pixelSize + 0.5));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void SoftShadow(QPainter& painter, const QPainterPath& shape, const QPointF& offset, int strength) {
    painter.save();
    painter.setPen(Qt::NoPen);
    const QPainterPath moved = shape.translated(offset);
    // Three strokes widen the shape by 1.8, 1.2 and 0.6 units on each side. The widest and
    // faintest goes first. Integer division sets the alphas, so strength 60 gives 15, 20 and 30
    // before the solid core of 60.
    for (int i = 3; i >= 1; --i) {
        QPainterPathStroker stroker;
        stroker.setWidth(i * 1.2);
        stroker.setJoinStyle(Qt::RoundJoin);
        painter.setBrush(QColor(0, 0, 0, strength / (i + 1)));
        painter.drawPath(stroker.createStroke(moved).united(moved));
    }
    painter.setBrush(QColor(0, 0, 0, strength));
    painter.drawPath(moved);
    painter.restore();
}

void CentredText(QPainter& painter, const QString& text, double centreX, double baseline) {
    const QFontMetricsF metrics(painter.font());
    // The text is centred on its advance width, not on its ink bounds.
    painter.drawText(QPointF(centreX - metrics.horizontalAdvance(text) / 2.0, baseline), text);
}

}  // namespace art
