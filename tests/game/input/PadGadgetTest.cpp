// The pad gadget on a compiled script: stick shaping, the events of its
// handlers, suppression, the replicated record and the stick headings.
#include "PadWorld.h"

#include "engine/core/MathUtil.h"
#include "game/shell/LevelList.h"
#include "game/net/NetMgr.h"
#include "engine/scene/MPGame.h"
#include "engine/render/Ortho.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/When.h"

#include <cmath>
#include <sstream>

namespace
{
const char* const kPlainActor = "actor Tester {\n"
                                "  gadget ePadGadget pad\n"
                                "}\n";

const char* const kButtonsActor = "actor Tester {\n"
                                  "  gadget ePadGadget pad\n"
                                  "  int _accepts\n"
                                  "  int _acceptUps\n"
                                  "  int _crosses\n"
                                  "  when pad.accept() { _accepts = _accepts + 1 }\n"
                                  "  when pad.acceptUp() { _acceptUps = _acceptUps + 1 }\n"
                                  "  default state Idle {\n"
                                  "    when pad.cross() { _crosses = _crosses + 1 shift Jump }\n"
                                  "  }\n"
                                  "  state Jump {\n"
                                  "    prop pad.resetJump = true\n"
                                  "    when pad.cross() { _crosses = _crosses + 1 }\n"
                                  "  }\n"
                                  "}\n";

bool status(ePadGadget* p, const char* name, float x = 0.0f)
{
    eRef<eFloat> arg(new eFloat(x));
    return p->getStatus(eString(name), arg.get()) != 0;
}
} // namespace

// Dead zone 0.1, first range 0.6: the left stick's curve reaches 1 at 0.865,
// the right stick only at 1; the length bands, the stick bits and the
// direction statuses follow.
TEST(PadGadget, ShapesTheSticks)
{
    PadWorld w(kPlainActor);
    ePadGadget* p = w.pad();
    ASSERT_TRUE(p);
    struct Row
    {
        float raw;
        float left;     // leftLength
        bool idle;      // bit 0
        bool length0;   // "stickLength0"
        bool length1;   // "stickLength1"
    };
    const Row rows[] = {
        {0.0f, 0.0f, true, false, false},       {0.1f, 0.0f, true, false, false},
        {0.2f, 0.1307190f, false, true, false}, {0.559f, 0.6f, false, true, false},
        {0.6f, 0.6535948f, false, false, true}, {0.864f, 0.9986928f, false, false, true},
        {0.865f, 1.0f, false, false, true},     {1.0f, 1.0f, false, false, true},
    };
    for (const Row& r : rows)
    {
        // Pushed up: the raw stick's y is positive, the shaped one's negative.
        PadWorld::stick(0.0f, r.raw);
        PadWorld::rightStick(r.raw, 0.0f);
        w.step();
        EXPECT_NEAR(p->getLeftLength(), r.left, 1e-5f) << r.raw;
        EXPECT_EQ((p->padState & ePadGadget::BIT_IDLE) != 0, r.idle) << r.raw;
        EXPECT_EQ((p->padState & ePadGadget::BIT_STICK) != 0, !r.idle) << r.raw;
        EXPECT_EQ((p->padState & ePadGadget::BIT_STICK_UP) != 0, !r.idle) << r.raw;
        EXPECT_EQ(status(p, "stickLength0"), r.length0) << r.raw;
        EXPECT_EQ(status(p, "stickLength1"), r.length1) << r.raw;
        EXPECT_EQ(status(p, "noStick"), r.idle) << r.raw;
        EXPECT_LE(p->getLeftStick().y, 0.0f);
        const float right = r.raw <= 0.1f ? 0.0f : (r.raw - 0.1f) / 0.9f;
        EXPECT_NEAR(p->getRightStick().x, right, 1e-5f) << r.raw;
    }
    EXPECT_FLOAT_EQ(p->getRightStick().x, 1.0f);
    PadWorld::rightStick(0.99f, 0.0f);
    w.step();
    EXPECT_LT(p->getRightStick().x, 1.0f);

    // Left and right, with the argument statuses.
    PadWorld::stick(-0.5f, 0.0f);
    w.step();
    EXPECT_TRUE(status(p, "stickLeft"));
    EXPECT_FALSE(status(p, "stickRight"));
    EXPECT_FALSE(status(p, "stickUp"));
    EXPECT_TRUE(status(p, "leftXLt", -0.3f));
    EXPECT_FALSE(status(p, "leftXGt", -0.3f));
    EXPECT_FALSE(status(p, "absleftXLt", 0.5f));
    EXPECT_TRUE(status(p, "absleftYLt", 0.01f));
    EXPECT_TRUE(status(p, "leftLengthGT", 0.4f));
    EXPECT_FALSE(status(p, "inDeadZoneTimeGT", 0.0f));

    // The reverse flag turns both axes of the raw stick.
    p->reverseXStick = true;
    w.step();
    EXPECT_TRUE(status(p, "stickRight"));
    EXPECT_GT(p->getLeftStick().x, 0.0f);
    PadWorld::stick(0.0f, 0.5f);
    w.step();
    EXPECT_TRUE(status(p, "stickDown"));

    // Back in the dead zone, the time there counts in animation frames.
    PadWorld::stick(0.05f, 0.0f);
    w.step(4);
    EXPECT_TRUE(status(p, "inDeadZoneTimeGT", 1.9f));
    EXPECT_FALSE(status(p, "inDeadZoneTimeGT", 2.0f));
    EXPECT_FALSE(status(p, "R2"));
}

