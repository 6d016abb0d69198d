/*
 * Carries an egg at an actor's bone and throws it on request; this part holds the script interface
 * and the life cycle. Messages come in through handler, which sets fields, calls the thrower's
 * operations or passes messages on to eggs. A "throw" just arms a flag and a timer, and update
 * does the throwing once the wait is over. The bones, egg group, sight and factory that later
 * calls work with are resolved in begin, while end and restart take the running state back. Sight
 * and cursor frames are refreshed in postUpdate, which needs a registration that begin makes when
 * it builds either of them.
 */
#include "game/combat/throwers/MultiTargetThrower.h"

#include "game/ai/enemies/ActorHelpers.h"
#include "engine/collision/CollisionMgr.h"
#include "engine/core/Box.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Factory.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/String2.h"
#include "game/combat/thrown/EggTarget.h"
#include "game/combat/throwers/EggsFactory.h"
#include "game/combat/throwers/PowerArrowGadget.h"
#include "game/input/PadGadget.h"
#include "game/physics/ParentListener.h"
#include "engine/render/Sprite2D.h"
#include "engine/scene/Group.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/TriMesh.h"
#include "engine/scene/NodeUtil.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/State.h"
#include "engine/script/vm/ScriptInstance.h"

#include <cstdio>

E_TYPE_IMPL(eMultiTargetThrower, eActorThrower, 0x3bf54ddf, TYPE_CLASS, eMultiTargetThrower::handler, nullptr, 0)

eArray<eEggTarget*> eMultiTargetThrower::_Targets;
eArray<eMultiTargetThrower*> eMultiTargetThrower::_Throwers;

namespace
{
// Throwers that share a root also share the group of this name, because namedGroupUnder looks it
// up before making one. The lighting variant in makeEggGroup appends the actor's name to keep its
// group apart.
const char* const kGroupName = "#MultiTargetThrower group";
const char* const kCursorTexture = "menu\\UserInterface\\cannonCursor_frame.tga";

// Reads the text carried by a message. The types of the message and of its parameter are checked
// before the casts, and a message without an eString2 yields a default eString.
eString textOf(eMsg* msg)
{
    eRefCounter* v = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
    if (v && v->instanceOf(&eString2::_TypeInfo))
        return static_cast<eString2*>(v)->value;
    return eString();
}

// Gives null for a message that carries no reference, so a bare "setForwardParam" clears the
// stored parameter.
eRefCounter* paramOf(eMsg* msg)
{
    return msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
}
} // namespace

// The starting values of the scripted fields repeat the defaults given in enumerate, such as 762
// and 2500 for the throw distances, so change both together. The fields reserve and insideEgg have
// no property there, yet begin branches on them, so they have to be set before it runs.
eMultiTargetThrower::eMultiTargetThrower()
    : gunNode(nullptr), linkedBoneLocalOffset(0.0f), parentListenerGadget(nullptr), cursor(0.0f),
      findTargetUsing2DProjection(false), directionBone(nullptr), linkBone(nullptr), throwRequested(false),
      throwTimer(0.0f), showTimer(0.0f), waitToThrowTime(40.0f), waitToShowTime(40.0f), carrying(false),
      autoTargetSearching(true), current(-1), hasTarget(false), useCameraDirection(true), coneH(32.0f),
      coneV(40.0f), distanceLimit(0.0f), minStrafeTargetDistance(2000.0f), minAutoTargetDistance(1000.0f),
      maxTargetingDist(2000.0f), autoRetarget(false), multiFactory(false), factory(nullptr), factoryProp(nullptr),
      eggGroup(nullptr), lastThrownEgg(nullptr), attachToSceneRoot(false), autoShow(false), sightEnabled(true),
      insideEgg(false), recalcWorldSRPDuringThrow(false), maxThrowDistant(2500.0f), minThrowDistant(762.0f),
      useOrientationFromCamera(false), reserve(false), usePositionFromActor(false), enableMultiTargetDisplay(false),
      canEggsInheritLighting(false), powerArrowGadget(nullptr), padGadget(nullptr), numToThrow(1),
      postUpdateRegistered(false)
{
    // The entry lasts from construction to destruction, not from begin to end, so a thrower that
    // has ended is still in the list.
    _Throwers.add(this);
}

