#pragma once

#include "framework/core/Lifetime.h"
#include "updatecheck/VersionCheckClass.h"

#include <QString>

class VersionCheckEventNotificator;

// The program's own check: Veilnest's identity, and what the user or the
// window that asked sees of the outcome.
class myVersionCheck : public VersionCheckClass {
public:
    myVersionCheck(VersionCheckEventNotificator* notifier, bool background);

    bool Background = false;
    VersionCheckEventNotificator* Notificator = nullptr;

    // The version number of this build, as the update server knows it.
    static constexpr int kVersionNumber = 820;

    // The dialog texts of an error code.
    static QString ErrorMessage(qint32 code);
    static QString ErrorExplanation(qint32 code);

protected:
    void doUpdateAvailable() override;
    void doError(qint32 code) override;

private:
    // Tells the notifier, unless its window has gone meanwhile.
    void Notify(qint32 code, const QString& name);
    static void CheckEnded();

    fw::LifeWatch mNotifierLife;
};
