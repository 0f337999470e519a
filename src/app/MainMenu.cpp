/*
 * Builds the menu bar in code: the constructor runs the four builders in order. Each builder first
 * appends a top-level menu to the bar, then appends items into that menu, which Build finds by
 * name, so a menu must exist before its items. The bar lives in a function-local shared pointer
 * that Instance fills on first use and Release empties. The free functions at the end look up
 * items in whichever bar the application currently shows, not in this object.
 */
#include "app/MainMenu.h"

#include "app/App.h"
#include "app/Locales.h"
#include "controls/WindowMenuItem.h"
#include "framework/core/Exceptions.h"

namespace {

std::shared_ptr<MainMenu>& TheBar() {
    static std::shared_ptr<MainMenu> bar;
    return bar;
}

// A separator is an item whose text is this dash; Build gives it no shortcut.
const QString kSeparator = QStringLiteral("-");

}  // namespace

MainMenu::MainMenu() {
    Untitled1();
    Untitled2();
    Untitled4();
    Untitled5();
}

std::shared_ptr<MainMenu> MainMenu::Instance() {
    std::shared_ptr<MainMenu>& bar = TheBar();
    if (!bar) bar = std::make_shared<MainMenu>();
    return bar;
}

void MainMenu::Release() { TheBar().reset(); }

// Item defaults to fw::MenuItem. Close and Quit use the framework's own item classes, and the
// Window menu uses WindowMenuItem.
template <typename Item>
void MainMenu::Build(const char* menuName, const char* name, bool autoEnable, const QString& text,
                     const char* shortcut) {
    auto item = std::make_shared<Item>();
    item->SetName(QString::fromLatin1(name));
    item->SetAutoEnable(autoEnable);
    if (menuName == nullptr) {
        // The menus' titles carry their access keys (Alt+F opens File).
        item->SetTextWithAccessKey(text);
        Append(item);
        return;
    }
    item->SetText(text);
    if (text != kSeparator) item->SetShortcut(QString::fromLatin1(shortcut));
    // Only the bar's direct children are searched, so menuName must be a top-level name that is
    // already appended, such as "UntitledMenu2" for File.
    fw::MenuItem* menu = Child(QString::fromLatin1(menuName));
    if (menu == nullptr) throw fw::NilObjectException(QStringLiteral("No menu named %1").arg(menuName));
    menu->Append(item);
}

void MainMenu::Untitled1() {
    // The top-level names are the keys that later Build calls look up. The item names, such as
    // "EditCopy" and "MENUFileReveal", are the ones that the lookups at the end of this file and
    // the list boxes' enabling code search for.
    Build(nullptr, "UntitledMenu2", false, Locales::kMENUFile(), "");
    // Built with autoEnable false; the enabling handlers switch these on by finding them under the
    // names given here.
    Build("UntitledMenu2", "MENUFileReveal", false, Locales::kMENUFileReveal(), "Cmd+R");
    Build("UntitledMenu2", "MENUFileGetInfo", false, Locales::kmenufilegetinfo(), "Cmd+I");
    Build("UntitledMenu2", "MenuFileUpdateInfo", false, Locales::kmenufileUpdateinfo(), "Cmd+U");
    Build("UntitledMenu2", "MenuSeparator", false, kSeparator, "");
    Build<fw::CloseMenuItem>("UntitledMenu2", "MENUFileclose", true, Locales::kMENUFileClose(), "Cmd+W");
    Build<fw::QuitMenuItem>("UntitledMenu2", "MenuFileQuit", true, Locales::kMENUFileQuit(), "Cmd+Q");
}

void MainMenu::Untitled2() {
    Build(nullptr, "UntitledMenu0", false, Locales::kmenuedit(), "");
    Build("UntitledMenu0", "EditCut", false, Locales::kmenueditcut(), "Cmd+X");
    Build("UntitledMenu0", "EditCopy", false, Locales::kmenueditcopy(), "Cmd+C");
    Build("UntitledMenu0", "EditPaste", false, Locales::kmenueditpaste(), "Cmd+V");
    Build("UntitledMenu0", "EditClear", false, Locales::kmenueditclear(), "");
    Build("UntitledMenu0", "UntitledSeparator", true, kSeparator, "");
    Build("UntitledMenu0", "AppPreferences", true, Locales::KPreferences(), "Cmd+,");
}

void MainMenu::Untitled4() {
    // The Window menu is a WindowMenuItem and gets no items here. MenuWindow finds it as
    // "WindowMenu" and casts it to that class, so both its name and its class must stay as they
    // are.
    Build<WindowMenuItem>(nullptr, "WindowMenu", true, Locales::kMenuWindow(), "");
}

void MainMenu::Untitled5() {
    Build(nullptr, "HelpMenu", true, Locales::kMenuHelp(), "");
    Build("HelpMenu", "MenuHelpSupport", true, Locales::kMenuSupport(), "Cmd+?");
    Build("HelpMenu", "AppVisit", true, Locales::kMenuVisitDranul(), "");
    Build("HelpMenu", "UntitledMenu1", false, kSeparator, "");
    Build("HelpMenu", "AppCheckforUpdates", true, Locales::KMenuCheckForUpdates(), "");
    Build("HelpMenu", "AppleAbout", true, Locales::kMENUApple(), "");
}

namespace {

// Searches the application's current bar rather than theMainMenu, so the result follows whichever
// bar is showing. A null result means that bar has no item with this name.
fw::MenuItem* ItemOfCurrentBar(const char* name) {
    fw::MenuBar* bar = theApp().CurrentMenuBar();
    if (bar == nullptr) throw fw::NilObjectException(QStringLiteral("The application has no menu bar"));
    return bar->Find(QString::fromLatin1(name));
}

}  // namespace

fw::MenuItem* MENUFileReveal() { return ItemOfCurrentBar("MENUFileReveal"); }
fw::MenuItem* MENUFileGetInfo() { return ItemOfCurrentBar("MENUFileGetInfo"); }
fw::MenuItem* MenuFileUpdateInfo() { return ItemOfCurrentBar("MenuFileUpdateInfo"); }
fw::MenuItem* EditCopy() { return ItemOfCurrentBar("EditCopy"); }
fw::MenuItem* EditClear() { return ItemOfCurrentBar("EditClear"); }
