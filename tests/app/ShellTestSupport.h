#pragma once

#include "app/MainMenu.h"
#include "app/MenuWindow.h"
#include "app/WindowMenuItem.h"
#include "framework/ui/MenuDispatch.h"
#include "framework/ui/UiTestSupport.h"

#include <QDir>
#include <QString>
#include <QStringList>

// A document window of the Window menu that records its events, and whether
// it was listed when its own Open and Close ran.
class RecordingMenuWindow : public MenuWindow {
public:
    explicit RecordingMenuWindow(const QString& title, QStringList* log = nullptr) : mLog(log) {
        SetTitle(title);
        SetBounds(120, 120, 320, 200);
    }
    bool listedAtOpen = false;
    bool listedAtClose = true;
    bool refuseClose = false;

protected:
    void OpenEvent() override {
        listedAtOpen = WindowMenu().IsListed(this);
        Record(QStringLiteral("open"));
    }
    void CloseEvent() override {
        listedAtClose = WindowMenu().IsListed(this);
        Record(QStringLiteral("close"));
    }
    bool CancelClose(bool appQuitting) override {
        Record(appQuitting ? QStringLiteral("cancelclose quitting") : QStringLiteral("cancelclose"));
        return refuseClose;
    }

private:
    void Record(const QString& what) {
        if (mLog) mLog->append(Title() + QLatin1Char(' ') + what);
    }
    QStringList* mLog;
};

// Window tests with the program's menu bar current, so document windows show it.
class ShellTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        fw::MenuBar::SetCurrent(MainMenu::Instance());
    }
    void TearDown() override {
        UiTest::TearDown();
        fw::MenuBar::SetCurrent(nullptr);
    }
    static WindowMenuItem& Menu() { return MenuWindow::WindowMenu(); }
    static void Pass() { fw::RunEnablingPass(theMainMenu()); }

    // Saves a picture for a person to look at when VEILNEST_SHOTS names a folder.
    static void SaveShot(const QImage& image, const QString& name) {
        const QString folder = qEnvironmentVariable("VEILNEST_SHOTS");
        if (!folder.isEmpty()) image.save(QDir(folder).filePath(name));
    }
};
