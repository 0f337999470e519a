#pragma once

#include "framework/core/Picture.h"
#include "framework/ui/Canvas.h"

#include <QCursor>
#include <QString>

#include <functional>
#include <optional>

// A toolbar button of a preferences window: an icon above a caption, one
// button per pane. At most one button of a window is selected (light grey
// behind it); selecting one deselects the others and raises Action.
//
// Tab reaches each button (a click leaves the focus where it was), and then
// Space, Return or Enter select it; a focus ring round the button shows it
// has the keyboard.
//
// The owner sets Icon, IconMask, caption and prfIndex in the button's Open
// (OnOpen). A button still lacking either picture after that cannot be drawn,
// and the application quits. Assistive technology sees a page tab named by
// the caption, selected while its pane shows, that it may press as a click
// does.
class PrefButton : public fw::Canvas {
public:
    explicit PrefButton(fw::Window& window, fw::Control* container = nullptr);

    bool mSelected = false;
    QString caption;
    fw::PicturePtr Icon;
    // The icon's shape: black where it is opaque, the size of Icon.
    fw::PicturePtr IconMask;
    // The pane the button stands for, counted from 1.
    qint32 prfIndex = 0;
    // The pointer's look over the enabled button; none keeps the standard one.
    std::optional<QCursor> mCursor;

    bool selected() const { return mSelected; }
    // True selects this button, deselects the window's other PrefButtons and
    // then raises Action; false only deselects. A value the button already
    // has changes nothing and raises nothing.
    void setSelected(bool value);

    // A new picture of the button's look now, without the selection background.
    fw::PicturePtr normal();

    std::function<void()> OnOpen;
    std::function<void()> OnAction;

    static constexpr int kCaptionBand = 15;

private:
    using fw::Canvas::OnMouseDown;
    using fw::Canvas::OnMouseEnter;
    using fw::Canvas::OnMouseExit;
    using fw::Canvas::OnPaint;
    using fw::Canvas::OnKeyDown;

    void Open();
    bool KeyDown(const QString& key);
    void MouseEnter();
    void MouseExit();
    bool MouseDown(int x, int y);
    void Paint(fw::Graphics& g);
    void MissingPictures();
    void DescribeAccessible(fw::AccessibleFacts& facts) const override;
    void DoAccessibleAction(const QString& action) override;
};