eMultiTargetThrower::~eMultiTargetThrower()
{
    // A thrower that goes without its end leaves no dangling entry behind.
    if (postUpdateRegistered && eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
    // After a normal end this is the second call for the same thrower, so unregisterThrower has to
    // accept one that is no longer registered.
    theActorThrowerMgr.unregisterThrower(this);
    for (int i = 0; i < _Throwers.length(); ++i)
        if (_Throwers[i] == this)
        {
            // The constructor adds a thrower once, so the search can stop at the first match.
            _Throwers.cutByIndex(i);
            break;
        }
}

namespace
{
// The script interface, in the order scripts rely on.
void enumerate(eEnumMsg* e)
{
    typedef eMultiTargetThrower T;
    // The two bone names are queried properties without a field behind them; boneOf reads them
    // from the state when begin runs.
    e->enumAutoSProp3("linkBoneName", ENUM_PROP_QUERIED, nullptr);
    e->enumAutoSProp3("directionBoneName", ENUM_PROP_QUERIED, nullptr);
    e->enumAutoSProp3("gunXformName", E_OFFSETOF(T, gunXformName), "");
    e->enumAutoBProp3("autoTargetSearching", E_OFFSETOF(T, autoTargetSearching), true);
    e->enumAutoFProp3("coneH", E_OFFSETOF(T, coneH), 32.0f);
    e->enumAutoFProp3("coneV", E_OFFSETOF(T, coneV), 40.0f);
    e->enumAutoFProp3("waitToShowTime", E_OFFSETOF(T, waitToShowTime), 40.0f);
    e->enumAutoFProp3("waitToThrowTime", E_OFFSETOF(T, waitToThrowTime), 40.0f);
    e->enumAutoBProp3("multiFactory", E_OFFSETOF(T, multiFactory), false);
    e->enumAutoBProp3("attachToSceneRoot", E_OFFSETOF(T, attachToSceneRoot), false);
    e->enumAutoSProp3("sightArName", E_OFFSETOF(T, sightArName), "");
    e->enumAutoFProp3("minAutoTargetDistance", E_OFFSETOF(T, minAutoTargetDistance), 1000.0f);
    e->enumAutoFProp3("minStrafeTargetDistance", E_OFFSETOF(T, minStrafeTargetDistance), 2000.0f);
    e->enumAutoFProp3("maxTargetingDist", E_OFFSETOF(T, maxTargetingDist), 2000.0f);
    e->enumAutoBProp3("sightEnabled", E_OFFSETOF(T, sightEnabled), true);
    // The property fills factoryProp, not factory. The pointer used for throwing is set in begin,
    // after a type check and with a search of the state as fallback.
    e->enumAutoGProp3("factory", E_OFFSETOF(T, factoryProp), &eEggsFactory::_TypeInfo);
    e->enumAutoGProp3("parentListenerGadget", E_OFFSETOF(T, parentListenerGadget),
                      &eParentListener::_TypeInfo);
    e->enumAutoGProp3("powerArrowGadget", E_OFFSETOF(T, powerArrowGadget), &ePowerArrowGadget::_TypeInfo);
    e->enumAutoFProp3("linkedBoneLocalOffset.x", E_OFFSETOF(T, linkedBoneLocalOffset.x), 0.0f);
    e->enumAutoFProp3("linkedBoneLocalOffset.y", E_OFFSETOF(T, linkedBoneLocalOffset.y), 0.0f);
    e->enumAutoFProp3("linkedBoneLocalOffset.z", E_OFFSETOF(T, linkedBoneLocalOffset.z), 0.0f);
    e->enumAutoIProp3("numToThrow", E_OFFSETOF(T, numToThrow), 1);
    e->enumMsg("throw", nullptr);
    e->enumMsg("showAtBone", nullptr);
    e->enumMsg("reparentAll", nullptr);
    e->enumMsg("tryToAcquireCannontarget", nullptr);
    // Statuses are answered in getStatus and messages in handler, so a new entry here needs its
    // branch in the matching method.
    e->enumStatus("isCarryingEgg", nullptr);
    e->enumStatus("canShow", nullptr);
    e->enumStatus("canThrow", nullptr);
    e->enumMsg("discardTarget", nullptr);
    e->enumMsg("getNextTarget", nullptr);
    e->enumMsg("setDirectionBone", &eTransform::_TypeInfo);
    e->enumMsg("forward", &eString2::_TypeInfo);
    e->enumMsg("forwardToAll", &eString2::_TypeInfo);
    e->enumMsg("forwardToThrown", &eString2::_TypeInfo);
    // Declared twice, once for each accepted parameter type; one branch in handler serves both.
    e->enumMsg("setForwardParam", &eNode::_TypeInfo);
    e->enumMsg("setForwardParam", &Gadget::_TypeInfo);
    e->enumEvent("newTargetAcquired", nullptr);
    e->enumEvent("thereAreStillTargets", nullptr);
    e->enumAutoBProp3("autoShow", E_OFFSETOF(T, autoShow), false);
    e->enumAutoBProp3("recalcWorldSRPDuringThrow", E_OFFSETOF(T, recalcWorldSRPDuringThrow), false);
    e->enumStatus("areMyEggsReleased", nullptr);
    e->enumAutoBProp3("autoRetarget", E_OFFSETOF(T, autoRetarget), false);
    e->enumAutoFProp3("minThrowDistant", E_OFFSETOF(T, minThrowDistant), 762.0f);
    e->enumAutoFProp3("maxThrowDistant", E_OFFSETOF(T, maxThrowDistant), 2500.0f);
    e->enumAutoBProp3("useOrientationFromCamera", E_OFFSETOF(T, useOrientationFromCamera), false);
    e->enumAutoBProp3("usePositionFromActor", E_OFFSETOF(T, usePositionFromActor), false);
    e->enumAutoBProp3("findTargetUsing2DProjection", E_OFFSETOF(T, findTargetUsing2DProjection), false);
    e->enumMsg("set2DCursorX", &eFloat::_TypeInfo);
    e->enumMsg("set2DCursorY", &eFloat::_TypeInfo);
    e->enumAutoBProp3("enableMultiTargetDisplay", E_OFFSETOF(T, enableMultiTargetDisplay), false);
    e->enumAutoBProp3("canEggsInheritLighting", E_OFFSETOF(T, canEggsInheritLighting), false);
}
} // namespace

// Returns 1 for a message dealt with here, the egg's own answer for a forwarded one, and -1 when
// "forwardToThrown" has no egg to reach. What is not recognised goes on to eObject::handler.
int eMultiTargetThrower::handler(eObject* self, eMsg* msg)
{
    typedef eMultiTargetThrower T;
    // Comes before the null check on self because enumeration works with field offsets and needs
    // no object.
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
            enumerate(static_cast<eEnumMsg*>(msg));
        return eObject::handler(self, msg);
    }
    // The casts do not check the type, so this handler must be called with throwers only.
    T* g = self ? static_cast<T*>(static_cast<Gadget*>(self)) : nullptr;
    if (!g)
        return eObject::handler(self, msg);
    if (msg->equals("throw"))
    {
        // Nothing is thrown yet; update does it when throwTimer reaches waitToThrowTime. A
        // repeated request is not queued but restarts the wait: with a wait of 40, a second
        // "throw" arriving at 30 puts the throw off until 40 after that second message.
        g->throwRequested = true;
        g->throwTimer = 0.0f;
        return 1;
    }
    if (msg->equals("showAtBone"))
    {
        // With autoShow the egg is brought to the bone by update right before the throw, so the
        // message is accepted without effect.
        if (!g->autoShow)
            g->showObjectAtBone();
        return 1;
    }
    if (msg->equals("reparentAll"))
    {
        g->reparentAll();
        return 1;
    }
    if (msg->equals("tryToAcquireCannontarget"))
    {
        g->tryToAcquireCannontarget();
        return 1;
    }
    if (msg->equals("getNextTarget"))
    {
        g->getNextTarget();
        return 1;
    }
    if (msg->equals("discardTarget"))
    {
        g->discardTarget();
        return 1;
    }
    if (msg->equals("set2DCursorX") || msg->equals("set2DCursorY"))
    {
        float v = 0.0f;
        // The cursor is compared with projected target positions in findTargetUnderCursor, so
        // scripts have to give it in units of the ortho plane.
        eGetMessageNumber(msg, v);
        (msg->equals("set2DCursorX") ? g->cursor.x : g->cursor.y) = v;
        return 1;
    }
    if (msg->equals("setForwardParam"))
    {
        // Held by a counted reference until the next "forwardToThrown" uses it up or restart
        // clears it. A later message replaces it.
        g->forwardParam = paramOf(msg);
        return 1;
    }
    if (msg->equals("setDirectionBone"))
    {
        eRefCounter* v = paramOf(msg);
        // A missing parameter, or one that is no eTransform, stores null; the actor stands in for
        // an absent bone in begin, not here.
        g->directionBone = v && v->instanceOf(&eTransform::_TypeInfo) ? static_cast<eTransform*>(v) : nullptr;
        return 1;
    }
    if (msg->equals("forward"))
    {
        // Having no egg at the bone is worth a warning, but the message still counts as handled.
        if (!g->carriedEgg)
        {
            g->warn("no object attached.");
            return 1;
        }
        eMsg m{textOf(msg)};
        // The message goes out in the name of the original sender, so the egg sees who asked; the
        // thrower stands in when there is none.
        return msg->sender ? msg->sender->send(g->carriedEgg.get(), &m) : g->send(g->carriedEgg.get(), &m);
    }
    // The factory is part of the condition, so before begin has found one, or on a reserve
    // thrower, the message falls through to the base handler.
    if (msg->equals("forwardToAll") && g->factory)
    {
        eMsg m{textOf(msg)};
        g->factory->forwardMsgToAll(&m);
        return 1;
    }
    if (msg->equals("forwardToThrown"))
    {
        // Read before the check because the warning prints it.
        const eString name = textOf(msg);
        if (!g->lastThrownEgg)
        {
            g->warn("no object was released. msg: '%s'.", name.c_str());
            return -1;
        }
        eObject* via = msg->sender ? msg->sender : static_cast<eObject*>(g);
        if (g->forwardParam)
        {
            eRefMsg m(name, g->forwardParam.get());
            // The parameter travels with one message only. Clearing it before the send keeps a new
            // one that the egg's reaction may set.
            g->forwardParam = nullptr;
            return via->send(g->lastThrownEgg, &m);
        }
        eMsg m{name};
        return via->send(g->lastThrownEgg, &m);
    }
    return eObject::handler(self, msg);
}