// A held A raises one press and, when let go, one release; a tap that
// begins and ends inside one sub-step raises nothing.
TEST(PadGadget, RaisesThePressAndReleaseEventsItsHandlersListenTo)
{
    PadWorld w(kButtonsActor);
    ePadGadget* p = w.pad();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->listenedMask, (1u << 9) | (1u << 15));
    EXPECT_FALSE(p->crossOnly);
    w.step();
    PadWorld::hold(PAD_ACCEPT, true);
    w.step(3);
    EXPECT_TRUE(status(p, "accept"));
    PadWorld::hold(PAD_ACCEPT, false);
    w.step(2);
    EXPECT_EQ(w.events(), "accept acceptUp");
    EXPECT_EQ(w.field("_accepts"), 1);
    EXPECT_EQ(w.field("_acceptUps"), 1);

    // The tap: down and up again before the next sub-step reads the pad.
    PadWorld::hold(PAD_ACCEPT, true);
    PadWorld::hold(PAD_ACCEPT, false);
    w.step();
    EXPECT_EQ(w.events(), "");

    // A button held across a restart is pressed again afterwards.
    PadWorld::hold(PAD_ACCEPT, true);
    w.step();
    EXPECT_EQ(w.events(), "accept");
    p->restart();
    w.step();
    EXPECT_EQ(w.events(), "accept");
    EXPECT_EQ(w.field("_accepts"), 3);
    PadWorld::hold(PAD_ACCEPT, false);
    w.step();
    EXPECT_EQ(w.events(), "acceptUp");
}

// "resetJump" (set by the state the first cross leads to) while cross is
// held: the next sub-step raises cross again, and "jumpContinous" holds until
// the button is let go.
TEST(PadGadget, ResetJumpRaisesTheHeldCrossAgain)
{
    PadWorld w(kButtonsActor);
    ePadGadget* p = w.pad();
    w.step();
    PadWorld::hold(PAD_CROSS, true);
    w.step();
    EXPECT_EQ(w.field("_crosses"), 1);
    EXPECT_TRUE(status(p, "jumpContinous"));
    w.step(3);
    EXPECT_EQ(w.events(), "cross cross");
    EXPECT_EQ(w.field("_crosses"), 2);
    EXPECT_TRUE(status(p, "jumpContinous"));
    PadWorld::hold(PAD_CROSS, false);
    w.step();
    EXPECT_FALSE(status(p, "jumpContinous"));
    EXPECT_FALSE(status(p, "punchContinous"));
}

