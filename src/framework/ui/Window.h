#pragma once

#include "framework/core/Graphics.h"
#include "framework/core/Lifetime.h"
#include "framework/ui/MenuHandlers.h"

#include <QColor>
#include <QMargins>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QEventLoop;
class QKeyEvent;
class QMenuBar;
class QWidget;

namespace fw {

class Control;
class PushButton;
class QuitParticipant;
class WindowWidget;

// A top-level window over a QWidget.
//
// Kinds: a document window; a movable modal window (a dialog, modal while
// shown with ShowModal); a sheet (window-modal to the window it is shown
// within, centred over it).
//
// Left/Top/Width/Height are the content area in screen coordinates, without
// the title bar and without the menu bar that a document window carries.
//
// Life: the window is in the window list from construction until it closes.
// Close runs CancelClose(false) (true refuses) and then Closing; the title
// bar's close button goes the same way. A closed window stays closed: Show
// does nothing. When the window is owned by a std::shared_ptr the framework
// keeps it alive from its first Show until it has closed, so a window shown
// and forgotten lives on, and the next owner-less moment after its close
// releases it.
//
// Events are the protected virtual functions; their defaults do nothing.
// Exceptions from events raised by the event loop go to the application's
// unhandled-exception handler.
class Window : public std::enable_shared_from_this<Window> {
public:
    enum class Kind { Document, MovableModal, Sheet };
    // Where the window first appears unless Left/Top were set before.
    enum class Placement { Default, ParentWindow, MainScreen, ParentWindowScreen };

    explicit Window(Kind kind = Kind::Document);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    Kind WindowKind() const { return mKind; }
    // The top-level widget and the widget that holds the controls.
    QWidget* Widget() const;
    QWidget* Content() const;
    // The window whose top-level widget this is, or nullptr.
    static Window* OfWidget(const QObject* widget);

    // Raises Open (controls first, then the window) once; Show and ShowModal
    // call it. An accessor that must have a window ready before it is shown
    // calls it right after making the window.
    void EnsureOpen();
    bool IsOpened() const { return mOpened; }

    // Makes the window visible and brings it to the front.
    void Show();
    void Hide();
    // Shows the window modally and returns when it has closed. Timers and
    // threads keep running meanwhile. When nobody can answer
    // (Application::CanAskUser is false) the window closes at once, unshown
    // and unanswered, as one open when such a quit comes does.
    void ShowModal();
    // Shows the window as a sheet of parent (a modal dialog centred over
    // it) and returns when it has closed.
    void ShowModalWithin(Window& parent);
    // Asks CancelClose(false), then closes. Does nothing when refused or
    // when the window is closed already.
    void Close();
    bool IsClosed() const { return mClosed; }
    // Its cancel-close step is deciding, or it is closing now.
    bool IsClosing() const { return mClosing; }
    bool Visible() const;
    void SetVisible(bool visible);
    bool IsModal() const { return mModalDepth > 0; }
    bool IsActive() const;

    QString Title() const;
    void SetTitle(const QString& title);
    // What a screen reader calls a window whose title says nothing (an
    // alert's, a sheet's); a window without one is called by its title.
    void SetAccessibleName(const QString& name);

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    void SetBounds(int left, int top, int width, int height);
    // Changes the size alone: the window still first appears where its
    // placement puts it.
    void SetSize(int width, int height);
    int MinWidth() const { return mMinWidth; }
    int MinHeight() const { return mMinHeight; }
    int MaxWidth() const { return mMaxWidth; }
    int MaxHeight() const { return mMaxHeight; }
    void SetMinimumSize(int width, int height);
    void SetMaximumSize(int width, int height);
    bool Resizable() const { return mResizable; }
    void SetResizable(bool resizable);
    // The height of the title bar the desktop draws (0 when it draws none).
    // The desktop tells it only once it has framed the window; until then the
    // title bar of a framed window of the same kind stands in, as the desktop
    // draws those alike, else 0.
    int TitleBarHeight() const;
    // The menu bar a document window carries above its content area.
    int MenuBarHeight() const;
    // How far the window's frame reaches above Top: title bar and menu bar.
    int FrameAboveContent() const { return TitleBarHeight() + MenuBarHeight(); }
    // The borders the desktop draws left, right and below the window (none
    // until it has framed the window); the top is the title bar.
    QMargins DesktopBorders() const;
    // True once the window has been shown and the desktop has framed it.
    bool IsFramed() const { return mFramed; }

    bool CloseBox() const { return mCloseBox; }
    void SetCloseBox(bool on);
    bool ZoomIcon() const { return mZoomIcon; }
    void SetZoomIcon(bool on);
    bool MinimizeButton() const { return mMinimizeButton; }
    void SetMinimizeButton(bool on);
    void Minimize();
    bool IsMinimized() const;

    bool HasBackColor() const { return mBackColor.isValid(); }
    QColor BackColor() const { return mBackColor; }
    void SetBackColor(const QColor& colour);

    Placement WindowPlacement() const { return mPlacement; }
    void SetPlacement(Placement placement) { mPlacement = placement; }
    // Centres the window over another window, or on the main screen's
    // available area when there is none.
    void CenterOn(const Window* other);

    // A number that names this window among the open ones and stays the
    // same while it is open.
    int Handle() const { return mHandle; }
    // The window a sheet or modal dialog was shown within or over, while it
    // exists.
    Window* ParentWindow() const { return mParentLife.Alive() ? mParentWindow : nullptr; }

    // Document windows show the application's menu bar (MenuBar::Current)
    // when it is set at the time they are made; others never do, and take
    // the shortcuts of its items that work in every window instead.
    bool ShowsMenuBar() const;

