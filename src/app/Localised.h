#pragma once

#include "framework/core/Locale.h"

// Body of a localised constant: looks up "<Owner>.<name>" with the English text
// as the fallback, at every call, so a table installed later takes effect.
#define VEILNEST_LOCALISED(Owner, name, english) \
    QString name() { return fw::Locale::Lookup(QStringLiteral(#Owner "." #name), QStringLiteral(english)); }
