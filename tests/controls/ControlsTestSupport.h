#pragma once

#include "framework/core/Application.h"
#include "framework/ui/UiTestSupport.h"

#include <QDir>
#include <QImage>
#include <QString>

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

// Keeps a look at a control for a person to check: /tmp/veilnest-shots/<name>.png.
inline void SaveShot(const QImage& image, const QString& name) {
    const QString folder = QStringLiteral("/tmp/veilnest-shots");
    QDir().mkpath(folder);
    image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

inline int Grey(QRgb pixel) { return (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3; }

}  // namespace controlstest
