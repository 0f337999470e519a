/*
 * Implements the framework's top-level window over a private QWidget subclass that passes
 * activation, resizes, moves, keys, close requests and first exposure back to the Window. A window
 * opens lazily: EnsureOpen opens its controls, then itself. While shown it holds a shared pointer
 * to itself, which is released later after closing. It registers with WindowList and, when an
 * Application exists, as a quit participant. Closing runs Close, then AskCancelClose, then
 * CloseNow, which closes child sheets first, lets controls and the window react, then hides,
 * unregisters and ends any modal loop. All geometry excludes the menu bar, which sits inside the
 * top-level widget above the content area.
 */
#include "framework/ui/Window.h"

#include "framework/core/Application.h"
#include "framework/core/Locale.h"
#include "framework/core/ReleaseLater.h"
#include "framework/core/Text.h"
#include "framework/ui/Control.h"
#include "framework/ui/Desktop.h"
#include "framework/ui/Keyboard.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/Testing.h"
#include "framework/ui/WindowList.h"
#include "platform/OneLook.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace fw {

namespace {

VEILNEST_LOCALISED(Window, kNotShownUnattended, "Not shown, as nobody can answer it: \"%1\"")

int gNextHandle = 1000;

// Falls back to the primary screen when no screen contains the point, and to a fixed 1024×768
// rectangle when Qt reports no screen at all.
QRect AvailableArea(const QPoint& near) {
    QScreen* screen = QGuiApplication::screenAt(near);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

// The top-level widget: passes activation, size, keys, the title bar's close
// button and the first exposure (when the desktop has framed it) to its window.
class WindowWidget : public QWidget {
public:
    explicit WindowWidget(Window& window) : mWindow(window) {}
    Window& Owner() const { return mWindow; }

protected:
    // Activation and deactivation reach the Window before QWidget's own handling. Every event
    // still goes on to QWidget::event, so nothing is consumed here.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::WindowActivate) mWindow.WidgetActivated(true);
        if (event->type() == QEvent::WindowDeactivate) mWindow.WidgetActivated(false);
        // The show event comes after the native window is made and before it
        // is mapped, so its first exposure is still to come.
        if (event->type() == QEvent::Show) WatchExposure();
        return QWidget::event(event);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only an Expose that leaves the watched native window actually exposed counts; one sent
        // on hiding, where isExposed is false, is ignored. WidgetFramed ignores every call after
        // the first.
        if (watched == mWatched && event->type() == QEvent::Expose && mWatched->isExposed()) {
            mWindow.WidgetFramed();
        }
        return QWidget::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // The base resize runs first so the new geometry is in place when WidgetResized compares
        // it with the last known size.
        mWindow.WidgetResized();
    }
    void moveEvent(QMoveEvent* event) override {
        QWidget::moveEvent(event);
        // Moved is a handler of the window, so it runs under Application::Guard; resize handlers
        // are guarded inside WidgetResized instead.
        Application::Guard([this] { mWindow.Moved(); });
    }
    void keyPressEvent(QKeyEvent* event) override {
        // A key the window takes (a default, focused or cancel button, or KeyDown returning true)
        // stops here; any other key goes on to QWidget, which passes it to the parent.
        if (mWindow.WidgetKeyPress(*event)) return;
        QWidget::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        // Once the Window has closed, a close event is accepted. Before that it is always ignored
        // and turned into Close(), so the cancel-close step decides and Qt never closes the widget
        // behind the Window's back.
        if (mWindow.IsClosed()) {
            event->accept();
            return;
        }
        event->ignore();
        mWindow.WidgetCloseRequested();
    }

private:
    void WatchExposure() {
        QWindow* handle = windowHandle();
        // The native handle can differ between shows, so each Show checks the current one. The
        // same handle is never filtered twice, and QPointer drops an old handle that has been
        // destroyed.
        if (handle == nullptr || handle == mWatched) return;
        handle->installEventFilter(this);
        mWatched = handle;
    }

    Window& mWindow;
    QPointer<QWindow> mWatched;
};

// Adapts the window to the application's quit steps. CancelClose asks the window's own
// cancel-close step, CloseForQuit closes without asking, and StopWaitingForUser closes only a
// modal window, so its loop returns.
class Window::QuitHook : public QuitParticipant {
public:
    explicit QuitHook(Window& window) : mWindow(window) {}
    bool CancelClose(bool appQuitting) override { return mWindow.AskCancelClose(appQuitting); }
    void CloseForQuit() override { mWindow.CloseNow(true); }
    void StopWaitingForUser() override {
        if (mWindow.IsModal()) mWindow.CloseNow(false);
    }

private:
    Window& mWindow;
};

// Each window takes the next number from a counter starting at 1000 as its handle.
Window::Window(Kind kind) : mKind(kind), mWidget(new WindowWidget(*this)), mHandle(gNextHandle++) {
    HeldKeys::Install();
    auto* layout = new QVBoxLayout(mWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mContent = new QWidget(mWidget);
    layout->addWidget(mContent, 1);
    // Only document windows get their own QMenuBar, set as the layout's menu bar so it sits above
    // the content; other kinds receive only the shortcuts meant for every window. Without a
    // current MenuBar, nothing is added.
    if (MenuBar* bar = MenuBar::Current()) {
        if (kind == Kind::Document) {
            mMenuBar = bar->CreateQMenuBar(mWidget);
            layout->setMenuBar(mMenuBar);
        } else {
            bar->AddEveryWindowShortcuts(mWidget);
        }
    }
    mWidget->setWindowFlags(kind == Kind::Document ? Qt::Window : Qt::Dialog);
    mWidget->setWindowTitle(QString());
    ApplySizeLimits();
    // The 300×300 starting size is that of the content, so the widget grows by the menu bar's
    // height. The last size starts from it, and WidgetResized later measures changes against it.
    mWidget->resize(300, 300 + MenuBarHeight());
    mLastWidth = Width();
    mLastHeight = Height();
    WindowList::Add(this);
    // Without an Application instance the window has no QuitHook and takes no part in quitting.
    if (Application* app = Application::Instance()) {
        mQuitHook = std::make_unique<QuitHook>(*this);
        app->AddQuitParticipant(mQuitHook.get());
    }
}

// Unregisters from the quit participants, WindowList and the test layer, ends a modal loop still
// running, and frees the controls it owns before the widget tree is deleted.
Window::~Window() {
    if (mQuitHook) {
        if (Application* app = Application::Instance()) app->RemoveQuitParticipant(mQuitHook.get());
    }
    WindowList::Remove(this);
    testing::detail::ModalClosed(mWidget);
    if (mModalLoop != nullptr) mModalLoop->quit();
    mOwnedControls.clear();
    // Controls that outlive the window keep no dangling widget: theirs are
    // guarded, and a sheet is given back its own top level first.
    for (QObject* child : mWidget->children()) {
        if (auto* w = qobject_cast<QWidget*>(child); w != nullptr && w->isWindow()) w->setParent(nullptr);
    }
    delete mWidget;
}

QWidget* Window::Widget() const { return mWidget; }

// Only the top-level WindowWidget maps back to its Window; any other widget, including the content
// area, yields nullptr.
Window* Window::OfWidget(const QObject* widget) {
    const auto* top = dynamic_cast<const WindowWidget*>(widget);
    return top != nullptr ? &top->Owner() : nullptr;
}

QuitParticipant* Window::QuitHookParticipant() const { return mQuitHook.get(); }

QWidget* Window::Content() const { return mContent; }

// The opening flag stops reentry while controls open, so a nested call returns at once. The
// window's own Open runs last, after every control, and only once. The control list is copied so
// controls added or removed while opening do not disturb the loop.
void Window::EnsureOpen() {
    if (mOpened || mOpening) return;
    mOpening = true;
    for (Control* control : std::vector<Control*>(mControls)) control->EnsureOpen();
    mOpened = true;
    mOpening = false;
    Open();
}

// A closed window counts as invisible whatever the widget's state.
bool Window::Visible() const { return !mClosed && mWidget->isVisible(); }

void Window::SetVisible(bool visible) {
    if (visible) {
        Show();
    } else {
        Hide();
    }
}

bool Window::IsActive() const { return mWidget->isActiveWindow(); }

// The self-reference comes from weak_from_this, so it is only taken when a shared_ptr already owns
// the window; otherwise lock yields null and nothing is retained.
void Window::Retain() {
    if (!mSelf) mSelf = weak_from_this().lock();
}

void Window::ReleaseLater() {
    if (!mSelf) return;
    // Not now: the window may be inside one of its own events.
    fw::ReleaseLater(std::move(mSelf));
}

// WindowList is reordered at once, whether or not the desktop grants the activation asked for
// next.
void Window::BringToFront() {
    WindowList::MoveToFront(this);
    mWidget->raise();
    mWidget->activateWindow();
}

// mClosed is checked again after EnsureOpen because opening can close the window. Placement
// happens only before the first show, and a minimized window is restored before it is shown and
// raised.
void Window::Show() {
    if (mClosed) return;
    EnsureOpen();
    if (mClosed) return;
    Retain();
    PlaceBeforeFirstShow();
    if (mWidget->isMinimized()) mWidget->showNormal();
    mWidget->show();
    BringToFront();
}

void Window::Hide() {
    if (!mClosed) mWidget->hide();
}

// Runs a nested event loop and returns once the window has closed or is destroyed. A second call
// while that loop runs is ignored through mModalDepth. Without a parent, the frontmost other
// window becomes the parent, for placement and for sheets.
void Window::ShowModal() {
    if (mClosed || mModalDepth > 0) return;
    EnsureOpen();
    if (mClosed) return;
    if (!Application::CanAskUser()) {
        // Nobody is there to answer (a logout, a termination signal): the
        // window closes unshown and unanswered, as one open at such a quit does.
        std::fprintf(stderr, "%s\n", qPrintable(kNotShownUnattended().arg(Title())));
        CloseNow(false);
        return;
    }
    Retain();
    // This local strong reference keeps the window alive through the loop, even after CloseNow
    // hands the self-reference to ReleaseLater.
    const std::shared_ptr<Window> keep = mSelf;
    if (ParentWindow() == nullptr) SetParentWindow(WindowList::FrontWindow(this));
    if (mWidget->isVisible()) mWidget->hide();  // the modality takes effect on showing
    // A sheet blocks only its parent's window; any other modal window blocks the whole
    // application.
    mWidget->setWindowModality(mKind == Kind::Sheet ? Qt::WindowModal : Qt::ApplicationModal);
    PlaceBeforeFirstShow();
    mWidget->show();
    BringToFront();
    RunModalLoop();
}

void Window::SetParentWindow(Window* parent) {
    // The raw pointer is stored alongside a watch on the parent's life; clearing the parent resets
    // the watch.
    mParentWindow = parent;
    mParentLife = parent != nullptr ? parent->mLife.Watch() : LifeWatch();
}

void Window::ShowModalWithin(Window& parent) {
    // A window cannot be shown modally within itself. A sheet not yet visible is made a dialog
    // child of the parent's widget before ShowModal runs.
    if (mClosed || mModalDepth > 0 || &parent == this) return;
    SetParentWindow(&parent);
    if (mKind == Kind::Sheet && !mWidget->isVisible()) {
        // A child dialog of its parent, so the desktop keeps it over it.
        mWidget->setParent(parent.Widget(), mWidget->windowFlags() | Qt::Dialog);
    }
    ShowModal();
}

// The nesting depth rises for the loop's duration, and mModalLoop lets CloseNow or the destructor
// quit it. The test layer is told of the modal before exec, with a force-close that calls
// CloseNow. If the window is already closed when the loop would start, exec is skipped, because no
// later CloseNow would quit it.
void Window::RunModalLoop() {
    ++mModalDepth;
    QEventLoop loop;
    mModalLoop = &loop;
    testing::Modal modal;
    modal.widget = mWidget;
    modal.window = this;
    testing::detail::ModalOpened(modal, [this] { CloseNow(false); });
    // The dialog's handlers see the disk as it is, and a scope open around
    // the call asks again after it.
    const plat::OneLook::Paused paused;
    if (!mClosed) loop.exec();
    mModalLoop = nullptr;
    --mModalDepth;
}

void Window::Close() {
    if (mClosed || mClosing) return;
    // AskCancelClose returns true to refuse. A quit asked for while the cancel-close step was
    // still waiting was remembered in mQuitAfterAnswer, and it is carried out here, after the
    // answer, whether the window closed or not.
    const bool refused = AskCancelClose(false);
    const bool quitAfter = std::exchange(mQuitAfterAnswer, false);
    if (!refused) CloseNow(false);
    if (quitAfter) {
        if (Application* app = Application::Instance()) app->Quit();
    }
}

bool Window::AskCancelClose(bool appQuitting) {
    // Returns true to keep the window open; a closed window never refuses.
    if (mClosed) return false;
    if (mClosing) {
        // Still deciding: the cancel-close step is waiting (for a save, say)
        // and the quit came from inside that wait. The quit must not run
        // ahead of the answer, so it is refused now and asked again after it.
        if (appQuitting) mQuitAfterAnswer = true;
        return appQuitting;
    }
    // mClosing is set for exactly the duration of CancelClose, even if it throws, so a nested call
    // made during its wait takes the branch above.
    struct Flag {
        bool& flag;
        explicit Flag(bool& f) : flag(f) { flag = true; }
        ~Flag() { flag = false; }
    } asking(mClosing);
    return CancelClose(appQuitting);
}

// Closes without asking. mClosed is checked first and set before the widget is hidden, so every
// step runs once per window. The local shared pointer keeps the window alive to the end, even
// though ReleaseLater hands the self-reference away.
void Window::CloseNow(bool appQuitting) {
    (void)appQuitting;
    if (mClosed) return;
    mClosing = true;
    const std::shared_ptr<Window> keep = mSelf;
    // Leaving the quit participants first means the application no longer calls this window's
    // hooks while it closes.
    if (mQuitHook) {
        if (Application* app = Application::Instance()) app->RemoveQuitParticipant(mQuitHook.get());
    }
    // Sheets and dialogs shown within this window go first.
    for (Window* other : WindowList::Windows()) {
        if (other != this && other->ParentWindow() == this && other->mKind == Kind::Sheet) other->CloseNow(appQuitting);
    }
    // Each control's closing handler, then the window's Closing, runs under Guard before mClosed
    // is set, so they still see an open window. The control list is copied in case a handler
    // changes it.
    for (Control* control : std::vector<Control*>(mControls)) Application::Guard([control] { control->RaiseClosing(); });
    Application::Guard([this] { Closing(); });
    mClosed = true;
    mClosing = false;
    mWidget->hide();
    // After hiding, modality is cleared and a sheet loses its parent widget again, undoing what
    // ShowModal and ShowModalWithin set.
    mWidget->setWindowModality(Qt::NonModal);
    if (mWidget->parentWidget() != nullptr) mWidget->setParent(nullptr, mWidget->windowFlags());
    WindowList::Remove(this);
    testing::detail::ModalClosed(mWidget);
    // Quitting the loop lets ShowModal return once this call has unwound.
    if (mModalLoop != nullptr) mModalLoop->quit();
    ReleaseLater();
}

void Window::WidgetCloseRequested() {
    Application::Guard([this] { Close(); });
}

void Window::WidgetActivated(bool active) {
    // A closed window ignores activation changes. An activated window moves to the front of
    // WindowList before its Activate handler runs.
    if (mClosed) return;
    if (active) {
        WindowList::MoveToFront(this);
        Application::Guard([this] { Activate(); });
    } else {
        Application::Guard([this] { Deactivate(); });
    }
}

void Window::WidgetResized() {
    const int width = Width();
    const int height = Height();
    // Sizes exclude the menu bar. Nothing happens unless the size changed, so SetBounds' direct
    // call and the resize event that follows do not lay out twice. For example, 300×300 to 400×250
    // gives the controls dw 100 and dh -50 before Resizing and Resized run.
    if (width == mLastWidth && height == mLastHeight) return;
    const int oldWidth = mLastWidth;
    const int oldHeight = mLastHeight;
    mLastWidth = width;
    mLastHeight = height;
    RelayoutControls(oldWidth, oldHeight);
    Application::Guard([this] {
        Resizing();
        Resized();
    });
}

// Three full passes: every control first takes the size change, then all apply their geometry,
// then all hear that their bounds changed, so no BoundsChanged handler sees a half-updated layout.
void Window::RelayoutControls(int oldWidth, int oldHeight) {
    const int dw = Width() - oldWidth;
    const int dh = Height() - oldHeight;
    for (Control* control : mControls) control->WindowResized(dw, dh);
    for (Control* control : mControls) control->ApplyGeometry();
    for (Control* control : mControls) control->BoundsChanged();
}

bool Window::WidgetKeyPress(QKeyEvent& event) {
    // The keypad flag is dropped, so keypad Enter with no other modifier counts like Return. A
    // hidden or disabled button is passed over, and the key then goes to KeyDown, whose result
    // decides whether QWidget handles it further.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const int key = event.key();
    PushButton* button = nullptr;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        button = DefaultButton();
        // Where no button is the default, Return presses the focused one, as
        // Space does (Qt's own buttons take Return only as the default).
        if (button == nullptr) button = dynamic_cast<PushButton*>(FocusControl());
    } else if (IsCancelKey(event)) {
        button = CancelButton();
    }
    if (button != nullptr && button->IsShowing() && button->Enabled()) {
        button->Push();
        return true;
    }
    bool handled = false;
    const QString text = KeyText(event);
    Application::Guard([&] { handled = KeyDown(text, event); });
    return handled;
}

QString Window::Title() const { return mWidget->windowTitle(); }

void Window::SetTitle(const QString& title) { mWidget->setWindowTitle(title); }

void Window::SetAccessibleName(const QString& name) { mWidget->setAccessibleName(name); }

// A hidden or absent menu bar takes no height. Every geometry getter and setter adds or subtracts
// this value, so Top and Height describe the content area.
int Window::MenuBarHeight() const {
    if (mMenuBar == nullptr || mMenuBar->isHidden()) return 0;
    return mMenuBar->sizeHint().height();
}

int Window::Left() const { return mWidget->geometry().x(); }

int Window::Top() const { return mWidget->geometry().y() + MenuBarHeight(); }

int Window::Width() const { return mWidget->geometry().width(); }

int Window::Height() const { return mWidget->geometry().height() - MenuBarHeight(); }

void Window::SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }

void Window::SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }

void Window::SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }

void Window::SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }

// Sizes are clamped to the limits, with a maximum below the minimum counting as the minimum; min
// 200, max 100 and width 50 give 200. The widget's top moves up by the menu bar. A fixed size is
// replaced first, since setGeometry cannot change it otherwise.
void Window::SetBounds(int left, int top, int width, int height) {
    mPositioned = true;
    width = std::clamp(width, mMinWidth, std::max(mMinWidth, mMaxWidth));
    height = std::clamp(height, mMinHeight, std::max(mMinHeight, mMaxHeight));
    const int bar = MenuBarHeight();
    if (!mResizable) mWidget->setFixedSize(width, height + bar);
    mWidget->setGeometry(left, top - bar, width, height + bar);
    WidgetResized();  // at once, also while the window is hidden
}

// Keeps the positioned flag as it was, so a change of size alone does not stop placement at the
// first show.
void Window::SetSize(int width, int height) {
    const bool positioned = mPositioned;
    SetBounds(Left(), Top(), width, height);
    mPositioned = positioned;
}

void Window::SetMinimumSize(int width, int height) {
    // Negative limits become 0.
    mMinWidth = std::max(width, 0);
    mMinHeight = std::max(height, 0);
    ApplySizeLimits();
}

void Window::SetMaximumSize(int width, int height) {
    mMaxWidth = std::max(width, 0);
    mMaxHeight = std::max(height, 0);
    ApplySizeLimits();
}

