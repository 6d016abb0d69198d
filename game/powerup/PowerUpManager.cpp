/*
 * Turns messages and listener calls aimed at the hero into a handful of fields, and answers the
 * script's questions from them. A hit that can be blocked takes two messages:
 * decrease_energy_position records the place and the attacker, then decrease_energy uses that
 * attacker to choose between a block and decreaseEnergy. The update method runs the clocks, ending
 * the immortality period and stepping the blink. The paths that would change energy end in virtual
 * functions with empty bodies, where a derived manager can act. The begin method must run before
 * setPushPhysics, whose pointer it clears.
 */
#include "game/powerup/PowerUpManager.h"

#include "engine/anim/Animate.h"
#include "engine/app/Application.h"
#include "engine/app/FrameGlue.h"
#include "engine/core/DebugShapes.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "game/powerup/PowerUp.h"
#include "game/shell/GameApplication.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/State.h"
#include "engine/script/gadgets/ValueGadgets.h"

#include <cstddef>
#include <cstdio>

E_TYPE_IMPL(ePowerUpManager, Gadget, 0x2F551, TYPE_CLASS, ePowerUpManager::handler, nullptr, 0)

bool (*ePowerUpManager::_AcceptPushable)(ePushPhysics* physics, ePushableObject* object) = nullptr;

