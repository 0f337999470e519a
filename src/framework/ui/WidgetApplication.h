#pragma once

#include <QApplication>

namespace fw {

// The program's QApplication. It sees every event before the application's
// event filters do, one of which, Qt's accessibility bridge, holds key events
// back while a screen reader listens and hands on copies without their time:
// what only the first sight of a key tells is learnt here (HeldKeys::Deliver),
// and so is the moment a menu or a list opens among the keys (HeldKeys::Shown).
class WidgetApplication : public QApplication {
public:
    WidgetApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Whether a modal window keeps the mouse and the keys from the widget's
    // window, by Qt's own rule: Qt tells a window as a modal window starts
    // to block it and as it stops (QEvent::WindowBlocked, WindowUnblocked),
    // and this application notes what it told.
    static bool BlockedByModal(const QWidget* widget);
};

}  // namespace fw
