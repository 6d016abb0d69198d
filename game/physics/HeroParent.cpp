/*
 * Lets one actor carry another, usually the hero, by driving the eParentListener gadget of the
 * carried actor. begin finds the link node, the child, its listener and the parent's Anim;
 * postBegin later builds a table from the parent's animation tracks to the child's tracks of the
 * same name, which enter uses to play matching animations. Script messages arrive in handler,
 * where linkToMe and detachFromMe start and end the ride and others are passed to the child or its
 * listener. commit notes whether the ride was on, and restart uses that note to have update start
 * it again.
 */
#include "game/physics/HeroParent.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/String2.h"
#include "game/physics/ParentListener.h"
#include "game/powerup/PowerUpManager.h"
#include "game/shell/GameApplication.h"
#include "game/shell/Gamelet.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/NodeRefLinker.h"
#include "engine/script/classes/State.h"
#include "engine/script/gadgets/ValueGadgets.h"
#include "engine/script/models/Anim.h"
#include "engine/script/models/ModelCache.h"

#include <cstddef>
#include <string>

E_TYPE_IMPL(eHeroParent, Gadget, 0x2cde, TYPE_CLASS, eHeroParent::handler, nullptr, 0)

eArray<eHeroParent*> eHeroParent::_Parents;

namespace
{
struct DeathName
{
    const char* name;
    int type;
};
// Script names for setDieType and the numbers sent to the child as death_type. The numbers are not
// consecutive, so they can't be taken from the position in the table.
const DeathName kDeathNames[] = {{"DEATH_NORMAL", 1}, {"DEATH_HURT_GROUND", 2}, {"DEATH_LAVA", 3},
                                 {"DEATH_WATER", 4},  {"DEATH_PRECIPICE", 5},   {"DEATH_SNOWBOARD", 7}};

// Null when there is no application or the running one is not an eGameApplication, so callers must
// test the result.
Actor* currentHero()
{
    eGameApplication* game = dynamic_cast<eGameApplication*>(eApplication::_Current);
    return game ? game->getHero() : nullptr;
}

// Returns the object a message carries, or null if the message is not an eRefMsg or derived from
// it.
eRefCounter* carried(eMsg* msg)
{
    return msg->getType() == &eRefMsg::_TypeInfo || msg->instanceOf(&eRefMsg::_TypeInfo)
               ? static_cast<eRefMsg*>(msg)->getParam()
               : nullptr;
}

// A string may come directly in an eStringMsg or as an eString2 object inside an eRefMsg; both are
// accepted. On false, out is left as it was.
bool carriedString(eMsg* msg, eString& out)
{
    if (msg->instanceOf(&eStringMsg::_TypeInfo))
    {
        out = static_cast<eStringMsg*>(msg)->value;
        return true;
    }
    eRefCounter* v = carried(msg);
    if (v && v->instanceOf(&eString2::_TypeInfo))
    {
        out = eString(*static_cast<eString2*>(v));
        return true;
    }
    return false;
}

// Marks the track every state of the parent would play.
class MarkRequiredTracks : public StateAction
{
public:
    // Keeps a reference to the caller's array, which must outlive this object and already have one
    // entry for each track.
    MarkRequiredTracks(Anim* a, Actor* p, eArray<unsigned char>& r) : anim(a), parent(p), required(r) {}
    void action(State* s) override
    {
        bool loop = false;
        eString name;
        const int t = anim->findTrackIDOrTranlationIDByState(loop, name, s, parent, false);
        // States without a usable track give an index outside the array and mark nothing.
        if (t >= 0 && t < required.count)
            required[t] = 1;
    }
    Anim* anim;
    Actor* parent;
    eArray<unsigned char>& required;
};

char loopLetter(int loop)
{
    return loop == 0 ? 'S' : (loop == 1 ? 'R' : (loop == 2 ? 'Q' : '?'));
}

// The chain of nodes from the root down to n.
eArray<eNode*> chainTo(eNode* n)
{
    // The walk goes upward and is then reversed, so index 0 is the root and the last entry is n
    // itself. A null node gives an empty chain.
    eArray<eNode*> up;
    for (; n; n = n->getParent())
        up.add(n);
    eArray<eNode*> down;
    for (int i = up.count - 1; i >= 0; --i)
        down.add(up[i]);
    return down;
}
} // namespace

