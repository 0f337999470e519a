#pragma once

#include "framework/core/Locale.h"

// The update check's localised texts.
namespace VCLocales {

inline VEILNEST_LOCALISED(VCLocales, kPreferencesWDUpdateFoundTEXT, "a new version is available!")

}  // namespace VCLocales
