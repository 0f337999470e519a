#pragma once

#include "controls/DelegatingCanvas.h"

#include <QColor>
#include <QString>

// A one-line label drawn as if pressed into a light surface: a white copy one
// pixel right and down, then the text in its colour (lighter while disabled).
// It is enabled while its window is active and disabled while it is not.
// Every property write redraws it at the next update.
class EmbossedText : public DelegatingCanvas {
public:
    explicit EmbossedText(fw::Window& window, fw::Control* container = nullptr);

    QString Text() const { return mText; }
    void SetText(const QString& text);
    QColor TextColor() const { return mColor; }
    void SetTextColor(const QColor& colour);
    int TextSize() const { return mSize; }
    void SetTextSize(int size);
    // 1 centred, 2 right-aligned, anything else left-aligned.
    int Alignment() const { return mAlignment; }
    void SetAlignment(int alignment);
    QString TextFont() const { return mFont; }
    void SetTextFont(const QString& font);

    // Sets Enabled and redraws at once; nothing when it is already so.
    void Enable(bool value);

    // The colour of the text while disabled: each channel 100 lighter, at most white.
    QColor DisabledColor() const;

private:
    using DelegatingCanvas::OnActivate;
    using DelegatingCanvas::OnDeactivate;
    using DelegatingCanvas::OnPaint;

    void Paint(fw::Graphics& g);
    void DescribeAccessible(fw::AccessibleFacts& facts) const override;

    QString mText;
    QColor mColor = QColor(0, 0, 0);
    int mSize = 0;
    int mAlignment = 0;
    QString mFont;
};
