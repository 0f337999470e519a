#pragma once

#include "framework/ui/Control.h"

#include <functional>

namespace fw {

// Pages of controls in one place; Value chooses the page shown. It is not a
// container: its controls are the window's, put on a page with
// Control::SetPanel, and only those of the shown page show.
class PagePanel : public Control {
public:
    explicit PagePanel(Window& window, int pageCount = 1, Control* container = nullptr);

    int PanelCount() const { return mPageCount; }
    void SetPanelCount(int count);
    int Value() const { return mValue; }
    // Raises Change when the page changes; values out of range are ignored.
    void SetValue(int page);

    std::function<void()> OnChange;

private:
    void ShowPage();

    int mPageCount = 1;
    int mValue = 0;
};

}  // namespace fw
