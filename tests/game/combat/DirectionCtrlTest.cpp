// The direction controller in an enemy's script: sides by the actor's own
// axes (ties on a plane count as left, back and bottom), the distance tests
// across and along them, the hero replaced by the last attacker, and the
// attack-range test of a player.
#include "CombatWorld.h"

#include "game/combat/melee/DirectionCtrl.h"

namespace
{
const char* const kWatcher = "actor Orvald {\n  gadget eZunKiller zk\n  gadget eDirectionCtrl dir\n}\n";

eDirectionCtrl* directionOf(Actor* a)
{
    for (int i = 0; i < a->gadgets.length(); ++i)
        if (Gadget* g = a->gadgets[i].get(); g && g->instanceOf(&eDirectionCtrl::_TypeInfo))
            return static_cast<eDirectionCtrl*>(g);
    return nullptr;
}

int statusF(Gadget* g, const char* name, float a)
{
    eRef<eFloat> v = new eFloat(a);
    return g->getStatus(eString(name), v.get());
}
} // namespace

// The enemy at the origin facing -y (its left is +x); the hero placed round
// it. One row a target: the side mask and the statuses of the three axes.
TEST(DirectionCtrl, SidesAndTies)
{
    CombatWorld w(kWatcher);
    CombatWorld::place(w.enemy, ePoint3(0.0f, 0.0f, 0.0f));
    eDirectionCtrl* d = directionOf(w.enemy);
    ASSERT_NE(d, nullptr);
    struct Row
    {
        ePoint3 hero;
        int mask;
    };
    using D = eDirectionCtrl;
    const Row rows[] = {
        {ePoint3(10.0f, -10.0f, 10.0f), D::SIDE_LEFT | D::SIDE_FRONT | D::SIDE_TOP},
        {ePoint3(-10.0f, 10.0f, -10.0f), D::SIDE_RIGHT | D::SIDE_BACK | D::SIDE_BOTTOM},
        {ePoint3(0.0f, 0.0f, 0.0f), D::SIDE_LEFT | D::SIDE_BACK | D::SIDE_BOTTOM}, // every tie
    };
    const char* const names[] = {"isLeft", "isRight", "isFront", "isBack", "isTop", "isBottom"};
    for (const Row& r : rows)
    {
        CombatWorld::place(w.hero, r.hero);
        float dist = -1.0f;
        EXPECT_EQ(d->checkSide(dist, nullptr), r.mask) << r.hero;
        EXPECT_FLOAT_EQ(dist, std::fabs(r.hero.x));
        EXPECT_FLOAT_EQ(d->frontDist, r.hero.y);
        EXPECT_FLOAT_EQ(d->topDist, r.hero.z);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(statusOf(d, names[k]), (r.mask >> k) & 1) << names[k] << " " << r.hero;
    }
    // Turned a quarter: its left is now -y.
    CombatWorld::place(w.enemy, ePoint3(0.0f), eQuat(0.0f, 0.0f, 0.7071068f, 0.7071068f));
    CombatWorld::place(w.hero, ePoint3(0.0f, 50.0f, 0.0f));
    EXPECT_EQ(statusOf(d, "isRight"), 1);
}

