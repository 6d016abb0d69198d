// The group manager with its controller and info gadgets: semaphores from a
// compiled enemy script, coin quotas and the coin step, positions round the
// hero, the sharing of enemies between heroes, and the lifecycle.
#include "game/ai/GroupWorld.h"

#include "game/ai/enemies/BaseCtrl.h"
#include "game/ai/flock/FlockEx.h"
#include "game/ai/navi/NaviPoint.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "engine/script/actor/GadgetIndex.h"
#include "engine/script/vm/Fnct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
int run(GroupWorld& w, Actor* a, const char* name)
{
    Fnct* f = w.compiled->fn(name);
    EXPECT_NE(f, nullptr) << name;
    ShiftInfo2 s;
    return f ? Fnct::exec(s, f, a, w.compiled->script, false, 0) : 0;
}

int32_t field(GroupWorld& w, Actor* a, const char* name)
{
    return a->fields[w.compiled->field(name)].i;
}


const char* const kSemaphoreScript = "  int _a\n"
                                     "  void define() { grp.defineSemaphore(\"atak\") }\n"
                                     "  void setT() { grp.setSemaphoreT(\"atak\") }\n"
                                     "  void setF() { grp.setSemaphoreF(\"atak\") }\n"
                                     "  void check() { _a = grp.checkSemaphore(\"atak\") }\n"
                                     "  void checkFoo() { _a = grp.checkSemaphore(\"foo\") }\n"
                                     "  void setX() { grp.setSemaphoreT(\"x\") }\n"
                                     "  void gt05() { _a = grp.nowAttackingGT(0.5) }\n"
                                     "  void gt1() { _a = grp.nowAttackingGT(1.0) }\n"
                                     "  void attack() { _a = grp.overtakeAttack() }\n"
                                     "  void die() { grp.die() }\n"
                                     "  void reborn() { grp.reborn() }\n";
} // namespace

// The "atak" semaphore counts attackers against the hero's amount; an
// undefined name is fatal; an enemy without hero only warns; "die" and
// "reborn" drop and regain the hero; "nowAttackingGT" compares as floats.
TEST(GroupManager, CompiledScriptDrivesSemaphoresAndHero)
{
    GroupWorld w(squareOf(2000.0f), kSemaphoreScript);
    ASSERT_TRUE(w.compiled->ok());
    w.addHero(ePoint3(1000.0f, 1000.0f, 0.0f));
    Actor* e = w.addEnemy(ePoint3(1300.0f, 1000.0f, 0.0f));
    eGroupCtrl* c = GroupWorld::ctrl(e);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->hero, -1) << "restart leaves no hero";
    w.subStep();
    ASSERT_EQ(c->hero, 0);
    ASSERT_EQ(theGroupManager.attackersAmount[0], 2);

    run(w, e, "define");
    run(w, e, "check");
    EXPECT_EQ(field(w, e, "_a"), 0) << "a new semaphore is clear";
    run(w, e, "setT");
    run(w, e, "setT");
    run(w, e, "check");
    EXPECT_EQ(field(w, e, "_a"), 1);
    run(w, e, "setF");
    run(w, e, "check");
    EXPECT_EQ(field(w, e, "_a"), 0);
    run(w, e, "setF");
    run(w, e, "setF");
    EXPECT_EQ(theGroupManager.attackersNow[0], 0) << "the count never goes below 0";
    run(w, e, "check");
    EXPECT_EQ(field(w, e, "_a"), 0);
    EXPECT_NE(FATAL_TEXT(run(w, e, "checkFoo"))
                  .find("Try to get semaphore foo state, but semaphore is not defined! (idx=0)"),
              std::string::npos);
    theGroupManager.setAttackersAmount(0, -5);
    EXPECT_EQ(theGroupManager.attackersAmount[0], 10);

    // An attacker on the hero's mesh.
    run(w, e, "attack");
    w.subStep();
    run(w, e, "gt05");
    EXPECT_EQ(field(w, e, "_a"), 1);
    run(w, e, "gt1");
    EXPECT_EQ(field(w, e, "_a"), 0);

    // Dead: no hero, so the semaphore only warns and "checkSemaphore" is 1.
    run(w, e, "die");
    EXPECT_EQ(c->hero, -1);
    EXPECT_EQ(c->chooseHero(theNaviWorld._meshes[0]), -1);
    testing::internal::CaptureStdout();
    run(w, e, "setX");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("WARNING: no leader for setSemaphore( sn='x', state=1 )\n"), std::string::npos) << out;
    for (const eGroupSemaphore& s : theGroupManager.semaphores)
        EXPECT_FALSE(s.name == "x");
    run(w, e, "checkFoo");
    EXPECT_EQ(field(w, e, "_a"), 1);
    run(w, e, "reborn");
    EXPECT_EQ(c->chooseHero(theNaviWorld._meshes[0]), 0);
}

