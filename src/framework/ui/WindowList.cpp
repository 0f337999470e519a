/*
 * Keeps one shared front-to-back list of window pointers, with index 0 at the front. Add skips
 * windows already listed and Remove drops every copy. MoveToFront and SendBehind reorder the list,
 * and Restack raises the visible widgets so the screen stacking follows it.
 */
#include "framework/ui/WindowList.h"

#include "framework/ui/Window.h"

#include <QWidget>

#include <algorithm>

namespace fw {

namespace {
// A function-local static, so the list exists before the first window adds itself.
std::vector<Window*>& List() {
    static std::vector<Window*> windows;
    return windows;
}
}  // namespace

int WindowList::WindowCount() { return static_cast<int>(List().size()); }

Window* WindowList::WindowAt(int index) {
    if (index < 0 || index >= WindowCount()) return nullptr;
    return List()[static_cast<std::size_t>(index)];
}

std::vector<Window*> WindowList::Windows() { return List(); }

// Scans from the front and skips hidden windows, so a hidden window at index 0 is passed over.
Window* WindowList::FrontWindow(const Window* except) {
    for (Window* window : List()) {
        if (window != except && window->Visible()) return window;
    }
    return nullptr;
}

void WindowList::Add(Window* window) {
    if (std::find(List().begin(), List().end(), window) == List().end()) List().push_back(window);
}

void WindowList::Remove(Window* window) {
    List().erase(std::remove(List().begin(), List().end(), window), List().end());
}

void WindowList::MoveToFront(Window* window) {
    auto& list = List();
    auto it = std::find(list.begin(), list.end(), window);
    // A window not in the list, or one already at the front, leaves the order unchanged.
    if (it == list.end() || it == list.begin()) return;
    list.erase(it);
    list.insert(list.begin(), window);
}

void WindowList::SendBehind(Window& window, Window& behind) {
    if (&window == &behind) return;
    auto& list = List();
    auto it = std::find(list.begin(), list.end(), &window);
    if (it == list.end()) return;
    list.erase(it);
    auto at = std::find(list.begin(), list.end(), &behind);
    // If `behind` is missing, the window goes to the back. Example: with [A,B,C], SendBehind(A,C)
    // erases A to give [B,C], then inserts after C to give [B,C,A].
    list.insert(at == list.end() ? list.end() : at + 1, &window);
    Restack();
}

void WindowList::Restack() {
    // Raising from back to front leaves the list's front window on top.
    const std::vector<Window*> list = List();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if ((*it)->Visible()) (*it)->Widget()->raise();
    }
}

}  // namespace fw
