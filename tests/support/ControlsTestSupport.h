#pragma once

#include "framework/core/Application.h"
#include "framework/core/Picture.h"
#include "framework/ui/Control.h"
#include "support/UiTestSupport.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdlib>
#include <exception>
#include <vector>

namespace controlstest {

// Collects what event handlers throw instead of letting it reach the default handler.
class CollectedErrors {
public:
    CollectedErrors() {
        fw::Application::SetUnhandledExceptionHandler([this](std::exception_ptr e) { errors.push_back(e); });
    }
    ~CollectedErrors() { fw::Application::SetUnhandledExceptionHandler({}); }
    CollectedErrors(const CollectedErrors&) = delete;
    CollectedErrors& operator=(const CollectedErrors&) = delete;
    std::vector<std::exception_ptr> errors;
};

// Keeps a look at a control for a person to check (see testsupport::ShotPath).
inline void SaveShot(const QImage& image, const QString& name) {
    if (const QString path = testsupport::ShotPath(name + QStringLiteral(".png")); !path.isEmpty()) image.save(path);
}

inline int Grey(QRgb pixel) { return (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3; }

}  // namespace controlstest

namespace controlstest {

// The control as it shows in its window, the window's backdrop included.
inline QImage GrabControl(const fw::Control& control) {
    QWidget* widget = control.Widget();
    return widget->parentWidget()->grab(widget->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
}

// A picture drawn through its mask over a plain backdrop, as a canvas shows it.
inline QImage Composite(const fw::PicturePtr& picture, QColor backdrop, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(backdrop);
    QPainter painter(&image);
    painter.drawImage(0, 0, picture->ToImage());
    return image;
}

// How many pixels differ by more than the tolerance in any channel.
inline int DifferentPixels(const QImage& a, const QImage& b, int tolerance = 2) {
    if (a.size() != b.size()) return a.width() * a.height() + 1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance)
                ++count;
        }
    }
    return count;
}

}  // namespace controlstest
