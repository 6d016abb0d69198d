// Melee combat's killers: a hero's eEnemyKiller announces its attacks to the
// enemies its shape touched, an enemy's eZunKiller (in a compiled enemy
// script) hears them, decides which hits land, hurts a touching hero and
// answers its statuses.
#include "CombatWorld.h"
#include "game/ai/enemies/ActorHelpers.h"
#include "game/physics/HeroWorld.h"


// The strength word's low half scaled by the multiplier, by the console's
// conversion, OR-ed with the flags of the high half.
TEST(Killers, ReceivedAttackScalesTheStrength)
{
    struct Row
    {
        uint32_t word;
        float multiplier;
        uint32_t received;
    };
    const Row rows[] = {
        {0x00030064u, 1.5f, 0x00030096u},
        {0x00030064u, 1000.0f, 0x000386A0u}, // 100000: the OR keeps the overflow into the flags
        {0x00030064u, -2.0f, 0x00030000u},   // negative: 0
        {0x0000FFFFu, 1e30f, 0xFFFFFFFFu},   // saturates
        {0x00000064u, std::nanf(""), 0u},
    };
    for (const Row& r : rows)
    {
        CombatWorld w;
        w.killer->attackStrength = r.word;
        w.killer->setAttackStrengthMultiplier(r.multiplier);
        w.swing(eEnemyKiller::PUNCH);
        EXPECT_EQ(w.zk()->receivedAttack, r.received) << std::hex << r.word << " x " << r.multiplier;
    }
    CombatWorld w;
    w.killer->attackStrength = 0x00030064u;
    w.killer->setAttackStrengthMultiplier(1.5f);
    w.swing(eEnemyKiller::PUNCH);
    EXPECT_EQ(w.zk()->getAttackStrength(), 150);
    EXPECT_EQ(w.zk()->getAttackFlags(), 0x30000);
    EXPECT_EQ(w.zk()->lastAttacker, w.hero);
    EXPECT_EQ(w.field("_start"), 1);
    EXPECT_EQ(w.field("_startPunch"), 1);
}

// Announcements go to collidable actors that want attack messages, only for
// attacking kinds; STEALTH, MONUMENT, BLOCK and NONE reset the clock and
// keep the last feedback.
TEST(Killers, AnnouncementsAndTheClock)
{
    CombatWorld w;
    EXPECT_TRUE(w.enemy->needsAttackMsg());
    w.swing(eEnemyKiller::PUNCH);
    EXPECT_EQ(w.field("_start"), 1);
    EXPECT_FLOAT_EQ(w.killer->attackTime, 1.0f);
    EXPECT_EQ(w.hitBy(w.killer.get()), 1);
    ASSERT_TRUE(w.killer->hitLanded);
    for (int k : {eEnemyKiller::STEALTH, eEnemyKiller::MONUMENT, eEnemyKiller::BLOCK, eEnemyKiller::NONE})
    {
        w.killer->attackTime = 7.0f;
        w.killer->attackType = k;
        w.killer->startAttack();
        EXPECT_FLOAT_EQ(w.killer->attackTime, 0.0f) << k;
        EXPECT_FALSE(w.killer->attackStarted) << k;
        EXPECT_TRUE(w.killer->hitLanded) << "feedback kept for " << k;
    }
    EXPECT_EQ(w.field("_start"), 1);
    w.enemy->setNoCollisionFlags(eNode::NO_COLLIDE);
    w.swing(eEnemyKiller::PUNCH);
    EXPECT_EQ(w.field("_start"), 1) << "not collidable";
    w.enemy->setNoCollisionFlags(0);

    // STEALTH delivered by hand: its own announcement, no "startingAnyAttack".
    eRef<eInt> kind = new eInt(eEnemyKiller::STEALTH);
    eRefMsg m(eString("hero_starts_attack"), kind.get());
    m.setSender(w.killer.get());
    EXPECT_EQ(w.enemy->vhandler(&m), 1);
    EXPECT_EQ(w.field("_stealth"), 1);
    EXPECT_EQ(w.field("_start"), 1);
    // A punch from a sender that is no hero killer is not taken.
    eRef<eInt> punch = new eInt(eEnemyKiller::PUNCH);
    eRefMsg p(eString("hero_starts_attack"), punch.get());
    p.setSender(w.hero);
    EXPECT_EQ(w.zk()->heroStartsAttack(eEnemyKiller::PUNCH, w.hero), -1);
    EXPECT_EQ(w.zk()->heroStartsAttack(13, w.killer.get()), -1);
}

