#pragma once

#include <QString>

// The update check's localised texts, written in VCLocales.cpp.
namespace VCLocales {

QString kPreferencesWDUpdateFoundTEXT();

}  // namespace VCLocales
