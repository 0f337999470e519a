#pragma once

// The drawings of every picture the program ships. Each returns an ARGB
// image whose alpha is the picture's shape; main.cpp splits that into the
// colour file and the mask file the program loads.

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>

namespace art {

// --- shared helpers (ArtKit.cpp) ---

// Every drawing is made in the sizes the program lays out and drawn at a
// scale: 1 for ordinary screens, 2 for the pictures' doubles, which hold twice
// the pixels each way for screens of a device pixel ratio of 2.
void SetScale(int scale);
int Scale();
// A clear canvas of width x height at the scale; a painter on it counts in
// the unscaled sizes.
QImage NewCanvas(int width, int height);
// A painter with antialiasing for shapes, text and scaled pictures.
void Prepare(QPainter& painter);
QLinearGradient Vertical(const QRectF& box, const QColor& top, const QColor& bottom);
QFont UiFont(double pixelSize, bool bold);
// A soft shadow of a shape, stacked from a few widened, faint copies.
void SoftShadow(QPainter& painter, const QPainterPath& shape, const QPointF& offset, int strength);
// Text centred on a point horizontally, with its baseline at y.
void CentredText(QPainter& painter, const QString& text, double centreX, double baseline);

// --- controls (ArtControls.cpp) ---

// knob: 0 = off (knob at the left), 1 = on (knob at the right).
QImage Switch(double knob, bool pressed);
enum class RevealLook { Normal, Pressed, Rollover, Selected };
QImage Reveal(RevealLook look);
// The add or remove button face, opaque.
QImage ListButton(bool add);
QImage CancelButton();
// The poof that ends a drag out of the window: five 128-pixel frames of a
// cloud puff, stacked from top to bottom.
QImage PoofStrip();

// --- icons (ArtIcons.cpp) ---

// The application icon drawn into any square box.
void DrawAppIcon(QPainter& painter, const QRectF& box);
QImage AppIcon(int size);
QImage PadLock(bool open);
QImage QuestionMarkBadge();
QImage GeneralPreferencesIcon();
QImage UpdatesPreferencesIcon();
// frame 1 or 2 of the blinking update icon
QImage UpdateIcon(int frame);
// Stand-ins for the desktop's folder and blank-file icons where its icon theme has none.
QImage GenericFolderIcon();
QImage GenericDocumentIcon();

// --- About window (ArtAbout.cpp) ---

QImage AboutBanner();
QImage MakerLogo();

}  // namespace art
