// The script metronome: when ticks come for a given clock, how a long step's
// backlog is worked off, and how stop and start reset the period.
#include "EventLog.h"
#include "GadgetWorld.h"

#include "engine/anim/Animate.h"
#include "game/gadgets/attach/Ticker.h"

#include <gtest/gtest.h>

namespace
{
// The updates (1-based) on which "tick" came, for a clock at rate with the
// given steps.
std::vector<int> tickUpdates(float interval, const std::vector<float>& steps, float rate = 1.0f)
{
    GadgetWorld w("  gadget eTicker t\n");
    eTicker* g = w.gadget<eTicker>();
    g->interval = interval;
    listenTo(w.actor);
    eAnimate clock;
    clock.setRate(rate, 0.0f);
    g->start();
    std::vector<int> at;
    for (size_t i = 0; i < steps.size(); ++i)
    {
        clock.update(steps[i]);
        const size_t before = g_eventLog.size();
        g->update(&clock);
        if (g_eventLog.size() > before)
        {
            EXPECT_EQ(g_eventLog.size(), before + 1) << "one tick an update at most";
            at.push_back(int(i) + 1);
        }
    }
    return at;
}
} // namespace

TEST(Ticker, WhenTicksCome)
{
    struct Case
    {
        const char* what;
        float interval;
        std::vector<float> steps;
        float rate;
        std::vector<int> ticks;
    } cases[] = {
        // 1.0 is not past the interval; 1.5 is.
        {"half steps", 1.0f, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, 1.0f, {3, 5}},
        // 3 intervals at once: one tick, then the backlog one an update.
        {"backlog", 1.0f, {3.0f, 0.0001f, 0.0001f, 0.0001f, 0.0001f}, 1.0f, {1, 2, 3}},
        {"rate 1", 1.0f, {1, 1, 1, 1, 1, 1}, 1.0f, {2, 3, 4, 5, 6}},
        {"rate 0.5 is slower", 1.0f, {1, 1, 1, 1, 1, 1}, 0.5f, {3, 5}},
        {"interval 0: every update", 0.0f, {0.5f, 0.0f, 0.5f}, 1.0f, {1, 2, 3}},
        // A stopped or reversed clock neither adds time nor works off the
        // backlog.
        {"zero and negative steps", 1.0f, {3.0f, 0.0f, -1.0f, 0.0001f}, 1.0f, {1, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tickUpdates(c.interval, c.steps, c.rate), c.ticks) << c.what;
}

// Stop keeps the time but ticks no more; start begins a full interval again;
// a restart stops it.
TEST(Ticker, StopStartAndRestart)
{
    GadgetWorld w("  gadget eTicker t\n  prop t.interval = 2.0\n");
    eTicker* g = w.gadget<eTicker>();
    ASSERT_EQ(g->interval, 2.0f);
    EXPECT_FALSE(g->isActive());
    listenTo(w.actor);
    eAnimate clock;
    clock.update(1.5f);
    g->start();
    g->update(&clock); // 1.5
    g->stop();
    g->update(&clock);
    EXPECT_EQ(g->accumulated, 1.5f);
    g->start();
    g->update(&clock); // 1.5 again, not 3
    EXPECT_TRUE(g_eventLog.empty());
    g->update(&clock); // 3 > 2
    EXPECT_EQ(g_eventLog, std::vector<std::string>{"tick"});
    g->restart();
    EXPECT_FALSE(g->isActive());
    EXPECT_EQ(g->accumulated, 0.0f);
}