void Window::SetResizable(bool resizable) {
    mResizable = resizable;
    ApplySizeLimits();
}

// A window that is not resizable is fixed at its current size, menu bar included. The limits apply
// only while it is resizable, with the menu bar's height added to both heights.
void Window::ApplySizeLimits() {
    const int bar = MenuBarHeight();
    if (!mResizable) {
        mWidget->setFixedSize(mWidget->size());
        return;
    }
    mWidget->setMinimumSize(mMinWidth, mMinHeight + bar);
    mWidget->setMaximumSize(std::max(mMinWidth, mMaxWidth), std::max(mMinHeight, mMaxHeight) + bar);
}

int Window::TitleBarHeight() const {
    // Once framed, the height is the gap between the frame's top and the widget's top. Before
    // that, it is borrowed from a visible, framed window of the same kind, and is otherwise 0.
    if (mFramed) return mWidget->geometry().y() - mWidget->frameGeometry().y();
    for (const Window* other : WindowList::Windows()) {
        const bool alike = other != this && other->mKind == mKind;
        if (alike && other->mFramed && other->Visible()) return other->TitleBarHeight();
    }
    return 0;
}

QMargins Window::DesktopBorders() const {
    // The top is 0, as the title bar is measured by TitleBarHeight. Left, right and bottom come
    // from the frame against the inner geometry, and are all 0 before framing.
    if (!mFramed) return {};
    const QRect frame = mWidget->frameGeometry();
    const QRect inner = mWidget->geometry();
    return {inner.left() - frame.left(), 0, frame.right() - inner.right(), frame.bottom() - inner.bottom()};
}

