// The built-in value gadgets (Float and its variants, Timer, Key, Rnd), the
// global "math" gadget and the script package's registration.

#include "engine/script/support/ScriptAsm.h"
#include "support/TestSupport.h"

#include "engine/core/Cloner.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/Msg.h"
#include "engine/core/Quat.h"
#include "engine/core/Random.h"
#include "engine/script/gadgets/MathHelpers.h"
#include "engine/script/gadgets/ScriptPackage.h"
#include "engine/script/classes/StaticPool.h"
#include "engine/script/gadgets/ValueGadgets.h"

#include <cmath>

namespace
{
// The float is boxed and held by a reference for the whole call, so the argument stays alive while
// the handler runs. The handler's own result comes back, -1 when the gadget doesn't know the
// message.
int post(Gadget* g, const char* name, float v)
{
    eRef<eFloat> f(new eFloat(v));
    eRefMsg m(name, f);
    return g->vhandler(&m);
}
int post(Gadget* g, const char* name)
{
    eMsg m(name);
    return g->vhandler(&m);
}
// Statuses take their argument directly, without a message around it. The result is a number, 1 or
// 0 for the comparisons below.
int status(Gadget* g, const char* name, float v)
{
    eRef<eFloat> f(new eFloat(v));
    return g->getStatus(eString(name), f);
}
} // namespace

