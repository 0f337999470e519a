#include "framework/ui/Control.h"

#include "framework/core/Application.h"
#include "framework/core/Graphics.h"
#include "framework/core/Picture.h"
#include "framework/ui/Accessible.h"
#include "framework/ui/Keyboard.h"
#include "framework/ui/PagePanel.h"
#include "framework/ui/WidgetApplication.h"
#include "framework/ui/Window.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace fw {

namespace {
const char* const kControlProperty = "fwControl";
}

// Turns the widget's focus, pointer and key events into the control's events.
class Control::EventFilter : public QObject {
public:
    explicit EventFilter(Control& control) : QObject(control.Widget()), mControl(control) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != mControl.Widget()) return false;
        switch (event->type()) {
        case QEvent::FocusIn:
            if (ByTheUser(*static_cast<QFocusEvent*>(event))) {
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                mControl.mKeyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                                          reason == Qt::ShortcutFocusReason;
            }
            Guard([this] { Raise(mControl.OnGotFocus); });
            break;
        case QEvent::FocusOut:
            // Focus taken away because the control was disabled comes back
            // with GiveFocusBack as it had come.
            if (ByTheUser(*static_cast<QFocusEvent*>(event)) && mControl.Widget()->isEnabled())
                mControl.mKeyboardFocus = false;
            Guard([this] { Raise(mControl.OnLostFocus); });
            break;
        case QEvent::Enter:
            Guard([this] { Raise(mControl.OnMouseEnter); });
            break;
        case QEvent::Leave:
            Guard([this] { Raise(mControl.OnMouseExit); });
            break;
        case QEvent::KeyPress: {
            const auto* press = static_cast<QKeyEvent*>(event);
            const QString key = KeyText(*press);
            bool handled = false;
            Guard([&] { handled = Raise(mControl.OnKeyDown, key); });
            return handled;
        }
        default:
            break;
        }
        return false;
    }

private:
    // Whether the user moved the focus (a key, a click, the program on their
    // behalf). The focus comes and goes with the window's activation and a
    // menu's (a popup's, and the menu bar's while Alt or a menu's letter
    // gives it the keyboard), and moves on while the window is in the
    // background when the control that had it is disabled; none of that
    // changes how it came.
    bool ByTheUser(const QFocusEvent& event) const {
        const Qt::FocusReason reason = event.reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
            reason == Qt::MenuBarFocusReason)
            return false;
        return mControl.Widget()->isActiveWindow();
    }

    Control& mControl;
};

Control::Control(Window& window, QWidget* widget, Control* container)
    : mWindow(&window), mContainer(container), mWidget(widget) {
    QWidget* parent = container != nullptr ? container->Widget() : window.Content();
    widget->setParent(parent);
    widget->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(this)));
    widget->installEventFilter(new EventFilter(*this));
    widget->setAttribute(Qt::WA_MacShowFocusRect, true);
    const QRect initial = widget->geometry();
    mWidth = initial.width();
    mHeight = initial.height();
    ApplyFont();
    widget->show();
    window.AddControl(this);
}

Control::~Control() {
    mWindow->RemoveControl(this);
    if (mWidget) {
        // Subclasses handle events through callbacks into their own parts,
        // which are gone by now; the focus and pointer events the widget
        // raises as it goes must reach nobody.
        for (QObject* child : mWidget->children()) {
            if (dynamic_cast<EventFilter*>(child) != nullptr) {
                delete child;
                break;
            }
        }
    }
    delete mWidget.data();
}

Control* Control::FromWidget(QWidget* widget) {
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        const QVariant value = w->property(kControlProperty);
        if (value.isValid()) return static_cast<Control*>(value.value<void*>());
        if (w->isWindow()) break;
    }
    return nullptr;
}

Control* Control::OfWidget(const QObject* widget) {
    if (widget == nullptr) return nullptr;
    const QVariant value = widget->property(kControlProperty);
    return value.isValid() ? static_cast<Control*>(value.value<void*>()) : nullptr;
}

void Control::Guard(const std::function<void()>& event) { Application::Guard(event); }

qreal Control::PixelRatio() const {
    return mWidget != nullptr ? mWidget->devicePixelRatioF() : Picture::ScreenRatio();
}

void Control::SetBounds(int left, int top, int width, int height) {
    mLeft = left;
    mTop = top;
    mWidth = width;
    mHeight = height;
    ApplyGeometry();
    for (Control* child : ContainedControls()) child->ApplyGeometry();
    BoundsChanged();
}

void Control::ApplyGeometry() {
    if (!mWidget) return;
    const int dx = mContainer != nullptr ? mContainer->Left() : 0;
    const int dy = mContainer != nullptr ? mContainer->Top() : 0;
    mWidget->setGeometry(mLeft - dx, mTop - dy, std::max(mWidth, 0), std::max(mHeight, 0));
}

std::vector<Control*> Control::ContainedControls() const {
    std::vector<Control*> result;
    for (Control* control : mWindow->Controls()) {
        if (control->mContainer == this) result.push_back(control);
    }
    return result;
}

void Control::WindowResized(int dw, int dh) {
    if (mLockRight) {
        if (mLockLeft) {
            mWidth += dw;
        } else {
            mLeft += dw;
        }
    }
    if (mLockBottom) {
        if (mLockTop) {
            mHeight += dh;
        } else {
            mTop += dh;
        }
    }
}

void Control::SetLocks(bool left, bool top, bool right, bool bottom) {
    mLockLeft = left;
    mLockTop = top;
    mLockRight = right;
    mLockBottom = bottom;
}

bool Control::Enabled() const { return mWidget && mWidget->isEnabled(); }

void Control::SetEnabled(bool enabled) {
    if (mWidget) mWidget->setEnabled(enabled);
}

