// The hero's attack sphere: the samples of a sweep, hits on an enemy's
// collision sphere in front of the hero (the enemy's killer decides), the
// contact event once per state visit, breaks against a wall facing the
// swing, and replicated tree contacts that stay inside the forest list.
#include "CombatWorld.h"
#include "engine/collision/MeshFixture.h"

#include "engine/core/MathFuncs.h"
#include "game/combat/melee/AttackSphere.h"
#include "engine/scene/Forest.h"
#include "engine/script/actor/Replicator.h"

namespace
{
const char* const kSwinger = "actor Hero {\n"
                             "  gadget ePowerUpManager mgr\n"
                             "  gadget eEnemyKiller kill\n"
                             "  gadget eAttackSphere sph\n"
                             "  prop sph.bone = \".\"\n"
                             "  prop sph.sphere.R = 60.0\n"
                             "  prop sph.allowBreakMsg = true\n"
                             "  int _break\n  int _contact\n"
                             "  when sph.breakAttack() { _break = _break + 1 }\n"
                             "  when sph.enemyContact() { _contact = _contact + 1 }\n"
                             "}\n";
const char* const kTarget = "actor Grunt {\n"
                            "  gadget eZunKiller zk\n"
                            "  gadget eCollisionSphere col\n"
                            "  prop col.r = 40.0\n"
                            "  prop col.canShowEffect = true\n"
                            "  int _any\n"
                            "  when zk.anyAttack() { _any = _any + 1 }\n"
                            "}\n";

eAttackSphere* sphereOf(Actor* a)
{
    return static_cast<eAttackSphere*>(a->findGadget(&eAttackSphere::_TypeInfo));
}

int heroField(CombatWorld& w, const char* name)
{
    return w.hero->fields[w.heroScript->field(name)].i;
}

// Boxes for the broad phase round the hero and the enemy.
void boxes(CombatWorld& w)
{
    for (Actor* a : {w.hero, w.enemy})
    {
        eALBox* box = new eALBox(a, eBox3(ePoint3(-150.0f), ePoint3(150.0f)));
        box->kind = eALBox::KIND_INTERACTIVE;
        box->setPos(a->getPos());
    }
}
} // namespace

// A still bone: two tests at one point; 10 radii: four, from the current
// place back; radius 0 moving: four, still: two.
TEST(AttackSphere, SweepSamples)
{
    const ePoint3 p1(0.0f, 0.0f, 0.0f);
    struct Row
    {
        ePoint3 p0;
        float r;
        size_t count;
    };
    const Row rows[] = {
        {p1, 10.0f, 2},
        {ePoint3(100.0f, 0.0f, 0.0f), 10.0f, 4},
        {ePoint3(15.0f, 0.0f, 0.0f), 10.0f, 3},
        {ePoint3(5.0f, 0.0f, 0.0f), 0.0f, 4},
        {p1, 0.0f, 2},
    };
    for (const Row& r : rows)
    {
        const std::vector<ePoint3> s = eAttackSphere::sweepSamples(r.p0, p1, r.r);
        ASSERT_EQ(s.size(), r.count) << r.p0 << " r " << r.r;
        EXPECT_FLOAT_EQ(s.front().x, 0.0f);
        EXPECT_NEAR(s.back().x, r.p0.x, 1e-4f);
    }
}

// An enemy in front is hit (its killer lands the attack), one behind is
// reached but the hit does not land; "enemyContact" needs the enemy's
// "showPac" and comes once per state visit.
TEST(AttackSphere, HitsAndContact)
{
    CombatWorld w(kTarget, false, kSwinger);
    ASSERT_NE(w.killer.get(), nullptr);
    eAttackSphere* s = sphereOf(w.hero);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->heroKiller, w.killer.get());
    CombatWorld::place(w.enemy, ePoint3(0.0f, -80.0f, 0.0f)); // 80 apart: radii 60 + 40 overlap
    boxes(w);
    w.killer->attackType = eEnemyKiller::PUNCH;
    w.killer->endFrame = -1.0f;
    w.killer->startAttack();
    s->update(nullptr);
    EXPECT_EQ(w.field("_any"), 1);
    EXPECT_TRUE(w.killer->hitLanded);
    EXPECT_EQ(heroField(w, "_contact"), 0) << "no showPac";
    w.zk()->showPac();
    w.killer->startAttack();
    s->update(nullptr);
    s->update(nullptr);
    EXPECT_EQ(w.field("_any"), 3);
    EXPECT_EQ(heroField(w, "_contact"), 1) << "once per state visit";
    s->enter(nullptr);
    w.zk()->showPac();
    s->update(nullptr);
    EXPECT_EQ(heroField(w, "_contact"), 2);
    EXPECT_EQ(w.field("_any"), 4);

    // Behind the hero: reached, not landed.
    CombatWorld::place(w.enemy, ePoint3(0.0f, 80.0f, 0.0f));
    w.enemy->getALBox()->setPos(w.enemy->getPos());
    w.killer->startAttack();
    s->update(nullptr);
    EXPECT_EQ(w.field("_any"), 4) << "no new landed hit";
    EXPECT_FALSE(w.killer->hitLanded);
    // Not attacking: no test at all.
    w.killer->attackType = eEnemyKiller::NONE;
    CombatWorld::place(w.enemy, ePoint3(0.0f, -80.0f, 0.0f));
    w.enemy->getALBox()->setPos(w.enemy->getPos());
    s->update(nullptr);
    EXPECT_EQ(w.field("_any"), 4);
}