// The window: startFrame 10, endFrame 20 and a scene step of 1 take 9.5 to
// 20.5; endFrame -1 takes every moment.
TEST(Killers, AttackWindow)
{
    CombatWorld w;
    w.scene->getAnimate()->setDelta(1.0f);
    w.killer->startFrame = 10.0f;
    w.killer->endFrame = 20.0f;
    const std::pair<float, bool> rows[] = {{9.4f, false}, {9.5f, true}, {15.0f, true}, {20.5f, true}, {20.6f, false}};
    for (auto [t, in] : rows)
    {
        w.killer->attackTime = t;
        EXPECT_EQ(w.killer->isInAttackTime(), in) << t;
    }
    w.killer->endFrame = -1.0f;
    w.killer->attackTime = -1000.0f;
    EXPECT_TRUE(w.killer->isInAttackTime());
}

// A hit lands from the hero's front; from behind or beside (d . f <= 0) only
// TAIL, JUMP or skipSideCheck land, and a miss clears receivedAttack.
TEST(Killers, HitsLandFromTheFront)
{
    struct Row
    {
        ePoint3 enemy;
        int kind;
        bool skip;
        bool lands;
    };
    const Row rows[] = {
        {ePoint3(0.0f, -100.0f, 0.0f), eEnemyKiller::PUNCH, false, true},
        {ePoint3(0.0f, 100.0f, 0.0f), eEnemyKiller::PUNCH, false, false},
        {ePoint3(100.0f, 0.0f, 0.0f), eEnemyKiller::PUNCH, false, false}, // exactly beside
        {ePoint3(0.0f, 100.0f, 0.0f), eEnemyKiller::TAIL, false, true},
        {ePoint3(0.0f, 100.0f, 0.0f), eEnemyKiller::JUMP, false, true},
        {ePoint3(0.0f, 100.0f, 0.0f), eEnemyKiller::PUNCH, true, true},
    };
    for (const Row& r : rows)
    {
        CombatWorld w;
        w.killer->attackStrength = 50;
        w.swing(r.kind);
        CombatWorld::place(w.enemy, r.enemy);
        w.zk()->skipSideCheck = r.skip;
        w.zk()->showPac();
        w.hitBy(w.killer.get());
        EXPECT_EQ(w.killer->hitLanded, r.lands) << r.enemy << " " << r.kind;
        EXPECT_EQ(w.field("_any"), r.lands ? 1 : 0);
        EXPECT_EQ(w.zk()->receivedAttack, r.lands ? 50u : 0u);
        if (r.lands)
        {
            EXPECT_EQ(w.killer->lastEnemy, w.zk());
            EXPECT_TRUE(w.killer->showContact);
            EXPECT_FALSE(w.zk()->showPacPending);
        }
    }
    CombatWorld w;
    w.swing(eEnemyKiller::TAIL);
    w.hitBy(w.killer.get());
    EXPECT_EQ(w.field("_tail"), 1);
    w.zk()->isBlocking = true;
    EXPECT_TRUE(w.killer->isLastEnemyBlocking());
    // The enemy controllers below see the last attacker through the hooks.
    installZunKiller();
    EXPECT_TRUE(theActorCombatHooks.hasEnemyCombatState(w.enemy));
    EXPECT_FALSE(theActorCombatHooks.hasEnemyCombatState(w.hero));
    EXPECT_EQ(theActorCombatHooks.lastAttackerOf(w.enemy), w.hero);
    EXPECT_EQ(theActorCombatHooks.lastAttackerOf(w.hero), nullptr);
}

