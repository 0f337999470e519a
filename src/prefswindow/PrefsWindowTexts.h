#pragma once

#include <QString>

// The preferences window's texts, for its sources and the tests. Each call
// looks the text up in the user's language under "PrefsWindow.<name>",
// falling back to the English held in PrefsWindowTexts.cpp, the one place the
// texts are written: changing one rebuilds that source alone.
namespace PrefsWindowTexts {

QString kTitle();
QString kGeneralButtonCaption();
QString kUpdatesButtonCaption();
QString kMakeVisibleAtLaunch();
QString kMakeInvisibleAtQuit();
QString kDoubleClickVisible();
QString kClearRecents();
QString kClearRecentsExplanation();
QString kMakeInvisibleAlertMessage();
QString kMakeInvisibleAlertExplanation();
QString kUIElementsAlert();
QString kOpenSystemPref();
QString kUIElementsWasDisabledAlert();
QString kEnableVersionCheckCaption();
QString kUpdateVersionCheckINFO();
QString kCheckVersionButton();
QString kStatusTEXT();
QString kLastCheckTEXT();
QString kNeverCheckedTEXT();

}  // namespace PrefsWindowTexts
