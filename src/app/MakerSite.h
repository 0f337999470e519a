#pragma once

#include <QString>

// The maker's web server. The host is a build setting
// (-DVEILNEST_MAKER_HOST=\"host\"); the pages are fixed.
#ifndef VEILNEST_MAKER_HOST
#define VEILNEST_MAKER_HOST "www.dranul.com"
#endif

namespace MakerSite {

inline QString Host() { return QStringLiteral(VEILNEST_MAKER_HOST); }
inline QString HomePage() { return QStringLiteral("http://") + Host() + QStringLiteral("/"); }
inline QString HelpPage() { return QStringLiteral("http://") + Host() + QStringLiteral("/help/veilnest"); }

}  // namespace MakerSite
