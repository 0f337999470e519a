#pragma once

#include <QString>

// The credits window's texts, for its source and the tests. Each call looks
// the text up in the user's language under "CreditsWindow.<name>", falling
// back to the English held in CreditsWindowTexts.cpp.
namespace CreditsWindowTexts {

QString kSpecialThanks();
// People joined by ", ", no final punctuation. Each of the two forced line
// breaks (CR) stands in place of the space between a first name and a
// surname, so the list falls into three centred paragraphs.
QString kThanksRecipients();
QString kBetaTestersMention();

}  // namespace CreditsWindowTexts
