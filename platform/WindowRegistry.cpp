/*
 * Keeps a list of window ids with their forms, searched from the front.
 */
#include "platform/WindowRegistry.h"

#include <algorithm>

void TWindowRegistry::Add(TWindowId Id, TCustomForm& Form) {
    // Keeps ids unique: adding one again replaces its form.
    Remove(Id);
    // Only the address is kept, so the form must outlive its entry.
    FEntries.emplace_back(Id, &Form);
}

void TWindowRegistry::Remove(TWindowId Id) {
    std::erase_if(FEntries, [Id](const auto& Entry) { return Entry.first == Id; });
}

TCustomForm* TWindowRegistry::Find(TWindowId Id) const {
    const auto Found = std::find_if(FEntries.begin(), FEntries.end(),
                                    [Id](const auto& Entry) { return Entry.first == Id; });
    return Found != FEntries.end() ? Found->second : nullptr;
}