// "defineSemaphore" of a defined name acts as "setSemaphoreF" for hero 0; a
// new "atak" set true starts set without counting; restart keeps every
// semaphore and clears its states; a second registration lists once.
TEST(GroupManager, SemaphoreLifecycleAndRegistration)
{
    GroupWorld w(squareOf(2000.0f));
    eGroupManager& m = theGroupManager;
    m.setSemaphore(eString("atak"), 1, true);
    EXPECT_EQ(m.getSemaphore(eString("atak"), 1), 1);
    EXPECT_EQ(m.attackersNow[1], 0);
    m.setSemaphore(eString("door"), 3, true);
    m.restart();
    ASSERT_EQ(m.semaphores.size(), 2u);
    EXPECT_EQ(m.getSemaphore(eString("atak"), 1), 0);
    EXPECT_EQ(m.getSemaphore(eString("door"), 3), 0);
    EXPECT_EQ(m.getSemaphore(eString("door"), -1), 1);

    Actor* e = w.addEnemy(ePoint3(500.0f, 500.0f, 0.0f));
    m.registerActor(e);
    EXPECT_EQ(m.enemies.size(), 1u);
    EXPECT_EQ(m.enemyInfos.size(), 1u);
    EXPECT_EQ(m.naviMeshHelperIdx, findGadgetIndex(e, GroupWorld::helper(e)));
    EXPECT_EQ(m.groupInfoIdx, findGadgetIndex(e, GroupWorld::gadget<eGroupInfo>(e)));
    EXPECT_EQ(m.traceGadgetIdx, -1);
}

// The first enemy without its helper or info gadget stops the game.
TEST(GroupManager, FirstEnemyNeedsHelperAndInfo)
{
    struct Row
    {
        const char* gadgets;
        const char* text;
    };
    const Row rows[] = {
        {"  gadget eGroupCtrl grp\n  gadget eGroupInfo info\n", "eNaviMeshHelper not found in enemy."},
        {"  gadget eGroupCtrl grp\n  gadget eNaviMeshHelper nmh\n", "eGroupInfo not found in enemy."},
    };
    for (const Row& r : rows)
    {
        GroupWorld w(squareOf(1000.0f));
        ScriptActorWorld s;
        ASSERT_TRUE(s.compileActor(std::string("actor Odd {\n") + r.gadgets + "}\n"));
        const std::string text = FATAL_TEXT(s.actor->begin());
        EXPECT_NE(text.find(r.text), std::string::npos) << text;
        s.begun = false;
        theGroupManager.end(nullptr, nullptr);
    }
}

