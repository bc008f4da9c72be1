// gtest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "Soak.h"

namespace {

// The short version of the benchmarks' soak; the long one runs with ./build.sh bench.
TEST(Soak, ManyMovementsAndPressesLeaveNothingBehind) {
    TSession Server(1920, 1080);
    Server.MoveTo(1919, 1079);
    TPimzel Pimzel(Server);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    const TSoakFigures Figures = Soak(Server, Pimzel, 50'000, 500);
    EXPECT_TRUE(Figures.StillDraws);
#ifndef __SANITIZE_ADDRESS__
    // AddressSanitizer holds freed memory back to catch its use; there LeakSanitizer checks.
    EXPECT_LE(Figures.After.RssMiB - Figures.Before.RssMiB, 1.0);
#endif
    EXPECT_EQ(Figures.After.OpenFiles, Figures.Before.OpenFiles);
    EXPECT_EQ(Figures.After.Threads, Figures.Before.Threads);
    Server.Key("F4", {"Alt_L"});
    EXPECT_EQ(Pimzel.Process().WaitForExit(10s), 0);
}

} // namespace
