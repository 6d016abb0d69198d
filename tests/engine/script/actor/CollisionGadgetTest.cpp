// The collision gadgets in a small scripted scene: an actor whose sub-state
// declares a sphere, met by a hero's sphere query over the hero's colliders;
// the events it sends its script, its switches and its fatal texts.
#include "engine/script/support/ScriptAsm.h"
#include "engine/collision/ALBox.h"
#include "engine/collision/CollisionGadgets.h"
#include "engine/collision/CylinderIsect.h"
#include "engine/collision/SphereIsect.h"
#include "engine/collision/Tracer.h"
#include "engine/core/Plane.h"
#include "engine/core/Msg.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Zone.h"
#include "engine/script/classes/Property.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::string> theEvents;

int logEvent(eObject*, eMsg* msg)
{
    if (msg->equals("heroTouch") || msg->equals("heroUntouch"))
        theEvents.push_back(msg->name.c_str());
    return -1;
}

// The hero's query: a sphere that tells each gadget it meets what kind of
// contact it was.
class HeroProbe : public eSphereIsectAction
{
public:
    HeroProbe(const ePoint3& c, unsigned char kind) : eSphereIsectAction(1.0f, c), kind(kind) { visitAll = 1; }
    int isectSphereChecker(eCollisionSphere* g) override
    {
        const unsigned char before = contact;
        contact = 0;
        const int r = eSphereIsectAction::isectSphereChecker(g);
        if (contact)
            g->setIsHeroCollision(kind, nullptr);
        contact |= before;
        return r;
    }
    unsigned char kind;
};

// Root with the default sub-state Armed, which declares a sphere of
// radius 1 (slot 0); the actor stands at the origin with a box of its own,
// and the hero's box lists it.
struct Arena
{
    eRef<eScene> scene = new eScene;
    eRef<Script> script = new Script();
    State* armed = new State();
    eRef<Actor> target = new Actor();
    eRef<eNode> hero = new eNode(eString("hero"), scene);
    eALBox* heroBox = nullptr;

    explicit Arena(const eTypeInfo* type = &eCollisionSphere::_TypeInfo)
    {
        theEvents.clear();
        script->name = "Target";
        armed->name = "Armed";
        armed->modifiers = State::MOD_DEFAULT;
        script->addChild(armed);
        script->registerState(armed);
        armed->gadgets.add(GadgetDesc(eString("shape"), type, 0));
        script->gadgetCount = 1;
        target->setName("target");
        target->setScript(script);
        scene->attachChild(target, -1);
    }
    void start()
    {
        target->begin();
        target->launch();
        new eALBox(target, eBox3(ePoint3(-2.0f), ePoint3(2.0f)));
        heroBox = new eALBox(hero, eBox3(ePoint3(100.0f), ePoint3(103.0f)));
        heroBox->kind = eALBox::KIND_INTERACTIVE;
        heroBox->setPos(ePoint3(0.0f));
        target->addListener(nullptr, logEvent, nullptr, nullptr);
    }
    eCollision* gadget() const { return static_cast<eCollision*>(target->gadgets[0].get()); }
    // One frame: the hero's probe (kind 0: none), then the actor's update.
    bool frame(unsigned char kind, const ePoint3& at = ePoint3(1.5f, 0, 0), bool all = true)
    {
        bool met = false;
        if (kind)
        {
            HeroProbe p(at, kind);
            p.testAllPrimitives = all;
            met = p.iterateColliders(heroBox);
        }
        target->updatePivot(1.0f);
        return met;
    }
    std::string events()
    {
        std::string s;
        for (const std::string& e : theEvents)
            s += (s.empty() ? "" : " ") + e;
        theEvents.clear();
        return s;
    }
    ~Arena()
    {
        if (heroBox)
            heroBox->removeFromAxisList();
        target->end();
    }
};

} // namespace