// The quotas of one coin step, (nF, freeAtk, gotoN, holders, maxAtk) to
// (goto coins, attack coins).
TEST(GroupManager, CoinQuotas)
{
    struct Row
    {
        int nF, freeAtk, gotoN, holders, maxAtk, y, z;
    };
    const Row rows[] = {
        {3, 1, 0, 0, 1, 2, 1},
        {1, 1, 0, 0, 1, 0, 1},
        {2, 2, 0, 0, 1, 1, 1},
        {2, 2, 0, 0, 5, 1, 1},
        {4, 0, 2, 0, 1, 0, 1},  // two goto coins out already: none more
        {3, 3, 0, 1, 1, 2, 0}, // the one attacker fills the quota
        {1, 1, 1, 0, 0, 0, 0},
        {3, 3, 0, 0, 0, 1, 1}, // nobody attacks: a goto coin becomes an attack coin, quota or not
        {3, 0, 0, 0, 0, 2, 0}, // ... but only with a free attacker
    };
    for (const Row& r : rows)
    {
        int y = -9, z = -9;
        eGroupManager::coinQuotas(r.nF, r.freeAtk, r.gotoN, r.holders, r.maxAtk, y, z);
        EXPECT_EQ(y, r.y) << r.nF << " " << r.freeAtk << " " << r.gotoN << " " << r.holders << " " << r.maxAtk;
        EXPECT_EQ(z, r.z) << r.nF << " " << r.freeAtk << " " << r.gotoN << " " << r.holders << " " << r.maxAtk;
    }
}

// Coin steps on a real mesh: enemies in the camera's view get attack and
// goto coins up to the quotas, announce them once due, and the answers of
// the enemy (take, give back) move the coin; "canAttack" false keeps attack
// coins away until "enableCanAttack"; a held attack fills maxToAttack 1.
TEST(GroupManager, CoinStepsHandOutAndTakeBack)
{
    GroupWorld w(squareOf(4000.0f));
    w.addHero(ePoint3(1000.0f, 2000.0f, 0.0f));
    Actor* a = w.addEnemy(ePoint3(1400.0f, 2000.0f, 0.0f));
    Actor* b = w.addEnemy(ePoint3(1500.0f, 2600.0f, 0.0f));
    eGroupManager& m = theGroupManager;
    eGroupCtrl* ca = GroupWorld::ctrl(a);
    EXPECT_EQ(status(ca, "disableCanAttack"), 1);
    GroupWorld::ctrl(b)->getStatus(eString("disableCanAttack"), nullptr);
    w.setTime(10.0f);
    for (int i = 0; i < 5; ++i)
        w.subStep();
    ASSERT_EQ(m.activeEnemies.size(), 2u);
    for (Actor* e : {a, b})
        EXPECT_NE(GroupWorld::record(e)->coinKind, COIN_ATTACK) << e->getName().c_str();

    EXPECT_EQ(status(ca, "enableCanAttack"), 1);
    EXPECT_EQ(status(ca, "relieveCoin"), 1);
    EXPECT_EQ(GroupWorld::record(a)->coinState, COIN_FREE);
    EXPECT_FLOAT_EQ(GroupWorld::record(a)->offerTime, 0.0f) << "now - 10";
    w.setTime(11.0f);
    w.subStep();
    eGroupEnemyInfo* ra = GroupWorld::record(a);
    ASSERT_EQ(ra->coinState, COIN_OFFERED);
    ASSERT_EQ(ra->coinKind, COIN_ATTACK);
    EXPECT_FLOAT_EQ(ra->offerTime, 13.0f);

    // Taking it: an attacker now, combat starts; a free enemy's take is a no-op.
    EXPECT_EQ(status(ca, "overtakeCoin"), 1);
    EXPECT_EQ(ra->coinState, COIN_TAKEN);
    EXPECT_EQ(ra->keepAway, 0);
    const eGroupEnemyInfo before = *GroupWorld::record(b);
    GroupWorld::record(b)->coinState = COIN_FREE;
    EXPECT_EQ(status(GroupWorld::ctrl(b), "overtakeCoin"), 1);
    EXPECT_EQ(GroupWorld::record(b)->coinState, COIN_FREE);
    EXPECT_EQ(m.getNowAttackingNum(), 1);
    (void)before;

    // With maxToAttack 1 and one attacker, b never gets an attack coin.
    status(GroupWorld::ctrl(b), "enableCanAttack");
    for (int i = 0; i < 6; ++i)
    {
        w.setTime(20.0f + float(i));
        w.subStep();
        EXPECT_NE(GroupWorld::record(b)->coinKind, COIN_ATTACK);
    }
    EXPECT_EQ(m.attackersCount, 1);
}