void Window::WidgetFramed() {
    if (mFramed || mClosed) return;
    mFramed = true;
    Application::Guard([this] { OnScreen(); });
    // Where the desktop places the windows, it keeps their title bars in reach.
    if (mClosed || !Screens::PlacesWindows()) return;
    // Where the window was placed before the desktop told the height of its
    // title bar, the title bar may lie above the screen's available area, out
    // of reach of the pointer: it is moved down once, so the whole frame shows.
    // A content area placed against the left edge likewise leaves the
    // desktop's border outside; it comes in by that border.
    const QScreen* screen = mWidget->screen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QRect frame = mWidget->frameGeometry();
    // With an area top of 24 and a frame top of 0, above is 24, so the window moves down 24. A
    // content left at 0 with a frame left of -4, on an area starting at 0, gives a border of 4.
    // Negative values are clamped to 0 before translating.
    const int above = area.top() - frame.top();
    const int border = mWidget->geometry().left() >= area.left() ? area.left() - frame.left() : 0;
    if (above > 0 || border > 0)
        mWidget->setGeometry(mWidget->geometry().translated(std::max(border, 0), std::max(above, 0)));
}

namespace {
// Qt hides a widget whose window flags change, so a visible window is shown again.
// CustomizeWindowHint and WindowTitleHint are always added so each title-bar button hint takes
// effect on its own.
void SetHint(QWidget* widget, Qt::WindowType hint, bool on) {
    const bool wasVisible = widget->isVisible();
    Qt::WindowFlags flags = widget->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    flags.setFlag(hint, on);
    widget->setWindowFlags(flags);
    if (wasVisible) widget->show();
}
}  // namespace