namespace
{
// The casts check nothing, so self has to be a manager.
ePowerUpManager* asManager(eObject* self)
{
    return static_cast<ePowerUpManager*>(static_cast<Gadget*>(self));
}

// The value of a message: a script's message carries it in a box.
eRefCounter* carried(eMsg* msg)
{
    // Gives null for a message that is no eRefMsg, so a caller either tests the result, as
    // setDieType does, or relies on the type declared for its listener, as
    // onDecreaseEnergyPosition does.
    return msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
}

// A float message's value truncated toward zero (saturating); 0 without one.
int carriedCount(eMsg* msg)
{
    float x = 0.0f;
    eGetMessageNumber(msg, x);
    return eFloatToInt(x);
}

// Keeps the fraction, which counts for frame times: 2.5 stays 2.5, where carriedCount would give
// 2.
float carriedFloat(eMsg* msg)
{
    float x = 0.0f;
    eGetMessageNumber(msg, x);
    return x;
}

// The listeners' messages carry a box of the declared type (checked before
// the call).
int carriedInt(eMsg* msg)
{
    int v = 0;
    eGetMessageInt(msg, v);
    return v;
}

// Stores the number as it comes, without a range check, so this path can also set DEATH_BEAR and
// DEATH_SNOWBOARD, which have no entry in kDeathNames.
int onDeathType(eObject* self, eMsg* msg)
{
    asManager(self)->deathType = carriedInt(msg);
    return 1;
}

// Has to arrive before the decrease_energy it belongs to, because it sets the attacker that the
// block test reads. A sender that is no Actor is stored as null, and the hit that follows cannot
// be blocked.
int onDecreaseEnergyPosition(eObject* self, eMsg* msg)
{
    const ePoint3 p = *static_cast<eFloatTriple*>(carried(msg));
    eObject* sender = msg->sender;
    Actor* from = sender && sender->instanceOf(&Actor::_TypeInfo) ? static_cast<Actor*>(sender) : nullptr;
    asManager(self)->positionedAttack(p, from);
    return 1;
}

int onDecreaseEnergy(eObject* self, eMsg* msg)
{
    asManager(self)->checkDirectionAndDecreaseEnergy(carriedInt(msg));
    return 1;
}

int onTakeEnergy(eObject* self, eMsg* msg)
{
    asManager(self)->decreaseEnergy(carriedCount(msg), true);
    return 1;
}

int onGiveEnergy(eObject* self, eMsg* msg)
{
    asManager(self)->increaseEnergy(carriedCount(msg));
    return 1;
}

int onTransferMedals(eObject*, eMsg*)
{
    return 1;
}

// Null when no application is current or it is of another kind; reincarnate then skips the restart
// and the turn.
eGameApplication* gameApplication()
{
    return dynamic_cast<eGameApplication*>(eApplication::_Current);
}

// The nearest actor above a node in the scene graph.
Actor* parentActor(Actor* a)
{
    for (eNode* n = a->getParent(); n; n = n->getParent())
        if (n->instanceOf(&Actor::_TypeInfo))
            return static_cast<Actor*>(n);
    return nullptr;
}

// One row serves twice: the enum branch of the handler announces its name, and getStatus calls its
// answer, so a new question needs just one more row. The lambdas capture nothing, which is what
// lets them convert to plain function pointers.
struct StatusFlag
{
    const char* name;
    bool (*answer)(ePowerUpManager* m);
};

// The names must differ, as getStatus stops at the first match. The death rows all compare the one
// deathType with different values, so at most one of them is true at a time.
const StatusFlag kStatuses[] = {
    {"isFrontAttack", [](ePowerUpManager* m) { return m->attackDirection == ePowerUpManager::ATTACK_FRONT; }},
    {"isBackAttack", [](ePowerUpManager* m) { return m->attackDirection == ePowerUpManager::ATTACK_BACK; }},
    {"canThrowGlove", [](ePowerUpManager*) { return false; }},
    {"canThrowBoomerang", [](ePowerUpManager*) { return false; }},
    {"isEnemyDeath", [](ePowerUpManager* m) { return m->deathType == ePowerUpManager::DEATH_ENEMY; }},
    {"isNormalDeath", [](ePowerUpManager* m) { return m->deathType == ePowerUpManager::DEATH_NORMAL; }},
    {"isHurtGround", [](ePowerUpManager* m) { return m->deathType == ePowerUpManager::DEATH_HURTGROUND; }},
    {"isLava", [](ePowerUpManager* m) { return m->deathType == ePowerUpManager::DEATH_LAVA; }},
    {"isUnderKillWater", [](ePowerUpManager* m) { return m->deathType == ePowerUpManager::DEATH_WATER; }},
    {"isPrecipice", [](ePowerUpManager* m) { return m->deathType == ePowerUpManager::DEATH_PRECIPICE; }},
    {"isBearDeath", [](ePowerUpManager* m) { return m->deathType == ePowerUpManager::DEATH_BEAR; }},
    {"isSnowboardDeath", [](ePowerUpManager* m) { return m->deathType == ePowerUpManager::DEATH_SNOWBOARD; }},
    {"isImmortal", [](ePowerUpManager* m) { return m->isImmortal(); }},
    {"wasReincarnate", [](ePowerUpManager* m) { return m->wasReincarnate; }},
    {"canPush", [](ePowerUpManager* m) { return m->canPush(); }},
};

struct DeathName
{
    const char* name;
    int type;
};

// The script constants name the hurt ground "DEATH_HURTGROUND"; the message
// knows it only as "DEATH_HURT_GROUND", so the constant's own name reads as
// a normal death.
const DeathName kDeathNames[] = {{"DEATH_NORMAL", ePowerUpManager::DEATH_NORMAL},
                                 {"DEATH_HURT_GROUND", ePowerUpManager::DEATH_HURTGROUND},
                                 {"DEATH_LAVA", ePowerUpManager::DEATH_LAVA},
                                 {"DEATH_WATER", ePowerUpManager::DEATH_WATER},
                                 {"DEATH_PRECIPICE", ePowerUpManager::DEATH_PRECIPICE},
                                 {"DEATH_ENEMY", ePowerUpManager::DEATH_ENEMY}};
} // namespace

ePowerUpManager::ePowerUpManager()
    : initialEnergyCount(100.0f), energyDecreaseDisabled(false), sendHurtButDoNotDecreaseEnergy(false),
      immortal(false), immortalTime(0.0f), immortalElapsed(0.0f), isStaticEnergy(false), deathType(DEATH_NORMAL),
      attackDirection(ATTACK_FRONT), attackPosition(0.0f), throwDisabledTime(0.0f), invisibleForEnemy(false),
      wasReincarnate(false), periodShow(1.5f), periodHide(0.5f), blinkStamp(0.0f), blinkHidden(false),
      unlimitedBoomerangs(false), enemyHurtDisabled(false), pushPhysics(nullptr), energyIndex(24), isBlock(false)
{
}

ePowerUpManager::~ePowerUpManager() = default;