// A touching hero that is not attacking is hurt: "death_type" 1, the
// enemy's position, "decrease_energy" truncated; the enemy raises "hit".
TEST(Killers, TouchingHeroIsHurt)
{
    struct Row
    {
        int heroKind;
        bool canHurt, forceHurt;
        bool hurt;
    };
    const Row rows[] = {
        {eEnemyKiller::NONE, true, false, true},
        {eEnemyKiller::PUNCH, true, false, false},
        {eEnemyKiller::PUNCH, true, true, true},
        {eEnemyKiller::NONE, false, true, false},
        {eEnemyKiller::BLOCK, true, false, true},
    };
    for (const Row& r : rows)
    {
        CombatWorld w;
        eZunKiller* z = w.zk();
        z->energyDecrease = 2.9f;
        z->hurtType = eZunKiller::Hurt_SPLASH;
        z->canHurt = r.canHurt;
        z->forceHurt = r.forceHurt;
        w.killer->attackType = r.heroKind;
        // The hero's script is of kind "Hero": its touch runs the resolver.
        g_heard = Heard();
        eRefMsg touch(eString("touch"), w.hero);
        w.enemy->vhandler(&touch);
        if (r.hurt)
        {
            ASSERT_EQ(g_heard.names, (std::vector<std::string>{"death_type", "decrease_energy_position", "decrease_energy"}));
            EXPECT_EQ(g_heard.ints, (std::vector<int>{1, 2}));
            EXPECT_EQ(g_heard.position.y, -100.0f);
            EXPECT_EQ(statusOf(w.killer.get(), "splashHurt"), 1);
        }
        else
            EXPECT_TRUE(g_heard.names.empty()) << r.heroKind << r.canHurt << r.forceHurt;
    }

    // A hero outside the player slots is never hurt.
    CombatWorld w;
    eRef<Actor> stranger = new Actor();
    g_heard = Heard();
    w.zk()->combatResolver(stranger.get());
    EXPECT_TRUE(g_heard.names.empty());
    EXPECT_EQ(w.field("_hit"), 0);
    w.zk()->combatResolver(w.hero);
    EXPECT_EQ(w.field("_hit"), 1);
}