// Combat starts with the first attacker and ends when the hero leaves the
// mesh's reach; every active enemy hears both.
TEST(GroupManager, CombatStartsAndFinishes)
{
    GroupWorld w(squareOf(2000.0f), "  int _started\n  int _finished\n"
                                    "  when me.combatStarted() { _started = _started + 1 }\n"
                                    "  when me.combatFinished() { _finished = _finished + 1 }\n");
    ASSERT_TRUE(w.compiled->ok());
    Actor* hero = w.addHero(ePoint3(1000.0f, 1000.0f, 0.0f));
    Actor* e = w.addEnemy(ePoint3(1300.0f, 1000.0f, 0.0f));
    w.subStep();
    theGroupManager.overtakeAttack(e, 0);
    w.subStep();
    EXPECT_EQ(field(w, e, "_started"), 1);
    theGroupManager.relieveCoin(e, 0);
    GroupWorld::place(hero, ePoint3(1000.0f, 1100.0f, 0.0f));
    w.subStep();
    EXPECT_EQ(field(w, e, "_finished"), 0) << "the hero still stands on the mesh";
    // 300 beyond the edge: no mesh under the hero, so the enemy stays
    // active only by its attack range.
    GroupWorld::gadget<eGroupInfo>(e)->attackRng = 5000.0f;
    GroupWorld::record(e)->attackRng = 5000.0f;
    GroupWorld::place(hero, ePoint3(1000.0f, 2300.0f, 0.0f));
    w.subStep();
    EXPECT_EQ(field(w, e, "_finished"), 1);
    EXPECT_EQ(field(w, e, "_started"), 1);
}

// The coin history keeps 100 entries; danger notices age out after 1000;
// the danger estimate counts finished attacks and near enemies; the
// overtaking test clamps its argument.
TEST(GroupManager, HistoryDangerAndOvertaking)
{
    GroupWorld w(squareOf(2000.0f));
    Actor* hero = w.addHero(ePoint3(1000.0f, 1000.0f, 0.0f));
    Actor* e = w.addEnemy(ePoint3(1000.0f, 600.0f, 0.0f)); // in front of the hero (forward is -y)
    eGroupManager& m = theGroupManager;
    w.setTime(100.0f);
    w.subStep();
    EXPECT_FLOAT_EQ(m.estimateHeroDanger(), 0.0f) << "no history, nobody within 286";
    EXPECT_TRUE(m.canAttackBeOvertaken(e, 0, 150.0f));
    EXPECT_TRUE(m.canAttackBeOvertaken(e, 0, 100.0f));
    EXPECT_FALSE(m.canAttackBeOvertaken(e, 0, -3.0f));
    EXPECT_FALSE(m.canAttackBeOvertaken(e, 0, 0.0f));
    GroupWorld::place(hero, ePoint3(1000.0f, 1000.0f, 0.0f), eQuat(0.0f, 0.0f, 1.0f, 0.0f)); // facing +y
    EXPECT_FALSE(m.canAttackBeOvertaken(e, 0, 100.0f)) << "behind the hero";

    // Finished attacks within 1200 count.
    for (int i = 0; i < 120; ++i)
    {
        m.overtakeAttack(e, 0);
        m.relieveCoin(e, 0);
    }
    EXPECT_EQ(m.coinLog.entries.size(), 100u);
    EXPECT_NEAR(m.estimateHeroDanger(), 0.6f * 40.0f * 50.0f / 1200.0f, 1e-4f);
    w.setTime(1301.0f);
    EXPECT_FLOAT_EQ(m.estimateHeroDanger(), 0.0f);

    // A danger notice counts while at most 1000 old (with two enemies on
    // hero 0) and then drops.
    w.addEnemy(ePoint3(1200.0f, 600.0f, 0.0f));
    w.setTime(2000.0f);
    w.subStep();
    ASSERT_EQ(m.heroInfo[0].enemies.size(), 2u);
    EXPECT_EQ(status(GroupWorld::ctrl(e), "notifyDanger"), 1);
    w.setTime(3000.0f);
    w.subStep();
    EXPECT_FALSE(m.notifications.empty() && GroupWorld::record(e)->coinKind != COIN_ATTACK2)
        << "at 1000 the notice still counts";
    m.notify(6, e, 0);
    w.setTime(4001.0f);
    m.updateActorCoins();
    EXPECT_TRUE(m.notifications.empty());
}

