/*
 * Builds the search list for one kind of file from the environment: a rule names the variables and
 * fallbacks, the user's directory goes in first, and the system's list follows in its own order.
 * Duplicates are kept.
 */
#include "platform/process/BaseDirectories.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace {

// Unset and empty variables look alike to the callers. The view points into the environment
// itself, so it must not outlive a change to it.
std::string_view EnvironmentValue(const char* Variable) {
    const char* Value = std::getenv(Variable);
    return Value != nullptr ? Value : "";
}

// Empty and relative entries are skipped: "/a::b:/c" adds "/a" and "/c".
void AddAbsoluteDirs(std::string_view List, std::vector<std::string>& Dirs) {
    while (!List.empty()) {
        // Without a further ':' the find gives npos, which min turns into the rest of the list.
        const std::size_t End = std::min(List.find(':'), List.size());
        if (List.front() == '/') {
            Dirs.emplace_back(List.substr(0, End));
        }
        // Steps over the ':' as well; the last entry has none, so the count is capped at what is
        // left.
        List.remove_prefix(std::min(End + 1, List.size()));
    }
}

// The user's directory, from its variable or else (where that is unset, empty or relative) below
// $HOME; the system's, a list with ':'
// between its entries, from its variable or else a default.
struct TBaseDirectoryRule {
    const char* UserVariable;
    // Begins with '/' because it is appended directly to $HOME.
    const char* UserBelowHome;
    const char* SystemVariable;
    const char* SystemDefault;
};

constexpr TBaseDirectoryRule DataRule{"XDG_DATA_HOME", "/.local/share", "XDG_DATA_DIRS",
                                      "/usr/local/share:/usr/share"};
constexpr TBaseDirectoryRule ConfigRule{"XDG_CONFIG_HOME", "/.config", "XDG_CONFIG_DIRS",
                                        "/etc/xdg"};

} // namespace

std::vector<std::string> BaseDirectories(TBaseDirectories Kind) {
    const TBaseDirectoryRule& Rule = Kind == TBaseDirectories::Data ? DataRule : ConfigRule;
    std::vector<std::string> Dirs;
    const std::string_view User = EnvironmentValue(Rule.UserVariable);
    const std::string_view Home = EnvironmentValue("HOME");
    // Taken whole as one directory, not split at ':' like the system's list.
    if (User.starts_with('/')) {
        Dirs.emplace_back(User);
    } else if (!Home.empty()) {
        AddAbsoluteDirs(std::string(Home) + Rule.UserBelowHome, Dirs);
    }
    const std::string_view System = EnvironmentValue(Rule.SystemVariable);
    // The default replaces only an unset or empty variable; one holding nothing but relative
    // entries adds no directory.
    AddAbsoluteDirs(System.empty() ? Rule.SystemDefault : System, Dirs);
    return Dirs;
}
