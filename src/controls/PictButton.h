#pragma once

#include "controls/DelegatingCanvas.h"
#include "framework/core/Picture.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

// A push button drawn from a picture: centred, darker while pressed and
// lighter while disabled (both made from the picture when the owner gives
// none), optionally over a background colour and above a caption. It follows
// the press to its release and raises Action (OnAction) when the release is
// inside it. Tab reaches it (a click leaves the focus where it was), and
// then Space, Return or Enter press it; a focus ring round its picture shows
// it has the keyboard. The owner may set icon and mask in Open (OnOpen).
// Paint, the mouse and the keys belong to the button. Assistive technology
// sees a push button named by its caption (or the name its owner gives it)
// that it may press as a click does.
class PictButton : public DelegatingCanvas {
public:
    explicit PictButton(fw::Window& window, fw::Control* container = nullptr);

    fw::PicturePtr icon;
    // A grey mask laid on whichever picture is drawn.
    fw::PicturePtr mask;
    // When set, fills the whole button before anything else.
    std::optional<QColor> BackgroundColor;
    // When not empty, one line centred along the bottom edge.
    QString Caption;

    enum { Idle = 0, Up = 1, Pressed = 2 };
    int State() const { return state; }

    // Picks the picture for the current look and lays mask on it.
    fw::PicturePtr drawIcon();
    void drawPattern(fw::Graphics& g);
    void Disabled(fw::Graphics& g);

    std::function<void()> OnOpen;
    std::function<void()> OnAction;

protected:
    void down(fw::Graphics& g);
    void normal(fw::Graphics& g);
    void up(fw::Graphics& g);

    fw::PicturePtr iconDown;
    fw::PicturePtr iconDisabled;
    fw::PicturePtr transPict;
    int state = Idle;

private:
    using DelegatingCanvas::OnMouseDown;
    using DelegatingCanvas::OnMouseDrag;
    using DelegatingCanvas::OnMouseUp;
    using DelegatingCanvas::OnPaint;
    using DelegatingCanvas::OnKeyDown;

    void Open();
    bool KeyDown(const QString& key);
    bool MouseDown(int x, int y);
    void MouseDrag(int x, int y);
    void MouseUp(int x, int y);
    void Paint(fw::Graphics& g);
    void DescribeAccessible(fw::AccessibleFacts& facts) const override;
    void DoAccessibleAction(const QString& action) override;

    struct Look {
        bool bold;
        QColor captionColour;
    };
    void DrawLook(fw::Graphics& g, const Look& look);
    fw::PicturePtr Derive(const QColor& colour, int grey);
    bool Inside(int x, int y) const;
    void SetState(int newState);
};
