// The dressage test: the combination issues one symbol a letter, blank for
// a letter outside A to D; remote rolls and swings perform symbols, and a
// recognised roll is not classified again for 25 frames; stick rotations
// need four sectors and passing between sectors 1 and 4 turns neither way;
// plain directions on a PC; every verdict asks for its sound. The window's
// gesture keys make the remote's motions that perform the four kinds.
#include "engine/script/support/CompileSupport.h"

#include "engine/anim/Animate.h"
#include "engine/app/GlobalSettings.h"
#include "engine/app/InputManager.h"
#include "game/riding/FigureRecognition.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UIRoot.h"
#include "platform/pad/keymap.h"
#include "platform/pad/pad.h"
#include "platform/pad/padLive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> thePlayed;

void recordPlay(eNode*, const eString& sample) { thePlayed.push_back(sample.c_str()); }

int count(const std::vector<std::string>& v, const char* s)
{
    int n = 0;
    for (const std::string& x : v)
        n += x == s;
    return n;
}

// An actor with the gadget, begun, on a setting chosen by the test, with
// the sound requests recorded instead of played.
struct Dressage : ScriptActorWorld
{
    eAnimate clock;
    eGlobalSettings saved = theGlobalSettings;
    void (*savedPlay)(eNode*, const eString&) = eUIRoot::_PlaySound;

    explicit Dressage(eFigureRecognition::Setting s, int controlType = 1)
    {
        thePlayed.clear();
        eUIRoot::_PlaySound = &recordPlay;
        theGlobalSettings.wiiSim = s == eFigureRecognition::SETTING_WII;
        theGlobalSettings.ps2Sim = s == eFigureRecognition::SETTING_PS2;
        theGlobalSettings.xboxSim = s == eFigureRecognition::SETTING_XBOX;
        theGlobalSettings.controlType = controlType;
        theGlobalSettings.leftHandedControl = false;
        stick(0.0f, 0.0f);
        acc(0.0f, 0.0f, 1.0f);
        if (!compileActor("actor Rider {\n  gadget eFigureRecognition fig\n}\n"))
            return;
        begin();
        clock.setDelta(1.0f);
        scene->anim.setDelta(1.0f);
    }
    ~Dressage()
    {
        eUIRoot::_PlaySound = savedPlay;
        theGlobalSettings.wiiSim = saved.wiiSim;
        theGlobalSettings.ps2Sim = saved.ps2Sim;
        theGlobalSettings.xboxSim = saved.xboxSim;
        theGlobalSettings.controlType = saved.controlType;
        theGlobalSettings.leftHandedControl = saved.leftHandedControl;
        stick(0.0f, 0.0f);
        acc(0.0f, 0.0f, 1.0f);
    }
    eFigureRecognition* fig() const { return gadget<eFigureRecognition>(); }
    static void stick(float x, float y) { eInputManager::pad[0].cur.leftStick = ePoint2(x, y); }
    static void acc(float x, float y, float z) { eInputManager::pad[0].cur.acc = ePoint3(x, y, z); }
    // The remote rolled by r radians about its long axis.
    static void roll(float r) { acc(0.0f, std::sin(r), std::cos(r)); }
    void frame()
    {
        fig()->update(&clock);
        fig()->draw(nullptr);
    }
    // Runs until the waiting symbol is decided or gone; false when none.
    bool waitForSymbol()
    {
        for (int i = 0; i < 200; ++i)
        {
            if (fig()->symbol.visible && fig()->symbol.state == eDressageSymbol::WAITING)
                return true;
            frame();
        }
        return false;
    }
};
} // namespace