// The enum message is answered before the test for a null self: that branch describes the class by
// offsets and function pointers and needs no object.
int ePowerUpManager::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            // The defaults given here repeat those of the constructor, so a change to one has to
            // be made in the other.
            e->enumAutoFProp3("initialEnergyCount", int(offsetof(ePowerUpManager, initialEnergyCount)), 100.0f);
            e->enumAutoBProp3("isStaticEnergy", int(offsetof(ePowerUpManager, isStaticEnergy)), false);
            e->enumAutoIProp3("energyIndex", int(offsetof(ePowerUpManager, energyIndex)), 24);
            e->enumAutoBProp3("isBlock", int(offsetof(ePowerUpManager, isBlock)), false);
            e->enumAutoBProp3("enemyHurtDisabled", int(offsetof(ePowerUpManager, enemyHurtDisabled)), false);
            e->enumAutoBProp3("sendHurtButDoNotDecreaseEnergy",
                              int(offsetof(ePowerUpManager, sendHurtButDoNotDecreaseEnergy)), false);
            // Read from the state once, at begin.
            e->enumAutoFProp3("periodShow", Property::OFFSET_QUERIED, 0.0f);
            e->enumAutoFProp3("periodHide", Property::OFFSET_QUERIED, 0.0f);
            for (const StatusFlag& s : kStatuses)
                e->enumStatus(s.name, nullptr);
            e->enumFConst("DEATH_NORMAL", float(DEATH_NORMAL));
            e->enumFConst("DEATH_HURTGROUND", float(DEATH_HURTGROUND));
            e->enumFConst("DEATH_LAVA", float(DEATH_LAVA));
            e->enumFConst("DEATH_WATER", float(DEATH_WATER));
            e->enumFConst("DEATH_PRECIPICE", float(DEATH_PRECIPICE));
            e->enumFConst("DEATH_ENEMY", float(DEATH_ENEMY));
            for (const char* event : {"takeObject", "die", "hurt", "isHitInBlock"})
                e->enumEvent(event, nullptr);
            e->enumMsg("setDieType", &eString2::_TypeInfo);
            for (const char* m : {"takeEnergy", "takeEnergyNoHit", "giveEnergy"})
                e->enumMsg(m, &eFloat::_TypeInfo);
            e->enumMsg("reincarnateMe", nullptr);
            e->enumMsg("setImmortal", &eFloat::_TypeInfo);
            e->enumMsg("disableThrowForTime", &eFloat::_TypeInfo);
            e->enumMsg("transferMedals", &eFloat::_TypeInfo);
            for (const char* m : {"enableUnlimitedBommerangs", "disableEnergyDecrease", "enableEnergyDecrease",
                                  "starNotificationSuccess", "beginInvisibleForEnemyMode", "endInvisibleForEnemyMode",
                                  "decreaseGloveNum", "collectBlinkNodes", "kill"})
                e->enumMsg(m, nullptr);
            // Installed on the hero's actor when its state begins.
            e->enumListener3("death_type", &onDeathType, &eInt::_TypeInfo);
            // The type declared here is what makes the unchecked cast in onDecreaseEnergyPosition
            // valid; change the two together.
            e->enumListener3("decrease_energy_position", &onDecreaseEnergyPosition, &eFloatTriple::_TypeInfo);
            e->enumListener3("decrease_energy", &onDecreaseEnergy, &eInt::_TypeInfo);
            e->enumListener3("takeEnergy", &onTakeEnergy, &eFloat::_TypeInfo);
            e->enumListener3("giveEnergy", &onGiveEnergy, &eFloat::_TypeInfo);
            e->enumListener3("transferMedals", &onTransferMedals, &eFloat::_TypeInfo);
        }
        return Gadget::handler(self, msg);
    }
    if (!self)
        return Gadget::handler(self, msg);
    // From here on self is set. A name matched below ends in the return of 1, even when it changes
    // nothing, and a name not matched goes on to Gadget::handler.
    ePowerUpManager* m = asManager(self);
    if (msg->equals("setDieType"))
    {
        eRefCounter* v = carried(msg);
        const eString name = v && v->instanceOf(&eString2::_TypeInfo) ? eString(*static_cast<eString2*>(v)) : eString();
        m->deathType = parseDeathType(name);
        return 1;
    }
    if (msg->equals("takeEnergy"))
        m->decreaseEnergy(carriedCount(msg), true);
    else if (msg->equals("takeEnergyNoHit"))
        m->decreaseEnergy(carriedCount(msg), false);
    else if (msg->equals("giveEnergy"))
        m->increaseEnergy(carriedCount(msg));
    else if (msg->equals("reincarnateMe"))
        m->reincarnate();
    else if (msg->equals("setImmortal"))
        m->setImmortal(carriedFloat(msg));
    else if (msg->equals("disableThrowForTime"))
        m->throwDisabledTime = carriedFloat(msg);
    else if (msg->equals("transferMedals") || msg->equals("decreaseGloveNum"))
    {
        // Nothing to hand over or count without medals and gloves.
    }
    else if (msg->equals("enableUnlimitedBommerangs"))
        m->unlimitedBoomerangs = true;
    else if (msg->equals("disableEnergyDecrease"))
        m->energyDecreaseDisabled = true;
    else if (msg->equals("enableEnergyDecrease"))
        m->energyDecreaseDisabled = false;
    else if (msg->equals("beginInvisibleForEnemyMode"))
        m->invisibleForEnemy = true;
    else if (msg->equals("endInvisibleForEnemyMode"))
        m->invisibleForEnemy = false;
    else if (msg->equals("collectBlinkNodes"))
        m->findBlinkNodes();
    else if (msg->equals("kill"))
    {
        // The debug toggle is the one thing tested: a running setImmortal period or an earlier
        // disableEnergyDecrease does not stop this message, and a direct call of kill skips the
        // test as well.
        if (!eisKeyToggled(KEY_IMMORTAL))
            m->kill();
    }
    else
        return Gadget::handler(self, msg);
    return 1;
}

