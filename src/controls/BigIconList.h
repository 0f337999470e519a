#pragma once

#include "controls/BaseListBox.h"
#include "framework/core/Picture.h"

#include <vector>

// A list whose first column shows each row's picture at the left of the
// cell and the row's text beside it: one block wrapped to the room beside
// the picture and cut with "…" when taller than the row, or a title and a
// smaller grey second line when the text holds a line end ("\n"). The other
// columns draw in CustomTextFont and CustomTextSize. The pictures are the
// list's own copies and follow the rows when rows are removed; adding or
// inserting rows leaves them where they are.
class BigIconList : public BaseListBox {
public:
    explicit BigIconList(fw::Window& window, fw::Control* container = nullptr);

    // Stores a copy of the picture for the row, growing the array with nils
    // as needed; a nil picture raises NilObjectException (after the growth).
    void BigIcon(int row, const fw::PicturePtr& picture);
    void BigIconMask(int row, const fw::PicturePtr& picture);
    // The stored copy, or nullptr.
    fw::PicturePtr BigIcon(int row) const;
    fw::PicturePtr BigIconMask(int row) const;
    int BigIconCount() const { return static_cast<int>(mBigIcon.size()); }
    int BigIconMaskCount() const { return static_cast<int>(mBigIconMask.size()); }

    void RemoveRow(int row) override;
    void DeleteAllRows() override;

    // The text cut with "…" so that, wrapped at width, it is at most height high.
    static QString TrimText(const fw::Graphics& g, const QString& text, int width, int height);
    // Draws the text on one line from x, cut with three periods before right.
    static void DrawText(fw::Graphics& g, const QString& text, int x, int y, int right);

    QString CustomTextFont;  // empty: the list's font
    int CustomTextSize = 0;  // 0 or less: the list's size

    // Raised for every cell this list does not draw itself.
    std::function<bool(fw::Graphics& g, int row, int column, int x, int y)> OnCellTextPaint;

private:
    bool CellTextpaint(fw::Graphics& g, int row, int column, int x, int y);
    void ApplyCustomFont(fw::Graphics& g) const;
    void DrawTwoLines(fw::Graphics& g, int row, const QString& text, int left);

    std::vector<fw::PicturePtr> mBigIcon;
    std::vector<fw::PicturePtr> mBigIconMask;
};
