// The demo disc's workshop ("levels/workshop"): the riding level's horse
// stands before four lanterns while the remote's pointer sweeps them from
// frame 30 (the input script): the left one is selected, the plain one
// (third from the right, not marked selectable) selects nothing, then the
// second from the right, the right one and the second again, which A held
// from frame 90 lights. A bird glides onto the horse's head when the level
// starts and flies to the perch on the right at frame 300, and a weather
// vane's arrow copies its placement and goes with it; a banner and a
// row of reeds sway in the wind; an owl blinks now and then, its lids alone
// playing the blink track; the horse's stand track strikes a hoof (a frame
// event with its step), its left foreleg now and then paws on an extra
// track of its own, and a clock ticks every 30 animation frames. Two runs
// give the same frames. The references:
//   workshop_pointer_frame.png (60): the green highlight on the second
//     lantern from the right, the bird beside the horse's head with the
//     vane's red arrow under it (the vane's post on the left is bare);
//   workshop_blink_frame.png (90): the owl on the left with its lids half
//     down over its eyes;
//   workshop_lit_frame.png (120): that lantern lit, still highlighted, the
//     owl's eyes open again;
//   workshop_flight_frame.png (304): the bird (and the vane's arrow under it)
//     in flight to the perch;
//   workshop_wind_frame.png (500): the bird on the perch, the banner bent
//     another way than at 310.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DemoWorkshop, PointerLinkWindAndTicks)
{
    const std::vector<int> shots = {60, 90, 120, 304, 500};
    const std::string options = "-pads='" + sourceDir() + "/tests/engine/scene/data/workshop_input.pads'";
    DemoRun runs[2];
    ASSERT_EQ(runDemo("demoworkshop_a", "levels\\workshop", 501, shots, options, runs[0]), "");
    const std::string log = runs[0].log();
    for (const char* line :
         {"workshop: the bird flies to the horse's head", "workshop: riding camera", "workshop: a hoof strikes",
          "workshop: the clock ticks", "workshop: the foreleg paws", "workshop: the owl blinks",
          "workshop: the bird flies off to its perch"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // The selections in order: the plain lantern clears the selection and is
    // never selected itself; one lantern is lit.
    const size_t left = log.find("eMouseInteraction::setSelection: lantern04");
    const size_t none = log.find("eMouseInteraction::setSelection: <null>");
    const size_t second = log.find("eMouseInteraction::setSelection: lantern02");
    EXPECT_LT(left, none);
    EXPECT_LT(none, second);
    EXPECT_NE(second, std::string::npos);
    EXPECT_EQ(countOf(log, "eMouseInteraction::setSelection: lantern03"), 0);
    EXPECT_EQ(countOf(log, "workshop: a lantern is selected"), 4);
    EXPECT_EQ(countOf(log, "workshop: a lantern is lit"), 1);
    ASSERT_EQ(runDemo("demoworkshop_b", "levels\\workshop", 501, shots, options, runs[1]), "");
    expectDemoFrames(runs[0], runs[1],
                     {"workshop_pointer_frame", "workshop_blink_frame", "workshop_lit_frame", "workshop_flight_frame",
                      "workshop_wind_frame"},
                     "tests/engine/scene/data");
}
