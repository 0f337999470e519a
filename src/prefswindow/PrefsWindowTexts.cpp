/*
 * Defines the preferences window's texts declared in PrefsWindowTexts.h: each VEILNEST_LOCALISED
 * entry takes the group PrefsWindow, the function's name and its English text. The General pane
 * uses the alert texts in its box handlers and in Activate, and the Updates pane builds its status
 * line from kStatusTEXT followed by either kNeverCheckedTEXT or kLastCheckTEXT.
 */
#include "prefswindow/PrefsWindowTexts.h"

#include "framework/core/Locale.h"

namespace PrefsWindowTexts {

// A translation of kLastCheckTEXT must keep the markers <?TME> and <?DTE>: StatusLine replaces the
// first of each with the local short time and the long date of the last check, and a missing
// marker just drops that part. kStatusTEXT keeps its trailing space, since StatusLine joins it
// straight to the rest; kNeverCheckedTEXT stands when no check is stored or its time is zero.
VEILNEST_LOCALISED(PrefsWindow, kTitle, "Veilnest Preferences")
VEILNEST_LOCALISED(PrefsWindow, kGeneralButtonCaption, "General")
VEILNEST_LOCALISED(PrefsWindow, kUpdatesButtonCaption, "Updates")
VEILNEST_LOCALISED(PrefsWindow, kMakeVisibleAtLaunch, "Make visible all the items at launch")
VEILNEST_LOCALISED(PrefsWindow, kMakeInvisibleAtQuit, "Make invisible all the items at quit")
VEILNEST_LOCALISED(PrefsWindow, kDoubleClickVisible, "Make visible hidden items with a double-click")
VEILNEST_LOCALISED(PrefsWindow, kClearRecents, "Clear Finder\u2019s Recent folders list at quit")
VEILNEST_LOCALISED(
    PrefsWindow, kClearRecentsExplanation,
    "The Finder keeps a list of every folder and item you use, this list could contain also a folder or an item "
    "that you used before hiding it. If this option is checked, when the application quits it will run a script "
    "that clears Finder\u2019s Recent Folders and Recent Items menu items. To get this feature to work, you need "
    "to enable access for assistive devices in Universal Access pane of the System Preferences.")
VEILNEST_LOCALISED(PrefsWindow, kMakeInvisibleAlertMessage,
                   "This option will hide automatically all the items you have added in the main window "
                   "whenever the program quits.")
VEILNEST_LOCALISED(PrefsWindow, kMakeInvisibleAlertExplanation,
                   "To see the items you'll have to open the program and make them visible again.")
VEILNEST_LOCALISED(PrefsWindow, kUIElementsAlert,
                   "To activate this option you need to enable access for assistive devices in System "
                   "Preferences.")
VEILNEST_LOCALISED(PrefsWindow, kOpenSystemPref, "Open System Preferences")
VEILNEST_LOCALISED(PrefsWindow, kUIElementsWasDisabledAlert,
                   "Access for assistive devices has been disabled in System Preferences. Veilnest must "
                   "then disable the Clear Finder's Recent folders option, which depends on it.")
VEILNEST_LOCALISED(PrefsWindow, kEnableVersionCheckCaption, "Check for new versions")
VEILNEST_LOCALISED(PrefsWindow, kUpdateVersionCheckINFO,
                   "This application can periodically check for new versions to let you take advantage "
                   "of new and updated features. Checking requires an internet connection. No personal "
                   "information about you is sent.")
VEILNEST_LOCALISED(PrefsWindow, kCheckVersionButton, "Check Now")
VEILNEST_LOCALISED(PrefsWindow, kStatusTEXT, "Status: ")
VEILNEST_LOCALISED(PrefsWindow, kLastCheckTEXT, "version checking was last run at <?TME> on <?DTE>.")
VEILNEST_LOCALISED(PrefsWindow, kNeverCheckedTEXT, "never run.")

}  // namespace PrefsWindowTexts