// The statuses: attack kinds of any hero, "isAttacking" through the group
// controller's hero, links only with one player, "isImmortal" 0, and the
// fatal "breakZunAttack".
TEST(Killers, Statuses)
{
    CombatWorld w;
    eZunKiller* z = w.zk();
    w.killer->attackType = eEnemyKiller::ROLL;
    EXPECT_EQ(statusOf(z, "isRollAttacking"), 1);
    EXPECT_EQ(statusOf(z, "isPunching"), 0);
    EXPECT_EQ(statusOf(z, "isAttacking"), 1) << "no group controller: hero 0";
    eRef<eGroupCtrl> grp = new eGroupCtrl();
    grp->hero = -1;
    z->groupCtrl = grp.get();
    EXPECT_EQ(statusOf(z, "isAttacking"), 0) << "the group controller has no hero";
    grp->hero = 0;
    EXPECT_EQ(statusOf(z, "isAttacking"), 1);
    w.killer->startFrame = 5.0f;
    w.killer->endFrame = 9.0f;
    w.killer->attackTime = 1.0f;
    EXPECT_EQ(statusOf(z, "isAnticipating"), 1);
    z->groupCtrl = nullptr;
    EXPECT_EQ(statusOf(z, "isImmortal"), 0);
    EXPECT_EQ(statusOf(z, "isLinked"), 0);
    EXPECT_EQ(statusOf(z, "isSteeringEnabled"), 1) << "no pad gadget";
    EXPECT_EQ(statusOf(z, "isHeroMoving"), 0);
    CombatWorld::place(w.hero, ePoint3(1.0f, 0.0f, 0.0f));
    w.hero->prevWorldSRP.position = ePoint3(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(statusOf(z, "isHeroMoving"), 1);
    const std::string text = FATAL_TEXT({
        eMsg m(eString("breakZunAttack"));
        z->vhandler(&m);
    });
    EXPECT_NE(text.find("< NOT implemented!!! >"), std::string::npos) << text;
    EXPECT_FLOAT_EQ(z->getPos().x, 1.0f);
}

// The notificator raises an event for each change of the steering test and
// of the hero's invisibility, none at begin, none for a change undone
// within one update; restart keeps what it remembers.
TEST(HeroNotificator, OneEventPerChange)
{
    CombatWorld w("actor Watcher {\n  gadget eZunKiller zk\n  gadget eHeroNotificator note\n"
                  "  int _on\n  int _off\n  int _inv\n  int _vis\n"
                  "  when note.steeringNowEnabled() { _on = _on + 1 }\n"
                  "  when note.steeringNowDisabled() { _off = _off + 1 }\n"
                  "  when note.heroInvisibility() { _inv = _inv + 1 }\n"
                  "  when note.endHeroInvisiblity() { _vis = _vis + 1 }\n}\n",
                  true);
    eHeroNotificator* n = nullptr;
    for (int i = 0; i < w.enemy->gadgets.length(); ++i)
        if (Gadget* g = w.enemy->gadgets[i].get(); g && g->instanceOf(&eHeroNotificator::_TypeInfo))
            n = static_cast<eHeroNotificator*>(g);
    ASSERT_NE(n, nullptr);
    EXPECT_GE(n->killerIndex, 0);
    EXPECT_GE(n->powerUpIndex, 0);
    eRef<ePadGadget> pad = new ePadGadget();
    w.killer->padGadget = pad.get();
    auto counts = [&] {
        return std::vector<int>{w.field("_on"), w.field("_off"), w.field("_inv"), w.field("_vis")};
    };
    n->update(nullptr);
    EXPECT_EQ(counts(), (std::vector<int>{0, 0, 0, 0})) << "nothing at begin";
    pad->steeringDisabled = true;
    n->update(nullptr);
    n->update(nullptr);
    EXPECT_EQ(counts(), (std::vector<int>{0, 1, 0, 0}));
    pad->steeringDisabled = false;
    pad->steeringDisabled = true; // undone within the update
    n->update(nullptr);
    EXPECT_EQ(counts(), (std::vector<int>{0, 1, 0, 0}));
    w.killer->canAttackLeader = true;
    n->update(nullptr);
    EXPECT_EQ(counts(), (std::vector<int>{1, 1, 0, 0}));
    w.powerUps->invisibleForEnemy = true;
    n->update(nullptr);
    n->restart();
    n->update(nullptr);
    EXPECT_EQ(counts(), (std::vector<int>{1, 1, 1, 0})) << "restart keeps the remembered values";
    w.powerUps->invisibleForEnemy = false;
    n->update(nullptr);
    EXPECT_EQ(counts(), (std::vector<int>{1, 1, 1, 1}));
}

// Without an enemy killer no steering event; without a hero at begin no
// invisibility event.
TEST(HeroNotificator, NothingToWatch)
{
    CombatWorld w("actor Watcher {\n  gadget eHeroNotificator note\n  int _n\n"
                  "  when note.steeringNowDisabled() { _n = _n + 1 }\n"
                  "  when note.heroInvisibility() { _n = _n + 1 }\n}\n",
                  false);
    eHeroNotificator* n = nullptr;
    for (int i = 0; i < w.enemy->gadgets.length(); ++i)
        if (Gadget* g = w.enemy->gadgets[i].get(); g && g->instanceOf(&eHeroNotificator::_TypeInfo))
            n = static_cast<eHeroNotificator*>(g);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->killerIndex, -1);
    EXPECT_EQ(n->powerUpIndex, -1) << "the hero has no multiplayer power-up manager";
    eRef<ePadGadget> pad = new ePadGadget();
    pad->steeringDisabled = true;
    w.killer->padGadget = pad.get();
    w.powerUps->invisibleForEnemy = true;
    w.hero->gadgets.add(w.powerUps.get());
    n->update(nullptr);
    EXPECT_EQ(w.field("_n"), 0);
}

