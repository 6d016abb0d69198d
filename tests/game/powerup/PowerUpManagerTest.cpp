// The hero's power-up manager on a compiled hero: death types, energy and
// immortality, the blink schedule, blocked and positioned attacks,
// reincarnation at the checkpoint, pushable objects and replicated eats.
#include "PowerUpWorld.h"

#include "engine/core/MathFuncs.h"
#include "engine/core/String2.h"

#include <cmath>

// A manager that counts the energy operations its base leaves empty.
class CountingManager : public ePowerUpManager
{
    E_TYPE(CountingManager)
public:
    void decreaseEnergy(int amount, bool hit) override
    {
        ++decreases;
        lastAmount = amount;
        lastHit = hit;
    }
    void setEnergyAndUpdateUI(int energy) override { shown.push_back(energy); }
    int decreases = 0;
    int lastAmount = 0;
    bool lastHit = false;
    std::vector<int> shown;
};

E_TYPE_IMPL(CountingManager, ePowerUpManager, 0x7E57066, TYPE_CLASS, ePowerUpManager::handler, nullptr, 0)

namespace
{
const char* const kCountingHero = "actor Hero {\n"
                                  "  gadget CountingManager mgr\n"
                                  "  int _dies\n"
                                  "  int _blocks\n"
                                  "  int _hurtGround\n"
                                  "  when mgr.die() { _dies = _dies + 1 }\n"
                                  "  when mgr.isHitInBlock() { _blocks = _blocks + 1 }\n"
                                  "  void hurtGround() {\n"
                                  "    mgr.setDieType(\"DEATH_HURT_GROUND\")\n"
                                  "    if (mgr.isHurtGround()) { _hurtGround = 1 }\n"
                                  "  }\n"
                                  "  void immortalFor() { mgr.setImmortal(10.0) }\n"
                                  "  void kill() { mgr.kill() }\n"
                                  "}\n";

int sendTo(Gadget* g, const char* name)
{
    eMsg msg{eString(name)};
    return g->vhandler(&msg);
}

int sendTo(Gadget* g, const char* name, eRefCounter* value)
{
    eRef<eRefCounter> keep(value);
    eRefMsg msg(eString(name), value);
    return g->vhandler(&msg);
}

struct HeroWorld : PowerUpWorld
{
    HeroWorld() : PowerUpWorld(kPlainItem, kCountingHero) {}
    CountingManager* mgr() const { return static_cast<CountingManager*>(manager()); }
    int field(const char* name) const { return heroScript->intField(name); }
    int run(const char* fn) { return heroScript->run(fn); }
};
} // namespace

// "setDieType" knows the constants' names, except the hurt ground, which it
// spells with an underscore; bear and snowboard deaths come only from the
// "death_type" listener.
TEST(PowerUpManager, DeathTypes)
{
    HeroWorld w;
    CountingManager* m = w.mgr();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->deathType, 1);
    struct Row
    {
        const char* name;
        int type;
        const char* status;
    };
    const Row rows[] = {{"DEATH_LAVA", 3, "isLava"},          {"DEATH_HURTGROUND", 1, "isNormalDeath"},
                        {"DEATH_HURT_GROUND", 2, "isHurtGround"}, {"DEATH_WATER", 4, "isUnderKillWater"},
                        {"DEATH_PRECIPICE", 5, "isPrecipice"}, {"DEATH_ENEMY", 0, "isEnemyDeath"},
                        {"death_lava", 1, "isNormalDeath"},    {"", 1, "isNormalDeath"}};
    for (const Row& r : rows)
    {
        EXPECT_EQ(sendTo(m, "setDieType", new eString2(eString(r.name))), 1);
        EXPECT_EQ(m->deathType, r.type) << r.name;
        EXPECT_EQ(status(m, r.status), 1) << r.name;
    }
    // Without a text the death is a normal one.
    m->deathType = 3;
    EXPECT_EQ(sendTo(m, "setDieType"), 1);
    EXPECT_EQ(m->deathType, 1);

    w.hero->sendi(w.hero, "death_type", 6);
    EXPECT_EQ(status(m, "isBearDeath"), 1);
    w.hero->sendi(w.hero, "death_type", 7);
    EXPECT_EQ(status(m, "isSnowboardDeath"), 1);
    EXPECT_EQ(status(m, "isBearDeath"), 0);

    // Through the script, with its string value.
    w.run("hurtGround");
    EXPECT_EQ(w.field("_hurtGround"), 1);
    w.scene->restart(nullptr);
    EXPECT_EQ(m->deathType, 1);
}