// The game application hands a hero's declared child to its carrier.
void installHeroParent()
{
    // Returns false when the hero is null or has no eHeroParent gadget, which tells the caller
    // that nobody took the child.
    eGameApplication::_Hooks.setHeroParentChild = [](Actor* hero, Actor* c) {
        Gadget* g = hero ? hero->findGadget(&eHeroParent::_TypeInfo) : nullptr;
        if (!g)
            return false;
        static_cast<eHeroParent*>(g)->setChild(c);
        return true;
    };
    eDod2Gamelet::_Hooks.parentsPostBegin = &eHeroParent::postBegin;
}

eHeroParent::eHeroParent()
    : listener(nullptr), state(nullptr), anim(nullptr), checkRanges(true), childName("hero"), linkBone("+zun"), checkPowerUps(true),
      playAnims(true), useAnim0(false), deathType(1), wasLinked(false), reattachPending(false),
      skipSRPSetupWhenReataching(false), naviPointPos(0.0f), hasNaviPoint(false), isHeroInvisibleForEnemies(false),
      enableNoCollide(false), expect(-1), warnIfNoAnims(true), lnkInterpEnabled(false), autoLink(false),
      committing(false)
{
}

eHeroParent::~eHeroParent()
{
    // end does the same clean-up; it is repeated here for an object destroyed without end, since
    // _Parents holds plain pointers that postBegin would follow. Running backwards keeps the
    // indices valid while entries are cut.
    for (int i = _Parents.count - 1; i >= 0; --i)
        if (_Parents[i] == this)
            _Parents.cutByIndex(i);
    if (committing && eApplication::_Current)
        eApplication::_Current->removeCommitable(this);
}

int eHeroParent::deathTypeOf(const eString& name)
{
    for (const DeathName& d : kDeathNames)
        if (name == d.name)
            return d.type;
    // -1 marks an unknown name; the handler then falls back to type 1.
    return -1;
}