TEST(CollisionGadgets, HeroContactStreaksBecomeEvents)
{
    Arena a;
    a.target->noCollisionFlags = eNode::NO_COLLIDE;
    a.start();
    eCollision* g = a.gadget();
    EXPECT_EQ(a.target->noCollisionFlags, 0); // made collidable by the gadget
    ASSERT_EQ(a.target->collisions.length(), 1);
    EXPECT_TRUE(g->isActive());
    static_cast<eCollisionSphere*>(g)->r = 1.0f;

    // normal, normal, attack, nothing, nothing
    EXPECT_TRUE(a.frame(eCollision::HERO_NORMAL));
    EXPECT_EQ(a.events(), "heroTouch");
    EXPECT_EQ(g->getStatus("isNormalCollision", nullptr), 1);
    EXPECT_EQ(g->getStatus("isAttackCollision", nullptr), 0);
    a.frame(eCollision::HERO_NORMAL);
    EXPECT_EQ(a.events(), "");
    a.frame(eCollision::HERO_ATTACK);
    EXPECT_EQ(a.events(), "heroTouch");
    EXPECT_EQ(g->getStatus("isAttackCollision", nullptr), 1);
    a.frame(0);
    EXPECT_EQ(a.events(), "heroUntouch");
    a.frame(0);
    EXPECT_EQ(a.events(), "");

    // Out of reach (strict sphere test), or not asked for: no contact.
    EXPECT_FALSE(a.frame(eCollision::HERO_NORMAL, ePoint3(2.0f, 0, 0)));
    EXPECT_FALSE(a.frame(eCollision::HERO_NORMAL, ePoint3(1.5f, 0, 0), false));
    g->heroResponse = true;
    EXPECT_TRUE(a.frame(eCollision::HERO_NORMAL, ePoint3(1.5f, 0, 0), false));
    EXPECT_EQ(a.events(), "heroTouch");

    // Disabled: not tested, and what was collected since the update goes.
    g->setIsHeroCollision(eCollision::HERO_NORMAL, nullptr);
    eMsg off(eString("setDisabled"));
    a.target->send(g, &off);
    EXPECT_FALSE(a.frame(eCollision::HERO_NORMAL));
    EXPECT_EQ(a.events(), "heroUntouch");
    eMsg on(eString("setEnabled"));
    a.target->send(g, &on);
    EXPECT_TRUE(a.frame(eCollision::HERO_NORMAL));
    EXPECT_EQ(a.events(), "heroTouch");

    // Radius messages; "decrease" stops at 0.
    eCollisionSphere* s = static_cast<eCollisionSphere*>(g);
    a.target->sendf(s, "increase", 2.0f);
    EXPECT_EQ(s->r, 3.0f);
    eRefMsg boxed(eString("decrease"), new eFloat(5.0f));
    a.target->send(s, &boxed);
    EXPECT_EQ(s->r, 0.0f);

    // The actor's own world test, as "isect" asks for it: the hero is no
    // actor with collision gadgets, so a sphere over the hero's box tells
    // nothing; the status is the result.
    a.target->sendf(s, "setR", 1.0f);
    eMsg isect(eString("isect"));
    a.target->send(s, &isect);
    EXPECT_EQ(s->getStatus("anyWorldCollision", nullptr), 0);
}

TEST(CollisionGadgets, CylinderAndQueriesMeetingGadgets)
{
    Arena a(&eCollisionCylinder::_TypeInfo);
    a.start();
    eCollisionCylinder* c = static_cast<eCollisionCylinder*>(a.gadget());
    c->r = 1.0f;
    c->h = 2.0f;
    c->heroResponse = true;
    // A cylinder query beside it, then one just apart (centres r1 + r2).
    eCylinderIsectAction near(1.0f, 2.0f, ePoint3(1.9f, 0, 0));
    EXPECT_TRUE(near.iterateColliders(a.heroBox));
    eCylinderIsectAction apart(1.0f, 2.0f, ePoint3(2.0f, 0, 0));
    EXPECT_FALSE(apart.iterateColliders(a.heroBox));
    // A sphere over its top: touching counts.
    eSphereIsectAction top(1.0f, ePoint3(0, 0, 2));
    EXPECT_TRUE(top.iterateColliders(a.heroBox));
    // Offsets follow the node, turned when in local terms.
    c->offset = ePoint3(0, 0, 5);
    EXPECT_FLOAT_EQ(c->getWorldPos().z, 5.0f);
}

