// The contact notifier (classing wall pushes, raising each change once,
// turning away from side walls), the contact check that never moves its
// actor, and the object linker that hangs an object at a carrier's bone.
#include "ControllerWorld.h"

#include "engine/core/MathUtil.h"
#include "game/physics/ContactNotifier.h"
#include "game/physics/ObjectLinker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
const char* const kNotified = "actor Notified {\n"
                              "  gadget eHistory hist\n"
                              "  gadget ePadGadget pad\n"
                              "  gadget ePhysics phys\n"
                              "  gadget eContactNotifier note\n"
                              "}\n";
const char* const kChecked = "actor Checked {\n"
                             "  gadget eHistory hist\n"
                             "  gadget ePadGadget pad\n"
                             "  gadget eHeroContactCheck check\n"
                             "}\n";
const char* const kCarrier = "actor Carrier {\n"
                             "  gadget eObjectLinker linker\n"
                             "}\n";

float yawUnits(const eQuat& q)
{
    float a = 2.0f * std::atan2(q.z, q.w);
    if (a > E_PI)
        a -= 2.0f * E_PI;
    if (a < -E_PI)
        a += 2.0f * E_PI;
    return a * 65536.0f / (2.0f * E_PI);
}
} // namespace

// Pushes in the character's frame (facing -y): straight back within the
// threshold is a wall in front, toward its right a wall on its left.
TEST(ContactNotifier, ClassesWallPushes)
{
    const eQuat none(0.0f, 0.0f, 0.0f, 1.0f);
    const eQuat quarter(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f));
    struct Row
    {
        ePoint3 push;
        eQuat facing;
        unsigned int bit;
    };
    const Row rows[] = {
        {ePoint3(0.0f, 5.0f, 0.0f), none, eContactNotifier::CONTACT_FRONT},
        {ePoint3(-2.0f, 5.0f, 0.0f), none, eContactNotifier::CONTACT_FRONT}, // 22 degrees off
        {ePoint3(-5.0f, 5.0f, 0.0f), none, eContactNotifier::CONTACT_LEFT},  // 45 degrees off
        {ePoint3(-1.0f, 0.0f, 3.0f), none, eContactNotifier::CONTACT_LEFT},
        {ePoint3(1.0f, 0.0f, 0.0f), none, eContactNotifier::CONTACT_RIGHT},
        {ePoint3(0.0f, -1.0f, 0.0f), none, 0}, // a wall behind is none of the three
        {ePoint3(0.0f, 0.0f, 4.0f), none, 0},
        {ePoint3(0.0f), none, 0},
    };
    for (const Row& r : rows)
    {
        EXPECT_EQ(eContactNotifier::classify(r.push, r.facing, 30.0f), r.bit) << r.push;
    }
    // Turned a quarter, the push straight back is still the front.
    const ePoint3 back = quarter * ePoint3(0.0f, 5.0f, 0.0f);
    EXPECT_EQ(eContactNotifier::classify(back, quarter, 30.0f), unsigned(eContactNotifier::CONTACT_FRONT));
}

// A contact lasting several steps raises its event once and its "Off"
// once; a left contact turns by 546/65536 of a turn at a step of 1 and 3
// degrees a step, a right one back; both together turn as a left one; the
// front alone does not turn.
TEST(ContactNotifier, EdgesAndTurning)
{
    ControllerWorld w(kNotified);
    eContactNotifier* n = w.gadget<eContactNotifier>();
    ASSERT_TRUE(n);
    w.scene->anim.setDelta(1.0f);
    w.events();
    const ePoint3 leftWall(-3.0f, 0.0f, 0.0f);
    const eQuat id(0.0f, 0.0f, 0.0f, 1.0f);
    eQuat r = id;
    for (int i = 0; i < 4; ++i)
    {
        n->beginContact();
        n->addWallContact(leftWall, id);
        n->endContact(r);
    }
    EXPECT_EQ(w.events(), "leftContact");
    EXPECT_TRUE(n->getStatus(eString("leftContact"), nullptr));
    n->beginContact();
    n->endContact(r);
    n->beginContact();
    n->endContact(r);
    EXPECT_EQ(w.events(), "leftContactOff");
    EXPECT_EQ(r.z, id.z) << "no turning unless allowed";

    n->allowRotationModification = true;
    struct Row
    {
        unsigned int contacts;
        float units;
    };
    const Row rows[] = {{eContactNotifier::CONTACT_LEFT, 546.0f},
                        {eContactNotifier::CONTACT_RIGHT, -546.0f},
                        {eContactNotifier::CONTACT_LEFT | eContactNotifier::CONTACT_RIGHT, 546.0f},
                        {eContactNotifier::CONTACT_FRONT, 0.0f},
                        {0u, 0.0f}};
    for (const Row& row : rows)
    {
        eQuat q = id;
        n->beginContact();
        n->contacts = row.contacts;
        n->endContact(q);
        EXPECT_NEAR(yawUnits(q), row.units, 0.01f) << row.contacts;
    }
    n->restart();
    n->beginContact();
    n->endContact(r);
    w.events();
    EXPECT_EQ(n->lastContacts, 0u);
}