// A handler of a name that is no button stops begin with its name. The
// compiler refuses such a handler against the gadget's declarations, so it
// is added to the compiled state as an older compiled script would hold it.
TEST(PadGadget, AnUnknownHandlerStopsBegin)
{
    PadWorld w(kPlainActor, false);
    Script* script = w.compiled->script.get();
    int slot = -1;
    for (const GadgetDesc& d : script->gadgets)
        if (d.getName() == "pad")
            slot = d.getIndex();
    ASSERT_GE(slot, 0);
    script->whens.add(eRef<When>(new WhenGadget(slot, Script::addString("bogus"))));
    EXPECT_EQ(FATAL_TEXT(w.begin()), "unknown when 'pad.bogus()'\n\nactor:  $/tester\nscript: \ngadget: ePadGadget pad");
    w.begun = false;
}

// "disableSteering" suppresses everything until "enableSteering" or a
// restart; the global switch the same until a restart.
TEST(PadGadget, SuppressedInputReadsAsNothingAndRaisesNoRelease)
{
    PadWorld w(kButtonsActor);
    ePadGadget* p = w.pad();
    w.step();
    PadWorld::hold(PAD_ACCEPT, true);
    PadWorld::stick(0.7f, 0.0f);
    w.step();
    EXPECT_EQ(w.events(), "accept");
    w.actor->sendv(p, "disableSteering");
    EXPECT_TRUE(p->steeringDisabled);
    w.step();
    for (int b = 8; b < 32; ++b)
        EXPECT_FALSE(status(p, ePadGadget_buttonName(b))) << b;
    EXPECT_TRUE(status(p, "noStick"));
    EXPECT_TRUE(status(p, "inDeadZoneTimeGT", 1e9f));
    EXPECT_EQ(p->padState, unsigned(ePadGadget::BIT_IDLE));
    PadWorld::hold(PAD_ACCEPT, false);
    w.step();
    EXPECT_EQ(w.events(), "");

    w.actor->sendv(p, "enableSteering");
    PadWorld::hold(PAD_ACCEPT, true);
    w.step();
    EXPECT_EQ(w.events(), "accept");

    p->globalEnable(false);
    w.step();
    EXPECT_FALSE(status(p, "accept"));
    EXPECT_TRUE(status(p, "inDeadZoneTimeGT", 1e9f));
    p->restart();
    EXPECT_TRUE(ePadGadget::EnableAllPadGadgets);
    w.step();
    EXPECT_EQ(w.events(), "accept");

    // The subjective view outside network play suppresses as well.
    w.actor->sendv(w.actor, "beginSubjectiveView");
    EXPECT_TRUE(p->subjectiveView);
    w.step();
    EXPECT_FALSE(status(p, "accept"));
    w.actor->sendv(w.actor, "endSubjectiveView");
    w.step();
    EXPECT_TRUE(status(p, "accept"));
}

TEST(PadGadget, MovementRateMessage)
{
    PadWorld w(kPlainActor);
    ePadGadget* p = w.pad();
    EXPECT_FLOAT_EQ(p->movementRate, 1.0f);
    w.actor->sendf(p, "setMovementRate", 0.25f);
    EXPECT_FLOAT_EQ(p->movementRate, 0.25f);
    p->restart();
    EXPECT_FLOAT_EQ(p->movementRate, 1.0f);
}

// The 5-byte record: the word big-endian, then the reverse flag; short
// records change and print nothing, and the dump leaves the stream decimal.
TEST(PadGadget, ReplicatedRecord)
{
    ePadGadget p;
    p.padState = 0x00001200;
    p.reverseXStick = true;
    unsigned char bytes[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(p.packBytes(bytes), 5);
    const unsigned char expected[8] = {0x00, 0x00, 0x12, 0x00, 0x01, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 8), std::vector<unsigned char>(expected, expected + 8));

    ePadGadget q;
    q.unpackBytes(bytes, 4);
    EXPECT_EQ(q.padState, 0u);
    EXPECT_FALSE(q.reverseXStick);
    q.unpackBytes(bytes, 5);
    EXPECT_EQ(q.padState, 0x1200u);
    EXPECT_TRUE(q.reverseXStick);

    std::ostringstream out;
    q.dumpBytes(out, bytes, 5);
    out << 255;
    EXPECT_EQ(out.str(), "pad.padState      = 1200\npad.reverseXStick = T\n255");
    std::ostringstream shortDump;
    q.dumpBytes(shortDump, bytes, 3);
    EXPECT_EQ(shortDump.str(), "");
}