// Handles the script messages. The named commands return 1 even when there is no listener or child
// to act on, while waitForOOn and setModel return -1. Unknown messages go to the base class, and
// so does forward after its own work.
int eHeroParent::handler(eObject* self, eMsg* msg)
{
    // Enumeration is dealt with before self is tested and uses nothing from the object, so it also
    // works with a null self.
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoSProp3("linkBone", E_OFFSETOF(eHeroParent, linkBone), "+zun");
            e->enumAutoSProp3("childName", E_OFFSETOF(eHeroParent, childName), "hero");
            e->enumAutoBProp3("checkPowerUps", E_OFFSETOF(eHeroParent, checkPowerUps), true);
            e->enumAutoBProp3("playAnims", E_OFFSETOF(eHeroParent, playAnims), true);
            e->enumAutoBProp3("checkRanges", E_OFFSETOF(eHeroParent, checkRanges), true);
            e->enumAutoBProp3("warnIfNoAnims", E_OFFSETOF(eHeroParent, warnIfNoAnims), true);
            e->enumAutoBProp3("lnkInterpEnabled", E_OFFSETOF(eHeroParent, lnkInterpEnabled), false);
            e->enumAutoBProp3("isHeroInvisibleForEnemies", E_OFFSETOF(eHeroParent, isHeroInvisibleForEnemies), false);
            e->enumAutoBProp3("enableNoCollide", E_OFFSETOF(eHeroParent, enableNoCollide), false);
            e->enumAutoBProp3("useAnim0", E_OFFSETOF(eHeroParent, useAnim0), false);
            for (const char* m : {"linkToMe", "detachFromMe", "forceJump"})
                e->enumMsg(m, nullptr);
            e->enumMsg("decreaseEnergy", &eFloat::_TypeInfo);
            for (const char* m : {"kill", "throwBoomerang", "acquireTarget", "unacquireTarget", "enableOutNavi",
                                  "enableInNavi", "disableNavi"})
                e->enumMsg(m, nullptr);
            e->enumMsg("setDieType", &eString2::_TypeInfo);
            e->enumMsg("reactivateZone", nullptr);
            e->enumStatus("pressOToUse", nullptr);
            enumMethod<&eHeroParent::findDismountPt>(e, "findDismountPt", &_TypeInfo);
            enumMethod<&eHeroParent::findOtherDismountPt>(e, "findOtherDismountPt", &_TypeInfo);
            enumMethod<&eHeroParent::enterPreMounting>(e, "enterPreMounting", &_TypeInfo);
            enumMethod<&eHeroParent::enterPreMountingRight>(e, "enterPreMountingRight", &_TypeInfo);
            e->enumMsg("setHeroImmortal", &eFloat::_TypeInfo);
            e->enumAutoIProp3("expect", E_OFFSETOF(eHeroParent, expect), -1);
            e->enumMsg("forward", &eString2::_TypeInfo);
            e->enumAutoBProp3("autoLink", E_OFFSETOF(eHeroParent, autoLink), false);
            e->enumMsg("forceReattach", nullptr);
            e->enumAutoBProp3("skipSRPSetupWhenReataching", E_OFFSETOF(eHeroParent, skipSRPSetupWhenReataching),
                              false);
            enumMethod<&eHeroParent::isActive>(e, "isActive", &_TypeInfo);
        }
        return Gadget::handler(self, msg);
    }
    if (!self)
        return Gadget::handler(self, msg);
    eHeroParent* p = static_cast<eHeroParent*>(static_cast<Gadget*>(self));
    // Either pointer may be null, for instance before begin or after end, so each branch tests the
    // one it uses.
    eParentListener* l = p->listener;
    Actor* c = p->child.get();
    if (msg->equals("linkToMe"))
    {
        p->sendLinkMsgs();
        return 1;
    }
    if (msg->equals("detachFromMe"))
    {
        p->detachListener();
        return 1;
    }
    if (msg->equals("forceJump"))
    {
        if (l)
            l->event("forcedJump");
        return 1;
    }
    if (msg->equals("decreaseEnergy"))
    {
        float v = 0.0f;
        eGetMessageNumber(msg, v);
        if (c)
        {
            // The death type goes first, so that the child already knows it if the loss of energy
            // that follows proves fatal. The fraction of the amount is dropped: 2.9 is sent as 2.
            p->sendi(c, "death_type", p->deathType);
            p->sendi(c, "decrease_energy", int(v));
        }
        return 1;
    }
    if (msg->equals("kill"))
    {
        // The listener belongs to the child and can be linked to another carrier; a kill counts
        // only from the one it is linked to now.
        if (l && l->parent.get() == p->actor)
        {
            if (c)
                p->sendi(c, "death_type", p->deathType);
            l->event("getKilled");
        }
        return 1;
    }
    for (const char* name : {"throwBoomerang", "acquireTarget", "unacquireTarget"})
        if (msg->equals(name))
        {
            if (l)
                l->event(name);
            return 1;
        }
    // The two messages differ in the target: enableInNavi leads to the link node where it is now,
    // enableOutNavi to the point stored in begin. Without that target nothing is enabled, though
    // the message still counts as handled.
    if (msg->equals("enableOutNavi") || msg->equals("enableInNavi"))
    {
        const bool in = msg->equals("enableInNavi");
        if (l && (in ? bool(p->linkNode) : p->hasNaviPoint))
        {
            // The target and the flags must be in place before the event, which makes the listener
            // act on them. The actor is handed over only with enableNoCollide, and otherwise
            // cleared so that none remains from an earlier call.
            l->naviPos = in ? p->linkNode->worldSRP.position : p->naviPointPos;
            l->naviEnabled = true;
            l->naviActor = p->enableNoCollide ? p->actor : nullptr;
            l->event("jumpToParentNavi");
        }
        return 1;
    }
    if (msg->equals("disableNavi"))
    {
        if (l)
        {
            l->naviEnabled = false;
            l->naviActor = nullptr;
        }
        return 1;
    }
    if (msg->equals("setDieType"))
    {
        eString name;
        carriedString(msg, name);
        // An unknown or missing name gives a warning and resets the type to 1, rather than keeping
        // the previous one.
        const int t = deathTypeOf(name);
        if (t < 0)
            p->warn("unknown death type");
        p->deathType = t < 0 ? 1 : t;
        return 1;
    }
    if (msg->equals("reactivateZone"))
    {
        p->reactivateZone();
        return 1;
    }
    if (msg->equals("setHeroImmortal"))
    {
        float v = 0.0f;
        eGetMessageNumber(msg, v);
        // Works through the child's power-up manager, so it has no effect while there is no
        // listener or the listener has no manager.
        if (l && l->powerUpManager)
            l->powerUpManager->setImmortal(v);
        return 1;
    }
    if (msg->equals("forward"))
    {
        eString name;
        // Sends the child a message whose name is the carried string; an empty name sends nothing.
        if (c && carriedString(msg, name) && !name.isEmpty())
            p->sendv(c, name.c_str());
        return Gadget::handler(self, msg);
    }
    if (msg->equals("forceReattach"))
    {
        p->forceReattach();
        return 1;
    }
    if (msg->equals("waitForOOn"))
    {
        // Remembers the zone that sent the message, so that reactivateZone can notify it later.
        // The class is looked up by name, and senders of other types are ignored.
        eObject* s = msg->sender;
        const eTypeInfo* zone = eTypeInfo::getTypeInfoByName("eZone");
        if (s && zone && s->instanceOf(zone))
            p->waitingZone = static_cast<eNode*>(s);
        return -1;
    }
    if (msg->equals("setModel"))
    {
        float n = 0.0f;
        // The model number is applied to the child, not to the parent that received the message.
        if (c && c->modelCache && eGetMessageNumber(msg, n))
            c->modelCache->setModel(int(n));
        return -1;
    }
    return Gadget::handler(self, msg);
}