    // Controls in the order they were made.
    const std::vector<Control*>& Controls() const { return mControls; }
    // The first control of that name (ASCII case ignored), or nullptr.
    Control* ControlByName(const QString& name) const;
    // Makes a control that the window owns (for controls made at run time).
    template <typename T, typename... Args>
    T& Make(Args&&... args);
    // The control that has the keyboard focus, or nullptr.
    Control* FocusControl() const;
    // Tab goes from each of these controls to the next, Shift+Tab back; the
    // others keep their places (by default the order the controls were made).
    void SetTabOrder(std::initializer_list<Control*> order);
    PushButton* DefaultButton() const;
    PushButton* CancelButton() const;

    // A drawing context for measuring text in this window's fonts.
    fw::Graphics MeasuringGraphics() const;

    // Menu commands by item name (ASCII case ignored); a later handler of a
    // name replaces the earlier one.
    void AddMenuHandler(const QString& name, MenuHandlers::Handler handler);
    void RemoveMenuHandler(const QString& name);
    bool HandleMenuCommand(const QString& name);
    bool HasMenuHandler(const QString& name) const { return mMenuHandlers.Has(name); }
    virtual void EnableMenuItems() {}

protected:
    virtual void Open() {}
    virtual void Activate() {}
    virtual void Deactivate() {}
    // The window is on the screen for the first time.
    virtual void OnScreen() {}
    // True refuses the close; appQuitting is true while the application quits.
    virtual bool CancelClose(bool appQuitting) {
        (void)appQuitting;
        return false;
    }
    // The window is closing; its controls still exist.
    virtual void Closing() {}
    virtual void Moved() {}
    virtual void Resizing() {}
    virtual void Resized() {}
    // A key that no control took; true when handled. The default button
    // takes Return and Enter, the cancel button Escape and Command-period,
    // before this is asked.
    virtual bool KeyDown(const QString& key, QKeyEvent& event) {
        (void)key;
        (void)event;
        return false;
    }

private:
    friend class Control;
    friend class WindowWidget;
    friend class WindowList;
    friend class DesktopApplication;
    class QuitHook;
    QuitParticipant* QuitHookParticipant() const;

    void AddControl(Control* control);
    void RemoveControl(Control* control);
    void AdoptControl(std::unique_ptr<Control> control);
    void RelayoutControls(int oldWidth, int oldHeight);
    void ApplySizeLimits();
    void PlaceBeforeFirstShow();
    void WidgetFramed();
    void BringToFront();
    void Retain();
    void ReleaseLater();
    void RunModalLoop();
    void SetParentWindow(Window* parent);
    void CloseNow(bool appQuitting);
    bool AskCancelClose(bool appQuitting);
    void WidgetActivated(bool active);
    void WidgetResized();
    bool WidgetKeyPress(QKeyEvent& event);
    void WidgetCloseRequested();

    Kind mKind;
    WindowWidget* mWidget = nullptr;  // owned
    QWidget* mContent = nullptr;      // child of mWidget
    QMenuBar* mMenuBar = nullptr;     // child of mWidget
    std::unique_ptr<QuitHook> mQuitHook;
    std::vector<Control*> mControls;
    std::vector<std::unique_ptr<Control>> mOwnedControls;
    MenuHandlers mMenuHandlers;
    QEventLoop* mModalLoop = nullptr;
    std::shared_ptr<Window> mSelf;  // keeps a shown window alive until it closes
    bool mQuitAfterAnswer = false;  // a quit came while the window was deciding whether to close
    Window* mParentWindow = nullptr;
    LifeWatch mParentLife;
    QColor mBackColor;
    Placement mPlacement = Placement::Default;
    int mHandle = 0;
    int mMinWidth = 64;
    int mMinHeight = 64;
    int mMaxWidth = 32000;
    int mMaxHeight = 32000;
    int mLastWidth = 0;
    int mLastHeight = 0;
    int mModalDepth = 0;
    bool mResizable = true;
    bool mCloseBox = true;
    bool mZoomIcon = true;
    bool mMinimizeButton = true;
    bool mOpened = false;
    bool mOpening = false;
    bool mClosing = false;
    bool mClosed = false;
    bool mPositioned = false;
    bool mShownOnce = false;
    bool mFramed = false;
    // Windows are not always owned through a shared_ptr (a modal dialog may
    // live on the stack of the code that shows it), so windows shown within
    // this one watch this rather than a weak_ptr.
    Lifetime mLife;
};

template <typename T, typename... Args>
T& Window::Make(Args&&... args) {
    auto control = std::make_unique<T>(*this, std::forward<Args>(args)...);
    T& result = *control;
    AdoptControl(std::move(control));
    return result;
}

// Keeps one window of a kind: Get returns the open one or makes a new one
// (the single-instance windows: prompts, About, Credits).
template <typename T>
class SingleWindow {
public:
    template <typename... Args>
    std::shared_ptr<T> Get(Args&&... args) {
        std::shared_ptr<T> window = mWindow.lock();
        if (!window || window->IsClosed()) {
            window = std::make_shared<T>(std::forward<Args>(args)...);
            mWindow = window;
        }
        return window;
    }
    // The program's one keeper of windows of kind T: what a window class's
    // accessor returns, the open window or a new one.
    static std::shared_ptr<T> Shared() {
        static SingleWindow single;
        return single.Get();
    }
    // The open one, or nullptr.
    std::shared_ptr<T> Existing() const {
        std::shared_ptr<T> window = mWindow.lock();
        return window && !window->IsClosed() ? window : nullptr;
    }

private:
    std::weak_ptr<T> mWindow;
};

}  // namespace fw
