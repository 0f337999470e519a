#pragma once

#include "framework/ui/Window.h"

class WindowMenuItem;

// Base of the document-like windows: listed in the Window menu from its Open
// until its Close, and closed by File > Close.
//
// It handles the window's Open and Closing itself and raises OpenEvent and
// CloseEvent for its subclass afterwards: only once the listing (or the
// taking out) succeeded.
class MenuWindow : public fw::Window {
public:
    explicit MenuWindow(Kind kind = Kind::Document);
    ~MenuWindow() override;

    // File > Close: closes the window. Answers false, so the command still
    // goes on to the application, which has no handler of that name.
    bool MenuFileClose();

    // The Window menu of the menu bar; raises fw::NilObjectException when the
    // bar has none, fw::TypeMismatchException when it is of another class.
    static WindowMenuItem& WindowMenu();

protected:
    void Open() final;
    void Closing() final;

    virtual void OpenEvent() {}
    virtual void CloseEvent() {}
};
