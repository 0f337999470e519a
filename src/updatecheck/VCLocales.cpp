#include "updatecheck/VCLocales.h"

#include "framework/core/Locale.h"

namespace VCLocales {

VEILNEST_LOCALISED(VCLocales, kPreferencesWDUpdateFoundTEXT, "a new version is available!")

}  // namespace VCLocales