bool eMultiTargetThrower::isNetworkClient()
{
    return theMPGame.isMPClient();
}

namespace
{
// The bone named by the state property key under a, checked as the texts
// say; null for an empty optional name.
eTransform* boneOf(eMultiTargetThrower* g, Actor* a, State* s, const char* key, bool required)
{
    // Without a state the name counts as unspecified, just like an empty property.
    const eString name = s ? s->getStringProp(g, key, eString()) : eString();
    if (name.isEmpty())
    {
        if (required)
            g->error("property '%s.%s' should be specified", g->getName().c_str(), key);
        // An empty optional name is no error: for directionBoneName the caller, begin, then uses
        // the actor itself.
        return nullptr;
    }
    eNode* n = a ? a->findNode(name) : nullptr;
    if (!n)
        g->error("%s.%s: no bone named '%s'", g->getName().c_str(), key, name.c_str());
    if (!n->instanceOf(&eTransform::_TypeInfo))
        g->error("%s.%s: bone '%s' in not a eTransform", g->getName().c_str(), key, name.c_str());
    return static_cast<eTransform*>(n);
}

eGroup* namedGroupUnder(eGroup* root, const eString& name)
{
    // A node of that name which is not a group is passed over, and a new group is made beside it.
    eNode* n = root->getChild(name);
    if (n && n->instanceOf(&eGroup::_TypeInfo))
        return static_cast<eGroup*>(n);
    eGroup* made = new eGroup(name, nullptr);
    root->attachChild(made, -1);
    return made;
}
} // namespace