TEST(Float, ArithmeticStatusesAndDivisionByZero)
{
    ScriptFixture fx;
    eRef<Float> f(new Float());
    f->setName("speed");
    f->begin(fx.actor, fx.script);
    // A new Float starts at 0, so the chain runs 1, 5, 15, 14, 7 and ends at 6. The order matters,
    // since mul and div act on the running value.
    post(f, "inc");
    post(f, "add", 4.0f);
    post(f, "mul", 3.0f);
    post(f, "sub", 1.0f);
    post(f, "div", 2.0f);
    post(f, "dec");
    EXPECT_EQ(f->get(), 6.0f);
    // "set" with a Float gadget copies its value.
    eRef<Float> other(new Float());
    other->value = -2.5f;
    eRefMsg fromGadget("set", other);
    f->vhandler(&fromGadget);
    EXPECT_EQ(f->value, -2.5f);

    // The gadget's value is the left operand: with -2.5 held, "ge" against -2.0 asks whether -2.5
    // >= -2.0 and gives 0. NaN follows the usual float rules, unequal to everything, so "ne" gives
    // 1 and "eq" gives 0.
    struct Case
    {
        const char* status;
        float arg;
        int want;
    } cases[] = {{"eq", -2.5f, 1}, {"ne", -2.5f, 0}, {"lt", 0.0f, 1}, {"gt", 0.0f, 0},
                 {"le", -2.5f, 1}, {"ge", -2.0f, 0}, {"ne", NAN, 1},   {"eq", NAN, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(status(f, c.status, c.arg), c.want) << c.status << " " << c.arg;
    // An unknown status is fatal, while an unknown message below just returns -1. The fatal
    // division must leave the value as it was, which the check after it confirms.
    EXPECT_FATAL(status(f, "odd", 1.0f), "Undefined status odd");
    EXPECT_FATAL(post(f, "div", 0.0f), "Division by zero: tester / Float: speed");
    EXPECT_EQ(f->value, -2.5f);
    EXPECT_EQ(post(f, "unknown"), -1);
    EXPECT_FALSE(f->isReplicable());
    f->end(fx.actor, fx.script);
}

TEST(Float, RestartsByVariant)
{
    eRef<Float> plain(new Float());
    eRef<SessionFloat> session(new SessionFloat());
    // The variants differ in what clears them: restart zeroes a Float, while a SessionFloat keeps
    // its 3 through restart and goes back to 0 only at begin.
    plain->value = session->value = 3.0f;
    plain->restart();
    session->restart();
    EXPECT_EQ(plain->value, 0.0f);
    EXPECT_EQ(session->value, 3.0f);
    session->begin(nullptr, nullptr);
    EXPECT_EQ(session->value, 0.0f);

    // Committed at 3, raised to 5, restarted: 3 again.
    eRef<CommitableFloat> c(new CommitableFloat());
    // begin has to come before commit, because it takes the pool entry in which the committed
    // number is kept.
    c->begin(nullptr, nullptr);
    c->value = 3.0f;
    c->commit();
    c->value = 5.0f;
    c->restart();
    EXPECT_EQ(c->value, 3.0f);
    c->end(nullptr, nullptr);
    // The slot may be negative once end has run, so the index falls back to entry 0. Either way
    // the entry read must hold 0, with no committed 3 left for a later owner.
    EXPECT_EQ(CommitableFloat::_GetCommitted(c->slot < 0 ? 0 : c->slot), 0.0f);

    // 32 at once fit; the 33rd is fatal.
    std::vector<eRef<CommitableFloat>> many;
    // All 32 must stay begun at the same time to fill the pool. This also relies on c having given
    // its entry back through end above.
    for (int i = 0; i < CommitableFloat::POOL_SIZE; ++i)
    {
        many.push_back(eRef<CommitableFloat>(new CommitableFloat()));
        many.back()->begin(nullptr, nullptr);
    }
    eRef<CommitableFloat> extra(new CommitableFloat());
    EXPECT_FATAL(extra->begin(nullptr, nullptr), "Too many CommitableFloats; max 32.");
    for (auto& m : many)
        m->end(nullptr, nullptr);
    extra->begin(nullptr, nullptr); // a freed entry is taken again
    EXPECT_GE(extra->slot, 0);
    // The pool is shared by all CommitableFloats, so the last entry is given back too.
    extra->end(nullptr, nullptr);
}

TEST(Timer, CountsClockStepsFromEachEntry)
{
    ScriptFixture fx;
    eRef<Timer> t(new Timer());
    EXPECT_EQ(t->getName(), "timer");
    eAnimate* clock = fx.actor->getAnimate();
    clock->setDelta(1.0f);
    t->enter(fx.script);
    // With a delta of 1 per update the timer stands at 59 after the loop, short of 60. The next
    // update makes it exactly 60, and "elapsed" counts reaching the limit as elapsed.
    for (int i = 0; i < 59; ++i)
        t->update(clock);
    EXPECT_EQ(status(t, "elapsed", 60.0f), 0);
    t->update(clock);
    EXPECT_EQ(status(t, "elapsed", 60.0f), 1);
    clock->setDelta(-2.0f); // a clock running backwards still counts up
    t->update(clock);
    // The size of the delta is added, not its sign: 60 + 2 = 62.
    EXPECT_EQ(t->value, 62.0f);
    t->enter(fx.script);
    EXPECT_EQ(t->value, 0.0f);
    // Unlike Float, a Timer answers an unknown status with 0 instead of a fatal error.
    EXPECT_EQ(status(t, "whatever", 0.0f), 0);
    post(t, "set", 7.0f);
    EXPECT_EQ(t->value, 7.0f);
    clock->setDelta(0.0f);
}

TEST(Key, EachToggleIsSeenOnce)
{
    // The gadget remembers what it has already reported, so the first query gives 1 and the
    // second, with the count unchanged, gives 0. Lowering the count to 2 isn't reported as a new
    // toggle.
    esetKeyToggleCount('K', 3);
    EXPECT_EQ(theKey.getStatus(eString("K"), nullptr), 1);
    EXPECT_EQ(theKey.getStatus(eString("K"), nullptr), 0);
    esetKeyToggleCount('K', 2);
    EXPECT_EQ(theKey.getStatus(eString("K"), nullptr), 0);
    EXPECT_FATAL(theKey.getStatus(eString("KK"), nullptr), "Undefined status KK");
    eCloner cloner(eCloner::Type(0));
    // Cloning gives back the same global object, so clones share its memory of the toggles seen.
    EXPECT_EQ(theKey.clone(cloner), &theKey);
}

TEST(Rnd, DrawsFromTheSharedSequence)
{
    // The seed is global to the engine, so it is saved here and put back at the end of the test.
    uint32_t saved = eRnd::randomSeed;
    eRnd::randomSeed = 1;
    // One draw: seed 1 * 214013 + 2531011.
    EXPECT_EQ(status(&theRnd, "random", 0.5f), 1);
    EXPECT_EQ(eRnd::randomSeed, 2745024u);
    // n <= 1 is always true.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(status(&theRnd, "random", 1.0f), 1);

    // The expected seed is worked out in unsigned 32-bit arithmetic, which wraps on overflow just
    // as the generator's own state does.
    uint32_t expect = 1;
    for (int i = 0; i < 3; ++i)
        expect = expect * 214013u + 2531011u;
    eRnd::randomSeed = 1;
    Rnd::draw();
    Rnd::draw();
    Rnd::draw();
    EXPECT_EQ(eRnd::randomSeed, expect);

    // chooseNumber never repeats the previous number and makes at least 20
    // draws; with only one possible number it still ends.
    for (int i = 0; i < 200; ++i)
    {
        int before = theRnd.chosenNumber;
        uint32_t s = eRnd::randomSeed;
        post(&theRnd, "chooseNumber", 10.0f);
        EXPECT_NE(theRnd.chosenNumber, before);
        EXPECT_GE(theRnd.chosenNumber, 0);
        EXPECT_LT(theRnd.chosenNumber, 10);
        // t follows the same recurrence for 19 steps from the seed held before the post, to be
        // compared with the seed the post left behind.
        uint32_t t = s;
        for (int k = 0; k < 19; ++k)
            t = t * 214013u + 2531011u;
        EXPECT_NE(eRnd::randomSeed, t); // more than 19 steps
    }
    theRnd.chosenNumber = 0;
    // None of these limits leaves two numbers to choose between, so waiting for a different number
    // would never finish. Each post must still return, even for zero, negative and NaN limits.
    for (float n : {1.0f, 0.5f, 0.0f, -3.0f, float(NAN)})
        post(&theRnd, "chooseNumber", n);
    post(&theRnd, "chooseNumber", 1.0f);
    EXPECT_EQ(theRnd.chosenNumber, 0);
    // The fraction is dropped before comparing, so 0.9 matches the chosen 0. The status name must
    // be spelled exactly this way.
    EXPECT_EQ(status(&theRnd, "isChoosenNumber", 0.9f), 1);
    eRnd::randomSeed = saved;
}

TEST(MathHelpers, StringAndNumberFunctions)
{
    eMathHelpers& m = theMath;
    EXPECT_FALSE(m.cmpStr(eString("Horse"), eString("horse")));
    EXPECT_TRUE(m.cmpStr(eString("horse"), eString("horse")));
    EXPECT_TRUE(m.istartsStr(eString("Horse"), eString("hOR")));
    EXPECT_TRUE(m.strContains(eString("saddle"), eString("")));
    EXPECT_TRUE(m.strContains(eString("saddle"), eString("dd")));
    EXPECT_FALSE(m.strContains(eString("saddle"), eString("x")));
    EXPECT_EQ(m.addStr(eString("a"), eString("b")), "ab");
    EXPECT_EQ(m.strLen(eString("four")), 4);
    EXPECT_EQ(m.intToString(-12), "-12");
    EXPECT_TRUE(m.cmpWstr(eStringW("ab"), eStringW("ab")));
    EXPECT_FALSE(m.cmpWstr(eStringW("ab"), eStringW("abc")));

    // Scanning starts at the given index and skips to the first digit: from 5 in "ab12cd34" it
    // passes the d and reads 34, while from 3 it starts inside 12 and reads 2. A minus sign is
    // skipped like any other character, a start outside the text gives 0, and a number too large
    // stops at the biggest int.
    struct Scan
    {
        const char* text;
        int start;
        int want;
    } scans[] = {{"ab12cd34", 0, 12}, {"ab12cd34", 5, 34}, {"ab12cd34", 3, 2}, {"x-7", 0, 7},
                 {"none", 0, 0},      {"12", 2, 0},        {"12", -1, 0},     {"99999999999", 0, 2147483647}};
    for (const Scan& s : scans)
        EXPECT_EQ(m.scanIntFrom(s.start, eString(s.text)), s.want) << s.text << " " << s.start;
    EXPECT_EQ(m.scanInt(eString("ab12cd34")), 12);

    EXPECT_EQ(m.clamp(5.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(m.clamp(-2.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(m.clamp(0.25f, 0.0f, 1.0f), 0.25f);
    EXPECT_EQ(m.computePIFactor(1.5f, 3.0f), 1.0f);
    EXPECT_EQ(m.computePIFactor(0.5f, 2.0f), 0.75f);
    EXPECT_EQ(m.floor(-1.5f), -2.0f);

    uint32_t saved = eRnd::randomSeed;
    float a = m.rand(), b = m.rand();
    EXPECT_NE(a, b);
    EXPECT_NE(eRnd::randomSeed, saved);
    EXPECT_FALSE(m.convert3DPointInto2DScreenSpace(ePoint3(0, 0, 0))); // no camera
}

TEST(MathHelpers, Quaternions)
{
    eMathHelpers& m = theMath;
    float h = std::sqrt(0.5f);
    // A quarter turn about z: the z and w parts are the sine and cosine of half the angle, both
    // the square root of 0.5. For a unit quaternion the inverse only flips the sign of the axis
    // part.
    eQuat q(0.0f, 0.0f, h, h);
    eQuat inv = m.invertQuat(q);
    EXPECT_NEAR(inv.z, -h, 1e-6f);
    EXPECT_NEAR(inv.w, h, 1e-6f);
    eQuat id = m.mulQuat(q, inv);
    EXPECT_NEAR(id.x, 0.0f, 1e-6f);
    EXPECT_NEAR(id.y, 0.0f, 1e-6f);
    EXPECT_NEAR(id.z, 0.0f, 1e-6f);
    EXPECT_NEAR(id.w, 1.0f, 1e-6f);
    eQuat b = m.buildQuat(0.0f, 0.0f, 1.0f, float(M_PI));
    EXPECT_NEAR(b.z, 1.0f, 1e-6f);
    EXPECT_NEAR(b.w, 0.0f, 1e-6f);
    // Facing -y is heading 0; the yaw read back from the built quaternion
    // is the heading's.
    eQuat yaw = m.buildYawQuatFromHeadingVec(ePoint3(1.0f, 0.0f, 5.0f));
    // The direction +x gives a yaw of minus a quarter turn, about -1.571. The vector's height of 5
    // has no effect on it.
    EXPECT_NEAR(m.computeYaw(yaw), std::atan2(-1.0f, 0.0f), 1e-5f);
    eQuat quarter = m.buildQuat(0.0f, 0.0f, 1.0f, float(M_PI) / 2.0f);
    eQuat half = m.slerp(eQuat(0, 0, 0, 1), quarter, 0.5f);
    // Half way to a quarter turn is an eighth of a turn, pi/4, and the quaternion stores the sine
    // of half of that, sin(pi/8), about 0.383.
    EXPECT_NEAR(half.z, std::sin(float(M_PI) / 8.0f), 1e-5f);
}

TEST(ScriptPackage, RegistersTheGlobalGadgetsOnce)
{
    // The result of this first call isn't checked, since the gadgets may already have been
    // registered by then. The count is taken after both registrations, so repeating them must
    // return 0 and add nothing to the pool.
    sulRegistration();
    registerMathGadget();
    int n = theStaticPool.numGadgets();
    EXPECT_EQ(sulRegistration(), 0);
    registerMathGadget();
    EXPECT_EQ(theStaticPool.numGadgets(), n);
    EXPECT_EQ(theStaticPool.getGadget(theStaticPool.findGadget("key")), &theKey);
    EXPECT_EQ(theStaticPool.getGadget(theStaticPool.findGadget("rnd")), &theRnd);
    EXPECT_EQ(theStaticPool.getGadget(theStaticPool.findGadget("math")), &theMath);
}