TEST(FigureRecognition, TheCombinationIssuesOneSymbolALetter)
{
    struct Case
    {
        const char* combination;
        std::vector<int> kinds;
    } cases[] = {{"AAABBBCCCDDDDD", {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3}},
                 // outside A to D: a blank symbol that only runs out of time
                 {"AZa", {0, -1, -1}}};
    for (const Case& c : cases)
    {
        Dressage d(eFigureRecognition::SETTING_WII);
        ASSERT_TRUE(d.fig());
        d.fig()->leftCombination = c.combination;
        d.fig()->startSequence();
        std::vector<int> kinds;
        int lastPos = 0, shown = 0;
        float lastShown = -1000.0f;
        for (int f = 0; f < 3000; ++f)
        {
            d.frame();
            if (d.fig()->combinationPos != lastPos)
            {
                lastPos = d.fig()->combinationPos;
                kinds.push_back(d.fig()->currentKind);
                EXPECT_EQ(d.fig()->symbol.image != nullptr, d.fig()->currentKind >= 0) << c.combination;
                // never two at once, and the distance apart (the first
                // symbol's own frame already counts towards the second)
                EXPECT_GE(float(f) - lastShown, d.fig()->timeDistanceBetweenSymbols - 1.0f) << c.combination;
                lastShown = float(f);
                ++shown;
            }
        }
        EXPECT_EQ(kinds, c.kinds) << c.combination;
        EXPECT_FALSE(d.fig()->symbol.visible);
        // Nothing performed: every symbol ran out of time with the wrong sound.
        EXPECT_EQ(d.fig()->getScore(), 0);
        EXPECT_EQ(count(thePlayed, eDressageSymbol::WRONG_SAMPLE), shown) << c.combination;
        EXPECT_EQ(count(thePlayed, eDressageSymbol::OK_SAMPLE), 0);
    }
}

TEST(FigureRecognition, ARemoteRollPerformsItsSymbolThenCoolsDown)
{
    Dressage d(eFigureRecognition::SETTING_WII);
    ASSERT_TRUE(d.fig());
    d.fig()->leftCombination = "BA";
    d.fig()->startSequence();
    ASSERT_TRUE(d.waitForSymbol());
    ASSERT_EQ(d.fig()->currentKind, 1);
    // Uneven steps: the trimmed sum drops the largest and smallest change.
    // Rolling this way makes the changes negative: kind 0, not the kind 1
    // waiting, which the roll leaves undecided.
    const float steps[] = {0.3f, 0.4f, 0.5f, 0.45f, 0.35f};
    float r = 0.0f;
    for (float s : steps)
    {
        Dressage::roll(r += s);
        d.frame();
    }
    EXPECT_EQ(d.fig()->getScore(), 0);
    EXPECT_TRUE(d.fig()->symbol.isStillEatable());
    EXPECT_GT(d.fig()->inputLeft.cooldown, 20.0f);
    for (int i = 0; i < 80 && r > 0.0f; ++i)
    {
        Dressage::roll(r -= 0.02f);
        d.frame();
    }

    // The next symbol, kind 0, is performed by the same roll.
    ASSERT_TRUE(d.waitForSymbol());
    ASSERT_EQ(d.fig()->currentKind, 0);
    thePlayed.clear();
    int recognisedAt = -1;
    for (int i = 0; i < 5; ++i)
    {
        Dressage::roll(r += steps[i]);
        d.frame();
        if (recognisedAt < 0 && d.fig()->getScore() == 1)
            recognisedAt = i;
    }
    EXPECT_EQ(recognisedAt, 3); // the first four changes already sum past -1
    EXPECT_EQ(d.fig()->symbol.state, eDressageSymbol::PERFORMED);
    EXPECT_EQ(d.fig()->currentKind, -1);
    EXPECT_EQ(thePlayed, std::vector<std::string>{eDressageSymbol::OK_SAMPLE});

    // Rolling on without a pause: a roll is reported once, and the next is
    // classified only once 25 frames have passed (the wrap-around past half
    // a turn gives no sample and does not break the roll).
    eRecognitionDataContainer c;
    float a = 0.0f;
    std::vector<int> reported;
    for (int f = 0; f < 50; ++f)
    {
        a += steps[f % 5];
        eFigureRecognition::updateAccelerometrs(c, ePoint3(0.0f, std::sin(a), std::cos(a)));
        if (c.rotation != 0)
        {
            EXPECT_EQ(c.rotation, 2) << f;
            reported.push_back(f);
        }
    }
    EXPECT_EQ(reported, (std::vector<int>{3, 29}));
}