// Both makeSight and makeCursorFrames call this, and the flag keeps it to one registration,
// matched by the one removal in end. Without a current application the flag stays false, so a
// later call can still register.
void eMultiTargetThrower::registerPostUpdate()
{
    if (!postUpdateRegistered && eApplication::_Current)
    {
        eApplication::_Current->addPostUpdateCallback(this);
        postUpdateRegistered = true;
    }
}

// Decides where the eggs hang: under the link bone, under the scene root, or in a group next to
// the actor. It runs while eggGroup is null, so linkBone must be resolved first, and later begins
// keep the group found here unless a reserve begin clears it.
void eMultiTargetThrower::makeEggGroup(Actor* a)
{
    eScene* scene = eScene::current();
    eGroup* root = nullptr;
    if (attachToSceneRoot)
    {
        eNode* r = findGlobalEnvIfPresentOrGetScene();
        // The global environment node is taken if it can hold children; otherwise the scene serves
        // as root.
        root = r && r->instanceOf(&eGroup::_TypeInfo) ? static_cast<eGroup*>(r) : scene;
        // Needs an actor that hangs directly from the scene. For another parent the warning below
        // is printed and the eggs go to the common group under root.
        if (canEggsInheritLighting && a->getParent() && a->getParent() == scene)
        {
            // A group of its own right after the actor, so that the eggs
            // share the actor's lighting.
            const eString name = eString(kGroupName) + " of " + a->getName();
            eGroup* parent = a->getParent();
            eNode* next = parent->getIthChild(parent->indexOfChild(a) + 1);
            // Looks for the group made by an earlier begin: an actor named bot has
            // "#MultiTargetThrower group of bot" right behind it. The exact type is compared, so a
            // class derived from eGroup does not match.
            if (next && next->getType() == &eGroup::_TypeInfo && next->getName() == name)
                eggGroup = static_cast<eGroup*>(next);
            else
            {
                eggGroup = new eGroup(name, nullptr);
                insertNodeAfter(a, eggGroup);
            }
        }
        else if (canEggsInheritLighting)
            dprintf("WARINING: _canEggsInheritLighting works only with factories from worldspace - %s\n",
                    a->getName().c_str());
    }
    else
        root = linkBone;
    // Reached without a group in the plain cases and after the lighting warning. With no root
    // either, eggGroup stays null.
    if (!eggGroup && root)
        eggGroup = namedGroupUnder(root, eString(kGroupName));
}