// Across (left, right) the target must be beyond the distance; along (front,
// back, top) within it.
TEST(DirectionCtrl, OverDistant)
{
    CombatWorld w(kWatcher);
    CombatWorld::place(w.enemy, ePoint3(0.0f));
    eDirectionCtrl* d = directionOf(w.enemy);
    CombatWorld::place(w.hero, ePoint3(300.0f, -100.0f, 50.0f));
    EXPECT_EQ(statusF(d, "isLeftOverDistant", 299.0f), 1);
    EXPECT_EQ(statusF(d, "isLeftOverDistant", 300.0f), 0);
    EXPECT_EQ(statusF(d, "isRightOverDistant", 10.0f), 0);
    EXPECT_EQ(statusF(d, "isFrontOverDistant", 101.0f), 1);
    EXPECT_EQ(statusF(d, "isFrontOverDistant", 100.0f), 0);
    EXPECT_EQ(statusF(d, "isBackOverDistant", 1000.0f), 0);
    EXPECT_EQ(statusF(d, "isTopOverDistant", 51.0f), 1);
    EXPECT_EQ(statusF(d, "isTopOverDistant", 50.0f), 0);
    EXPECT_EQ(statusF(d, "heroInside", 335.0f), 1);
    EXPECT_EQ(statusF(d, "heroAtHeight", 50.0f), 0);
    EXPECT_EQ(statusF(d, "heroUnder", 51.0f), 1);
    EXPECT_EQ(statusF(d, "isInDistant", 400.0f), 1);
    EXPECT_EQ(statusF(d, "isOrvaldInDistant", 300.0f), 0);
    EXPECT_TRUE(d->isLeaderInDistant(335.0f));
    // The hero's view: it faces -y from (300, -100); the enemy is up and to
    // its right ("heroInsight" is the actor in the hero's view).
    EXPECT_EQ(statusF(d, "heroInsight", 100.0f), 0);
    EXPECT_EQ(statusF(d, "meInsight", 80.0f), 1) << "the hero in front of the actor, 71.6 degrees off";
}

// With the last attacker in place of the hero and none yet: the side tests
// fall back to the hero, the others answer 0; without a killer the state
// warns.
TEST(DirectionCtrl, LastAttackerInsteadOfHero)
{
    CombatWorld w(kWatcher);
    CombatWorld::place(w.enemy, ePoint3(0.0f));
    eDirectionCtrl* d = directionOf(w.enemy);
    d->useLastAttackerInsteadOfHero = true;
    w.zk()->lastAttacker = nullptr;
    CombatWorld::place(w.hero, ePoint3(10.0f, 0.0f, -5.0f));
    EXPECT_EQ(statusOf(d, "isLeft"), 1);
    for (const char* s : {"heroUnder", "heroInsight", "meInsight", "heroInside", "heroAtHeight"})
        EXPECT_EQ(statusF(d, s, 1e6f), 0) << s;
    EXPECT_EQ(statusOf(d, "trackerIsLastAttacker"), 1);
    w.zk()->lastAttacker = w.hero;
    EXPECT_EQ(statusOf(d, "trackerIsLastAttacker"), 0);
    EXPECT_EQ(statusF(d, "heroInside", 12.0f), 1);

    CombatWorld lone("actor Orvald {\n  gadget eDirectionCtrl dir\n  prop dir.useLastAttackerInsteadOfHero = true\n}\n");
    eDirectionCtrl* l = directionOf(lone.enemy);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->killer, nullptr);
    testing::internal::CaptureStdout();
    l->enter(nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("eDirectionCtrl::useLastAttackerInsteadOfHero = true needs eZunKiller gadget!"),
              std::string::npos)
        << out;
}

// A player in attack range: enabled, no partner, height within 128, nearer
// than 800.
TEST(DirectionCtrl, PlayerInAttackRange)
{
    CombatWorld w(kWatcher);
    CombatWorld::place(w.enemy, ePoint3(0.0f));
    eDirectionCtrl* d = directionOf(w.enemy);
    CompiledScript partner("actor Obrunt {\n  int _x\n}\n");
    ASSERT_TRUE(partner.ok());
    struct Row
    {
        Actor* x;
        ePoint3 at;
        bool enabled;
        int want;
    };
    const Row rows[] = {
        {w.hero, ePoint3(0.0f, 700.0f, 128.0f), true, 1},
        {w.hero, ePoint3(0.0f, 0.0f, 129.0f), true, 0},
        {w.hero, ePoint3(0.0f, 800.0f, 0.0f), true, 0},
        {w.hero, ePoint3(0.0f, 10.0f, 0.0f), false, 0},
        {partner.actor.get(), ePoint3(0.0f, 10.0f, 0.0f), true, 0},
    };
    for (const Row& r : rows)
    {
        CombatWorld::place(r.x, r.at);
        r.x->setEnable(r.enabled);
        EXPECT_EQ(statusOf(d, "isPlayerMyEnemyAndIsInAttackRange", r.x), r.want) << r.at;
        r.x->setEnable(true);
    }
}
