// The demo disc's walking course ("levels/course"), played from the remote
// script tests/engine/scene/data/course_input.pads: the hero walks up the ramp,
// drops off the ledge, crosses the step, slides along the wall, rides the
// moving platform and walks into the pool. Its contacts reach its script in
// order, and two runs give the same frames. From
// tests/engine/scene/data/course_yard_input.pads it turns into the side yard
// instead and rides the spring trunk over the gem, which it collects. From
// tests/engine/scene/data/course_yard_full_input.pads it pushes the yard's crate,
// lets go, rides the trunk over the gem and hangs from the ledge. From
// tests/engine/scene/data/course_fall_input.pads it walks off the course's side and
// the level starts again.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
// The lines the hero's script writes, in order.
std::vector<std::string> courseLines(const std::string& log)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("course: ", 0) == 0)
            lines.push_back(line.substr(8));
    return lines;
}

// Two runs of the course level from the input script `pads` (under
// tests/engine/scene/data): the hero script's lines in `expected` order, the same
// in both runs, and the shots equal to the references.
void playCourse(const char* tag, const char* pads, int frames, const std::vector<int>& shots,
                const std::vector<std::string>& references, const std::vector<std::string>& expected)
{
    const std::string options = "-pads='" + sourceDir() + "/tests/engine/scene/data/" + pads + "'";
    DemoRun runs[2];
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(runDemo((std::string(tag) + (run == 0 ? "" : "2")).c_str(), "levels\\course", frames, shots,
                          options, runs[run]),
                  "");
        EXPECT_NE(runs[run].log().find("- character  'characters\\horseRiding\\CourseHero'..."), std::string::npos)
            << runs[run].log();
        // The pool's water has its two maps: nothing warns.
        EXPECT_EQ(faultLines(runs[run].log()), "") << runs[run].log();
    }
    EXPECT_EQ(courseLines(runs[0].log()), expected);
    EXPECT_EQ(courseLines(runs[1].log()), expected);
    expectDemoFrames(runs[0], runs[1], references, "tests/engine/scene/data");
}
} // namespace

// The references, from the hero's follow camera, which trails it along the
// course away from the start:
//   course_ramp_frame.png (frame 120): the hero, a red block, on the ledge
//     at the top of the ramp;
//   course_wall_frame.png (frame 230): the hero beside the brick wall;
//   course_platform_frame.png (frame 330): the hero standing on the yellow
//     platform, which has carried it across the way;
//   course_pool_frame.png (frame 479): the hero gone under the pool's water.
TEST(DemoCourse, TheHeroWalksTheCourseFromTheRemote)
{
    // Off the ledge and down, up the step and down, onto the platform and
    // off it, down into the basin through the water's surface, onto the
    // pool's floor.
    const std::vector<std::string> expected = {
        "ground_noGround", "ground_normal", "ground_noGround", "ground_normal", "ground_noGround",
        "ground_normal",   "ground_noGround", "intoWaterFall", "outofWaterFall", "ground_normal"};
    playCourse("democourse", "course_input.pads", 480, {120, 230, 330, 479},
               {"course_ramp_frame", "course_wall_frame", "course_platform_frame", "course_pool_frame"},
               expected);
}

// The side yard's references, from the follow camera as the hero turns into
// the yard (it lies beside the course's start):
//   course_yard_walk_frame.png (frame 150): the hero walking past the crate
//     toward the spring trunk, the cyan gem still standing beyond;
//   course_yard_flight_frame.png (frame 200): the hero in the trunk's
//     throw, beyond the trunk;
//   course_yard_landed_frame.png (frame 240): the hero landed past the gem's
//     place, the gem gone;
//   course_yard_ledge_frame.png (frame 299): the hero stopped at the foot
//     of the ledge.
TEST(DemoCourse, TheHeroRidesTheSpringTrunkOverTheGem)
{
    // The trunk takes the hero while it touches it (each touch offers the
    // launch again, "tavikOnMe" each time) and its flight state starts the
    // throw; the gem is eaten in the air, the flight ends and the hero lands
    // on the yard.
    const std::vector<std::string> expected = {"flyUp", "tavikOnMe", "tavikOnMe", "tavikOnMe",
                                               "eaten", "reachedEnd", "ground_normal"};
    playCourse("democourseyard", "course_yard_input.pads", 300, {150, 200, 240, 299},
               {"course_yard_walk_frame", "course_yard_flight_frame", "course_yard_landed_frame", "course_yard_ledge_frame"},
               expected);
}

// The whole yard's references, from the follow camera:
//   course_push_frame.png (frame 180): the hero holding the crate by its
//     near handle, the crate pushed on from its place;
//   course_full_trunk_frame.png (frame 380): the hero on the spring trunk,
//     rising into the throw, the gem still standing beyond;
//   course_full_landed_frame.png (frame 440): the hero landed at the foot
//     of the ledge, the gem gone;
//   course_hang_frame.png (frame 639): the hero hanging from the ledge's
//     near edge, its top at the edge, its feet off the ground.
TEST(DemoCourse, TheHeroPushesTheCrateRidesTheTrunkAndHangsFromTheLedge)
{
    // Walking into the handle in the crate's lane takes hold (the hero is
    // drawn onto the hold point, a moment off the ground); B lets go. The
    // trunk throws the hero, which eats the gem in the air and lands; the
    // ledge's edge ahead at head height is taken and the hero hangs.
    const std::vector<std::string> expected = {
        "link",     "startPush", "ground_noGround", "ground_normal", "endPush",       "detached", "flyUp",
        "tavikOnMe", "tavikOnMe", "eaten",          "reachedEnd",    "ground_normal", "hang"};
    playCourse("democoursefull", "course_yard_full_input.pads", 640, {180, 380, 440, 639},
               {"course_push_frame", "course_full_trunk_frame", "course_full_landed_frame", "course_hang_frame"},
               expected);
}

// A fall off the course's side, from tests/engine/scene/data/course_fall_input.pads:
//   course_fall_edge_frame.png (frame 145): the follow camera behind the
//     hero at the course's edge, the side yard beyond the gap;
//   course_fall_restart_frame.png (frame 219): the level started again, the
//     hero standing at the start point at the foot of the ramp.
TEST(DemoCourse, AFallOffTheCourseRestartsTheLevel)
{
    // The zone under the course tells the hero it fell; its script has the
    // level changer restart the level, which puts it back at its start.
    playCourse("democoursefall", "course_fall_input.pads", 220, {145, 219},
               {"course_fall_edge_frame", "course_fall_restart_frame"},
               {"ground_noGround", "fell off, back to the start"});
}