// Energy reads 1 whatever is taken or given; "isImmortal" follows the
// debug toggle 121 and the energy lock; "kill" raises "die" except under the
// toggle and on a network client.
TEST(PowerUpManager, EnergyImmortalityAndKill)
{
    HeroWorld w;
    CountingManager* m = w.mgr();
    ASSERT_TRUE(m);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sendTo(m, "takeEnergy", new eFloat(30.9f)), 1);
    w.hero->sendf(w.hero, "takeEnergy", 12.0f);
    EXPECT_EQ(m->getEnergy(), 1);
    EXPECT_EQ(m->decreases, 4);
    EXPECT_EQ(m->lastAmount, 12);
    sendTo(m, "takeEnergyNoHit", new eFloat(-2.5f));
    EXPECT_EQ(m->lastAmount, -2);
    EXPECT_FALSE(m->lastHit);
    // Giving shows the energy, capped by the initial count.
    w.hero->sendf(w.hero, "giveEnergy", 500.0f);
    EXPECT_EQ(m->shown, std::vector<int>{1});

    EXPECT_EQ(status(m, "isImmortal"), 0);
    esetKeyToggleCount(ePowerUpManager::KEY_IMMORTAL, 1);
    EXPECT_EQ(status(m, "isImmortal"), 1);
    w.run("kill");
    EXPECT_EQ(w.field("_dies"), 0);
    esetKeyToggleCount(ePowerUpManager::KEY_IMMORTAL, 2);
    EXPECT_EQ(status(m, "isImmortal"), 0);
    sendTo(m, "disableEnergyDecrease");
    EXPECT_EQ(status(m, "isImmortal"), 1);
    sendTo(m, "enableEnergyDecrease");
    EXPECT_EQ(status(m, "isImmortal"), 0);

    m->shown.clear();
    w.run("kill");
    EXPECT_EQ(w.field("_dies"), 1);
    EXPECT_EQ(m->shown, std::vector<int>{0});
    theMPGame.activeViewport = 0; // a network client: the server decides deaths
    w.run("kill");
    EXPECT_EQ(w.field("_dies"), 1);
    EXPECT_EQ(m->shown, (std::vector<int>{0, 0}));
}

// A period of 10 frames with the blink shown 1.5 frames and hidden 0.5,
// stepped half a frame at a time: the times the blink switches, then the
// period's end with the hero shown. A zero period ends at the next update;
// a restart ends any period.
TEST(PowerUpManager, ImmortalityBlinks)
{
    HeroWorld w;
    CountingManager* m = w.mgr();
    ASSERT_TRUE(m);
    EXPECT_FLOAT_EQ(m->periodShow, 1.5f);
    EXPECT_FLOAT_EQ(m->periodHide, 0.5f);
    w.run("immortalFor");
    EXPECT_EQ(status(m, "isImmortal"), 1);
    // The elapsed frames at which the blink hides and shows again.
    const float hides[] = {1.5f, 3.5f, 5.5f, 7.5f, 9.5f};
    const float shows[] = {2.0f, 4.0f, 6.0f, 8.0f};
    for (int f = 0; f < 20; ++f)
    {
        const float e = 0.5f * float(f);
        bool hidden = false;
        for (int k = 0; k < 5; ++k)
            if (e >= hides[k] && (k == 4 || e < shows[k]))
                hidden = true;
        w.ScriptActorWorld::step(1, 0.5f);
        EXPECT_EQ(m->blinkHidden, hidden) << "at " << e;
        EXPECT_TRUE(m->immortal) << "at " << e;
    }
    w.ScriptActorWorld::step(1, 0.5f);
    EXPECT_FALSE(m->immortal);
    EXPECT_FALSE(m->blinkHidden);
    EXPECT_EQ(status(m, "isImmortal"), 0);

    m->setImmortal(0.0f);
    EXPECT_EQ(status(m, "isImmortal"), 1);
    w.step();
    EXPECT_FALSE(m->immortal);
    EXPECT_FALSE(m->blinkHidden);

    m->setImmortal(5.0f);
    w.step(3);
    EXPECT_TRUE(m->blinkHidden);
    w.scene->restart(nullptr);
    EXPECT_FALSE(m->immortal);
    EXPECT_FALSE(m->blinkHidden);
    EXPECT_FLOAT_EQ(m->immortalElapsed, 0.0f);
}

// The periods come from the state's properties, read when the hero begins.
TEST(PowerUpManager, BlinkPeriodsFromTheState)
{
    PowerUpWorld w(kPlainItem, "actor Hero {\n"
                               "  gadget ePowerUpManager mgr\n"
                               "  prop mgr(periodShow = 3.0 periodHide = 2.0)\n"
                               "}\n");
    ePowerUpManager* m = w.manager();
    ASSERT_TRUE(m);
    EXPECT_FLOAT_EQ(m->periodShow, 3.0f);
    EXPECT_FLOAT_EQ(m->periodHide, 2.0f);
}

