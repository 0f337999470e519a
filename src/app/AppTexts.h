#pragma once

#include <QString>

// The application object's own messages, for its sources and the tests. Each
// call looks the text up in the user's language under "App.<name>", falling
// back to the English held in AppTexts.cpp.
namespace AppTexts {

// Under the message that the list of items could not be read, when the
// unreadable list could not be set aside either, so nothing is saved over it.
QString kAddedItemsNotKept();

}  // namespace AppTexts
