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
};

}  // namespace fw
