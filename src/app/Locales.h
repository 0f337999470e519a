#pragma once

#include <QString>

// Texts shared by the menu bar and several windows. Each call looks the text up
// in the user's language, falling back to the English given here. The menus'
// titles are in Qt's form with their access keys ("&File": Alt+F opens it).
namespace Locales {

QString kMENUFile();
QString kMENUFileReveal();
QString kmenufilegetinfo();
QString kmenufileUpdateinfo();
QString kMENUFileClose();
QString kMENUFileQuit();
QString kmenuedit();
QString kmenueditcut();
QString kmenueditcopy();
QString kmenueditpaste();
QString kmenueditclear();
QString kMenuWindow();
QString kMENUApple();
QString KMenuCheckForUpdates();
QString KPreferences();
QString kMenuVisitDranul();
QString kCancel();
QString KLanguage();
QString kMenuHelp();
QString kMenuSupport();

// Installs the translation table for the user's language, when one is found in
// the data folders ("veilnest/translations/<language>.txt", the full locale name
// first, then the language alone). English stays when there is none.
bool LoadTranslations();

}  // namespace Locales
