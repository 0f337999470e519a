/*
 * Defines the update check's texts, one VEILNEST_LOCALISED entry per function in VCLocales.h, each
 * with its English text.
 */
#include "updatecheck/VCLocales.h"

#include "framework/core/Locale.h"

namespace VCLocales {

VEILNEST_LOCALISED(VCLocales, kPreferencesWDUpdateFoundTEXT, "a new version is available!")
VEILNEST_LOCALISED(VCLocales, kNotWebAddress,
                   "The download address given by the update server is not a web address, so it was not opened.")

}  // namespace VCLocales