// Builds the marker that updateSight later moves onto the target. It is made once and kept until
// end drops it, since begin skips this while sight is set.
void eMultiTargetThrower::makeSight(Actor* a, eScene* scene)
{
    eRef<ePivot> made;
    if (theMPGame.isMP())
    {
        eRef<eNode> loaded = Actor::load("?actor sight { prop misc.xref = true } ");
        if (loaded && loaded->instanceOf(&ePivot::_TypeInfo))
            made = static_cast<ePivot*>(loaded.get());
    }
    // Covers single player as well as a load that failed or gave something other than a pivot.
    if (!made)
        made = new ePivot();
    made->getAnimate()->quartz(0, 0.0f);
    made->setName("#water_target_sight");
    // If the clone fails, the sight is an empty pivot: it is still moved and switched, but there
    // is no model to see.
    eRef<eRefCounter> model = theFactory.clone(sightArName, &loadFxObjectProxy);
    if (model && model->instanceOf(&eNode::_TypeInfo))
        made->attachChild(static_cast<eNode*>(model.get()), -1);
    removeALBoxes(made.get(), false);
    made->setVisible(false);
    // The thrower's name is part of the switch name, so throwers of the same name share one switch
    // and a later begin finds it again.
    const eString switchName = eString("#eMultiTargetThrower_staticSwitch") + getName();
    eNode* sw = findNodeByNameAndType(scene, switchName, &eStaticSwitch::_TypeInfo);
    if (!sw)
    {
        sw = new eStaticSwitch(switchName, nullptr);
        scene->attachChild(sw, -1);
    }
    made->setName(a->getName() + "_sight");
    static_cast<eGroup*>(sw)->attachChild(made.get(), -1);
    // Starts in the same state that hideSight leaves behind; updateSight sets ENABLED once there
    // is a target to mark.
    made->flags &= ~unsigned(eNode::ENABLED | eNode::ENABLED_ON_RESTART);
    sight = made.get();
    registerPostUpdate();
}

void eMultiTargetThrower::requestBulletEntry()
{
    eBox3 box;
    // Uses factory unchecked, so begin must have set it. The box is filled in by the condition
    // itself, and the factory is not asked when there is neither a bone nor a surrounding egg.
    if (!(linkBone || insideEgg) || !factory->getEggALBoxBoxTo(box))
        return;
    // One collision-list entry at the bone that covers every egg of the pool.
    eRef<AxisListEntryRequest> request = new AxisListEntryRequest();
    request->requester = this;
    // Inside an egg the request names no node, even if a link bone exists.
    request->node = insideEgg ? nullptr : linkBone;
    request->box = box;
    factory->createBulletALBoxes(request.get());
    if (eCollisionMgr* mgr = eCollisionMgr::current())
        mgr->createAxisListEntry(request.get());
}