// The attack2 order puts the distance nearest 420 first; the random order
// sorts 64 actors in a bounded number of comparisons whatever it answers.
TEST(GroupManager, SortsAreFixedAndBounded)
{
    GroupWorld w(squareOf(2000.0f));
    w.addHero(ePoint3(0.0f, 0.0f, 0.0f));
    eRef<Actor> p400 = new Actor(), p450 = new Actor();
    GroupWorld::place(p400.get(), ePoint3(400.0f, 0.0f, 0.0f));
    GroupWorld::place(p450.get(), ePoint3(0.0f, 450.0f, 0.0f));
    EXPECT_EQ(theGroupManager.compare_ActorsByAttack2(p400.get(), p450.get()), -1);
    EXPECT_EQ(theGroupManager.compare_ActorsByAttack2(p450.get(), p400.get()), 1);

    std::vector<eRef<Actor>> keep;
    std::vector<Actor*> v;
    for (int i = 0; i < 64; ++i)
    {
        keep.push_back(new Actor());
        v.push_back(keep.back().get());
    }
    long calls = 0;
    int flip = 0;
    eGroupManager::sortActors(v, [&](Actor*, Actor*) {
        ++calls;
        return (flip++ % 3) - 1; // no consistent order at all
    });
    EXPECT_LE(calls, 64 * 63 / 2);
    std::vector<Actor*> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    std::vector<Actor*> all;
    for (auto& k : keep)
        all.push_back(k.get());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(sorted, all) << "a permutation of the input";
}

// Two runs of a coin step over 64 enemies from one seed hand out the same
// coins to the same enemies.
TEST(GroupManager, CoinStepIsDeterministic)
{
    std::vector<std::vector<int>> runs;
    for (int run = 0; run < 2; ++run)
    {
        GroupWorld w(squareOf(6000.0f));
        w.addHero(ePoint3(1000.0f, 3000.0f, 0.0f));
        for (int i = 0; i < 64; ++i)
            w.addEnemy(ePoint3(1300.0f + float(i % 8) * 500.0f, 1200.0f + float(i / 8) * 500.0f, 0.0f));
        for (eRef<Actor>& a : w.enemies)
            GroupWorld::gadget<eGroupInfo>(a.get())->maxToAttack = 3;
        eRnd::randomSeed = 12345;
        w.setTime(50.0f);
        w.subStep();
        w.setTime(51.0f);
        w.subStep();
        std::vector<int> coins;
        for (eGroupEnemyInfo& r : theGroupManager.enemyInfos)
            coins.push_back(r.coinState * 16 + r.coinKind + int(r.allocatedPos.x) * 256);
        coins.push_back(int(eRnd::randomSeed & 0x7fffffff));
        runs.push_back(coins);
    }
    EXPECT_EQ(runs[0], runs[1]);
    int offered = 0;
    for (size_t i = 0; i + 1 < runs[0].size(); ++i)
        offered += (runs[0][i] / 16) % 16 == COIN_OFFERED;
    EXPECT_GT(offered, 0);
}

