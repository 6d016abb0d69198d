// The demo disc's grooming level: the horse dressed from its bank and dirty
// all over. Through the grooming screen's own drag and drop the brush wipes
// two dirty spots and an apple is fed; A starts the stroke (the pointer
// stroking across the screen sends hearts flying into the stroking meter),
// then the hose washes the near flank and the meters are saved.
// References (tests/game/care/data), looked at when they were made:
//   grooming_dirty.png (frame 30): the horse's body under mottled brown
//     dirt, the activities' three icons at the bottom left, the three
//     meters at the lower right all but empty (each need at 80);
//   grooming_brushed.png (frame 150): the brush list at the right edge,
//     spots 1 and 4 still marked low on the flank, the coat showing through
//     the dirt where spots 2 and 3 were, the last bits of dirt flying off
//     under the brush, the brushing meter's heart filled;
//   grooming_hearts.png (frame 340): the treats list (three treats left of
//     "back", the apple's target ring at the head), pink hearts flying from
//     the horse's belly towards the meters under the pointer's strokes, the
//     brushing and feeding hearts full;
//   grooming_washed.png (frame 540): a washed patch on the near flank where
//     the hose's drops landed, the last drops splashing;
//   grooming_reset.png (frame 719, after the reset): the horse dirty again,
//     the activities shown, the meters as they were saved.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The pads' pointer runs from -1 to 1 across the screen; the layout is laid
// out on the screen's 597 x 448.
struct Pads
{
    std::vector<std::pair<int, std::string>> lines;
    void add(int frame, const std::string& what) { lines.emplace_back(frame, what); }
    void pointer(int frame, float ux, float uy)
    {
        char line[48];
        std::snprintf(line, sizeof line, "pointer %.3f %.3f", double(2.0f * ux / 597.33f - 1.0f),
                      double(2.0f * uy / 448.0f - 1.0f));
        add(frame, line);
    }
    // From a to b in n frames; returns the last frame.
    int move(int frame, const float a[2], const float b[2], int n)
    {
        for (int i = 1; i <= n; ++i)
            pointer(frame + i, a[0] + (b[0] - a[0]) * float(i) / float(n), a[1] + (b[1] - a[1]) * float(i) / float(n));
        return frame + n;
    }
    void click(int frame, const float at[2])
    {
        pointer(frame, at[0], at[1]);
        add(frame + 3, "press A");
        add(frame + 5, "release A");
    }
    std::string text() const
    {
        std::vector<std::pair<int, std::string>> sorted = lines;
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string out;
        for (const auto& l : sorted)
            out += std::to_string(l.first) + " 0 " + l.second + "\n";
        return out;
    }
};

// The pointer presses "brush" and drags the brush from the list at the right
// edge onto spots 2 and 3 on the horse's flank, going round above the horse
// so that it meets no other spot on the way; "back" closes the list, "feed"
// opens the treats and the apple is dragged onto the horse's mouth. A over
// the sky starts the stroke, the pointer stroking to and fro across the
// horse for three seconds, fast enough for good hearts, then it leaves the
// screen by its corner (clear of the HOME menu's entries, which a pointer
// kept over one would choose).
std::string groomingPads(const std::string& more = "")
{
    const float brushActivity[2] = {78.0f, 385.0f}, feedActivity[2] = {158.0f, 385.0f};
    const float brush[2] = {571.0f, 186.5f}, back[2] = {571.0f, 261.5f}, apple[2] = {571.0f, 111.5f},
                appleTarget[2] = {452.0f, 172.0f}, sky[2] = {300.0f, 60.0f};
    // Where the screen shows the spots: the horse's points through the camera.
    const float spots[4][2] = {{206.0f, 235.1f}, {267.8f, 241.2f}, {329.5f, 235.1f}, {391.1f, 241.2f}};
    Pads p;
    p.click(40, brushActivity);
    int f = 60;
    for (int spot : {2, 3})
    {
        const float* on = spots[spot - 1];
        const float up[2] = {brush[0], 90.0f}, over[2] = {on[0], 90.0f};
        p.pointer(f, brush[0], brush[1]);
        p.add(f + 3, "press A");
        int g = p.move(f + 4, brush, up, 6);
        g = p.move(g, up, over, 12);
        g = p.move(g, over, on, 6);
        p.add(g + 3, "release A");
        f = g + 20;
    }
    p.click(f, back);
    p.click(f + 15, feedActivity);
    f += 45;
    p.pointer(f, apple[0], apple[1]);
    p.add(f + 3, "press A");
    f = p.move(f + 4, apple, appleTarget, 15);
    p.add(f + 4, "release A");
    f += 40;
    p.pointer(f, sky[0], sky[1]);
    p.add(f + 2, "press A");
    p.add(f + 4, "release A");
    f += 4;
    float x = -0.3f, d = 0.016f;
    for (int i = 0; i < 90; ++i)
    {
        char line[48];
        std::snprintf(line, sizeof line, "pointer %.3f 0.1", double(x));
        p.add(f + i, line);
        x += d;
        if (x > 0.3f || x < -0.3f)
            d = -d;
    }
    f += 90;
    p.add(f, "pointer 0.95 0.95");
    p.add(f + 1, "pointer off");
    return p.text() + more;
}
} // namespace

