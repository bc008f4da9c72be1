#pragma once

#include <utility>
#include <vector>

#include "platform/WindowEvent.h"

class TCustomForm;

// The forms by the ids of their windows: where an event from the window system goes.
class TWindowRegistry {
public:
    void Add(TWindowId Id, TCustomForm& Form);
    void Remove(TWindowId Id);
    // The form whose window has Id; null for a window that is gone (or was never ours).
    TCustomForm* Find(TWindowId Id) const;
    const std::vector<std::pair<TWindowId, TCustomForm*>>& Entries() const { return FEntries; }

private:
    // A program has a window or two: a list is the fastest map.
    std::vector<std::pair<TWindowId, TCustomForm*>> FEntries;
};
