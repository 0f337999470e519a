#pragma once

#include <vector>

namespace fw {

class Window;

// The application's windows in front-to-back order (index 0 is the front
// one), hidden windows included, from their construction until they close.
// Qt keeps no such order, so the window layer keeps it: a window comes to the
// front when it is shown or activated.
class WindowList {
public:
    static int WindowCount();
    // nullptr when the index is out of range.
    static fw::Window* WindowAt(int index);
    static std::vector<fw::Window*> Windows();
    // The frontmost visible window (other than `except`), or nullptr.
    static fw::Window* FrontWindow(const fw::Window* except = nullptr);
    // Puts window directly behind `behind`, in the list and on the screen.
    static void SendBehind(fw::Window& window, fw::Window& behind);

private:
    friend class Window;
    static void Add(fw::Window* window);
    static void Remove(fw::Window* window);
    static void MoveToFront(fw::Window* window);
    static void Restack();
};

}  // namespace fw
