#include "framework/ui/PagePanel.h"

#include "framework/ui/Window.h"

#include <QWidget>

#include <algorithm>

namespace fw {

PagePanel::PagePanel(Window& window, int pageCount, Control* container)
    : Control(window, new QWidget(), container), mPageCount(std::max(pageCount, 1)) {
    // Below the controls made after it, and seen through.
    Widget()->lower();
}

void PagePanel::SetPanelCount(int count) {
    mPageCount = std::max(count, 1);
    if (mValue >= mPageCount) SetValue(mPageCount - 1);
}

void PagePanel::SetValue(int page) {
    if (page < 0 || page >= mPageCount || page == mValue) return;
    mValue = page;
    ShowPage();
    Guard([this] { Raise(OnChange); });
}

void PagePanel::ShowPage() {
    // Pages may hold panels of their own, so the whole window is looked at.
    for (Control* control : ParentWindow().Controls()) {
        if (control->Panel() != nullptr) control->UpdateShowing();
    }
}

}  // namespace fw