TEST(DemoGrooming, BrushFeedStrokeAndWashTheHorse)
{
    const std::string options = "-savedir='{dir}/save' " + demoPadsOption("demogrooming", groomingPads());
    const std::vector<int> shots = {30, 150, 340, 540};
    DemoRun runs[2];
    ASSERT_EQ(runDemo("demogrooming_a", "levels\\grooming", 561, shots, options, runs[0]), "");
    const std::string log = runs[0].log();
    size_t at = 0;
    for (const char* line :
         {"grooming: the horse is dirty", "grooming: the brush", "grooming: brushed spot 2",
          // Each of the four spots is a quarter of the brushing need (80).
          "grooming: spot 2 wiped, brushing need 55\n", "grooming: brushed spot 3",
          "grooming: spot 3 wiped, brushing need 30\n", "grooming: two spots brushed", "grooming: the treats",
          "grooming: an apple for the horse, feeding need 30\n", "grooming: an apple eaten", "grooming: the apple is eaten",
          "grooming: stroking", "grooming: washing", "grooming: the water reaches the flank", "grooming: washed",
          "grooming: saved"})
    {
        at = at == std::string::npos ? at : log.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << log;
    }
    // Each drop over a spot is one brushing: the screen reported two.
    EXPECT_EQ(countOf(log, "grooming: brushed spot"), 2) << log;
    EXPECT_EQ(log.find("FATAL"), std::string::npos) << log;
    ASSERT_EQ(runDemo("demogrooming_b", "levels\\grooming", 561, shots, options, runs[1]), "");
    expectDemoFrames(runs[0], runs[1], {"grooming_dirty", "grooming_brushed", "grooming_hearts", "grooming_washed"},
                     "tests/game/care/data");
}

// After the washing the horse saves the meters into slot 0; HOME's Reset
// starts the game again, the level loads the save and begins again: the
// three meters stand where the care left them, not at the level's first
// values, and the two spots the brush wiped stay clean on the coat with
// the brushing meter (grooming_reset.png: the flank washed before is dirty
// again, the two streaks of the brush are not).
TEST(DemoGrooming, TheMetersComeBackAfterAReset)
{
    const std::string options =
        "-savedir='{dir}/save' " +
        demoPadsOption("demogrooming_reset", groomingPads("560 0 press HOME\n561 0 release HOME\n"
                                                          "563 0 press DOWN\n564 0 release DOWN\n"
                                                          "566 0 press A\n567 0 release A\n"));
    DemoRun run;
    ASSERT_EQ(runDemo("demogrooming_reset", "levels\\grooming", 720, {540, 719}, options, run), "");
    const std::string log = run.log();
    size_t at = log.find("grooming: saved");
    for (const char* line : {"Reseting...", "eMemoryCard::loadSlotAndDeserialize(0)", "grooming: the saved meters",
                             "Loading level 'levels\\grooming'", "grooming: the horse is dirty, brushing need 30\n",
                             "grooming: spot 2 is clean\n", "grooming: spot 3 is clean\n"})
    {
        at = at == std::string::npos ? at : log.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << log;
    }
    EXPECT_EQ(countOf(log, "grooming: the saved meters"), 1) << log;
    expectDemoReference(run, 0, "grooming_washed", "tests/game/care/data", "grooming_reset_before_actual");
    expectDemoReference(run, 1, "grooming_reset", "tests/game/care/data", "grooming_reset_after_actual");
}

// Button 2 leads from the grooming yard back to the contest hub, a level of
// the list, whatever the horse is doing.
TEST(DemoGrooming, ButtonTwoLeadsBackToTheHub)
{
    DemoRun run;
    ASSERT_EQ(runDemo("demogrooming_exit", "levels\\grooming", 120, {},
                      "-savedir='{dir}/save' " + demoPadsOption("demogrooming_exit", "40 0 press 2\n42 0 release 2\n"),
                      run),
              "");
    const std::string log = run.log();
    size_t at = 0;
    for (const char* line : {"grooming: the horse is dirty", "grooming: back to the hub", "Loading level 'levels/hub'"})
    {
        at = at == std::string::npos ? at : log.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << log;
    }
    EXPECT_EQ(log.find("FATAL"), std::string::npos) << log;
}