// Walking into a wall ahead through the physics controller raises
// "frontContact", and walking away from it "frontContactOff".
TEST(ContactNotifier, ControllerReportsTheWallAhead)
{
    ControllerWorld w(kNotified, ePoint3(0.0f), false);
    w.floor(ePoint3(0.0f), 1000.0f);
    w.wall(ePoint3(-300.0f, -80.0f, 0.0f), ePoint3(300.0f, -80.0f, 0.0f), -10.0f, 400.0f);
    w.begin();
    ePhysics* p = static_cast<ePhysics*>(w.physics());
    eContactNotifier* n = w.gadget<eContactNotifier>();
    eRefMsg hand(eString("setContactNotifier"), n);
    eBasePhysics::handler(p, &hand);
    p->constVel = 10.0f;
    w.frames(20);
    EXPECT_NE(w.events().find("frontContact"), std::string::npos);
    EXPECT_GT(w.position().y, -80.0f) << "held by the wall";
    p->constVel = -10.0f;
    w.frames(3);
    EXPECT_NE(w.events().find("frontContactOff"), std::string::npos);
}

// The contact check never moves its actor; cleared "isectAlways" skips the
// query too.
TEST(HeroContactCheck, QueriesWithoutMoving)
{
    for (bool always : {true, false})
    {
        ControllerWorld w(kChecked, ePoint3(0.0f, 0.0f, 300.0f));
        eHeroContactCheck* c = w.gadget<eHeroContactCheck>();
        ASSERT_TRUE(c);
        c->isectAlways = always;
        c->gravity = 2.0f;
        ControllerWorld::stick(0.0f, 1.0f);
        w.frames(5);
        EXPECT_EQ(c->queryRuns, always ? 5 : 0);
        EXPECT_EQ(w.position().z, 300.0f);
        EXPECT_EQ(w.position().x, 0.0f);
        EXPECT_EQ(w.position().y, 0.0f);
    }
}

namespace
{
// A carrier with its linker, an "env" node, and a prop hanging from the
// scene with its own scale.
struct CarryWorld : ScriptActorWorld
{
    CarryWorld()
    {
        compileActor(kCarrier);
        env = new eTransform(eString("env"), actor);
        hand = new eTransform(eString("hand"), actor);
        prop = new Actor();
        prop->name = eString("prop");
        scene->attachChild(prop.get(), -1);
        prop->setNoCollisionFlags(0x01);
        begin();
        prop->localSRP = prop->worldSRP = eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(0.0f, 50.0f, 0.0f), 3.0f);
        actor->localSRP = actor->worldSRP = eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(100.0f, 0.0f, 0.0f), 2.0f);
    }
    ~CarryWorld() { scene->detachChild(prop.get()); }
    eObjectLinker* linker() const { return gadget<eObjectLinker>(); }
    void ask(const char* name, eObject* sender)
    {
        eMsg m{eString(name)};
        m.sender = sender;
        eObjectLinker::handler(linker(), &m);
    }
    // One frame: the scene updates the carrier's gadgets.
    void tick() { step(1, 1.0f); }
    eTransform* env;
    eTransform* hand;
    eRef<Actor> prop;
};
} // namespace

// Carried at the carrier itself (no bone named): scale 2 gives the prop the
// local scale 0.5, "env" hides, no collisions; released, it is back under
// the scene at the carrier's position with its world scale of 3.
TEST(ObjectLinker, HangsAndLetsGo)
{
    CarryWorld w;
    eObjectLinker* l = w.linker();
    ASSERT_TRUE(l);
    EXPECT_EQ(l->bone.get(), w.actor);
    w.ask("attachAndHide", w.prop.get());
    EXPECT_EQ(w.prop->getParent(), w.scene.get()) << "taken at the next update";
    w.tick();
    EXPECT_EQ(w.prop->getParent(), w.actor);
    EXPECT_EQ(w.prop->localSRP.scale, 0.5f);
    EXPECT_EQ(w.prop->noCollisionFlags, 0xFF);
    EXPECT_FALSE(w.env->isVisible());
    w.ask("unlinkObject", nullptr);
    w.tick();
    EXPECT_EQ(w.prop->getParent(), w.scene.get());
    EXPECT_EQ(w.prop->localSRP.scale, 3.0f);
    EXPECT_EQ(w.prop->localSRP.position.x, 100.0f);
    EXPECT_EQ(w.prop->noCollisionFlags, 0x01);
    EXPECT_TRUE(w.env->isVisible());
    EXPECT_FALSE(l->object);
}

// A second object first lets the carried one go; a release asked for before
// the attach is carried out still happens; requests without a sender or
// without a bone are ignored with a warning.
TEST(ObjectLinker, MisorderedRequests)
{
    CarryWorld w;
    eObjectLinker* l = w.linker();
    l->bone = w.hand;
    w.ask("attachAndHide", w.prop.get());
    w.tick();
    EXPECT_EQ(w.prop->getParent(), w.hand);
    eRef<Actor> second(new Actor());
    w.scene->attachChild(second.get(), -1);
    w.ask("attachAndHide", second.get());
    EXPECT_EQ(w.prop->getParent(), w.scene.get()) << "the first goes back";
    EXPECT_EQ(w.prop->noCollisionFlags, 0x01);
    w.tick();
    EXPECT_EQ(second->getParent(), w.hand);

    w.ask("unlinkObject", nullptr);
    w.tick();
    EXPECT_EQ(second->getParent(), w.scene.get());
    w.ask("attachAndHide", second.get());
    w.ask("unlinkObject", nullptr);
    w.tick();
    EXPECT_EQ(second->getParent(), w.hand) << "attached first";
    w.tick();
    EXPECT_EQ(second->getParent(), w.scene.get()) << "then the release asked for";

    testing::internal::CaptureStdout();
    w.ask("attachAndHide", nullptr);
    l->bone = nullptr;
    w.ask("attachAndHide", second.get());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("without an actor"), std::string::npos) << out;
    EXPECT_NE(out.find("no bone"), std::string::npos) << out;
    EXPECT_FALSE(l->object);
    w.scene->detachChild(second.get());
}
