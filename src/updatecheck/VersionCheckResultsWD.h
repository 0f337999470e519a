#pragma once

#include "framework/core/Timer.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/StaticText.h"
#include "framework/ui/TextArea.h"
#include "framework/ui/Window.h"

#include <memory>

// Tells the user that a newer version is out: its title and notes as the
// update server gives them (plain text), a blinking update icon, and
// Disable Checking, Later and Download.
class VersionCheckResultsWD : public fw::Window {
public:
    VersionCheckResultsWD();
    ~VersionCheckResultsWD() override;

    // The open window, or a new one.
    static std::shared_ptr<VersionCheckResultsWD> Instance();
    // The open window, or nullptr.
    static std::shared_ptr<VersionCheckResultsWD> Existing();

    // Whether Download may hand the address to the browser: an absolute
    // http or https address with a host, nothing else.
    static bool IsWebAddress(const QString& address);

    QString updateURL;

    fw::PushButton VersChecResWDdisableBTN;
    fw::PushButton VersChecResWDcancBTN;
    fw::PushButton VersChecResWDokBTN;
    fw::StaticText TitleText;
    fw::TextArea UpdateText;
    fw::Canvas Canvas1;
    fw::Timer Timer1;

    static constexpr int kBlinkMs = 2500;

protected:
    void VersChecResWDdisableBTN_Open();
    void VersChecResWDdisableBTN_Action();
    void VersChecResWDcancBTN_Action();
    void VersChecResWDokBTN_Action();
    void Timer1_Action();
};