// Resolves what the other methods rely on: link node, child, Anim, listener and navigation point.
// The child must be known before the listener can be found in it, and the track table is left to
// postBegin.
void eHeroParent::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    // An empty bone name links the child to the actor itself.
    if (linkBone.isEmpty())
        linkNode = a;
    else
    {
        eNode* n = a ? a->findNode(linkBone) : nullptr;
        if (!n || !n->instanceOf(&eTransform::_TypeInfo))
            error("no bone named '%s' found.", linkBone.c_str());
        linkNode = static_cast<eTransform*>(n);
    }
    // A child already given through setChild is kept. Otherwise the name "hero" means the
    // application's current hero, and any other name is searched for in the scene.
    if (!child)
    {
        if (childName == "hero")
            child = currentHero();
        else
        {
            eScene* scene = eScene::current();
            // A node that is not an Actor counts as not found. In the linker's own mode a missing
            // child is accepted without an error.
            eNode* n = scene ? findNode(scene, childName) : nullptr;
            if (n && n->instanceOf(&Actor::_TypeInfo))
                child = static_cast<Actor*>(n);
            else if (!NodeRefLinker::_LinkMode)
                error("no node named '%s' found in scene.", childName.c_str());
        }
    }
    anim = static_cast<Anim*>(findGadget(s, &Anim::_TypeInfo));
    if (!anim)
        error("no Anim in parent.");
    listener = nullptr;
    if (child)
    {
        Gadget* g = child->findGadget(&eParentListener::_TypeInfo);
        if (!g)
            error("no parentListener in child: '%s'.", childName.c_str());
        listener = static_cast<eParentListener*>(g);
        // This only queues the parent; the child's tracks are not read yet.
        putParentInListenerForTranslationTableBuilding(s);
    }
    wasLinked = false;
    // The committing flag keeps the gadget from being registered twice if begin runs again, and
    // tells end and the destructor whether there is something to remove.
    if (eApplication::_Current && !committing)
    {
        eApplication::_Current->addCommitable(this);
        committing = true;
    }
    hasNaviPoint = false;
    // The position is read once, so it does not follow a carrier that moves later. With no
    // eNaviPoint below the actor, hasNaviPoint stays false, enableOutNavi does nothing and linking
    // switches the listener's navigation off.
    if (const eTypeInfo* navi = eTypeInfo::getTypeInfoByName("eNaviPoint"))
        if (eNode* n = a ? findNode(a, navi) : nullptr; n && n->instanceOf(&eTransform::_TypeInfo))
        {
            naviPointPos = static_cast<eTransform*>(n)->worldSRP.position;
            hasNaviPoint = true;
        }
    deathType = 1;
    waitingZone = nullptr;
}

