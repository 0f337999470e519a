// Test entry point shared by every test program. Before anything else it gives
// the process a fresh temporary HOME and XDG folders, so no test can touch the
// real ones, and picks the offscreen platform so widgets need no display.
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#if defined(VEILNEST_TEST_WIDGETS)
#include "framework/ui/WidgetApplication.h"
using TestApp = fw::WidgetApplication;
#elif defined(VEILNEST_TEST_GUI)
#include <QGuiApplication>
using TestApp = QGuiApplication;
#else
#include <QCoreApplication>
using TestApp = QCoreApplication;
#endif

#ifndef VEILNEST_TEST_PLATFORM
#define VEILNEST_TEST_PLATFORM "offscreen"
#endif

int main(int argc, char** argv) {
    testsupport::TemporaryHome home;
    qputenv("QT_QPA_PLATFORM", VEILNEST_TEST_PLATFORM);
#ifdef VEILNEST_TEST_SCALE
    // Screens of a higher pixel density: Qt reads this as the application starts.
    qputenv("QT_SCALE_FACTOR", VEILNEST_TEST_SCALE);
#endif
    TestApp app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
