#pragma once

#include "support/ShellTestSupport.h"

#include "app/App.h"
#include "controls/ButtonList.h"
#include "controls/CanvasScrollBar.h"
#include "controls/EmbossedText.h"
#include "controls/FolderDescription.h"
#include "controls/InfoCanvas.h"
#include "controls/PictButton.h"
#include "controls/Switch.h"
#include "framework/core/Testing.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/DisclosureTriangle.h"
#include "framework/ui/PagePanel.h"
#include "framework/ui/ProgressWheel.h"
#include "framework/ui/StaticText.h"
#include "framework/ui/Testing.h"
#include "mainwindow/MainWindow.h"
#include "model/DranulPrefs.h"
#include "model/FoldersCatalog.h"
#include "model/Veilnest.h"
#include "platform/DirectorySize.h"
#include "support/FileDrop.h"
#include "support/MainWindowProbe.h"
#include "support/SavedCatalog.h"
#include "support/TestEnvironment.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace testsupport {

// A control of a window by its name, as the window names it.
template <typename T>
T& ControlNamed(const fw::Window& window, const char* name) {
    auto* control = dynamic_cast<T*>(window.ControlByName(QString::fromLatin1(name)));
    if (control == nullptr) throw std::logic_error(std::string("no control named ") + name);
    return *control;
}

// The list or the detail view, whichever the open dialog shows.
inline QAbstractItemView* ShownView(QWidget* dialog) {
    for (const char* name : {"listView", "treeView"}) {
        auto* view = dialog->findChild<QAbstractItemView*>(QString::fromLatin1(name));
        if (view != nullptr && view->isVisible()) return view;
    }
    return nullptr;
}

// Goes to the folder in the open dialog, clicks the names there (Ctrl adds to
// the selection) and then its Open button.
inline void Choose(const fw::testing::Modal& modal, const QString& folder, const QStringList& names) {
    auto* dialog = qobject_cast<QFileDialog*>(modal.widget);
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(folder);
    QAbstractItemView* view = ShownView(dialog);
    ASSERT_NE(view, nullptr);
    const auto find = [&](const QString& name) {
        const QAbstractItemModel* model = view->model();
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, 0, view->rootIndex());
            if (index.data().toString() == name) return index;
        }
        return QModelIndex();
    };
    for (const QString& name : names) {
        QModelIndex found;
        (void)QTest::qWaitFor([&] { return (found = find(name)).isValid(); }, 60000);
        ASSERT_TRUE(found.isValid()) << name.toStdString();
        view->scrollTo(found);
        const Qt::KeyboardModifiers keys = name == names.front() ? Qt::NoModifier : Qt::ControlModifier;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, keys, view->visualRect(found).center());
    }
    EXPECT_TRUE(modal.Click(QStringLiteral("Open")));
}

}  // namespace testsupport

// Main window tests: the application object with the program's menu bar, the
// items in a scratch folder, and the window as the application makes it.
// However a case ends, its window goes in one order: the computations and
// saves it started end, it closes as in a refused launch (nothing is handed
// over or written), the other windows close, and then the application goes.
class MainWindowTest : public ShellTest {
protected:
    using Probe = MainWindowProbe;

    void SetUp() override {
        ShellTest::SetUp();
        app = std::make_unique<App>();
    }
    void TearDown() override {
        if (window) CloseWindow();
        ShellTest::TearDown();
        window.reset();
        fw::testing::KillAllThreads();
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

    // Closes the window as a case ends, so a case may open another after it.
    void CloseWindow() {
        if (const auto& computation = Probe::Computation(*window)) computation->Cancel();
        (void)QTest::qWaitFor([] { return fw::testing::RunningThreadCount() == 0; }, 60000);
        // The password box's setting is not the test's to save.
        Probe::Inited(*window) = false;
        if (!window->IsClosed()) {
            app->Kill = true;  // closing here is not the test's quit
            window->Close();
            app->Kill = false;
        }
    }

    // The window's controls, found by their names.
    template <typename T>
    T& Control(const char* name) const {
        return testsupport::ControlNamed<T>(*window, name);
    }
    fw::PagePanel& FolderPanel() const { return Control<fw::PagePanel>("FolderPanel"); }
    FolderDescription& foldericon() const { return Control<FolderDescription>("foldericon"); }
    fw::DisclosureTriangle& InfoTriangle() const { return Control<fw::DisclosureTriangle>("InfoTriangle"); }
    fw::StaticText& Hideandshow() const { return Control<fw::StaticText>("Hideandshow"); }
    fw::Canvas& InfoGroup() const { return Control<fw::Canvas>("InfoGroup"); }
    fw::StaticText& CalcText() const { return Control<fw::StaticText>("CalcText"); }
    fw::ProgressWheel& CalcArrows() const { return Control<fw::ProgressWheel>("CalcArrows"); }
    PictButton& CancelCalcButton() const { return Control<PictButton>("CancelCalcButton"); }
    InfoCanvas& FolderInfo() const { return Control<InfoCanvas>("FolderInfo"); }
    CanvasScrollBar& CanvasScrollBar1() const { return Control<CanvasScrollBar>("CanvasScrollBar1"); }
    Switch& SwitchButton() const { return Control<Switch>("SwitchButton"); }
    EmbossedText& EmbossedText1() const { return Control<EmbossedText>("EmbossedText1"); }
    EmbossedText& EmbossedText2() const { return Control<EmbossedText>("EmbossedText2"); }
    ButtonList& FoldersList() const { return Control<ButtonList>("FoldersList"); }
    PictButton& RemoveButton() const { return Control<PictButton>("RemoveButton"); }
    PictButton& AddButton() const { return Control<PictButton>("AddButton"); }
    fw::CheckBox& RequirePasswordcheckbox() const { return Control<fw::CheckBox>("RequirePasswordcheckbox"); }

    testsupport::ScratchFolder scratch;
    std::unique_ptr<App> app;
    std::shared_ptr<MainWindow> window;
};
