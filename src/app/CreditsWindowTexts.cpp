/*
 * Defines the credits window's three localised texts with their English fallbacks. The window
 * appends the beta-tester mention directly after the recipients to form one thanks block.
 */
#include "app/CreditsWindowTexts.h"

#include "framework/core/Locale.h"

namespace CreditsWindowTexts {

// The last bold heading drawn; the thanks paragraphs follow under it.
VEILNEST_LOCALISED(CreditsWindow, kSpecialThanks, "Special Thanks to:")
VEILNEST_LOCALISED(CreditsWindow, kThanksRecipients,
                   "Maren Holt, Jonas Feldmann, Clara Vey, Tobias Renner, Ilse\rMarquardt, Oskar Lindqvist, "
                   "Nadia Roth, Pavel Steiner, Rosa Kerrigan, Emil\rDorn, Hanna Weissberg, Lukas Brenner, "
                   "Vera Mosley, Felix Ahrenberg, Greta Lundell, Anselm")
VEILNEST_LOCALISED(CreditsWindow, kBetaTestersMention,
                   " and all our beta testers for their numerous suggestions and advice")

}  // namespace CreditsWindowTexts
