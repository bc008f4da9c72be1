// What the program does the same in every session: it covers the screen in the button face
// colour, paints the circle under the pointer and ends on Alt+F4, on Xvfb bare and under openbox,
// and on weston nested in Xvfb.
#include <gtest/gtest.h>

#include <algorithm>

#include "ExpectedPixels.h"
#include "Session.h"

namespace {

class InSession : public testing::TestWithParam<TSessionKind> {
protected:
    InSession() : Server(GetParam()) {}

    void SetUp() override {
        if (!Server.StartFailure().empty()) {
            GTEST_SKIP() << Server.StartFailure();
        }
        Server.MoveTo(Resting.first, Resting.second);
        Pimzel.emplace(Server);
        ASSERT_EQ(Pimzel->WaitUntilShown(), "");
    }

    TSession Server;
    // Where the pointer rests as the program starts: at the right edge, out of the way of the
    // places the tests paint at and of the corners that tell the window covers the screen.
    const std::pair<int, int> Resting{Server.Width() - 1, Server.Height() / 2};
    std::optional<TPimzel> Pimzel;
};

TEST_P(InSession, CoversTheScreenInTheButtonFaceColour) {
    // Around the resting pointer, the circle it may leave as the window appears (X counts the
    // pointer's entering the window as a movement): there whole, or not at all.
    const auto [X, Y] = Resting;
    const TRect Circle =
        Intersect({X - 10, Y - 10, X + 10, Y + 10}, {0, 0, Server.Width(), Server.Height()});
    const std::vector<TColor> CircleShown = ExpectedCircle(X, Y, 1, Circle);
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<TColor> Around = ScreenIn(Server, Circle);
        return Around == CircleShown ||
               std::ranges::all_of(Around, [](TColor Pixel) { return Pixel == clBtnFace; });
    })) << "a part of a circle where the pointer rests";
    const std::vector<TColor> Screen = Server.Screen();
    int Other = 0;
    for (int Row = 0; Row < Server.Height(); ++Row) {
        for (int Column = 0; Column < Server.Width(); ++Column) {
            const bool InCircle = Column >= Circle.Left && Column < Circle.Right &&
                                  Row >= Circle.Top && Row < Circle.Bottom;
            Other +=
                !InCircle &&
                !(Screen[static_cast<std::size_t>(Row * Server.Width() + Column)] == clBtnFace);
        }
    }
    EXPECT_EQ(Other, 0) << "of " << Screen.size() << " pixels are not the window's";
}

TEST_P(InSession, PaintsTheCircleUnderThePointerPixelForPixel) {
    Server.MoveTo(300, 200);
    ASSERT_TRUE(WaitFor([&] { return Server.PixelAt(300, 200) == clWhite; }));
    const TRect Area{285, 185, 315, 215};
    EXPECT_EQ(ScreenIn(Server, Area), ExpectedCircle(300, 200, 1, Area));
    // Cut off at the screen's edge.
    Server.MoveTo(3, 400);
    ASSERT_TRUE(WaitFor([&] { return Server.PixelAt(3, 400) == clWhite; }));
    const TRect Edge{0, 385, 20, 415};
    EXPECT_EQ(ScreenIn(Server, Edge), ExpectedCircle(3, 400, 1, Edge));
    EXPECT_EQ(ScreenIn(Server, Area), ExpectedCircle(300, 200, 1, Area)) << "older circles stay";
}

TEST_P(InSession, AltF4EndsTheProgram) {
    Server.Key("F4", {"Alt_L"});
    EXPECT_EQ(Pimzel->Process().WaitForExit(5s), 0);
}

INSTANTIATE_TEST_SUITE_P(Sessions, InSession,
                         testing::Values(XSessionOf(), XSessionOf(TWindowManager::Openbox),
                                         WaylandSessionOf(TCompositor::Weston)),
                         [](const auto& Info) { return TestNameOf(Info.param); });

} // namespace