namespace {
// Records each crossing in world coordinates.
class WorldTracer : public eTracer
{
public:
    int hit(const ePoint3& p, eGeometry* geo, int tri, ePlane&) override
    {
        points.push_back(objectTransform * p);
        geos.push_back(geo);
        tris.push_back(tri);
        contact = 1;
        return 0;
    }
    std::vector<ePoint3> points;
    std::vector<eGeometry*> geos;
    std::vector<int> tris;
};
} // namespace

TEST(CollisionGadgets, TracerCrossesGadgetShapes)
{
    {
        Arena a;
        a.start();
        eCollisionSphere* g = static_cast<eCollisionSphere*>(a.gadget());
        g->r = 1.0f;
        g->heroResponse = true;
        WorldTracer t;
        t.setFromTo(ePoint3(-5, 0, 0), ePoint3(5, 0, 0));
        EXPECT_TRUE(t.iterateColliders(a.heroBox));
        ASSERT_EQ(t.points.size(), 2u);
        EXPECT_NEAR(t.points[0].x, 1.0f, 1e-5f); // the far crossing first
        EXPECT_NEAR(t.points[1].x, -1.0f, 1e-5f);
        EXPECT_EQ(t.geos[0], nullptr);
        EXPECT_EQ(t.tris[0], -1);
        WorldTracer past;
        past.setFromTo(ePoint3(-5, 1.5f, 0), ePoint3(5, 1.5f, 0));
        EXPECT_FALSE(past.iterateColliders(a.heroBox));
    }
    // A cylinder's position is its centre: at height 5 with height 2 it
    // spans 4 to 6.
    Arena a(&eCollisionCylinder::_TypeInfo);
    a.start();
    eCollisionCylinder* c = static_cast<eCollisionCylinder*>(a.gadget());
    c->r = 1.0f;
    c->h = 2.0f;
    c->offset = ePoint3(0, 0, 5);
    c->heroResponse = true;
    WorldTracer t;
    t.setFromTo(ePoint3(0.5f, 0, 10), ePoint3(0.5f, 0, 0));
    EXPECT_TRUE(t.iterateColliders(a.heroBox));
    ASSERT_EQ(t.points.size(), 2u);
    EXPECT_NEAR(t.points[0].z, 6.0f, 1e-5f);
    EXPECT_NEAR(t.points[1].z, 4.0f, 1e-5f);
}

TEST(CollisionGadgets, FatalTextsAndBones)
{
    {
        Arena a;
        a.target->begin();
        a.target->launch();
        // No box of its own: "isect" and isectAlways are fatal.
        EXPECT_NE(FATAL_TEXT(a.target->sendv(a.gadget(), "isect")).find(".isect(): alBox required."),
                  std::string::npos);
        a.gadget()->isectAlways = true;
        EXPECT_NE(FATAL_TEXT(a.target->updatePivot(1.0f)).find("isectAlways: alBox required."), std::string::npos);
        a.gadget()->isectAlways = false;
        // The default bone falls back to the actor itself.
        EXPECT_EQ(static_cast<eCollisionPrimitive*>(a.gadget())->node, a.target.get());
    }
    // A named bone that is missing is fatal; one that exists is followed.
    for (bool present : {false, true})
    {
        Arena a;
        Property* p = new Property(short(Script::addString("bone")));
        p->setStringValue(Script::addString("Hand"));
        p->setGadgetIdx(0);
        p->memberOffset = Property::OFFSET_QUERIED;
        a.armed->addProp(p);
        eTransform* hand = nullptr;
        if (present)
        {
            hand = new eTransform(eString("Hand"), a.target);
            hand->worldSRP = eSRP(eQuat(0, 0, 0, 1), ePoint3(0, 0, 7), 1.0f);
        }
        const std::string text = FATAL_TEXT(a.target->begin());
        if (!present)
        {
            EXPECT_NE(text.find("no bone or dummy named 'Hand'."), std::string::npos) << text;
            continue;
        }
        EXPECT_EQ(text, "<no fatal error>");
        EXPECT_EQ(static_cast<eCollisionPrimitive*>(a.gadget())->node, hand);
        EXPECT_FLOAT_EQ(a.gadget()->getWorldPos().z, 7.0f);
    }
}