void Window::SetCloseBox(bool on) {
    mCloseBox = on;
    SetHint(mWidget, Qt::WindowCloseButtonHint, on);
}

void Window::SetZoomIcon(bool on) {
    mZoomIcon = on;
    SetHint(mWidget, Qt::WindowMaximizeButtonHint, on);
}

void Window::SetMinimizeButton(bool on) {
    mMinimizeButton = on;
    SetHint(mWidget, Qt::WindowMinimizeButtonHint, on);
}

void Window::Minimize() {
    if (!mClosed && mWidget->isVisible()) mWidget->showMinimized();
}

bool Window::IsMinimized() const { return mWidget->isMinimized(); }

// Applied to both the top-level widget and the content area. An invalid colour turns background
// filling off, leaving the style's background.
void Window::SetBackColor(const QColor& colour) {
    mBackColor = colour;
    for (QWidget* w : {static_cast<QWidget*>(mWidget), mContent}) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::Window, colour);
        w->setPalette(palette);
        w->setAutoFillBackground(colour.isValid());
    }
}

// Centres the content on the other window's content, or on the screen area near this window when
// there is no other visible window. A 200-wide window over a 600-wide area at x 100 goes to x 300.
// The menu bar's height is taken off y, so the content is centred.
void Window::CenterOn(const Window* other) {
    QRect area;
    if (other != nullptr && other != this && other->Visible()) {
        area = QRect(other->Left(), other->Top(), other->Width(), other->Height());
    } else {
        area = AvailableArea(QPoint(Left(), Top()));
    }
    const int bar = MenuBarHeight();
    mWidget->move(area.x() + (area.width() - Width()) / 2, area.y() + (area.height() - Height()) / 2 - bar);
}

