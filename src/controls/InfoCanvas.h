#pragma once

#include "controls/ScrollableCanvas.h"
#include "framework/core/Picture.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// A two-column table of labels and values, the values wrapped to the
// control's width; a row whose value is "-" is a separator that only adds
// space. The table is rendered into a cached picture by RefreshImage, whose
// height becomes the scrollable content height; painting and scrolling only
// draw that picture. Disabled, the text is grey. Nothing but RefreshImage
// (and RefreshFitted) renders: a new width (the scroll bar shown or hidden)
// keeps the picture wrapped at the old one until the owner refreshes.
// Assistive technology reads the table as a text, one "label value" line per
// row.
class InfoCanvas : public ScrollableCanvas {
public:
    // Label to value, kept in the order the labels were first set.
    class Rows {
    public:
        void SetValue(const QString& key, const QString& value);
        bool HasKey(const QString& key) const;
        QString Value(const QString& key) const;
        QStringList Keys() const;
        int Count() const { return static_cast<int>(mRows.size()); }
        bool Remove(const QString& key);

    private:
        std::vector<std::pair<QString, QString>> mRows;
    };

    explicit InfoCanvas(fw::Window& window, fw::Control* container = nullptr);

    Rows Data;
    QString TextFont = QStringLiteral("System");
    int TextFontSize = 0;
    bool AlignLabels = false;
    QString LabelFont = QStringLiteral("System");
    int LabelFontSize = 0;
    bool LabelBold = false;
    bool LabelItalic = false;
    bool LabelUnderline = false;

    // The widest label followed by a blank, in the label font (left set on g).
    int MaxLabelWidth(fw::Graphics& g);
    // Draws the table into g from its top; returns the height used.
    int Draw(fw::Graphics& g);
    // Renders the table into the cached picture, sets the content height and redraws.
    void RefreshImage();
    // Renders the table as RefreshImage does and fits its vertical bar: the
    // values wrap at the table's width, which is less the bar's while the bar
    // shows, and the bar shows while the rows overflow. The table is laid out
    // without the bar when the rows fit there, beside it otherwise, so the
    // same rows at the same size always come out alike, whatever was shown
    // before. The scroll position stays while the bar does.
    void RefreshFitted();
    void Enable(bool b);

    fw::PicturePtr CachedPicture() const { return p; }

    // Raised after the table was emptied for the owner to fill it.
    std::function<void()> OnOpen;

private:
    using ScrollableCanvas::OnPaint;

    void Open();
    void Paint(fw::Graphics& g);
    void SetLabelFont(fw::Graphics& g) const;
    void SetValueFont(fw::Graphics& g) const;
    // Draw with the values wrapped for a table of that width.
    int DrawAt(fw::Graphics& g, int width);
    // The height the table would take at that width.
    int MeasuredHeight(int width);
    void DescribeAccessible(fw::AccessibleFacts& facts) const override;

    fw::PicturePtr p;
};
