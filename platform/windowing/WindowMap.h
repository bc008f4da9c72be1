#pragma once

#include <algorithm>
#include <utility>
#include <vector>

// Windows by a key that names them (the window system's handle for them, or the layer's id):
// where an event goes. A program has a window or two, so a list is the fastest map.
template <class Key, class Window> class TWindowMap {
public:
    using TEntry = std::pair<Key, Window*>;

    void Add(Key Name, Window& Value) {
        Remove(Name);
        FEntries.emplace_back(Name, &Value);
    }
    void Remove(Key Name) {
        std::erase_if(FEntries, [Name](const TEntry& Entry) { return Entry.first == Name; });
    }
    // The window Name names; null for one that is gone (or was never in the map).
    Window* Find(Key Name) const {
        const auto Found =
            std::find_if(FEntries.begin(), FEntries.end(),
                         [Name](const TEntry& Entry) { return Entry.first == Name; });
        return Found != FEntries.end() ? Found->second : nullptr;
    }
    bool Empty() const { return FEntries.empty(); }
    auto begin() const { return FEntries.begin(); }
    auto end() const { return FEntries.end(); }

private:
    std::vector<TEntry> FEntries;
};