void Control::SetVisible(bool visible) {
    mVisible = visible;
    UpdateShowing();
    // Controls on the pages of a panel show and hide with it.
    for (Control* control : mWindow->Controls()) {
        if (control->mPanel != nullptr) control->UpdateShowing();
    }
}

bool Control::BlockedByModal() const { return WidgetApplication::BlockedByModal(mWidget); }

bool Control::IsShowing() const {
    if (!mVisible) return false;
    if (mPanel != nullptr && (mPanel->Value() != mPanelPage || !mPanel->IsShowing())) return false;
    if (mContainer != nullptr && !mContainer->IsShowing()) return false;
    return true;
}

void Control::UpdateShowing() {
    if (!mWidget) return;
    bool show = mVisible;
    if (mPanel != nullptr && (mPanel->Value() != mPanelPage || !mPanel->IsShowing())) show = false;
    mWidget->setVisible(show);
}

void Control::SetPanel(PagePanel* panel, int page) {
    mPanel = panel;
    mPanelPage = page;
    UpdateShowing();
}

void Control::SetFocus() {
    if (mWidget) mWidget->setFocus(Qt::OtherFocusReason);
}

void Control::SetKeyboardFocus() {
    if (!mWidget) return;
    mWidget->setFocus(Qt::OtherFocusReason);
    // Marked after the focus event, which takes focus the program gives for
    // no key's; the window's activation, which hands it over later where the
    // window has not shown yet, keeps the mark.
    mKeyboardFocus = true;
    mWidget->update();
}

void Control::GiveFocusBack() {
    if (mWidget) mWidget->setFocus(Qt::ActiveWindowFocusReason);
}

bool Control::HasFocus() const { return mWidget && mWidget->hasFocus(); }

void Control::SetAcceptFocus(bool accept) {
    if (mWidget) mWidget->setFocusPolicy(accept ? Qt::StrongFocus : Qt::NoFocus);
}

bool Control::IsPressKey(const QString& key) {
    return key == QLatin1String(" ") || key == QString(QChar(13)) || key == QString(QChar(3));
}

void Control::DrawFocusRing(Graphics& g, int x, int y, int width, int height, int radius) {
    const QPalette palette = QApplication::palette();
    g.SetForeColor(palette.color(QPalette::Highlight));
    g.SetPenWidth(2);
    g.SetPenHeight(2);
    g.DrawRoundRect(x, y, width, height, radius, radius);
    // Inside it a line in the colour text takes on the highlight: on what is
    // itself drawn in the highlight colour (the switch while on, the default
    // button) the outline alone would not show.
    g.SetForeColor(palette.color(QPalette::HighlightedText));
    g.SetPenWidth(1);
    g.SetPenHeight(1);
    g.DrawRoundRect(x + 2, y + 2, width - 4, height - 4, std::max(radius - 4, 0), std::max(radius - 4, 0));
}

void Control::SetHelpTag(const QString& text) {
    mHelpTag = text;
    // Tool tips take rich text when it looks like markup; ours are plain.
    if (!mWidget) return;
    mWidget->setToolTip(text.isEmpty() ? QString()
                                       : QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
                                             QStringLiteral("</p>"));
}

void Control::SetAccessibleName(const QString& name) {
    if (name == mAccessibleName) return;
    mAccessibleName = name;
    // A standard widget's own account takes it from there.
    if (mWidget) mWidget->setAccessibleName(name);
    AccessibleChanged(QAccessible::NameChanged);
}

void Control::SetAccessibleLabel(const Control& label) {
    mAccessibleLabel = label.Widget();
    AccessibleChanged(QAccessible::NameChanged);
}

void Control::DescribeAccessible(AccessibleFacts&) const {}

void Control::DoAccessibleAction(const QString&) {}

void Control::AccessibleChanged(QAccessible::Event what) const {
    if (!AccessibilityListening() || !mWidget) return;
    QAccessibleEvent event(mWidget.data(), what);
    TellAccessibility(event);
}

void Control::AccessibleStateChanged(const QAccessible::State& changed) const {
    if (!AccessibilityListening() || !mWidget) return;
    QAccessibleStateChangeEvent event(mWidget.data(), changed);
    TellAccessibility(event);
}

void Control::SetTextFont(const QString& family) {
    mTextFont = family;
    ApplyFont();
}

void Control::SetTextSize(int size) {
    mTextSize = size;
    ApplyFont();
}

void Control::SetBold(bool on) {
    mBold = on;
    ApplyFont();
}

void Control::SetItalic(bool on) {
    mItalic = on;
    ApplyFont();
}

void Control::SetUnderline(bool on) {
    mUnderline = on;
    ApplyFont();
}

void Control::ApplyFont() {
    if (mWidget) mWidget->setFont(ResolveFont(mTextFont, mTextSize, mBold, mItalic, mUnderline));
}

void Control::SetMouseCursor(const std::optional<QCursor>& cursor) {
    if (!mWidget) return;
    if (cursor) {
        mWidget->setCursor(*cursor);
    } else {
        mWidget->unsetCursor();
    }
}

void Control::Invalidate() {
    if (mWidget) mWidget->update();
}

void Control::Refresh() {
    if (mWidget) mWidget->repaint();
}

void Control::EnsureOpen() {
    if (mOpened) return;
    mOpened = true;
    Raise(OnOpen);
}

void Control::RaiseClosing() { Raise(OnClosing); }

void Control::AddMenuHandler(const QString& name, MenuHandlers::Handler handler) {
    mMenuHandlers.Add(name, std::move(handler));
}

void Control::RemoveMenuHandler(const QString& name) { mMenuHandlers.Remove(name); }

bool Control::HandleMenuCommand(const QString& name) { return mMenuHandlers.Handle(name); }

}  // namespace fw
