/*
 * Keeps menu command handlers in a vector of name and handler pairs, matched with TextEquals; Add
 * drops any entry of the same name before appending, so each name has at most one entry and Handle
 * finds the latest.
 */
#include "framework/ui/MenuHandlers.h"

#include "framework/core/Text.h"

#include <algorithm>

namespace fw {

void MenuHandlers::Add(const QString& name, Handler handler) {
    Remove(name);
    // An empty handler only removes the name's entry.
    if (handler) mHandlers.emplace_back(name, std::move(handler));
}

void MenuHandlers::Remove(const QString& name) {
    mHandlers.erase(std::remove_if(mHandlers.begin(), mHandlers.end(),
                                   [&](const auto& entry) { return TextEquals(entry.first, name); }),
                    mHandlers.end());
}

bool MenuHandlers::Has(const QString& name) const {
    return std::any_of(mHandlers.begin(), mHandlers.end(),
                       [&](const auto& entry) { return TextEquals(entry.first, name); });
}

bool MenuHandlers::Handle(const QString& name) const {
    for (const auto& entry : mHandlers) {
        if (!TextEquals(entry.first, name)) continue;
        // A copy: the handler may replace or remove itself.
        const Handler handler = entry.second;
        return handler();
    }
    return false;
}

}  // namespace fw