// Blocking: the attacker's position seen from the hero against the way the
// hero faces (its local -y). In front and at the sides the hit is blocked;
// only from behind past the -0.05 threshold does it get through. An attack
// part of an enemy counts from the enemy's own actor, below its factory.
TEST(PowerUpManager, BlockedFromTheFront)
{
    HeroWorld w;
    CountingManager* m = w.mgr();
    ASSERT_TRUE(m);
    w.hero->localSRP.position = ePoint3(100.0f, 100.0f, 0.0f);
    eRef<Actor> attacker(new Actor());
    struct Row
    {
        ePoint3 at; // relative to the hero, which faces -y
        bool blocked;
    };
    const float edge = 0.05f; // the cosine of the threshold
    const Row rows[] = {
        {ePoint3(0.0f, -50.0f, 0.0f), true},
        {ePoint3(50.0f, 0.0f, 0.0f), true},
        {ePoint3(100.0f, 100.0f * edge * 0.9f, 0.0f), true},
        {ePoint3(100.0f, 100.0f * edge * 1.1f, 0.0f), false},
        {ePoint3(-30.0f, 40.0f, 0.0f), false},
    };
    auto hit = [&](const ePoint3& at) {
        attacker->localSRP.position = w.hero->localSRP.position + at;
        attacker->send3f(w.hero, "decrease_energy_position", attacker->localSRP.position);
        w.hero->sendi(w.hero, "decrease_energy", 5);
    };
    // Without blocking every hit goes through.
    hit(ePoint3(0.0f, -50.0f, 0.0f));
    EXPECT_EQ(m->decreases, 1);
    EXPECT_TRUE(m->lastHit);
    m->isBlock = true;
    for (const Row& r : rows)
    {
        const int decreases = m->decreases, blocks = w.field("_blocks");
        hit(r.at);
        EXPECT_EQ(m->decreases - decreases, r.blocked ? 0 : 1) << r.at.x << "," << r.at.y;
        EXPECT_EQ(w.field("_blocks") - blocks, r.blocked ? 1 : 0) << r.at.x << "," << r.at.y;
    }
    // Turned half a turn, the hero faces +y.
    w.hero->localSRP.rotation = eQuat(0.0f, 0.0f, 1.0f, 0.0f);
    const int decreases = m->decreases;
    hit(ePoint3(0.0f, -50.0f, 0.0f));
    EXPECT_EQ(m->decreases, decreases + 1);

    // An attack sphere of an enemy in a factory: the enemy stands in front,
    // the sphere and the factory behind.
    w.hero->localSRP.rotation = eQuat(0.0f, 0.0f, 0.0f, 1.0f);
    CompiledScript factoryScript("actor EnemyFactory { }\n");
    ASSERT_TRUE(factoryScript.ok()) << factoryScript.fatal;
    Actor* factory = factoryScript.actor.get();
    eRef<Actor> enemy(new Actor()), sphere(new Actor());
    factory->attachChild(enemy, -1);
    enemy->attachChild(sphere, -1);
    w.scene->attachChild(factory, -1);
    factory->localSRP.position = w.hero->localSRP.position + ePoint3(0.0f, 80.0f, 0.0f);
    enemy->localSRP.position = w.hero->localSRP.position + ePoint3(0.0f, -80.0f, 0.0f);
    sphere->localSRP.position = w.hero->localSRP.position + ePoint3(0.0f, 80.0f, 0.0f);
    const int blocks = w.field("_blocks");
    sphere->send3f(w.hero, "decrease_energy_position", ePoint3(0.0f));
    w.hero->sendi(w.hero, "decrease_energy", 5);
    EXPECT_EQ(w.field("_blocks"), blocks + 1);
    EXPECT_EQ(m->decreases, decreases + 1);
    w.scene->detachChild(factory);
}

// A positioned attack sets the attack's side from the hero's facing: a
// point behind the hero reads as a front attack, one ahead as a back attack.
TEST(PowerUpManager, AttackDirection)
{
    HeroWorld w;
    CountingManager* m = w.mgr();
    ASSERT_TRUE(m);
    w.hero->worldSRP.position = ePoint3(10.0f, 10.0f, 0.0f);
    w.hero->send3f(w.hero, "decrease_energy_position", ePoint3(10.0f, 30.0f, 0.0f));
    EXPECT_EQ(status(m, "isFrontAttack"), 1);
    EXPECT_EQ(status(m, "isBackAttack"), 0);
    EXPECT_EQ(m->attacker.get(), w.hero);
    w.hero->send3f(w.hero, "decrease_energy_position", ePoint3(10.0f, -30.0f, 0.0f));
    EXPECT_EQ(status(m, "isBackAttack"), 1);
    EXPECT_EQ(m->attackPosition.y, -30.0f);
    // The hero turned to face +y.
    w.hero->worldSRP.rotation = eQuat(0.0f, 0.0f, 1.0f, 0.0f);
    w.hero->send3f(w.hero, "decrease_energy_position", ePoint3(10.0f, -30.0f, 0.0f));
    EXPECT_EQ(status(m, "isFrontAttack"), 1);
    w.scene->restart(nullptr);
    EXPECT_EQ(m->attacker.get(), nullptr);
}

