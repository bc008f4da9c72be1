/*
 * Runs BaseDirectories against a table of environments, for data and for configuration. Each case
 * sets or unsets the three variables involved and then compares the whole list, so the order of
 * the directories counts as well as their presence.
 */
#include "platform/process/BaseDirectories.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(BaseDirectories, FollowTheEnvironmentOrItsDefaults) {
    // A null pointer means the variable is unset and "" that it is set but empty; both are
    // expected to give the defaults. Relative entries are expected to be dropped:
    // "/a:relative:/b:" leaves /a and /b.
    const struct {
        TBaseDirectories Kind;
        const char* User;
        const char* Home;
        const char* System;
        std::vector<std::string> Expected;
    } Cases[] = {
        {TBaseDirectories::Data, "/u", "/h", "/a:relative:/b:", {"/u", "/a", "/b"}},
        {TBaseDirectories::Data,
         "",
         "/h",
         "",
         {"/h/.local/share", "/usr/local/share", "/usr/share"}},
        {TBaseDirectories::Data, nullptr, nullptr, nullptr, {"/usr/local/share", "/usr/share"}},
        {TBaseDirectories::Config, "/u", "/h", "relative:/a", {"/u", "/a"}},
        {TBaseDirectories::Config, "relative", "/h", nullptr, {"/h/.config", "/etc/xdg"}},
        {TBaseDirectories::Config, nullptr, nullptr, "", {"/etc/xdg"}},
    };
    for (const auto& Case : Cases) {
        const bool Data = Case.Kind == TBaseDirectories::Data;
        SCOPED_TRACE(std::string(Data ? "data, " : "config, ") +
                     (Case.User != nullptr ? Case.User : "(unset)"));
        const auto Set = [](const char* Variable, const char* Value) {
            // Unsetting on null keeps a value from the previous case or the caller's environment
            // from leaking in; the final 1 makes setenv overwrite.
            Value != nullptr ? setenv(Variable, Value, 1) : unsetenv(Variable);
        };
        Set(Data ? "XDG_DATA_HOME" : "XDG_CONFIG_HOME", Case.User);
        Set("HOME", Case.Home);
        Set(Data ? "XDG_DATA_DIRS" : "XDG_CONFIG_DIRS", Case.System);
        EXPECT_EQ(BaseDirectories(Case.Kind), Case.Expected);
    }
}

} // namespace