void Window::PlaceBeforeFirstShow() {
    // Placement runs once per window, and not at all once code has set the position.
    if (mShownOnce) return;
    mShownOnce = true;
    if (mPositioned) return;
    Window* parent = ParentWindow() != nullptr ? ParentWindow() : WindowList::FrontWindow(this);
    if (mKind == Kind::Sheet && parent != nullptr) {
        // Hanging from the top of its parent, as a sheet does.
        mWidget->move(parent->Left() + (parent->Width() - Width()) / 2, parent->Top());
        return;
    }
    switch (mPlacement) {
    case Placement::ParentWindow:
        CenterOn(parent);
        break;
    // Centres the widget on the screen area without subtracting the menu bar, unlike CenterOn. The
    // screen is found from the parent's top-left, or from the origin when there is no parent.
    case Placement::ParentWindowScreen: {
        const QRect area = parent != nullptr ? AvailableArea(QPoint(parent->Left(), parent->Top()))
                                             : AvailableArea(QPoint(0, 0));
        mWidget->move(area.x() + (area.width() - Width()) / 2, area.y() + (area.height() - Height()) / 2);
        break;
    }
    // MainScreen and Default both centre on the available area of the screen at the window's
    // current top-left.
    case Placement::MainScreen:
    case Placement::Default:
        CenterOn(nullptr);
        break;
    }
}