// Headings relative to the camera.
TEST(PadGadget, StickHeadings)
{
    ePadGadget p;
    p.cameraDir = ePoint3(1.0f, 0.0f, 0.0f);
    p.cameraUp = ePoint3(0.0f, 0.0f, 1.0f);
    // The stick pushed up (y negative) while looking along +x: -90 degrees.
    const eQuat up = p.getOrientation(ePoint3(0.0f, -1.0f, 0.0f));
    const eQuat minus90 = ePadGadget::rotationZ16(-90.0f);
    EXPECT_FLOAT_EQ(up.z, minus90.z);
    EXPECT_FLOAT_EQ(up.w, minus90.w);
    EXPECT_NEAR(up.z, std::sin(-E_PI / 4.0f) * -1.0f, 1e-5f); // (0, 0, sin 135, cos 135)
    EXPECT_NEAR(up.w, -std::cos(E_PI / 4.0f), 1e-5f);
    // A zero stick: no turn.
    const eQuat none = p.getOrientation(ePoint3(0.0f));
    EXPECT_FLOAT_EQ(none.z, 0.0f);
    EXPECT_FLOAT_EQ(none.w, 1.0f);
    // The angle goes through 16-bit units in steps of two.
    const eQuat fine = ePadGadget::rotationZ16(720.0f / 65536.0f * 0.9f);
    EXPECT_FLOAT_EQ(fine.z, 0.0f);

    // Looking straight down, the heading comes from the up axis: up along
    // +x looks as the camera along +x did.
    ePadGadget down;
    down.cameraDir = ePoint3(0.0f, 0.0f, -1.0f);
    down.cameraUp = ePoint3(1.0f, 0.0f, 0.0f);
    const eQuat fromUp = down.getOrientation(ePoint3(0.0f, -1.0f, 0.0f));
    EXPECT_FLOAT_EQ(fromUp.z, up.z);
    EXPECT_FLOAT_EQ(fromUp.w, up.w);

    // The smoothed yaw: each push moves the history on by one, newest first.
    const ePoint3 sticks[6] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {0.5f, 0.5f, 0}, {0, 0.25f, 0}};
    for (const ePoint3& s : sticks)
        p.computeStickYaw(s, true);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(p.stickHistory[i].x, sticks[5 - i].x) << i;
        EXPECT_EQ(p.stickHistory[i].y, sticks[5 - i].y) << i;
    }
    p.computeStickYaw(ePoint3(1.0f, 0.0f, 0.0f), false);
    EXPECT_EQ(p.stickHistory[0].y, 0.25f);
    // A steady stick pushed up: the yaw the heading stands for.
    ePadGadget steady;
    steady.cameraDir = ePoint3(1.0f, 0.0f, 0.0f);
    float yaw = 0.0f;
    for (int i = 0; i < 6; ++i)
        yaw = steady.computeStickYaw(ePoint3(0.0f, -1.0f, 0.0f), true);
    EXPECT_NEAR(yaw, -90.0f, 0.02f);
}

// The pointer in screen fractions and in 2-D units; activity on the pad:
// a button, a stick past the dead zone, or the pointer moved more than
// 0.002 since the previous input frame.
TEST(PadGadget, PointerAndActivity)
{
    PadWorld w(kPlainActor);
    ePadGadget* p = w.pad();
    ePadData& pad = eInputManager::pad[0].cur;
    ePadData& before = eInputManager::pad[0].prev;
    pad.cursor = ePoint2(0.25f, 0.5f);
    before.cursor = pad.cursor;
    w.step();
    EXPECT_FLOAT_EQ(p->getCursorPosX(), 0.25f);
    EXPECT_FLOAT_EQ(p->getCursorPosInPixelsX(), 0.25f * ORTHO_W);
    EXPECT_FLOAT_EQ(p->getCursorPosInPixelsY(), 0.5f * ORTHO_H);
    EXPECT_FALSE(p->hasAnyActivity());
    pad.cursor = ePoint2(0.2515f, 0.5f);
    EXPECT_FALSE(p->hasAnyActivity());
    pad.cursor = ePoint2(0.253f, 0.5f);
    EXPECT_TRUE(p->hasAnyActivity());
    pad.cursor = before.cursor;
    PadWorld::rightStick(0.0f, -0.2f);
    EXPECT_TRUE(p->hasAnyActivity());
    PadWorld::rightStick(0.0f, 0.0f);
    PadWorld::hold(PAD_TWO_BUTTON, true);
    EXPECT_TRUE(p->hasAnyActivity());
    // Input 24 sets bit 6 of the word, which has no status or event.
    w.step();
    EXPECT_EQ(p->padState & (1u << 6), 1u << 6);
}