// The whole name has to match. "DEATH_WATER" gives 4, while "DEATH_BEAR" is not in the table and
// gives 1, the normal death.
int ePowerUpManager::parseDeathType(const eString& name)
{
    for (const DeathName& d : kDeathNames)
        if (name == d.name)
            return d.type;
    return DEATH_NORMAL;
}

// Without a state the blink periods are 1.5 and 0.5 frames. Because pushPhysics is cleared, the
// push physics has to announce itself after this call, or canPush stays false. The death type, the
// attack fields and the pushables are not touched here; restart resets those.
void ePowerUpManager::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    periodShow = s ? s->getFloatProp(this, "periodShow", 1.5f) : 1.5f;
    periodHide = s ? s->getFloatProp(this, "periodHide", 0.5f) : 0.5f;
    immortal = false;
    immortalElapsed = 0.0f;
    throwDisabledTime = 0.0f;
    invisibleForEnemy = false;
    wasReincarnate = false;
    blinkHidden = false;
    blinkStamp = 0.0f;
    energyDecreaseDisabled = false;
    pushPhysics = nullptr;
}

// Lets go of the counted reference, so that an ended manager does not keep its attacker alive.
void ePowerUpManager::end(Actor* a, State* s)
{
    attacker = nullptr;
    Gadget::end(a, s);
}

// Empties the pushables, so objects still in reach have to register again, but keeps pushPhysics.
// It also leaves wasReincarnate alone: reincarnate sets that flag and then asks for a restart, and
// the script can still read it afterwards, until begin clears it.
void ePowerUpManager::restart()
{
    pushables.empty();
    unlimitedBoomerangs = false;
    throwDisabledTime = 0.0f;
    immortal = false;
    immortalTime = 0.0f;
    immortalElapsed = 0.0f;
    invisibleForEnemy = false;
    blinkHidden = false;
    blinkStamp = 0.0f;
    energyDecreaseDisabled = false;
    attackPosition = ePoint3(0.0f);
    attacker = nullptr;
    deathType = DEATH_NORMAL;
    blink(true);
}

int ePowerUpManager::getStatus(const eString& name, eObject* argument)
{
    for (const StatusFlag& s : kStatuses)
        if (name == s.name)
            return s.answer(this) ? 1 : 0;
    return Gadget::getStatus(name, argument);
}

