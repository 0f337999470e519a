#pragma once

#include "support/ShellTestSupport.h"

#include "app/App.h"
#include "mainwindow/MainWindow.h"
#include "model/Veilnest.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <memory>

// Main window tests: the application object and its menu bar exist, and the
// items live in a scratch folder.
class MainWindowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        app = std::make_unique<App>();
    }
    void TearDown() override {
        if (window && !window->IsClosed()) {
            app->Kill = true;  // closing here is not the test's quit
            window->Close();
        }
        window.reset();
        ShellTest::TearDown();
        app.reset();
    }

    // A folder (or, with folder false, a file) in the scratch folder, made
    // into a list item; hidden items get their leading dot.
    std::shared_ptr<Veilnest> AddItem(const QString& name, bool folder = true, bool hidden = false) {
        const QString fileName = hidden ? QLatin1Char('.') + name : name;
        const QString path = scratch.FilePath(fileName);
        if (folder) {
            QDir().mkpath(path);
        } else {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly)) file.write("some text\n");
        }
        auto item = std::make_shared<Veilnest>(fw::FolderItem::FromPath(path));
        app->sf.push_back(item);
        return item;
    }

    // The window as the application makes it: hidden, then filled and shown.
    void OpenWindow(bool show = true) {
        window = std::make_shared<MainWindow>();
        app->SetMainWin(window);
        window->Hide();
        window->InitWin();
        if (show) {
            app->InternalCall = true;
            ASSERT_NO_FATAL_FAILURE(ShowActive(*window));
        }
    }

    testsupport::ScratchFolder scratch;
    std::unique_ptr<App> app;
    std::shared_ptr<MainWindow> window;
};
