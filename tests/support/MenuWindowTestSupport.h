#pragma once

#include "controls/MenuWindow.h"
#include "controls/WindowMenuItem.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/MenuDispatch.h"
#include "support/UiTestSupport.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <memory>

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

// A menu bar with what menu windows need of one: a File menu with Close, an
// Edit menu and the Window menu, in the program's order.
class WindowMenuTestBar : public fw::MenuBar {
public:
    WindowMenuTestBar() {
        auto file = std::make_shared<fw::MenuItem>();
        file->SetName(QStringLiteral("UntitledMenu2"));
        file->SetText(QStringLiteral("File"));
        auto close = std::make_shared<fw::MenuItem>();
        close->SetName(QStringLiteral("MENUFileclose"));
        close->SetText(QStringLiteral("Close"));
        close->SetAutoEnable(true);
        close->SetShortcut(QStringLiteral("Cmd+W"));
        file->Append(close);
        Append(file);
        auto edit = std::make_shared<fw::MenuItem>();
        edit->SetName(QStringLiteral("UntitledMenu0"));
        edit->SetText(QStringLiteral("Edit"));
        Append(edit);
        auto window = std::make_shared<WindowMenuItem>();
        window->SetName(QStringLiteral("WindowMenu"));
        window->SetText(QStringLiteral("Window"));
        window->SetAutoEnable(true);
        Append(window);
    }
};

// Window tests with a menu bar current, so document windows show it and menu
// windows are listed.
class MenuWindowTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        fw::MenuBar::SetCurrent(MakeBar());
    }
    void TearDown() override {
        UiTest::TearDown();
        fw::MenuBar::SetCurrent(nullptr);
    }
    virtual std::shared_ptr<fw::MenuBar> MakeBar() { return std::make_shared<WindowMenuTestBar>(); }

    static WindowMenuItem& Menu() { return MenuWindow::WindowMenu(); }
    static void Pass() { fw::RunEnablingPass(*fw::MenuBar::Current()); }

    // Saves a picture for a person to look at (see testsupport::ShotPath).
    static void SaveShot(const QImage& image, const QString& name) {
        if (const QString path = testsupport::ShotPath(name); !path.isEmpty()) image.save(path);
    }
};
