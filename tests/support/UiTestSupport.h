#pragma once

#include "framework/ui/Testing.h"
#include "framework/ui/Window.h"
#include "framework/ui/WindowList.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMetaObject>
#include <QObject>
#include <QPalette>
#include <QRect>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

// Every window test: a modal left open fails the test instead of hanging it,
// and no answer or window leaks into the next test.
class UiTest : public ::testing::Test {
protected:
    static void QuietOffscreenWarnings() {
        // The offscreen platform cannot raise windows or grab the keyboard
        // (for a menu opened from the bar) and says so each time.
        static const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                if (message.contains(QLatin1String("does not support raise")) ||
                    message.contains(QLatin1String("does not support grabbing the keyboard")))
                    return;
                previous(type, context, message);
            });
    }
    void SetUp() override {
        QuietOffscreenWarnings();
        mReporter.emplace([](const QString& message) { ADD_FAILURE() << message.toStdString(); });
        mModalTimeout.emplace(5000);
        fw::testing::ClearModalAnswers();
        fw::testing::ResetModalCount();
        fw::testing::ResetBeepCount();
    }
    void TearDown() override {
        EXPECT_EQ(fw::testing::PendingModalAnswers(), 0) << "an answer was queued for a modal that never opened";
        fw::testing::ClearModalAnswers();
        mModalTimeout.reset();
        mReporter.reset();
        // Windows the test left open close now, and their deferred releases run.
        for (fw::Window* window : fw::WindowList::Windows()) window->Close();
        QApplication::processEvents();
        QApplication::processEvents();
    }

    // Shows the window and waits until the desktop has made it the active one.
    static void ShowActive(fw::Window& window) {
        window.Show();
        window.Widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.Widget(), 60000));
    }

    // Lets the event loop run what was posted to it so far, a reader's
    // action among it: a call posted after it runs after it.
    static void RunPosted() {
        bool reached = false;
        QObject marker;
        QMetaObject::invokeMethod(&marker, [&reached] { reached = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(QTest::qWaitFor([&reached] { return reached; }, 60000));
    }

    static QImage Grab(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // The pixels of the image within the tolerance of the colour in every
    // channel; only those `where` takes, when given.
    static int PixelsNear(const QImage& image, const QColor& colour, int tolerance,
                          const std::function<bool(int x, int y)>& where = {}) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (where && !where(x, y)) continue;
                const QRgb p = image.pixel(x, y);
                count += std::abs(qRed(p) - colour.red()) <= tolerance &&
                         std::abs(qGreen(p) - colour.green()) <= tolerance &&
                         std::abs(qBlue(p) - colour.blue()) <= tolerance;
            }
        }
        return count;
    }
    // The pixels a control draws in the desktop's highlight colour (its focus ring).
    static int HighlightPixels(const QImage& image) {
        return PixelsNear(image, QApplication::palette().color(QPalette::Highlight), 40);
    }
    // The same, only within `band` pixels of the image's edges: a ring round
    // a control whose inside may show the highlight colour too (a selection).
    static int EdgeHighlightPixels(const QImage& image, int band) {
        return PixelsNear(image, QApplication::palette().color(QPalette::Highlight), 40, [&](int x, int y) {
            return x < band || y < band || x >= image.width() - band || y >= image.height() - band;
        });
    }
    // The pixels of the area (the whole image when it is empty) that one
    // image shows in a contrast of 3:1 or more to the other, the least change
    // a focus indicator must make to what was drawn there to be seen.
    static int PixelsChangedVisibly(const QImage& before, const QImage& after, const QRect& area = QRect()) {
        const auto luminance = [](QRgb p) {
            const auto linear = [](int channel) {
                const double c = channel / 255.0;
                return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * linear(qRed(p)) + 0.7152 * linear(qGreen(p)) + 0.0722 * linear(qBlue(p));
        };
        const QRect within = area.isEmpty() ? before.rect() : area;
        int count = 0;
        for (int y = within.top(); y <= within.bottom(); ++y) {
            for (int x = within.left(); x <= within.right(); ++x) {
                const double a = luminance(before.pixel(x, y)) + 0.05;
                const double b = luminance(after.pixel(x, y)) + 0.05;
                count += std::max(a, b) / std::min(a, b) >= 3.0;
            }
        }
        return count;
    }

private:
    std::optional<fw::testing::FailureReporterOverride> mReporter;
    std::optional<fw::testing::ModalTimeoutOverride> mModalTimeout;
};