TEST(CollisionGadgets, CollisionFlagsGadgets)
{
    // "flags" set by the declaring state, as a script sets it: in force
    // when the gadget begins, after its defaults were put back.
    Arena a(&eSetCollisionFlags::_TypeInfo);
    auto* setter = static_cast<eSetCollisionFlags*>(a.target->gadgets[0].get());
    Property* flags = new Property(short(Script::addString("flags")));
    flags->setIntValue(255);
    flags->setGadgetIdx(0);
    flags->memberOffset =
        int(reinterpret_cast<char*>(&setter->flags) - reinterpret_cast<char*>(static_cast<Gadget*>(setter)));
    a.armed->addProp(flags);
    setter->flags = 7; // a stale value the reset clears before the state's
    a.start();
    EXPECT_EQ(setter->flags, 255);
    EXPECT_FALSE(a.target->isCollide());
    eSphereIsectAction q(5.0f, ePoint3(0.0f));
    q.testAllPrimitives = 1;
    EXPECT_FALSE(q.iterateColliders(a.heroBox));

    // Turning collision off below the actor spares a zone: it keeps its box
    // and its collision word, so it goes on sensing.
    Arena b(&eTurnCollisionOff::_TypeInfo);
    eNode* part = new eNode(eString("part"), b.target);
    part->setNoCollisionFlags(0);
    new eALBox(part, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
    eBoxZone* zone = new eBoxZone();
    zone->attachTo(b.target, -1);
    zone->setNoCollisionFlags(0);
    new eALBox(zone, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
    b.start();
    EXPECT_EQ(part->noCollisionFlags & 0xFF, 0xFF);
    EXPECT_EQ(part->getALBox(), nullptr);
    EXPECT_EQ(zone->noCollisionFlags & 0xFF, 0u);
    ASSERT_NE(zone->getALBox(), nullptr);
    zone->getALBox()->removeFromAxisList();
}

// An actor with a box of its own at begin drops the boxes below it, but a
// zone's.
TEST(CollisionGadgets, ActorBoxSparesZonesBelow)
{
    Arena a;
    new eALBox(a.target, eBox3(ePoint3(-2.0f), ePoint3(2.0f)));
    eNode* part = new eNode(eString("part"), a.target);
    new eALBox(part, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
    eBoxZone* zone = new eBoxZone();
    zone->attachTo(a.target, -1);
    new eALBox(zone, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
    a.start();
    EXPECT_EQ(part->getALBox(), nullptr);
    ASSERT_NE(zone->getALBox(), nullptr);
    zone->getALBox()->removeFromAxisList();
}

namespace {
std::vector<int> theEnergy;

int logEnergy(eObject*, eMsg* msg)
{
    if (msg->equals("decrease_energy"))
        if (auto* m = dynamic_cast<eRefMsg*>(msg); m && m->getParam())
            theEnergy.push_back(intIn(m->getParam()));
    return -1;
}
} // namespace

// "hitHero" with a script's float: NaN and values beyond the int range
// saturate as the interpreter's conversion does.
TEST(CollisionGadgets, HitHeroSaturatesTheEnergy)
{
    Arena a;
    a.start();
    a.target->addListener(nullptr, logEnergy, nullptr, nullptr);
    a.gadget()->heroActor = a.target;
    theEnergy.clear();
    for (float v : {2.7f, -2.7f, 3e9f, -3e9f, std::nanf("")})
        a.gadget()->hitHero(v);
    EXPECT_EQ(theEnergy, (std::vector<int>{2, -2, INT32_MAX, INT32_MIN, INT32_MIN}));
    a.gadget()->heroActor = nullptr;
}