void eHeroParent::end(Actor* a, State* s)
{
    Gadget::end(a, s);
    if (committing && eApplication::_Current)
        eApplication::_Current->removeCommitable(this);
    committing = false;
    // A parent that ends before postBegin has run is still queued and must be taken out, or
    // postBegin would call it after its end.
    for (int i = _Parents.count - 1; i >= 0; --i)
        if (_Parents[i] == this)
            _Parents.cutByIndex(i);
    listener = nullptr;
    waitingZone = nullptr;
    linkNode = nullptr;
    // Clearing the child makes the next begin look it up afresh, unless a new one is set before
    // that.
    setChild(nullptr);
}

int eHeroParent::getStatus(const eString& name, eObject* argument)
{
    // The prompt needs a listener with both its use flag and its steering on.
    if (name == "pressOToUse")
        return listener && listener->pressOtoUseEnabled && listener->steeringEnabled;
    return Gadget::getStatus(name, argument);
}

// Goes back to the state recorded by the last commit. If the child was riding then, the ride is
// started again; if not, a reattachment still waiting is dropped.
void eHeroParent::restart()
{
    deathType = 1;
    waitingZone = nullptr;
    if (wasLinked)
        forceReattach();
    else
        reattachPending = false;
}

void eHeroParent::commit()
{
    // Being linked is not enough: the listener must be linked to this actor, or restart would pull
    // the child off another carrier.
    wasLinked = listener && listener->linked && listener->parent.get() == actor;
}

// Only asks for the ride to start again; the next update sends the message. Meanwhile the carrier
// is moved to the hero's initial place, unless skipSRPSetupWhenReataching leaves it where it
// stands.
void eHeroParent::forceReattach()
{
    reattachPending = true;
    if (skipSRPSetupWhenReataching || !actor)
        return;
    Actor* hero = currentHero();
    if (!hero)
        return;
    const eQuat r = hero->getInitialRot();
    const ePoint3 p = hero->getInitialPos();
    // Local and world values are written together so that code reading the world transform before
    // the next scene update already gets the new place. The bounding sphere depends on it and is
    // marked dirty.
    actor->localSRP.rotation = actor->worldSRP.rotation = r;
    actor->localSRP.position = actor->worldSRP.position = p;
    actor->dirtySphBound();
}

// Fills in the listener and then activates it. The order matters, because activate works with the
// parent, link node and options set here.
void eHeroParent::sendLinkMsgs()
{
    eParentListener* l = listener;
    if (!l)
        return;
    // A ride resumed after a restart begins with the child in place, so interpolation is off
    // whatever the property says.
    l->interpolate = reattachPending ? false : lnkInterpEnabled;
    l->parent = actor;
    l->linkNode = linkNode;
    l->checkPowerUps = checkPowerUps;
    // The listener can serve several carriers in turn; one without a navigation point must clear
    // what an earlier one left.
    if (!hasNaviPoint)
    {
        l->naviEnabled = false;
        l->naviActor = nullptr;
    }
    l->activate();
    // detachListener sends the matching end message under the same condition, so the property
    // should not change during a ride.
    if (isHeroInvisibleForEnemies && child)
        sendv(child.get(), "beginInvisibleForEnemyMode");
}

// Undoes sendLinkMsgs: it ends the invisible mode and notifies the waiting zone before the
// listener lets go of the parent.
void eHeroParent::detachListener()
{
    eParentListener* l = listener;
    if (!l)
        return;
    if (isHeroInvisibleForEnemies && child)
        sendv(child.get(), "endInvisibleForEnemyMode");
    reactivateZone();
    l->releaseFromParent();
}

void eHeroParent::reactivateZone()
{
    if (!waitingZone)
        return;
    // The local reference keeps the zone alive during the call. The member is cleared first, so
    // that a handler leading back here finds no zone and the message isn't sent twice.
    eRef<eNode> z = waitingZone;
    waitingZone = nullptr;
    sendv(z.get(), "emptyInsideInfo");
}

// Like the three methods after it, writes a trace line and hands the request to the listener,
// doing nothing more when there is none.
void eHeroParent::findDismountPt()
{
    dprintf("findDismountPt()\n");
    if (listener)
        listener->findGroundPt();
}

void eHeroParent::findOtherDismountPt()
{
    dprintf("findOtherDismountPt\n");
    if (listener)
        listener->findOtherGroundPt();
}

void eHeroParent::enterPreMounting()
{
    dprintf("enterPreMounting \n");
    if (listener)
        listener->startPreMounting();
}