// Moves the actor to the place of the pool's first egg in the actor list and shifts the rest back
// by one.
void eMultiTargetThrower::updateBeforeEggs(Actor* a)
{
    if (factory->eggs.length() == 0)
        return;
    // A carrier inside an egg updates before the eggs it carries.
    eArray<Actor*>& actors = ScriptInstance::theActors;
    const int eggAt = actors.find(factory->eggs[0].get());
    const int selfAt = actors.find(a);
    // Nothing to do when the egg is not listed, or when the actor is unlisted or already ahead of
    // it.
    if (eggAt < 0 || selfAt <= eggAt)
        return;
    // The egg stands before the actor, so its index survives the cut. Adding the actor again just
    // makes room for the shift: from x, egg, y, a with eggAt 1, the loop moves y to 3 and egg to
    // 2, and a then goes to 1, giving x, a, egg, y.
    actors.cutByIndex(selfAt);
    actors.add(a);
    for (int i = actors.length() - 1; i > eggAt; --i)
        actors[i] = actors[i - 1];
    actors[eggAt] = a;
}

void eMultiTargetThrower::makeCursorFrames(eScene* scene)
{
    eNode* ortho = scene->findNode(eString("OrthoNode"));
    if (!ortho || !ortho->instanceOf(&eGroup::_TypeInfo))
        errorf("Cannot find ortho node !");
    eGroup* group = new eGroup(eString("cannonSightGroup"), nullptr);
    static_cast<eGroup*>(ortho)->attachChild(group, -1);
    // Frame i shows acquired target i, so the arrays must start empty on a repeated begin or the
    // indices would no longer match.
    cursorMeshes.empty();
    cursorFrames.empty();
    for (int i = 0; i < MAX_ACQUIRED; ++i)
    {
        eRef<eTriMesh> mesh = createMeshWH(kCursorTexture, 64.0f, 64.0f, "cannonCursor");
        eRef<eTransform> frame = new eTransform(eString("cannonSighXform"), nullptr);
        // Staggered starting places, for example 160, 110 for i = 3; updateMultiTargetDisplay
        // overwrites them before it enables a frame.
        frame->localSRP.position = ePoint3(100.0f + 20.0f * i, 50.0f + 20.0f * i, 0.0f);
        if (mesh)
            frame->attachChild(mesh.get(), -1);
        group->attachChild(frame.get(), -1);
        frame->setEnable(false);
        // Added even when the mesh is null, which keeps both arrays at the same length.
        cursorMeshes.add(mesh);
        cursorFrames.add(frame);
    }
    sightArName = eString();
    registerPostUpdate();
}

// The order matters: the bones come before the egg group that may hang from one, and the factory
// before the collision request and the reordering, which both use it.
void eMultiTargetThrower::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    powerArrowGadget = nullptr;
    theActorThrowerMgr.registerThrower(this);
    eScene* scene = eScene::current();

    // A reserve thrower is registered like the others but gets no bones, group, factory or sight,
    // and its throwing state is reset.
    if (reserve)
    {
        linkBone = directionBone = nullptr;
        eggGroup = nullptr;
        factory = nullptr;
        lastThrownEgg = nullptr;
        carrying = hasTarget = throwRequested = false;
        current = -1;
        sight = nullptr;
    }
    else
    {
        linkBone = boneOf(this, a, s, "linkBoneName", true);
        directionBone = boneOf(this, a, s, "directionBoneName", false);
        if (!directionBone)
            directionBone = a;

        if (!eggGroup)
            makeEggGroup(a);

        if (!sight && !sightArName.isEmpty() && scene)
            makeSight(a, scene);

        carrying = false;
        // A factory named by the property wins; otherwise one is looked up among the gadgets of
        // the state.
        factory = factoryProp && factoryProp->instanceOf(&eEggsFactory::_TypeInfo)
                      ? static_cast<eEggsFactory*>(factoryProp)
                      : static_cast<eEggsFactory*>(findGadget(s, &eEggsFactory::_TypeInfo));
        if (!factory)
            errorf("gadget eMultiTargetThrower needs eEggsFactory in actor %s", a->getName().c_str());

        hasTarget = false;
        current = -1;
        throwRequested = false;
        requestBulletEntry();
        lastThrownEgg = nullptr;
        if (insideEgg)
            updateBeforeEggs(a);
    }

    if (enableMultiTargetDisplay && scene)
        makeCursorFrames(scene);

    gunNode = nullptr;
    padGadget = nullptr;
    if (!gunXformName.isEmpty())
    {
        // The gun node is searched under the observer, not under the actor, so naming one requires
        // an actor that has an observer.
        eObserver* observer = getObserverFromActor(a);
        eNode* found = observer ? observer->findNode(gunXformName) : nullptr;
        if (!found)
            error("Cannot find child under the observer %s", gunXformName.c_str());
        gunNode = found;
        padGadget = static_cast<ePadGadget*>(findGadget(s, &ePadGadget::_TypeInfo));
        if (!padGadget)
            error("Need ePadGadget...");
    }
    // Aiming along the camera needs all three; say which is missing rather
    // than fail at the first throw.
    if (useOrientationFromCamera && !reserve)
    {
        if (!getObserverFromActor(a))
            error("useOrientationFromCamera: actor %s is no player with an observer", a->getName().c_str());
        if (!gunNode)
            error("useOrientationFromCamera: property '%s.gunXformName' should be specified", getName().c_str());
    }
}

