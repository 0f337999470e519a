#pragma once

#include "framework/core/Event.h"
#include "framework/ui/MenuHandlers.h"

#include <QAccessible>
#include <QCursor>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QKeyEvent;
class QWidget;

namespace fw {

class Graphics;
class PagePanel;
class Window;
struct AccessibleFacts;

// A control of a window, wrapping one Qt widget.
//
// Left/Top/Width/Height are relative to the window's content area, also for
// a control placed inside another control (its container) or on a page of a
// page panel. The lock flags keep a distance to the window's edges when the
// window is resized: locked left and right, the control stretches; locked
// right only, it moves (the same for top and bottom).
//
// Events are the public On... callbacks (see framework/core/Event.h); a
// window wires its handlers to them (Control_Event style).
class Control {
public:
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control();

    Window& ParentWindow() const { return *mWindow; }
    Control* Container() const { return mContainer; }
    QWidget* Widget() const { return mWidget; }

    QString Name() const { return mName; }
    void SetName(const QString& name) { mName = name; }

    int Left() const { return mLeft; }
    int Top() const { return mTop; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    // The device pixel ratio of the screen the control is drawn on: what a
    // picture it draws for itself is made at, so it is as sharp as the text.
    qreal PixelRatio() const;
    void SetLeft(int left) { SetBounds(left, mTop, mWidth, mHeight); }
    void SetTop(int top) { SetBounds(mLeft, top, mWidth, mHeight); }
    void SetWidth(int width) { SetBounds(mLeft, mTop, width, mHeight); }
    void SetHeight(int height) { SetBounds(mLeft, mTop, mWidth, height); }
    void SetBounds(int left, int top, int width, int height);

    bool LockLeft() const { return mLockLeft; }
    bool LockTop() const { return mLockTop; }
    bool LockRight() const { return mLockRight; }
    bool LockBottom() const { return mLockBottom; }
    void SetLocks(bool left, bool top, bool right, bool bottom);

    bool Enabled() const;
    void SetEnabled(bool enabled);
    // The control's own visibility; it shows only when its container shows
    // and, on a page panel, while its page is the panel's value.
    bool Visible() const { return mVisible; }
    void SetVisible(bool visible);
    bool IsShowing() const;
    // Whether a modal window keeps the mouse and the keys from the control's
    // window now, by Qt's own rule; a reader's action on the control is
    // refused meanwhile, as a click would be.
    bool BlockedByModal() const;

    void SetFocus();
    // Gives the focus as the keyboard would bring it, its ring showing from
    // the start: a window that opens on the button its keys will press (an
    // alert on its answer) shows which one Space acts on. Before the window
    // shows, it takes the focus there when it becomes active.
    void SetKeyboardFocus();
    // Gives the focus back as the window's activation does: the focus ring
    // of focus the keyboard had brought comes back with it, also to a control
    // that lost the focus because it was disabled.
    void GiveFocusBack();
    bool HasFocus() const;
    // Whether a click or Tab may give it the keyboard focus.
    void SetAcceptFocus(bool accept);
    // Whether it has the focus and the keyboard brought it (Tab, Shift+Tab),
    // also when the window gets back the focus such a key had given. Only
    // then does a control that draws itself show its focus ring and take the
    // keys that press it: focus a window hands out as it opens, or that a
    // click or the program gives, must not let a stray key act.
    bool KeyboardFocused() const { return mKeyboardFocus && HasFocus(); }
    // Space, Return and Enter: the keys that press a focused button.
    static bool IsPressKey(const QString& key);
    // The keyboard focus ring a control that draws itself shows around what
    // it draws: a rounded outline in the desktop's highlight colour, lined
    // inside in the colour of highlighted text, so it shows on any colour.
    static void DrawFocusRing(Graphics& g, int x, int y, int width, int height, int radius);

    QString HelpTag() const { return mHelpTag; }
    void SetHelpTag(const QString& text);

    // The name assistive technology gives the control: the one its owner
    // sets here, else the text of the label set with SetAccessibleLabel,
    // else the one its class gives (a caption, the item shown).
    QString AccessibleName() const { return mAccessibleName; }
    void SetAccessibleName(const QString& name);
    // A control whose text names this one (the words beside a switch).
    void SetAccessibleLabel(const Control& label);
    QWidget* AccessibleLabel() const { return mAccessibleLabel; }

    // The text style of the control's widget; font names the desktop lacks
    // fall back to its default (see ResolveFont). Size 0 is the standard size.
    QString TextFont() const { return mTextFont; }
    int TextSize() const { return mTextSize; }
    bool Bold() const { return mBold; }
    bool Italic() const { return mItalic; }
    bool Underline() const { return mUnderline; }
    void SetTextFont(const QString& family);
    void SetTextSize(int size);
    void SetBold(bool on);
    void SetItalic(bool on);
    void SetUnderline(bool on);

    // The pointer's look over the control; nullopt is the default arrow.
    void SetMouseCursor(const std::optional<QCursor>& cursor);

    PagePanel* Panel() const { return mPanel; }
    int PanelIndex() const { return mPanelPage; }
    // Puts the control on a page of a page panel (nullptr: on none).
    void SetPanel(PagePanel* panel, int page);

    // Repaints later (Invalidate) or now (Refresh).
    void Invalidate();
    void Refresh();

    // Raises Open once; the window does it for its controls when it opens,
    // and Window::Make for controls made after that.
    void EnsureOpen();

    void AddMenuHandler(const QString& name, MenuHandlers::Handler handler);
    void RemoveMenuHandler(const QString& name);
    bool HandleMenuCommand(const QString& name);

    // The control a widget belongs to (the widget or one of its parents), or nullptr.
    static Control* FromWidget(QWidget* widget);
    // The control whose own widget this is (not a part of it), or nullptr.
    static Control* OfWidget(const QObject* widget);

    std::function<void()> OnOpen;
    std::function<void()> OnClosing;
    std::function<void()> OnGotFocus;
    std::function<void()> OnLostFocus;
    std::function<void()> OnMouseEnter;
    std::function<void()> OnMouseExit;
    // True when handled: the key goes no further.
    std::function<bool(const QString& key)> OnKeyDown;
    std::function<void()> OnEnableMenuItems;

protected:
    // Takes the widget (the control owns it) and puts it into the window's
    // content, or into the container's widget.
    Control(Window& window, QWidget* widget, Control* container = nullptr);

    // Runs an event raised by the event loop, reporting what it throws.
    static void Guard(const std::function<void()>& event);

    // Called after the bounds changed (the widget is placed already).
    virtual void BoundsChanged() {}

    // What a control the framework draws (a canvas, a list box) tells
    // assistive technology of itself, over what the framework knows of its
    // widget; asked at every question. A control on a standard widget (a
    // push button, a check box, a label) keeps that widget's own account.
    virtual void DescribeAccessible(AccessibleFacts& facts) const;
    // Does an action DescribeAccessible offers. It runs from the event loop
    // after the request, so a dialog it opens doesn't keep the reader waiting.
    virtual void DoAccessibleAction(const QString& action);
    // Tell assistive technology of a change; nothing while none listens.
    void AccessibleChanged(QAccessible::Event what) const;
    void AccessibleStateChanged(const QAccessible::State& changed) const;

    void UpdateShowing();

private:
    friend class Window;
    friend class PagePanel;
    friend class ControlAccessible;
    class EventFilter;

    void ApplyGeometry();
    void ApplyFont();
    void WindowResized(int dw, int dh);
    void RaiseClosing();
    std::vector<Control*> ContainedControls() const;

    Window* mWindow;
    Control* mContainer;
    QPointer<QWidget> mWidget;
    QString mName;
    QString mHelpTag;
    QString mAccessibleName;
    QPointer<QWidget> mAccessibleLabel;
    QString mTextFont = QStringLiteral("System");
    int mTextSize = 0;
    bool mBold = false;
    bool mItalic = false;
    bool mUnderline = false;
    int mLeft = 0;
    int mTop = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool mLockLeft = true;
    bool mLockTop = true;
    bool mLockRight = false;
    bool mLockBottom = false;
    bool mVisible = true;
    bool mOpened = false;
    bool mKeyboardFocus = false;
    PagePanel* mPanel = nullptr;
    int mPanelPage = 0;
    MenuHandlers mMenuHandlers;
};

}  // namespace fw