void ePowerUpManager::update(eAnimate* clock)
{
    eScene* scene = eScene::current();
    // The scene's clock goes before the one passed in; with neither, time stands still for this
    // call.
    const float dt = scene ? scene->getAnimate()->getDelta() : clock ? clock->getDelta() : 0.0f;
    // The test comes before dt is added, so the period ends in the update after the one that fills
    // it. With setImmortal(3) and a dt of 1, three updates bring the elapsed time to 3 and the
    // fourth ends the immortality. A time of 0 or less ends at the next update.
    if (immortalElapsed >= immortalTime)
    {
        if (blinkHidden)
        {
            blink(true);
            blinkHidden = false;
        }
        blinkStamp = 0.0f;
        immortal = false;
    }
    if (immortal)
    {
        // blinkStamp is the elapsed time of the last switch. With periods of 1.5 shown and 0.5
        // hidden and a dt of 1, the hero is marked hidden at 2, shown at 3 and hidden again at 5.
        // Moving the stamp at each switch keeps the second test from undoing the first in the same
        // update, as long as periodShow is above 0.
        if (immortalElapsed - blinkStamp >= periodHide && blinkHidden)
        {
            blink(true);
            blinkStamp = immortalElapsed;
            blinkHidden = false;
        }
        if (immortalElapsed - blinkStamp >= periodShow && !blinkHidden)
        {
            blink(false);
            blinkStamp = immortalElapsed;
            blinkHidden = true;
        }
    }
    immortalElapsed += dt;
    // Runs on below zero, so the end of the lock-out is a value of 0 or less, not exactly 0.
    throwDisabledTime -= dt;

    // The text belongs to every third page of the toggle: it shows at counts 2, 5, 8 and so on,
    // and needs a debug mode to be on.
    if (theTrash.modes != 0 && (egetKeyToggleCount(KEY_DEBUG_TEXT) + 1) % 3 == 0)
    {
        char text[96];
        std::snprintf(text, sizeof text, "enErgy : %5d", getEnergy());
        gleText(10.0f, 580.0f, text);
        if (immortal)
        {
            std::snprintf(text, sizeof text, "immortal : %5.2f / %5.2fd", double(immortalElapsed), double(immortalTime));
            gleText(10.0f, 565.0f, text);
        }
    }
}

// Gives -1 for an unknown call or a wrong object, and 1 once the eat was passed on, whatever
// eatPowerUp answered. The type test has to come before the cast, which checks nothing itself. As
// eatPowerUp is virtual, a derived manager's version also runs for replayed eats.
int ePowerUpManager::dispatch(int call, eObject* parameter)
{
    if (call != 1)
        return -1;
    // Replayed calls come from another machine or a demo file.
    if (!parameter || !parameter->instanceOf(&ePowerUp::_TypeInfo))
    {
        warn("replicated eat of something that is no ePowerUp (%s)",
             parameter ? parameter->getType()->getName() : "null");
        return -1;
    }
    eatPowerUp(static_cast<ePowerUp*>(parameter));
    return 1;
}

// The target is written before true is returned, so the item already knows its collector when it
// raises "eaten".
bool ePowerUpManager::eatPowerUp(ePowerUp* item)
{
    if (!item)
        return false;
    item->targetActor = actor;
    return true;
}

// A bare type number is refused. A literal 0 as argument picks this overload, not the one for a
// null item.
bool ePowerUpManager::eatPowerUp(int)
{
    return false;
}

// A hit that was not blocked ends here. An override can tell the sources apart by the flag:
// takeEnergyNoHit passes false, the other callers in this class pass true.
void ePowerUpManager::decreaseEnergy(int, bool) {}

void ePowerUpManager::notifyGuestAboutEnergyChange() {}

void ePowerUpManager::setEnergyAndUpdateUI(int) {}

int ePowerUpManager::parseExtraType(eString)
{
    return -1;
}

// The energy call comes first, so an override has dealt with the 0 before the actor's script hears
// "die". A network client makes that call too but raises no event.
void ePowerUpManager::kill()
{
    setEnergyAndUpdateUI(0);
    if (!theMPGame.isMPClient() && actor)
        sendv(actor, "die");
}

// Since getEnergy is fixed at 1 and setEnergy stores nothing, setEnergyAndUpdateUI gets 1 whatever
// n is.
void ePowerUpManager::increaseEnergy(int n)
{
    setEnergy(getEnergy() + n);
    if (float(getEnergy()) > initialEnergyCount)
        setEnergy(eFloatToInt(initialEnergyCount));
    setEnergyAndUpdateUI(getEnergy());
}