void eHeroParent::enterPreMountingRight()
{
    dprintf("enterPreMountingRight \n");
    if (listener)
        listener->startPreMountingRight();
}

// True while the listener is linked, without checking to which parent; commit makes that further
// check.
bool eHeroParent::isActive()
{
    return listener && listener->linked;
}

// Changes the child alone. The listener is looked up in begin, so a child set later keeps the old
// listener in use until begin runs again.
void eHeroParent::setChild(Actor* a)
{
    child = a;
}

// Each frame this links automatically if asked, passes the parent's animation rate to the child
// and sends a pending restart of the ride.
void eHeroParent::update(eAnimate*)
{
    eParentListener* l = listener;
    if (!l || !actor)
        return;
    // autoLink works once: it is cleared before linking, so a child that later detaches is not
    // pulled back on the next frame.
    if (autoLink && !l->linked)
    {
        autoLink = false;
        sendLinkMsgs();
    }
    // The child takes the parent's current rate, so that the paired animations keep step when the
    // parent speeds up or slows down.
    if (l->linked && child)
        child->anim.setRate(actor->anim.computeRate(), 0.0f);
    if (reattachPending)
    {
        // The flag is cleared after the message, not before: if handling startRide leads to
        // sendLinkMsgs, that method must still see it set to switch interpolation off.
        sendv(actor, "startRide");
        reattachPending = false;
    }
}

// When the parent enters a state, plays the matching track on the child. With a table of 2, -1, 0,
// a state using track 0 plays the child's track 2, and one using track 1 plays nothing.
void eHeroParent::enter(State* s)
{
    eParentListener* l = listener;
    if (!playAnims || !l || !anim || !s || !actor)
        return;
    const int i = s->animTrack;
    // The table is built after the level's begin, but states are entered
    // during it: an index past the table has no translation yet.
    if (i < 0 || i >= translationTable.count)
        return;
    const int c = translationTable[i];
    if (c < 0)
        return;
    eAnimate& clock = actor->anim;
    // The newest animation may be read only when at least one is active. Loop type 1 is the one
    // loopLetter shows as R.
    const bool loop = clock.activeCount > 0 && clock.newest().loopType == 1;
    // The blend and ease values last used by the parent's Anim are passed on, so that the child
    // changes over in the same way.
    l->playParentAnim(loop, c, anim->lastBlendTime, anim->overrun, anim->lastEaseFrom, anim->lastEaseTo);
}

void eHeroParent::putParentInListenerForTranslationTableBuilding(State* s)
{
    // The state is kept because buildTranslationTable walks its tree later. Without a child, or
    // with playAnims off, the parent is not queued and gets no table.
    state = s;
    if (child && playAnims)
        _Parents.add(this);
}

void eHeroParent::postBegin()
{
    // The list is swapped out before any table is built, so each queued parent is handled once and
    // one added meanwhile waits for the next call.
    eArray<eHeroParent*> parents;
    parents.swap(_Parents);
    for (int i = 0; i < parents.count; ++i)
        parents[i]->buildTranslationTable();
}