// A wall whose face meets the swing at dot -1 or -0.71 breaks the attack;
// at -0.5 it does not.
TEST(AttackSphere, BreakAgainstAWall)
{
    struct Row
    {
        float degrees; // the wall turned about z from facing the hero
        int breaks;
    };
    const Row rows[] = {{0.0f, 1}, {45.0f, 1}, {60.0f, 0}};
    for (const Row& r : rows)
    {
        CombatWorld w(kTarget, false, kSwinger);
        eAttackSphere* s = sphereOf(w.hero);
        CombatWorld::place(w.enemy, ePoint3(5000.0f, 0.0f, 0.0f)); // out of reach
        boxes(w);
        // A wall 40 in front of the hero (it faces -y), its face towards
        // the hero: normal (0, 1, 0) turned by the row's angle.
        const float a = r.degrees * 3.14159265f / 180.0f;
        const ePoint3 n(std::sin(a), std::cos(a), 0.0f), along(std::cos(a), -std::sin(a), 0.0f);
        const ePoint3 c(0.0f, -40.0f, 0.0f);
        const ePoint3 p[4] = {c - along * 200.0f + ePoint3(0, 0, -100), c + along * 200.0f + ePoint3(0, 0, -100),
                              c + along * 200.0f + ePoint3(0, 0, 200), c - along * 200.0f + ePoint3(0, 0, 200)};
        // Wound so that the face looks along n.
        std::vector<ePoint3> tris = {p[0], p[2], p[1], p[0], p[3], p[2]};
        if ((cross(p[2] - p[0], p[1] - p[0]) % n) < 0.0f)
            tris = {p[0], p[1], p[2], p[0], p[2], p[3]};
        eGeoSet* g = triangles(tris);
        g->buildAB();
        boxedMeshOf(w.scene.get(), g);
        w.killer->attackType = eEnemyKiller::PUNCH;
        w.killer->endFrame = -1.0f;
        s->update(nullptr);
        EXPECT_EQ(heroField(w, "_break"), r.breaks) << r.degrees;
    }
}

// Replicated tree contacts: codes inside the list are applied, the others
// (negative, a forest index past the list) and values that are no point are
// ignored; every answer is 1.
TEST(AttackSphere, ReplicatedTreeCodes)
{
    eRef<eForest> forest = new eForest();
    eRef<eAttackSphere> s = new eAttackSphere();
    const int before = eAttackSphere::_Forests.count;
    eAttackSphere::_Forests.add(forest.get());
    const int base = 128 * before;
    eRef<eFloatTriple> point = new eFloatTriple(ePoint3(1.0f, 2.0f, 3.0f));
    eRef<eFloat> number = new eFloat(1.0f);
    for (int code : {-1, base, base + 127, base + 128, base + 128 * 300, 0x7FFFFFFF})
        for (eObject* v : {static_cast<eObject*>(point.get()), static_cast<eObject*>(number.get()),
                           static_cast<eObject*>(nullptr)})
            EXPECT_EQ(s->dispatch(code, v), 1) << code;
    eAttackSphere::_Forests.cutByIndex(eAttackSphere::_Forests.count - 1);
}