// A call during a running period replaces it instead of adding to it: the elapsed time starts
// again from 0.
void ePowerUpManager::setImmortal(float t)
{
    immortalTime = t;
    immortal = true;
    immortalElapsed = 0.0f;
    blinkStamp = 0.0f;
}

// Three independent sources: the debug toggle, a running period and disableEnergyDecrease. The end
// of a period therefore need not make the hero mortal.
bool ePowerUpManager::isImmortal() const
{
    return eisKeyToggled(KEY_IMMORTAL) || immortal || energyDecreaseDisabled;
}

void ePowerUpManager::registerPushable(ePushableObject* object)
{
    if (pushables.find(object) < 0)
        pushables.add(object);
}

// Order is not kept: removing A from A, B, C leaves C, B. For the last object the copy goes onto
// itself before the pop, and an object that is not in the list changes nothing. An object must do
// this before it is destroyed, as canPush hands the bare pointers to the hook.
void ePowerUpManager::unregisterPushable(ePushableObject* object)
{
    const int i = pushables.find(object);
    if (i < 0)
        return;
    const int last = pushables.length() - 1;
    pushables[i] = pushables[last];
    pushables.pop();
}

bool ePowerUpManager::canPush()
{
    if (!pushPhysics || !_AcceptPushable)
        return false;
    for (ePushableObject* p : pushables)
        if (_AcceptPushable(pushPhysics, p))
            return true;
    return false;
}

// For an unrotated hero a hit from 2 units along +y gives a product of -2 and ATTACK_FRONT; from
// the opposite side it gives 2 and ATTACK_BACK. Exactly 0 falls to ATTACK_BACK. Without an actor
// the direction keeps its last value, while position and attacker are still stored.
void ePowerUpManager::positionedAttack(const ePoint3& p, Actor* sender)
{
    if (actor)
    {
        ePoint3 front;
        actor->getRot().xform(front, ePoint3(0.0f, -1.0f, 0.0f));
        attackDirection = front % (p - actor->getPos()) < 0.0f ? ATTACK_FRONT : ATTACK_BACK;
    }
    attackPosition = p;
    attacker = sender;
}

// The attacker stays remembered after the hit, so a later decrease_energy without a new position
// is judged against the same one, until restart or end. With no attacker known, blocking does not
// help and the hit goes through.
void ePowerUpManager::checkDirectionAndDecreaseEnergy(int n)
{
    if (!isBlock || !attacker || !actor)
    {
        decreaseEnergy(n, true);
        return;
    }
    // The attack counts as coming from the whole enemy, up to its factory.
    Actor* a = attacker.get();
    // The climb stops below the first EnemyFactory or at the topmost actor, so a weapon held by an
    // enemy is judged by where the enemy stands.
    for (Actor* up = parentActor(a); up && !up->isKindOf("EnemyFactory"); up = parentActor(a))
        a = up;
    // Local positions are compared, which presumes that the hero and the actor found above share a
    // parent space. Just x and y go into the direction, so a difference in height has no
    // influence.
    const ePoint3 v = actor->getLocalPos() - a->getLocalPos();
    const float dir[2] = {v.x, v.y};
    ePoint3 toAttacker, front;
    buildYawQuatFromDir2D(dir).xform(toAttacker, ePoint3(0.0f, -1.0f, 0.0f));
    actor->getLocalRot().xform(front, ePoint3(0.0f, -1.0f, 0.0f));
    // For unit vectors, -0.05 is the cosine of about 93 degrees. A product of 0, straight from the
    // side, is therefore still blocked, and the small margin keeps rounding from letting such a
    // hit through.
    if (toAttacker % front < -0.05f)
        decreaseEnergy(n, true);
    else
        sendv(actor, "isHitInBlock");
}

// Without a checkpoint the restart is still requested and the hero keeps his rotation. The energy
// call is made in every case, even when there is no game application.
void ePowerUpManager::reincarnate()
{
    wasReincarnate = true;
    if (eGameApplication* game = gameApplication())
    {
        game->requestRestart();
        if (game->checkpoint && actor)
            actor->setRot(game->checkpoint->getRot());
    }
    setEnergyAndUpdateUI(eFloatToInt(initialEnergyCount));
}
