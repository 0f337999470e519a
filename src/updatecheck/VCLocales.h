#pragma once

#include <QString>

// The update check's localised texts, written in VCLocales.cpp.
namespace VCLocales {

QString kPreferencesWDUpdateFoundTEXT();
// The update-found window's Download met an address it doesn't open.
QString kNotWebAddress();

}  // namespace VCLocales
