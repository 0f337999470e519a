#pragma once

#include "app/App.h"
#include "framework/ui/Control.h"
#include "support/UiTestSupport.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <memory>

// Tests of the program's dialogs: an application object lives for each test,
// and what a dialog looked like can be kept for a person to look at.
class DialogTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        mApp = std::make_unique<App>();
    }
    void TearDown() override {
        UiTest::TearDown();
        mApp.reset();
    }

    App& app() { return *mApp; }

    // Saves the widget as it looks now (see testsupport::ShotPath).
    static void SaveShot(QWidget* widget, const QString& name) {
        const QString path = testsupport::ShotPath(name + QStringLiteral(".png"));
        if (!path.isEmpty() && widget != nullptr) widget->grab().save(path);
    }

    // Waits until the desktop has made the window the active one.
    static void WaitActive(QWidget* window) { EXPECT_TRUE(QTest::qWaitForWindowActive(window, 60000)); }

    // The control's frame in its window's content, as the widgets place it.
    static QRect Frame(const fw::Control& control) {
        QWidget* widget = control.Widget();
        return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    }

private:
    std::unique_ptr<App> mApp;
};
