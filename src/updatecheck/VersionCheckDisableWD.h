#pragma once

#include "app/AppAlertIconClass.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/StaticText.h"
#include "framework/ui/Window.h"

#include <memory>

// Confirms that automatic version checking is off, with a button that puts
// it straight back on.
class VersionCheckDisableWD : public fw::Window {
public:
    VersionCheckDisableWD();
    ~VersionCheckDisableWD() override;

    // The open notice, or a new one.
    static std::shared_ptr<VersionCheckDisableWD> Instance();

    fw::PushButton VersCheckDisableWDokBTN;
    AppAlertIconClass Canvas1;
    fw::StaticText VersCheckDisableWDInfo1TEXT;
    fw::StaticText ersCheckDisableWDInfo2TEXT;
    fw::PushButton VersCheckDisableWDEnableBTN;

protected:
    void VersCheckDisableWDokBTN_Action();
    void VersCheckDisableWDEnableBTN_Open() {}
    void VersCheckDisableWDEnableBTN_Action();
};