// The egg group is left in place for the next begin to reuse, while the sight is detached and
// built anew.
void eMultiTargetThrower::end(Actor* a, State* s)
{
    if (!sightArName.isEmpty() && sight)
    {
        sight->detach();
        sight = nullptr;
    }
    if (postUpdateRegistered)
    {
        if (eApplication::_Current)
            eApplication::_Current->removePostUpdateCallback(this);
        // Reset even without a current application, so that the next begin can register again.
        postUpdateRegistered = false;
    }
    theActorThrowerMgr.unregisterThrower(this);
    Gadget::end(a, s);
    carriedEgg = nullptr;
    lastThrownEgg = nullptr;
}

void eMultiTargetThrower::restart()
{
    carrying = false;
    // Must come before current is reset, as the target is found through that index and would
    // otherwise stay marked as current.
    if (eEggTarget* t = getCurrentTarget())
        t->setAsCurrentTarget(false);
    hasTarget = false;
    current = -1;
    // Dropping the reference alone would leave the egg in the scene, because its parent still
    // holds it.
    if (carriedEgg && carriedEgg->getParent())
        carriedEgg->detach();
    carriedEgg = nullptr;
    // With the timers at zero, "canShow" answers 0 until waitToShowTime has passed again, provided
    // that time is above zero.
    throwTimer = showTimer = 0.0f;
    throwRequested = false;
    lastThrownEgg = nullptr;
    hideSight();
    forwardParam = nullptr;
    cursor = ePoint3(0.0f);
}

int eMultiTargetThrower::getStatus(const eString& name, eObject* argument)
{
    // An autoShow thrower reports an egg even with an empty bone, since update supplies one at the
    // moment of the throw.
    if (name == "isCarryingEgg")
        return autoShow || carrying ? 1 : 0;
    if (name == "canShow")
        return showTimer >= waitToShowTime ? 1 : 0;
    if (name == "canThrow")
    {
        if (throwRequested)
            return 0;
        // With autoShow the throw also has to show the egg, so the show wait applies: with a wait
        // of 40 the answer is 0 at 35 and 1 at 40. Otherwise no pending request is enough.
        return !autoShow || showTimer >= waitToShowTime ? 1 : 0;
    }
    if (name == "areMyEggsReleased")
        return areMyEggsReleased() ? 1 : 0;
    return Gadget::getStatus(name, argument);
}

void eMultiTargetThrower::update(eAnimate* clock)
{
    // Without a clock the timers stand still, but a request whose wait is already over is still
    // carried out.
    const float dt = clock ? clock->getDelta() : 0.0f;
    throwTimer += dt;
    showTimer += dt;
    if (throwTimer >= waitToThrowTime && throwRequested)
    {
        // Cleared before the loop, so a "throw" sent in reaction to one of these throws is kept
        // for a later update. A numToThrow of zero or less uses up the request without throwing.
        throwRequested = false;
        for (int i = 0; i < numToThrow; ++i)
        {
            if (autoShow)
                showObjectAtBone();
            throwObject();
        }
    }
    // Comes after the throws, so they work with the target as it stood before this update's
    // refresh.
    updateActiveTarget();
}

void eMultiTargetThrower::postUpdate()
{
    if (enableMultiTargetDisplay)
        updateMultiTargetDisplay();
    // The checks on sight matter because updateSight uses it without testing, and a thrower
    // registered for its cursor frames may have none.
    if (hasTarget && sightEnabled && sight)
        updateSight();
}