// Heroes share enemies: the lower index wins a tie, the one with fewer
// enemies otherwise; two heroes on one mesh balance one enemy per sub-step;
// a hero that changes mesh loses its enemies and factories at once.
TEST(GroupManager, HeroesShareAndLoseEnemies)
{
    NaviCacheModel model = squareOf(2000.0f);
    addCells(model, "naviMeshIsland", {{0, 0}}, 500.0f, 0.0f, 0, 5000.0f, 5000.0f);
    GroupWorld w(model);
    eGroupManager& m = theGroupManager;
    w.addHero(ePoint3(1000.0f, 1000.0f, 0.0f));
    w.addHero(ePoint3(1100.0f, 1000.0f, 0.0f));
    eRef<Actor> factory = makeFactory(ePoint3(1000.0f, 1000.0f, 0.0f), 1800.0f, 1800.0f, 400.0f);
    m.registerEFactory(factory.get());
    m.registerEFactory(factory.get());
    EXPECT_EQ(m.factories.size(), 1u);
    for (int i = 0; i < 6; ++i)
        w.addEnemy(ePoint3(300.0f + 250.0f * float(i), 400.0f, 0.0f), factory.get());
    m.preUpdate();
    ASSERT_NE(m.heroInfo[0].naviInfo._mesh, nullptr);

    // chooseHero: 0 and 0 -> hero 0; then by counts.
    eGroupCtrl* c[6];
    for (int i = 0; i < 6; ++i)
        c[i] = GroupWorld::ctrl(w.enemies[size_t(i)].get());
    eNaviMesh* mesh = m.heroInfo[0].naviInfo._mesh;
    m.heroInfo[0].enemies = {c[0], c[1], c[2]};
    m.heroInfo[1].enemies = {c[3], c[4], c[5]};
    EXPECT_EQ(m.chooseHero(mesh, c[0]), 0) << "3 and 3: the lower index";
    m.heroInfo[0].enemies = {c[0], c[1], c[2]};
    m.heroInfo[1].enemies = {c[3], c[4]};
    EXPECT_EQ(m.chooseHero(mesh, c[5]), 1) << "3 and 2: the second";
    EXPECT_EQ(m.heroInfo[1].enemies.size(), 3u);

    // 5 and 1: hero 0 hands its nearest non-attacking enemy to hero 1.
    m.heroInfo[0].enemies = {c[0], c[1], c[2], c[3], c[4]};
    m.heroInfo[1].enemies = {c[5]};
    c[4]->attacking = true; // the nearest to hero 1 does not move
    m.preUpdate();
    EXPECT_EQ(m.heroInfo[0].enemies.size(), 4u);
    EXPECT_EQ(m.heroInfo[1].enemies.size(), 2u);
    EXPECT_EQ(c[3]->hero, 1) << "the nearest non-attacking one";
    EXPECT_EQ(m.heroInfo[1].enemies.back().get(), c[3]);

    // Hero 1 leaves for the island: no enemies, no factories.
    GroupWorld::place(w.heroes[1].get(), ePoint3(5250.0f, 5250.0f, 0.0f));
    m.preUpdate();
    EXPECT_TRUE(m.heroInfo[1].enemies.empty());
    EXPECT_TRUE(m.heroInfo[1].factories.empty());
    EXPECT_NE(m.heroInfo[1].naviInfo._mesh, mesh);
}

// Three heroes on one mesh: the average sums every partner's enemies, so a
// hero with 4 of 6 hands one over and one with 2 of 6 keeps them.
TEST(GroupManager, ThreeHeroesBalanceOverAllPartners)
{
    GroupWorld w(squareOf(2000.0f));
    eGroupManager& m = theGroupManager;
    for (int i = 0; i < 3; ++i)
        w.addHero(ePoint3(500.0f + 500.0f * float(i), 1000.0f, 0.0f));
    for (int i = 0; i < 6; ++i)
        w.addEnemy(ePoint3(300.0f + 250.0f * float(i), 400.0f, 0.0f));
    m.preUpdate();
    std::vector<eRef<eGroupCtrl>> c;
    for (auto& e : w.enemies)
        c.push_back(GroupWorld::ctrl(e.get()));
    m.heroInfo[0].enemies = {c[0], c[1], c[2], c[3]};
    m.heroInfo[1].enemies = {c[4], c[5]};
    m.heroInfo[2].enemies.clear();
    m.preUpdate();
    EXPECT_EQ(m.heroInfo[0].enemies.size(), 3u);
    EXPECT_EQ(m.heroInfo[1].enemies.size(), 2u);
    EXPECT_EQ(m.heroInfo[2].enemies.size(), 1u);
}

