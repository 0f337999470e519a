/*
 * Defines each shared text as a function that looks up "Locales.<name>" at every call.
 * LoadTranslations searches the data folders for a table in the user's language and installs the
 * first one that loads.
 */
#include "app/Locales.h"

#include "framework/core/Locale.h"

#include <QStandardPaths>

namespace Locales {

// The macro expands to a whole function, so these lines define the functions the header declares.
// The key uses the name exactly as written, case included, as in "Locales.kmenuedit".
VEILNEST_LOCALISED(Locales, kMENUFile, "&File")
VEILNEST_LOCALISED(Locales, kMENUFileReveal, "Reveal Item in Finder")
VEILNEST_LOCALISED(Locales, kmenufilegetinfo, "Item Info")
VEILNEST_LOCALISED(Locales, kmenufileUpdateinfo, "Update Item Info")
VEILNEST_LOCALISED(Locales, kMENUFileClose, "Close")
VEILNEST_LOCALISED(Locales, kMENUFileQuit, "Quit")
VEILNEST_LOCALISED(Locales, kmenuedit, "&Edit")
VEILNEST_LOCALISED(Locales, kmenueditcut, "Cut")
VEILNEST_LOCALISED(Locales, kmenueditcopy, "Copy")
VEILNEST_LOCALISED(Locales, kmenueditpaste, "Paste")
VEILNEST_LOCALISED(Locales, kmenueditclear, "Clear")
VEILNEST_LOCALISED(Locales, kMenuWindow, "&Window")
VEILNEST_LOCALISED(Locales, kMENUApple, "About Veilnest")
VEILNEST_LOCALISED(Locales, KMenuCheckForUpdates, "Check for Updates")
VEILNEST_LOCALISED(Locales, KPreferences, "Preferences...")
VEILNEST_LOCALISED(Locales, kMenuVisitDranul, "Visit Dranul")
VEILNEST_LOCALISED(Locales, kCancel, "Cancel")
VEILNEST_LOCALISED(Locales, KLanguage, "English")
VEILNEST_LOCALISED(Locales, kMenuHelp, "&Help")
VEILNEST_LOCALISED(Locales, kMenuSupport, "Veilnest Help")

bool LoadTranslations() {
    const QString language = fw::Locale::UserLanguage();
    QStringList candidates{language};
    // section(..., 0, 0) keeps the part before the first underscore. For example, "pt_BR" tries
    // "pt_BR.txt" and then "pt.txt", while "de" tries only "de.txt".
    if (language.contains(QLatin1Char('_'))) candidates << language.section(QLatin1Char('_'), 0, 0);
    for (const QString& name : candidates) {
        const QString path = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                    QStringLiteral("veilnest/translations/%1.txt").arg(name));
        // An empty path means no data folder has that file. A file that is found but fails to load
        // falls through to the next candidate. Returning false leaves the English fallbacks in
        // use.
        if (!path.isEmpty() && fw::Locale::LoadTableFile(path)) return true;
    }
    return false;
}

}  // namespace Locales