// Matches the parent's tracks to the child's by name and checks the pairs. The table has one entry
// for each parent track, -1 where the child has none. Problems are reported only for tracks that
// the parent's states use.
void eHeroParent::buildTranslationTable()
{
    if (!actor || !child || !anim)
        return;
    checkIfCheckIsAfterParentIsSceneTree();
    eAnimate& pc = actor->anim;
    eAnimate& cc = child->anim;
    const int n = pc.numTracks();
    translationTable.empty();
    eArray<unsigned char> required;
    for (int i = 0; i < n; ++i)
    {
        // Both arrays get their full size before the states are walked, because marking ignores
        // indices past the end.
        translationTable.add(-1);
        required.add(0);
    }
    if (state)
    {
        MarkRequiredTracks mark(anim, actor, required);
        state->traverse(mark);
    }
    const eString childFull = child->getName();
    int missing = 0;
    for (int i = 0; i < n; ++i)
    {
        const eTrack* pt = pc.tracks[i].get();
        const eString name = pt ? pt->getName() : eString();
        const int e = cc.getAnimByName(name);
        // With useAnim0 each parent track leads to the child's track 0, whatever the search by
        // name found.
        translationTable[i] = useAnim0 ? 0 : e;
        // A track that no state uses keeps its translation but is not checked, which avoids
        // warnings about animations never asked for.
        if (!required[i])
            continue;
        if (e < 0)
        {
            if (warnIfNoAnims)
            {
                // With expect at 0 or more, missing tracks are counted in silence and judged after
                // the loop; below 0 each gets its own warning. With warnIfNoAnims off they are
                // neither counted nor reported.
                if (expect >= 0)
                    ++missing;
                else
                    warn("no animation %s in actor %s.", name.c_str(), childFull.c_str());
            }
            continue;
        }
        const eTrack* ct = cc.tracks[e].get();
        if (!pt || !ct)
            continue;
        const float pl = pt->interval.max - pt->interval.min;
        const float cl = ct->interval.max - ct->interval.min;
        // The lengths are compared exactly, so a very small difference is reported too, even where
        // both print the same with two decimals.
        if (checkRanges && pl != cl)
            warn("Inconsistent anim range in anim \"%s\". parent:[%5.2f], child:[%5.2f] ", name.c_str(), pl, cl);
        if (int(pt->loopType) != int(ct->loopType))
            warn("Inconsistent loop type in anim \"%s\". parent: %c, child: %c.", name.c_str(),
                 loopLetter(int(pt->loopType)), loopLetter(int(ct->loopType)));
    }
    // expect is the number of missing animations tolerated: with 2, two pass without a word and a
    // third raises the error with the numbered list.
    if (expect >= 0 && missing > expect)
    {
        std::string list;
        int k = 0;
        for (int i = 0; i < n; ++i)
            if (required[i] && translationTable[i] < 0)
            {
                const eTrack* pt = pc.tracks[i].get();
                list += std::to_string(++k) + ": " + (pt ? pt->getName().c_str() : "") + "\n";
            }
        error("More than %i animation(s) not found in actor '%s'.\nMissing animation(s) list:\n\n%s", expect,
              childFull.c_str(), list.c_str());
    }
}

// Checks that the parent comes before the child in the scene tree, because its begin must run
// first for the animations to work. It finds the lowest node that both chains share and compares
// the positions of the two branches under it.
void eHeroParent::checkIfCheckIsAfterParentIsSceneTree()
{
    if (!actor || !child)
        return;
    const eArray<eNode*> A = chainTo(actor), B = chainTo(child.get());
    // Stopping one short of the shorter chain means A[k] and B[k] both exist after the loop. For
    // root, level, horse and root, level, hero, m is 2 and k stops at 2, so the common node is
    // level and the branches are horse and hero.
    const int m = std::min(A.count, B.count) - 1;
    int k = 0;
    while (k < m && A[k] == B[k])
        ++k;
    // Chains from different roots share no ancestor: the order cannot be
    // right either.
    eNode* common = k > 0 ? A[k - 1] : nullptr;
    // An index of -1 stands for a branch that could not be looked up. The check passes only if the
    // parent's index is strictly lower.
    int p = -1, c = -1;
    if (common && common->instanceOf(&eGroup::_TypeInfo))
    {
        eGroup* g = static_cast<eGroup*>(common);
        p = k < A.count ? g->indexOfChild(A[k]) : -1;
        c = k < B.count ? g->indexOfChild(B[k]) : -1;
    }
    if (common && p < c)
        return;
    const eString where = common ? common->getFullName() : eString("<none>");
    // The Polish text says that begin comes in the wrong order and advises names with an '@'
    // number to sort the nodes. The literal is split after some \x escapes because a following
    // letter such as a, c, d or e would otherwise be read as another hex digit.
    error("B\xb3\xb9" "d kolejno\x9c" "ci 'begin()'.\n"
          "Parent (posiadacz eHeroParent) musi dosta\xe6 'begin()' przed child'em (eParentListener) (\xbf"
          "eby dobrze animacja dzia\xb3" "a\xb3" "a).\n"
          "\n"
          "U\xbf" "yj znaku '@', aby je odpowiednio posorotwa\xe6, np:\n"
          "-nazwa \"parent@1\" dla parent\n"
          "-nazwa \"child@2\" dla child\n"
          "childIdx=%i, parentIdx=%i, commonParent=%s",
          c, p, where.c_str());
}