// Side counts, the anticipation clock, a networked client, and an enemy
// whose actor the level let go while the manager still lists it.
TEST(GroupManager, QueriesClientAndReleasedEnemies)
{
    GroupWorld w(squareOf(2000.0f));
    eGroupManager& m = theGroupManager;
    Actor* hero = w.addHero(ePoint3(1000.0f, 1000.0f, 0.0f));
    (void)hero;
    Actor* a = w.addEnemy(ePoint3(1000.0f, 1300.0f, 0.0f));
    Actor* b = w.addEnemy(ePoint3(1000.0f, 700.0f, 0.0f));
    Actor* c = w.addEnemy(ePoint3(1000.0f, 1400.0f, 0.0f));
    EXPECT_EQ(m.getDesolatedSide(GroupWorld::ctrl(a)), 0) << "no hero yet";
    w.subStep();
    // Camera along +x: +y is left of the line.
    EXPECT_EQ(m.getDesolatedSide(GroupWorld::ctrl(c)), 0) << "one each side";
    EXPECT_EQ(m.getDesolatedSide(GroupWorld::ctrl(b)), 1) << "two left, none right";

    w.setTime(10.0f, 2.0f);
    EXPECT_EQ(m.canAnt(1000.0f), 1) << "the first call starts the clock";
    w.setTime(13.0f, 2.0f);
    EXPECT_EQ(m.canAnt(1.0f), 1);
    EXPECT_EQ(m.canAnt(2.0f), 0);
    EXPECT_EQ(m.timeToRotate(b, 0), 0) << "straight ahead";
    w.setTime(13.0f, 0.0f);
    EXPECT_EQ(m.timeToRotate(a, 0), 0) << "a paused scene";
    w.setTime(13.0f, 2.0f);
    EXPECT_EQ(m.timeToRotate(a, 0), 60) << "half a turn at step 2";

    // A networked client leaves the manager alone; a local game runs it.
    m.heroInfo[0].enemies.clear();
    theMPGame.activeViewport = 0;
    theMPGame.isServer = false;
    m.preUpdate();
    EXPECT_TRUE(m.activeEnemies.empty() || m.heroInfo[0].naviInfo._mesh != nullptr);
    const eNaviInfo stale = m.heroInfo[0].naviInfo;
    w.heroes[0]->setEnable(false);
    m.preUpdate();
    EXPECT_EQ(m.heroInfo[0].naviInfo._mesh, stale._mesh) << "the client did nothing";
    theMPGame.isServer = true;
    m.preUpdate();
    EXPECT_EQ(m.heroInfo[0].naviInfo._mesh, nullptr) << "the server drops a disabled hero";
    w.heroes[0]->setEnable(true);
    theMPGame.activeViewport = eMPGame::SPLIT_SCREEN;
    theMPGame.isServer = false;

    // The scene and the test drop the enemy; the manager's reference keeps
    // it readable.
    GroupWorld::place(w.heroes[0].get(), ePoint3(1000.0f, 1000.0f, 0.0f));
    eRef<Actor> gone = w.enemies.back();
    gone->end();
    w.scene->detachChild(gone.get());
    gone->disposeFields();
    w.enemies.pop_back();
    Actor* raw = gone.get();
    gone = nullptr;
    m.preUpdate();
    m.postUpdate();
    EXPECT_EQ(m.enemies.back().get(), raw);
    EXPECT_FALSE(m.enemies.back()->getParent());
}

// After restart "maxToAttack" is back at 1 whatever the state set.
TEST(GroupInfo, RestartRestoresDefaults)
{
    GroupWorld w(squareOf(1000.0f), "  prop info.maxToAttack = 4\n  prop info.canAttack = false\n");
    Actor* e = w.addEnemy(ePoint3(500.0f, 500.0f, 0.0f));
    eGroupInfo* g = GroupWorld::gadget<eGroupInfo>(e);
    EXPECT_FALSE(GroupWorld::record(e)->canAttack) << "copied at registration";
    g->maxToAttack = 7;
    g->restart();
    EXPECT_EQ(g->maxToAttack, 1);
    EXPECT_TRUE(g->canAttack);
    EXPECT_FLOAT_EQ(g->surroundZone, 500.0f);
}