TEST(FigureRecognition, ARemoteSwingPerformsTheSideways)
{
    struct Case
    {
        const char* combination;
        float first; // the first swing's direction along x
        int score;
    } cases[] = {{"C", 3.0f, 1}, {"D", -3.0f, 1}, {"C", -3.0f, 0}};
    for (const Case& c : cases)
    {
        Dressage d(eFigureRecognition::SETTING_WII);
        ASSERT_TRUE(d.fig());
        d.fig()->leftCombination = c.combination;
        d.fig()->startSequence();
        ASSERT_TRUE(d.waitForSymbol());
        for (int i = 0; i < 3; ++i)
        {
            Dressage::acc(c.first, 0.0f, 1.0f);
            d.frame();
        }
        for (int i = 0; i < 12; ++i)
        {
            Dressage::acc(-c.first, 0.0f, 1.0f);
            d.frame();
        }
        EXPECT_EQ(d.fig()->getScore(), c.score) << c.combination << " " << c.first;
        // On the remote a wrong swing never fails: only the time does.
        EXPECT_EQ(d.fig()->symbol.isStillEatable(), c.score == 0) << c.combination << " " << c.first;
    }
}

TEST(FigureRecognition, StickSectorsAndRotations)
{
    Dressage d(eFigureRecognition::SETTING_XBOX);
    ASSERT_TRUE(d.fig());
    // Quadrants centred 30, 120, 210 and 300 degrees clockwise from up,
    // with gaps of 6 degrees; a stick within 0.5 gives no sector.
    struct Angle
    {
        float degrees;
        float length;
        int sector;
    } angles[] = {{30, 1, 1}, {0, 1, 1}, {90, 1, 2}, {180, 1, 3}, {270, 1, 4},
                  {-15, 1, 0}, {75, 1, 0}, {30, 0.45f, 0}, {210, 0.6f, 3}};
    for (const Angle& a : angles)
    {
        eRecognitionDataContainer c;
        const float r = a.degrees * 3.14159265f / 180.0f;
        eFigureRecognition::addDataToStick(c, ePoint2(a.length * std::sin(r), a.length * std::cos(r)));
        EXPECT_EQ(c.sectors.count ? c.sectors[0] : 0, a.sector) << a.degrees;
    }

    struct Rotation
    {
        std::vector<int> sectors;
        int answer;
    } rotations[] = {{{1, 2, 3, 4}, 2},    {{4, 3, 2, 1}, 3},    {{3, 4, 1, 2}, 2}, {{2, 1, 4, 3}, 3},
                     {{1, 4, 1, 4}, 0},    {{1, 2, 1, 2}, 0},    {{1, 2, 3}, 1}};
    for (const Rotation& t : rotations)
    {
        eRecognitionDataContainer c;
        for (int s : t.sectors)
            c.sectors.add(s);
        EXPECT_EQ(eFigureRecognition::detectRotation(c), t.answer) << t.sectors.size();
        // Too few sectors are kept for later; an answer consumes them.
        EXPECT_EQ(c.sectors.count, t.answer == 1 ? int(t.sectors.size()) : 0);
    }

    // A stick held still forgets its sectors after 15 frames of idle time,
    // which a still stick counts twice.
    eRecognitionDataContainer c;
    eFigureRecognition::addDataToStick(c, ePoint2(0.0f, 1.0f));
    for (int f = 1; f <= 8; ++f)
    {
        eFigureRecognition::addDataToStick(c, ePoint2(0.0f, 0.0f));
        EXPECT_EQ(c.sectors.count, f < 8 ? 1 : 0) << f;
    }
}

