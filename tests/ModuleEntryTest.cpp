// What a module's entry point and a libwayland listener do with an exception: neither lets one
// cross into C. An entry point gives null and the reason; a listener keeps the first failure for
// the connection to throw once the dispatch is over, and does nothing more until then.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backends/wayland/Listeners.h"
#include "platform/process/Modules.h"

namespace {

struct TEntryCase {
    const char* Name;
    std::function<std::unique_ptr<int>()> Make;
    bool Made;
    std::string Reason;
};

void PrintTo(const TEntryCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class ModuleEntry : public testing::TestWithParam<TEntryCase> {};

TEST_P(ModuleEntry, GivesTheObjectOrNullAndTheReason) {
    std::string Reason;
    const std::unique_ptr<int> Made(EnterModule(Reason, GetParam().Make));
    EXPECT_EQ(Made != nullptr, GetParam().Made);
    EXPECT_EQ(Reason, GetParam().Reason);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModuleEntry,
    testing::Values(
        TEntryCase{"Made", [] { return std::make_unique<int>(7); }, true, ""},
        TEntryCase{"PlatformError",
                   []() -> std::unique_ptr<int> { throw EPlatformError("no font to open"); }, false,
                   "no font to open"},
        TEntryCase{"OutOfMemory", []() -> std::unique_ptr<int> { throw std::bad_alloc(); }, false,
                   std::bad_alloc().what()},
        TEntryCase{"NotAnException", []() -> std::unique_ptr<int> { throw 42; }, false,
                   "an unknown error"}),
    [](const testing::TestParamInfo<TEntryCase>& Info) { return Info.param.Name; });

TEST(Listeners, KeepTheFirstFailureAndDoNothingMoreUntilItIsThrown) {
    std::vector<int> Ran;
    Guarded([&] { Ran.push_back(1); });
    Guarded([&] {
        Ran.push_back(2);
        throw EPlatformError("cannot make the key repeat timer");
    });
    Guarded([&] {
        Ran.push_back(3);
        throw std::bad_alloc();
    });
    EXPECT_EQ(Ran, (std::vector<int>{1, 2})) << "a listener ran after a failure";
    EXPECT_THROW(
        {
            try {
                RethrowListenerFailure();
            } catch (const EPlatformError& Error) {
                EXPECT_STREQ(Error.what(), "cannot make the key repeat timer");
                throw;
            }
        },
        EPlatformError);
    // Thrown once: the next dispatch starts afresh.
    EXPECT_NO_THROW(RethrowListenerFailure());
    Guarded([&] { Ran.push_back(4); });
    EXPECT_EQ(Ran, (std::vector<int>{1, 2, 4}));
}

} // namespace