bool Window::ShowsMenuBar() const { return mMenuBar != nullptr; }

void Window::AddControl(Control* control) { mControls.push_back(control); }

void Window::RemoveControl(Control* control) {
    mControls.erase(std::remove(mControls.begin(), mControls.end(), control), mControls.end());
}

// An adopted control is owned and destroyed by the window. When the window has already opened, the
// control opens at once, since the window's EnsureOpen will not open controls again.
void Window::AdoptControl(std::unique_ptr<Control> control) {
    Control* raw = control.get();
    mOwnedControls.push_back(std::move(control));
    if (mOpened) raw->EnsureOpen();
}

Control* Window::ControlByName(const QString& name) const {
    // Names are compared with TextEquals; the first match in the order the controls were added
    // wins.
    for (Control* control : mControls) {
        if (TextEquals(control->Name(), name)) return control;
    }
    return nullptr;
}

Control* Window::FocusControl() const {
    QWidget* focus = mWidget->focusWidget();
    Control* control = Control::FromWidget(focus);
    // Only a control of this window counts; any other focus widget gives nullptr.
    return control != nullptr && &control->ParentWindow() == this ? control : nullptr;
}

void Window::SetTabOrder(std::initializer_list<Control*> order) {
    Control* previous = nullptr;
    for (Control* control : order) {
        // Each adjacent pair with widgets is chained in Qt's tab order. A control without a widget
        // links to neither neighbour, and the chain goes on after it.
        if (previous != nullptr && previous->Widget() != nullptr && control->Widget() != nullptr) {
            QWidget::setTabOrder(previous->Widget(), control->Widget());
        }
        previous = control;
    }
}

PushButton* Window::DefaultButton() const {
    // When several buttons are marked default, the first one added wins.
    for (Control* control : mControls) {
        if (auto* button = dynamic_cast<PushButton*>(control); button != nullptr && button->Default()) return button;
    }
    return nullptr;
}

PushButton* Window::CancelButton() const {
    // When several buttons are marked cancel, the first one added wins.
    for (Control* control : mControls) {
        if (auto* button = dynamic_cast<PushButton*>(control); button != nullptr && button->Cancel()) return button;
    }
    return nullptr;
}

Graphics Window::MeasuringGraphics() const { return Graphics(Width(), Height()); }

void Window::AddMenuHandler(const QString& name, MenuHandlers::Handler handler) {
    mMenuHandlers.Add(name, std::move(handler));
}

void Window::RemoveMenuHandler(const QString& name) { mMenuHandlers.Remove(name); }

bool Window::HandleMenuCommand(const QString& name) { return mMenuHandlers.Handle(name); }

}  // namespace fw