// The bell sends "ring" once to every enabled, colliding actor of kind
// "Lamp" (or of a script based on it) whose box overlaps its own; others get
// nothing.
TEST(GenericIsectAction, RingsTheLampsAround)
{
    eScene* previous = eScene::current();
    {
        eRef<eScene> scene = new eScene();
        scene->setAsCurrent();
        CompiledScript bell("actor Bell {\n  gadget eGenericIsectAction act\n"
                            "  prop act.actorKind = \"Lamp\"\n  prop act.actorMessage = \"ring\"\n}\n");
        CompiledScript lamp("actor Lamp {\n  int _rung\n  when me.ring() { _rung = _rung + 1 }\n}\n");
        CompiledScript other("actor Lampion {\n  int _rung\n  when me.ring() { _rung = _rung + 1 }\n}\n");
        ASSERT_TRUE(bell.ok() && lamp.ok() && other.ok()) << bell.fatal << lamp.fatal << other.fatal;
        struct Placed
        {
            Script* script;
            ePoint3 at;
            bool enabled, collide;
            int rung;
        };
        const Placed rows[] = {
            {lamp.script.get(), ePoint3(50.0f, 0.0f, 0.0f), true, true, 1},
            {lamp.script.get(), ePoint3(-150.0f, 0.0f, 0.0f), true, true, 1}, // beyond r, inside the box
            {lamp.script.get(), ePoint3(0.0f, 50.0f, 0.0f), false, true, 0},
            {lamp.script.get(), ePoint3(0.0f, -50.0f, 0.0f), true, false, 0},
            {lamp.script.get(), ePoint3(5000.0f, 0.0f, 0.0f), true, true, 0}, // no overlap
            {other.script.get(), ePoint3(20.0f, 20.0f, 0.0f), true, true, 0},
        };
        auto place = [&](Actor* a, const ePoint3& p) {
            a->localSRP = a->worldSRP = a->initialSRP = eSRP(eQuat::identityQuat, p, 1.0f);
            scene->attachChild(a, -1);
            eALBox* box = new eALBox(a, eBox3(ePoint3(-100.0f), ePoint3(100.0f)));
            box->kind = eALBox::KIND_INTERACTIVE;
            box->setPos(p);
        };
        std::vector<eRef<Actor>> lamps;
        for (const Placed& r : rows)
        {
            eRef<Actor> a = new Actor();
            a->setScript(r.script);
            a->setupFields(true);
            a->activeStates[0] = r.script;
            a->activeStateCount = 1;
            place(a.get(), r.at);
            a->setNoCollisionFlags(r.collide ? 0u : unsigned(eNode::NO_COLLIDE));
            a->setEnable(r.enabled);
            lamps.push_back(a);
        }
        place(bell.actor.get(), ePoint3(0.0f, 0.0f, 0.0f));
        bell.actor->setNoCollisionFlags(0);
        bell.actor->begin();
        eMsg ring(eString("updateAllObjectsAround"));
        Gadget* act = nullptr;
        for (int i = 0; i < bell.actor->gadgets.length(); ++i)
            if (Gadget* g = bell.actor->gadgets[i].get(); g && g->instanceOf(&eGenericIsectAction::_TypeInfo))
                act = g;
        ASSERT_NE(act, nullptr);
        EXPECT_EQ(act->vhandler(&ring), 1);
        for (size_t i = 0; i < lamps.size(); ++i)
            EXPECT_EQ(lamps[i]->fields[0].i, rows[i].rung) << i;
        bell.actor->end();
        for (eRef<Actor>& a : lamps)
        {
            scene->detachChild(a.get());
            a->disposeFields();
        }
        scene->detachChild(bell.actor.get());
    }
    eScene::currentScene = previous;
}

// The hero's collision shape lists the enemy it walks into through its
// killer (the hooks this module installs), and the enemy hears the attack
// at the killer's next update; each pass starts the list afresh.
TEST(Killers, HeroShapeListsTouchedEnemies)
{
    installEnemyKiller();
    HeroWorld w;
    eRef<eEnemyKiller> killer = new eEnemyKiller();
    killer->actor = w.hero;
    killer->endFrame = -1.0f;
    w.query.setEnemyKiller(killer.get());
    CompiledScript enemy(kEnemy);
    ASSERT_TRUE(enemy.ok());
    Actor* e = enemy.actor.get();
    e->attachTo(w.scene, -1);
    e->localSRP = e->worldSRP = eSRP(eQuat::identityQuat, w.feet + ePoint3(20.0f, 0.0f, 0.0f), 1.0f);
    e->setNoCollisionFlags(0);
    new eALBox(e, eBox3(e->getPos() - ePoint3(50.0f), e->getPos() + ePoint3(50.0f)));
    e->begin();
    w.run();
    ASSERT_EQ(killer->enemies.count, 1);
    EXPECT_EQ(killer->enemies[0], e);
    killer->attackType = eEnemyKiller::RIGHT_HAND;
    killer->startAttack();
    eAnimate clock;
    clock.setDelta(1.0f);
    killer->update(&clock);
    EXPECT_EQ(e->fields[enemy.field("_start")].i, 1);
    // Each pass lists afresh.
    w.run();
    EXPECT_EQ(killer->enemies.count, 1);
    // Another gadget in the killer's place answers as no killer.
    eRef<Gadget> plain = new Gadget();
    EXPECT_FALSE(eTavikIA::_Hooks.isAttacking(plain.get()));
    EXPECT_FALSE(eTavikIA::_Hooks.isJumpAttacking(plain.get()));
    eTavikIA::_Hooks.addEnemy(plain.get(), e);
    eTavikIA::_Hooks.releaseEnemies(plain.get());
    e->end();
}