// On a network client: an actor without a player keeps the state it was
// last sent; a player's actor reads its pad but raises events only when it
// is this machine's own player.
TEST(PadGadget, NetworkClient)
{
    PadWorld w(kButtonsActor);
    ePadGadget* p = w.pad();
    const int keptPlayers = theMPGame.numPlayers, keptViewport = theMPGame.activeViewport;
    const bool keptServer = theMPGame.isServer;
    theGame.setMPMode(true);
    theMPGame.activeViewport = 0;
    theMPGame.isServer = false;
    theMPGame.numPlayers = 0;

    const unsigned char sent[5] = {0x00, 0x00, 0x02, 0x01, 0x00};
    p->unpackBytes(sent, 5);
    PadWorld::hold(PAD_ACCEPT, true);
    w.step(2);
    EXPECT_EQ(p->padIndex, -1);
    EXPECT_EQ(p->padState, 0x0201u);
    EXPECT_EQ(w.events(), "");

    // The actor's viewport (none: -1, as the avatar byte 0xFF) is the avatar
    // of slot 0.
    theMPGame.numPlayers = 1;
    theNetMgr.setPlayerAvatar(0, eNetMgr::NO_AVATAR);
    w.step();
    EXPECT_EQ(p->padIndex, 0);
    EXPECT_TRUE(status(p, "accept"));
    EXPECT_EQ(w.events(), "");
    PadWorld::hold(PAD_ACCEPT, false);
    w.step();
    theNetMgr._localPlayerActor = w.actor;
    PadWorld::hold(PAD_ACCEPT, true);
    w.step();
    EXPECT_EQ(w.events(), "accept");

    theNetMgr._localPlayerActor = nullptr;
    theNetMgr.setPlayerAvatar(0, 0);
    theGame.setMPMode(false);
    theMPGame.numPlayers = keptPlayers;
    theMPGame.activeViewport = keptViewport;
    theMPGame.isServer = keptServer;
}

// A script that listens to nothing but cross (and its release) hears it only
// while one of the states holding those handlers is active.
TEST(PadGadget, CrossOnlyScriptsHearCrossInTheirCrossStates)
{
    PadWorld w("actor Tester {\n"
               "  gadget ePadGadget pad\n"
               "  int _crosses\n"
               "  default state Idle {\n"
               "    when me.ready() { shift Ready }\n"
               "  }\n"
               "  state Ready {\n"
               "    when pad.cross() { _crosses = _crosses + 1 }\n"
               "    when pad.crossUp() {}\n"
               "  }\n"
               "}\n");
    ePadGadget* p = w.pad();
    EXPECT_TRUE(p->crossOnly);
    EXPECT_EQ(p->listenedMask, 1u << 15);
    ASSERT_EQ(p->crossStates.length(), 2);
    EXPECT_EQ(p->crossStates[0], p->crossStates[1]); // both handlers are Ready's
    w.step();
    PadWorld::hold(PAD_CROSS, true);
    w.step();
    PadWorld::hold(PAD_CROSS, false);
    w.step();
    EXPECT_EQ(w.events(), "");
    w.actor->sendv(w.actor, "ready");
    EXPECT_TRUE(p->inCrossState);
    PadWorld::hold(PAD_CROSS, true);
    w.step();
    PadWorld::hold(PAD_CROSS, false);
    w.step();
    EXPECT_EQ(w.events(), "cross crossUp");
    EXPECT_EQ(w.field("_crosses"), 1);
}