// With "scale" the radius follows the bone's world scale, its absolute
// value: 30 on a bone scaled by -2 reaches an enemy 80 away (radius 40).
TEST(AttackSphere, ScaledRadius)
{
    for (bool scaled : {false, true})
    {
        CombatWorld w(kTarget, false, kSwinger);
        eAttackSphere* s = sphereOf(w.hero);
        s->sphereR = 30.0f;
        s->scale = scaled;
        w.hero->worldSRP.scale = w.hero->prevWorldSRP.scale = -2.0f;
        CombatWorld::place(w.enemy, ePoint3(0.0f, -80.0f, 0.0f));
        boxes(w);
        w.killer->attackType = eEnemyKiller::PUNCH;
        w.killer->endFrame = -1.0f;
        s->update(nullptr);
        EXPECT_EQ(w.field("_any"), scaled ? 1 : 0) << scaled;
    }
}

// On a network server a tree contact is recorded for the clients by its
// code; a forest the class does not know, a 257th forest or a 129th tree
// is a fatal error naming the forest.
TEST(AttackSphere, ServerForestErrors)
{
    eRef<eScene> scene = new eScene();
    eRef<eForest> known = new eForest(), stranger = new eForest();
    known->setName("oaks");
    stranger->setName("pines");
    scene->attachChild(known.get(), -1);
    scene->attachChild(stranger.get(), -1);
    eRef<eAttackSphere> s = new eAttackSphere();
    const int saved = eAttackSphere::_Forests.count;
    eAttackSphere::_Forests.add(known.get());
    theMPGame.activeViewport = 0;
    theMPGame.isServer = true;
    EXPECT_EQ(FATAL_TEXT(s->notifyForestContact(known.get(), 5, ePoint3(0.0f))), "<no fatal error>");
    const std::string missing = FATAL_TEXT(s->notifyForestContact(stranger.get(), 5, ePoint3(0.0f)));
    EXPECT_NE(missing.find("pines' not found."), std::string::npos) << missing;
    const std::string trees = FATAL_TEXT(s->notifyForestContact(known.get(), 128, ePoint3(0.0f)));
    EXPECT_NE(trees.find("oaks: too many trees."), std::string::npos) << trees;
    // A client records nothing and never fails.
    theMPGame.isServer = false;
    EXPECT_EQ(FATAL_TEXT(s->notifyForestContact(stranger.get(), 500, ePoint3(0.0f))), "<no fatal error>");
    theMPGame.activeViewport = eMPGame::SPLIT_SCREEN;
    while (eAttackSphere::_Forests.count > saved)
        eAttackSphere::_Forests.cutByIndex(eAttackSphere::_Forests.count - 1);
}

// A tree contact on the server goes into the replication frame as a
// dispatch of the hero's attack sphere with code tree + 128 x forest and
// the point; a client playing the frame takes it without dropping anything.
TEST(AttackSphere, TreeContactReplicates)
{
    CombatWorld w(kTarget, false, kSwinger);
    eAttackSphere* s = sphereOf(w.hero);
    ASSERT_NE(s, nullptr);
    eRef<eForest> forest = new eForest();
    forest->setName("oaks");
    w.scene->attachChild(forest.get(), -1);
    const int saved = eAttackSphere::_Forests.count;
    eAttackSphere::_Forests.add(forest.get());
    const int k = eAttackSphere::_Forests.count - 1;
    theMPGame.activeViewport = 0;
    theMPGame.isServer = true;
    eRplBuffer buf;
    theReplicator.beginFrame(&buf);
    s->notifyForestContact(forest.get(), 5, ePoint3(1.0f, 2.0f, 3.0f));
    theReplicator.endFrame();
    theReplicator.buffer = nullptr;
    theMPGame.isServer = false;
    // The frame: its length, then the record's flags (dispatch, a point)
    // and the code, big-endian.
    ASSERT_GT(buf.frameSize, 5);
    const unsigned code = unsigned(5 + 128 * k);
    bool found = false;
    for (int i = 0; i + 2 < buf.frameSize; ++i)
        if ((buf.data[i] & 1) && buf.data[i + 1] == (code >> 8) && buf.data[i + 2] == (code & 0xFF))
            found = true;
    EXPECT_TRUE(found);
    testing::internal::CaptureStdout();
    eRplBufferPlayer player;
    player.play(buf.data, buf.frameSize, 0, 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("dropped"), std::string::npos) << out;
    theMPGame.activeViewport = eMPGame::SPLIT_SCREEN;
    while (eAttackSphere::_Forests.count > saved)
        eAttackSphere::_Forests.cutByIndex(eAttackSphere::_Forests.count - 1);
}
