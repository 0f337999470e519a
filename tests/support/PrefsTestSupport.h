#pragma once

#include "app/App.h"
#include "app/MainMenu.h"
#include "framework/ui/Control.h"
#include "framework/ui/MenuBar.h"
#include "support/UiTestSupport.h"
#include "prefswindow/AssistiveAccess.h"
#include "prefswindow/PrefsWindow.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QString>

#include <memory>

// Preferences window tests: an application object and its menu bar live for
// each test, and pictures of the window are kept as testsupport::ShotPath says.
class PrefsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        mApp = std::make_unique<App>();
        fw::MenuBar::SetCurrent(MainMenu::Instance());
    }
    void TearDown() override {
        UiTest::TearDown();
        fw::MenuBar::SetCurrent(nullptr);
        mApp.reset();
    }

    App& app() { return *mApp; }

    // Opens the window as the Preferences command does and waits until it is active.
    PrefsWindow& Open(qint32 pane = -1) {
        app().ShowPrefs(pane);
        PrefsWindow* window = app().PrefsWin().get();
        EXPECT_NE(window, nullptr);
        window->Widget()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window->Widget(), 60000));
        return *window;
    }

    static void SaveShot(QWidget* widget, const QString& name) {
        if (const QString path = testsupport::ShotPath(name + QStringLiteral(".png")); !path.isEmpty()) {
            widget->grab().save(path);
        }
    }

    static QRect Frame(const fw::Control& control) {
        // In the content area, below the menu bar the window carries.
        QWidget* widget = control.Widget();
        QWidget* content = control.ParentWindow().Content();
        return QRect(widget->mapTo(content, QPoint(0, 0)), widget->size());
    }

private:
    std::unique_ptr<App> mApp;
};