TEST(FigureRecognition, StickGesturesPerformOrFailASymbol)
{
    // A rotation drawn with the left stick, sector by sector, then let go.
    auto turn = [](Dressage& d, const std::vector<float>& degrees) {
        for (float a : degrees)
        {
            const float r = a * 3.14159265f / 180.0f;
            Dressage::stick(std::sin(r), std::cos(r));
            d.frame();
        }
        Dressage::stick(0.0f, 0.0f);
        d.frame();
    };
    struct Case
    {
        const char* combination;
        std::vector<float> degrees;
        int score;
        bool failed;
    } cases[] = {{"A", {30, 120, 210, 300}, 1, false},
                 {"B", {300, 210, 120, 30}, 1, false},
                 {"B", {30, 120, 30, 120}, 0, true}, // back and forth: neither way
                 {"C", {120, 300}, 1, false},
                 {"D", {30, 210}, 1, false},
                 {"D", {30, 120}, 0, true}};
    for (const Case& c : cases)
    {
        Dressage d(eFigureRecognition::SETTING_PS2);
        ASSERT_TRUE(d.fig());
        d.fig()->leftCombination = c.combination;
        d.fig()->startSequence();
        ASSERT_TRUE(d.waitForSymbol());
        thePlayed.clear();
        turn(d, c.degrees);
        EXPECT_EQ(d.fig()->getScore(), c.score) << c.combination;
        EXPECT_EQ(d.fig()->symbol.state == eDressageSymbol::FAILED, c.failed) << c.combination;
        EXPECT_EQ(thePlayed,
                  std::vector<std::string>{c.failed ? eDressageSymbol::WRONG_SAMPLE : eDressageSymbol::OK_SAMPLE})
            << c.combination;
    }
}

TEST(FigureRecognition, PlainDirectionsOnAPC)
{
    Dressage d(eFigureRecognition::SETTING_PC, 0);
    ASSERT_TRUE(d.fig());
    EXPECT_EQ(d.fig()->symbolImages.count, 4);
    struct Case
    {
        int kind;
        float x, y;
        int answer;
    } cases[] = {{0, -1, 0, 3}, {1, 1, 0, 2}, {2, 0, 1, 5}, {3, 0, -1, 4},
                 {0, 1, 0, -1}, {2, 0, -1, -1}, {1, 0.4f, 0.4f, 0}};
    for (const Case& c : cases)
    {
        Dressage::stick(c.x, c.y);
        EXPECT_EQ(d.fig()->checkSymbol(d.fig()->inputLeft, c.kind), c.answer) << c.kind << " " << c.x << " " << c.y;
    }
}

// A keyboard cannot turn or swing the remote: its gesture keys play the
// motions. Each performs the kind drawn with its arrow, and none performs
// another kind, not even on its way back (the remote never fails a symbol:
// a wrong gesture leaves it waiting).
TEST(FigureRecognition, TheWindowsGestureKeysPerformTheirKinds)
{
    struct Case
    {
        const char* key;
        const char* combination;
        int score;
    } cases[] = {{"T", "A", 1}, {"G", "B", 1}, {"V", "C", 1}, {"B", "D", 1},
                 {"T", "B", 0}, {"G", "A", 0}, {"V", "D", 0}, {"B", "C", 0}};
    padKeymapReset();
    for (const Case& c : cases)
    {
        padInit();
        padLiveReset();
        padLiveEnable(true);
        Dressage d(eFigureRecognition::SETTING_WII);
        ASSERT_TRUE(d.fig());
        d.fig()->leftCombination = c.combination;
        d.fig()->startSequence();
        ASSERT_TRUE(d.waitForSymbol());
        padLiveKey(padKeyFromName(c.key), true);
        padLiveKey(padKeyFromName(c.key), false);
        // The whole flick, within the symbol's 40 frames of waiting.
        for (uint32_t f = 1; f <= uint32_t(kPadFlickFrames) + 4; ++f)
        {
            padSetFrame(f);
            padSample s{};
            ASSERT_EQ(padRead(0, &s, 1), 1);
            // As the input manager turns the remote's axes into the engine's.
            Dressage::acc(-s.accX, s.accZ, -s.accY);
            d.frame();
        }
        EXPECT_EQ(d.fig()->getScore(), c.score) << c.key << " for " << c.combination;
        EXPECT_EQ(d.fig()->symbol.isStillEatable(), c.score == 0) << c.key << " for " << c.combination;
    }
    padLiveEnable(false);
    padLiveReset();
    padInit();
}
