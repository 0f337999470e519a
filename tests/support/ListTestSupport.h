#pragma once

#include "support/UiTestSupport.h"
#include "support/TestEnvironment.h"

#include <QColor>
#include <QDir>
#include <QImage>

// A document window for one list at a time.
class ListForm : public fw::Window {
public:
    ListForm() : Window(Kind::Document) {
        SetTitle("Items");
        SetBounds(80, 80, 460, 300);
    }
};

// Pixels are read from the list's viewport, whose coordinates are the list's own.
inline QColor PixelAt(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }

inline bool Near(const QColor& a, const QColor& b, int tolerance = 1) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Keeps a look at a list for a person to check (see testsupport::ShotPath).
inline void SaveShot(const QImage& image, const QString& name) {
    if (const QString path = testsupport::ShotPath(name); !path.isEmpty()) image.save(path);
}
