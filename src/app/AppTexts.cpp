/*
 * Defines the English fallback of the application object's added-items warning.
 */
#include "app/AppTexts.h"

#include "framework/core/Locale.h"

namespace AppTexts {

VEILNEST_LOCALISED(App, kAddedItemsNotKept, "Items added in this session will not be in the list at the next launch.")

}  // namespace AppTexts