// "reincarnateMe": one restart asked of the application and the hero turned
// the way the checkpoint faces; the status stays set across the restart.
TEST(PowerUpManager, Reincarnation)
{
    HeroWorld w;
    CountingManager* m = w.mgr();
    ASSERT_TRUE(m);
    eRef<Actor> checkpoint(new Actor());
    checkpoint->worldSRP.rotation = eQuat(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f));
    w.app->checkpoint = checkpoint;
    m->initialEnergyCount = 42.7f;
    EXPECT_EQ(sendTo(m, "reincarnateMe"), 1);
    EXPECT_EQ(status(m, "wasReincarnate"), 1);
    EXPECT_EQ(w.app->request, int(eGameApplication::REQUEST_RESTART));
    EXPECT_FLOAT_EQ(w.hero->localSRP.rotation.z, std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(w.hero->localSRP.rotation.w, std::sqrt(0.5f));
    EXPECT_EQ(m->shown, std::vector<int>{42});
    w.scene->restart(nullptr);
    EXPECT_EQ(status(m, "wasReincarnate"), 1);
    w.app->checkpoint = nullptr;
}

namespace
{
std::vector<ePushableObject*> g_asked;
ePushableObject* g_accepted = nullptr;

bool acceptOne(ePushPhysics*, ePushableObject* o)
{
    g_asked.push_back(o);
    return o == g_accepted;
}

ePushableObject* pushable(int i)
{
    static char objects[4];
    return reinterpret_cast<ePushableObject*>(&objects[i]);
}
} // namespace

// Each object once; removal moves the last one into the gap; the push
// physics is asked in that order and the first it accepts answers.
TEST(PowerUpManager, Pushables)
{
    HeroWorld w;
    ePowerUpManager* m = w.manager();
    ASSERT_TRUE(m);
    ePushableObject *a = pushable(0), *b = pushable(1), *c = pushable(2), *d = pushable(3);
    for (ePushableObject* o : {a, b, a, c, d})
        m->registerPushable(o);
    EXPECT_EQ(m->pushables.length(), 4);
    m->unregisterPushable(b);
    m->unregisterPushable(pushable(1));
    ASSERT_EQ(m->pushables.length(), 3);
    EXPECT_EQ(m->pushables[0], a);
    EXPECT_EQ(m->pushables[1], d);
    EXPECT_EQ(m->pushables[2], c);

    auto kept = ePowerUpManager::_AcceptPushable;
    ePowerUpManager::_AcceptPushable = &acceptOne;
    g_accepted = c;
    EXPECT_EQ(status(m, "canPush"), 0); // no push physics yet
    EXPECT_TRUE(g_asked.empty());
    m->setPushPhysics(reinterpret_cast<ePushPhysics*>(w.hero));
    EXPECT_EQ(status(m, "canPush"), 1);
    EXPECT_EQ(g_asked, (std::vector<ePushableObject*>{a, d, c}));
    g_asked.clear();
    g_accepted = a;
    EXPECT_TRUE(m->canPush());
    EXPECT_EQ(g_asked, std::vector<ePushableObject*>{a});
    g_accepted = b;
    EXPECT_FALSE(m->canPush());
    ePowerUpManager::_AcceptPushable = kept;
    g_asked.clear();

    // A restart forgets them all; the push physics stays until begin.
    w.scene->restart(nullptr);
    EXPECT_EQ(m->pushables.length(), 0);
    EXPECT_NE(m->pushPhysics, nullptr);
}

// A replicated eat (call 1) takes only an item; anything else is refused
// with a warning, as are other calls.
TEST(PowerUpManager, ReplicatedEats)
{
    HeroWorld w;
    ePowerUpManager* m = w.manager();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->dispatch(1, w.item()), 1);
    EXPECT_EQ(w.item()->targetActor.get(), w.hero);
    w.item()->targetActor = nullptr;
    testing::internal::CaptureStdout();
    EXPECT_EQ(m->dispatch(1, w.hero), -1);
    EXPECT_EQ(m->dispatch(1, nullptr), -1);
    const std::string err = testing::internal::GetCapturedStdout();
    EXPECT_NE(err.find("no ePowerUp (Actor)"), std::string::npos) << err;
    EXPECT_NE(err.find("no ePowerUp (null)"), std::string::npos) << err;
    EXPECT_EQ(m->dispatch(2, w.item()), -1);
    EXPECT_EQ(w.item()->targetActor.get(), nullptr);
}
