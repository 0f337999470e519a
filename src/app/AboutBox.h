#pragma once

#include "framework/ui/Canvas.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/StaticText.h"
#include "framework/ui/Window.h"

#include <memory>

// The About window: the banner with the maker's logo on it (a link to the
// maker's home page), the program's name and line of purpose over it, the
// running version, OK and Credits.
class AboutBox : public fw::Window {
public:
    AboutBox();
    ~AboutBox() override;

    // The open About window, or a new one (shown with Show).
    static std::shared_ptr<AboutBox> Instance();

    fw::Canvas Canvas1;
    fw::Canvas Canvas2;
    fw::StaticText StaticText1;
    fw::StaticText AppName;
    fw::StaticText Tagline;
    fw::PushButton OKButton;
    fw::PushButton PushButton1;

protected:
    void Canvas2_Open();
    bool Canvas2_MouseDown(int x, int y);
    void StaticText1_Open();
    void OKButton_Action();
    void PushButton1_Action();
};
