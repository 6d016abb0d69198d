/*
 * Loads a power-up actor at begin and places it in one of three modes chosen by two flags, then
 * serves script messages, restarts and camera facing for it. The target reference is shared by all
 * of these and may be null, so each use tests it first. The re-parent mode does the most: it
 * computes a placement beside the actor, borrows the replaced node's controllers, takes that node
 * out and may wrap actor and power-up in a new group. Only that mode uses the per-frame update,
 * and only the default mode is put back in place by a restart.
 */
#include "game/gadgets/spawn/AddPowerUp.h"

#include "engine/anim/CombineCtrl.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/app/Application.h"
#include "engine/collision/ALBox.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Factory.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/String2.h"
#include "game/gadgets/spawn/AddNode.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/XRef.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/State.h"

#include <cmath>

eRef<eRefCounter> loadPowerUpActor(const char* path)
{
    eRef<eNode> n = Actor::load(path);
    return eRef<eRefCounter>(n.get());
}

E_TYPE_IMPL(eAddPowerUp, Gadget, 0x3E1CA1FD, TYPE_CLASS, eAddPowerUp::handler, nullptr, 0)

const char* const eAddPowerUp::GROUP_NAME = "eAddPowerUp group";

namespace
{
// Node flags: a pivot's world placement follows its parent's; the pivot's
// controller moves it relative to its current placement.
const unsigned int kInheritSRP = 0x1000;
const unsigned int kRelativeAnim = 0x20000;

// The transform whose space a child of n lives in: n itself when it is a
// transform, else the nearest one above it; null at the root.
eTransform* spaceOf(eNode* n)
{
    if (!n)
        return nullptr;
    return n->instanceOf(&eTransform::_TypeInfo) ? static_cast<eTransform*>(n) : n->getParentTransform();
}

// A world scale of 4 gives 0.25. No transform, or a scale of 0, gives 1, which avoids a division
// by zero.
float inverseScale(eTransform* t)
{
    const float s = t ? t->worldSRP.scale : 1.0f;
    return s != 0.0f ? 1.0f / s : 1.0f;
}

eSRP plainAt(const ePoint3& p, float scale)
{
    return eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), p, scale);
}

// Gathers the boxes of a subtree into one extent, taking each box off its
// node, and settles which geometry still needs its per-frame update.
class ALBoxCombiner : public eTraverseAction
{
public:
    int action(eNode* n) override
    {
        if (eALBox* b = n->getALBox())
        {
            const eBox3 bb = b->getBox();
            // The first box is copied whole, because merging it with the unset box would bring in
            // meaningless corners. Later ones extend it: 0 to 1 and then 3 to 4 gives 0 to 4 on
            // that axis.
            if (empty)
                box = bb;
            else
            {
                box.extendBy(bb.min);
                box.extendBy(bb.max);
            }
            empty = false;
            n->setALBox(nullptr);
        }
        if (n->instanceOf(&eGeometry::_TypeInfo) && !n->getVisCtrl())
        {
            n->setUpdatable(false);
            eGroup* p = n->getParent();
            // The parent is touched only when this geometry is its single child, since siblings
            // could depend on its update. It goes on updating if it has a visibility controller or
            // an animated placement.
            if (p && p->numChildren() == 1)
            {
                bool animated = p->getVisCtrl() != nullptr;
                if (!animated && p->instanceOf(&eTransform::_TypeInfo))
                {
                    eCtrl<eSRP>* c = static_cast<eTransform*>(p)->getSRPCtrl();
                    animated = c && c->isAnimated();
                }
                p->setUpdatable(animated);
            }
        }
        return CONTINUE;
    }
    eBox3 box;
    bool empty = true;
};
} // namespace

eAddPowerUp::eAddPowerUp()
    : reattachToParentSpace_(false), _billboarding(false), useXformScale(false), attachToSceneRoot(false),
      _group(nullptr)
{
}

eAddPowerUp::~eAddPowerUp() = default;

int eAddPowerUp::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoSProp3("nodeName", ENUM_PROP_QUERIED, "");
            e->enumAutoSProp3("powerUpName", ENUM_PROP_QUERIED, "");
            e->enumMsg("detach", nullptr);
            e->enumAutoBProp3("reattachToParentSpace", E_OFFSETOF(eAddPowerUp, reattachToParentSpace_), false);
            e->enumAutoBProp3("useXformScale", E_OFFSETOF(eAddPowerUp, useXformScale), false);
            e->enumAutoBProp3("attachToSceneRoot", E_OFFSETOF(eAddPowerUp, attachToSceneRoot), false);
            e->enumStatus("isTargetVisible", nullptr);
            e->enumMsg("forward", &eString2::_TypeInfo);
            e->enumMsg("enableBillboarding", nullptr);
            e->enumMsg("disableBillboarding", nullptr);
            e->enumMsg("enableAtXform", &eTransform::_TypeInfo);
            enumMethod<&eAddPowerUp::getTarget>(e, "getTarget", &_TypeInfo);
        }
        return Gadget::handler(self, msg);
    }
    if (!self)
        return Gadget::handler(self, msg);
    eAddPowerUp* g = static_cast<eAddPowerUp*>(static_cast<Gadget*>(self));
    Actor* t = g->_target.get();
    if (msg->equals("detach") && t)
    {
        // The world placement becomes the local one before the inherit flag is cleared, so the
        // power-up stays where it is when the parent stops moving it. Its scale goes to 1. It
        // remains a child of the same node, and in the default mode restart sets the flag again.
        t->localSRP = t->worldSRP;
        t->localSRP.scale = 1.0f;
        t->flags &= ~kInheritSRP;
        t->dirtySphBound();
        return 1;
    }
    if (msg->equals("enableBillboarding"))
    {
        g->_billboarding = true;
        return 1;
    }
    if (msg->equals("disableBillboarding"))
    {
        g->_billboarding = false;
        return 1;
    }
    if (msg->equals("enableAtXform"))
    {
        eRefCounter* o = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
        if (t && o && o->instanceOf(&eTransform::_TypeInfo))
        {
            // Rotation and scale of the given transform are not taken over. Local and world get
            // the same value, which agrees only where the parent adds no placement of its own.
            t->localSRP = t->worldSRP = plainAt(static_cast<eTransform*>(o)->getPos(), 1.0f);
            t->dirtySphBound();
            g->sendv(t, "startActivity");
        }
        return 1;
    }
    if (msg->equals("forward"))
    {
        eString text;
        eGetMessageText(msg, text);
        if (!t)
            return 0;
        // The text carried by the message becomes the name of a new one. It goes out through the
        // original sender when there is one, otherwise through this gadget, and the result of that
        // send is returned.
        eMsg m(text);
        return msg->sender ? msg->sender->send(t, &m) : g->send(t, &m);
    }
    return Gadget::handler(self, msg);
}

eNode* eAddPowerUp::getTarget()
{
    return _target.get();
}

int eAddPowerUp::getStatus(const eString& statusName, eObject* argument)
{
    if (statusName == "isTargetVisible")
        return _target && _target->isEnabled() && _target->isVisible();
    return Gadget::getStatus(statusName, argument);
}

void eAddPowerUp::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    _billboarding = false;
    const eString nodeName = s ? s->getStringProp(this, "nodeName", eString()) : eString();
    const eString powerUpName = s ? s->getStringProp(this, "powerUpName", eString()) : eString();
    if (powerUpName.length() == 0)
    {
        informationf("b: nodeName or powerUpName not initialized correctlyActor: %s",
                     a ? a->getName().c_str() : "");
        // Leaves _target null, which the other methods accept: the gadget stays idle instead of
        // stopping the game.
        return;
    }
    if (nodeName.length() == 0)
        _parentNode = a;
    else if (!_parentNode && a)
    {
        eNode* n = a->findNode(nodeName);
        _parentNode = n && n->instanceOf(&eGroup::_TypeInfo) ? static_cast<eGroup*>(n) : nullptr;
    }
    if (!_parentNode && !attachToSceneRoot)
        error("Not such node '%s'", nodeName.c_str());

    eRef<eRefCounter> loaded = theFactory.clone(powerUpName, &loadPowerUpActor);
    if (!loaded || !loaded->instanceOf(&Actor::_TypeInfo))
        error("there must be Actor inside '%s'", powerUpName.c_str());
    eRef<Actor> target(static_cast<Actor*>(loaded.get()));
    eProxy::uploadProxies(target.get(), 0xFFFFFFFFu, true);

    // This mode is tested first, so it wins when both flags are set, and it needs no parent node.
    if (attachToSceneRoot)
    {
        _target = target;
        target->begin();
        eScene* scene = eScene::current();
        if (!scene)
            return;
        eNode* found = scene->findNode(eString(GROUP_NAME));
        _group = found && found->instanceOf(&eGroup::_TypeInfo) ? static_cast<eGroup*>(found) : nullptr;
        if (!_group)
        {
            int at = -1;
            if (eNode* env = scene->findNode(eString(eXRefManager::XREF_ENV_NAME)); env && env->getParent())
                at = env->getParent()->indexOfChild(env);
            _group = new eGroup(eString(GROUP_NAME), nullptr);
            scene->attachChild(_group, at >= 0 ? at - 1 : -1);
        }
        target->localSRP = target->worldSRP = eSRP(eCtorIDENTITY);
        target->setInitialSRP(eSRP(eCtorIDENTITY));
        _group->attachChild(target.get(), -1);
        _group->setEnable(true);
        return;
    }
    if (reattachToParentSpace_)
    {
        // Has to be set before the call, which reads the power-up from _target and returns at once
        // when it is null.
        _target = target;
        reattachToParentSpace(_parentNode.get());
        return;
    }
    // The local scale cancels the scale of the space above: under a node of world scale 2 it is
    // 0.5, so the power-up shows at 1.
    const eSRP at = plainAt(ePoint3(0.0f), inverseScale(spaceOf(_parentNode.get())));
    target->localSRP = target->worldSRP = at;
    target->setInitialSRP(at);
    target->begin();
    target->setName("targetPowerUp");
    _parentNode->attachChild(target.get(), -1);
    _target = target;
}

void eAddPowerUp::reattachToParentSpace(eGroup* n)
{
    if (!n || !n->instanceOf(&eTransform::_TypeInfo))
        error("node : '%s' is not transform.", n ? n->getName().c_str() : "");
    eTransform* node = static_cast<eTransform*>(n);
    Actor* target = _target.get();
    eGroup* g = actor ? actor->getParent() : nullptr;
    if (!target || !g)
        return;
    // Remembered so that the power-up can go in directly behind the actor, at k + 1.
    const int k = g->indexOfChild(actor);

    const eSRP W = plainAt(node->worldSRP.position, useXformScale ? node->worldSRP.scale : 1.0f);
    eTransform* space = spaceOf(g);
    const eSRP P = space ? space->worldSRP : eSRP(eCtorIDENTITY);
    // Turns the world placement into one relative to the parent space. With an unrotated space of
    // scale 1 at x = 10 and a node at x = 12, the local x is 2. With no transform above, local
    // equals world.
    const eSRP local = W - P;
    target->localSRP = local;
    target->worldSRP = W;
    target->setInitialSRP(local);

    eCtrl<eSRP>* c = node->getSRPCtrl();
    if (c && c->instanceOf(&eMultiSRPCtrl::_TypeInfo))
    {
        eMultiSRPCtrl* multi = static_cast<eMultiSRPCtrl*>(c);
        if (multi->children.length() > 1)
            warn("More than one track in multiCtrl : %d.", multi->children.length());
        // Only the first track is used; an empty list gives null, and the power-up then gets no
        // animation.
        c = multi->children.length() > 0 ? multi->children[0].get() : nullptr;
    }
    if (c && c->instanceOf(&eSRPCombineCtrl::_TypeInfo))
    {
        eSRPCombineCtrl* from = static_cast<eSRPCombineCtrl*>(c);
        // The power-up gets a controller of its own, but the three parts inside it are the same
        // objects the node's controller uses. The relative flag makes them move it from the
        // placement set above.
        eSRPCombineCtrl* own = new eSRPCombineCtrl();
        own->positionCtrl = from->positionCtrl;
        own->rotationCtrl = from->rotationCtrl;
        own->scaleCtrl = from->scaleCtrl;
        target->setSRPCtrl(own);
        target->flags |= kRelativeAnim;
        // Holds the whole combined controller, from which update reads the scale while
        // billboarding.
        _positionCtrl = c;
    }
    else if (c)
        warn("reattachToParentSpace : unsupported controler : '%s'", c->getType()->getName());

    target->setName("targetPowerUp");
    g->attachChild(target, k + 1);
    beginScene(target);
    target->restart(actor->getAnimate());

    // Detaching gives up the parent's reference, so this one keeps the node alive until the
    // function returns.
    eRef<eNode> keep(node);
    if (node->getParent())
        node->detach();

    // One broad-phase box around the actor and its power-up, unless the
    // actor has one or lives inside another actor.
    if (actor->getALBox())
        return;
    for (eGroup* p = actor->getParent(); p; p = p->getParent())
        if (p->instanceOf(&Actor::_TypeInfo))
            return;
    const eString boxName = eString("#albox of ") + actor->getName();
    eNode* owner = findParentWithALbox(actor);
    // A box owner of this name is the group made by an earlier pass, so a second wrapper is not
    // put around the first.
    if (owner && owner->getName() == boxName)
        return;
    // The power-up's box is the starting extent below and is used there without another null test.
    if (!target->getALBox())
    {
        eString path = target->scriptPath;
        error("target[%s]\"%s\" has no ALBox.", path.c_str(), target->getFullName().c_str());
    }
    eRef<eGroup> group = new eGroup(boxName, nullptr);
    ALBoxCombiner combine;
    actor->traverse(combine);
    eBox3 B = target->getALBox()->getBox();
    // An actor subtree without boxes leaves the combined box unset, so it must not be merged.
    // Otherwise a power-up box of 0 to 1 and actor boxes spanning 2 to 5 give 0 to 5 on that axis.
    if (!combine.empty)
    {
        B.extendBy(combine.box.min);
        B.extendBy(combine.box.max);
    }
    g->attachChild(group.get(), g->indexOfChild(actor) + 1);
    new eALBox(group.get(), B);
    // Moving the actor to the new group takes it away from g, whose reference could be the last
    // one; this holds it during the move.
    eRef<Actor> keepActor(actor);
    group->attachChild(actor, -1);
    group->attachChild(target, 0);
    // The group's box already covers this extent, so the power-up's own box is removed, but only
    // after it was read.
    target->setALBox(nullptr);
}

void eAddPowerUp::end(Actor* a, State* s)
{
    if (_target && _target->getParent())
        _target->detach();
    _target = nullptr;
    _positionCtrl = nullptr;
    // Re-parent mode goes on holding the node it replaced: it has left the
    // scene and a later begin could not find it again.
    if (!reattachToParentSpace_)
        _parentNode = nullptr;
    Gadget::end(a, s);
}

void eAddPowerUp::restart()
{
    Gadget::restart();
    _billboarding = false;
    if (reattachToParentSpace_ || attachToSceneRoot || !_target || !_parentNode)
        return;
    Actor* t = _target.get();
    // Undoes an earlier "detach": the flag, the local placement and the parent are all restored
    // before the actor restarts. The scale is worked out again because the node's world scale may
    // have changed since begin.
    t->flags |= kInheritSRP;
    t->localSRP = plainAt(ePoint3(0.0f), inverseScale(spaceOf(_parentNode.get())));
    if (t->getParent() != _parentNode.get())
        _parentNode->attachChild(t, -1);
    t->restart(t->getAnimate());
}

void eAddPowerUp::update(eAnimate*)
{
    if (!reattachToParentSpace_ || !_billboarding || !_target)
        return;
    eObserver* camera = eApplication::_Current ? eApplication::_Current->getObserver() : nullptr;
    if (!camera)
        return;
    Actor* t = _target.get();
    const eQuat q = camera->getZBindBillboardRot();
    t->worldSRP.rotation = q;
    eTransform* above = t->getParentTransform();
    // The camera rotation is a world one, so the parent's rotation is divided out to get the local
    // one. Under an unrotated parent the two are equal.
    eQuat r = above ? q / above->worldSRP.rotation : q;
    const float len = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
    // Scales the quaternion back to length 1, so (0, 0, 0, 2) becomes (0, 0, 0, 1). A zero length
    // is left alone to avoid dividing by zero.
    if (len > 0.0f)
        r = eQuat(r.x / len, r.y / len, r.z / len, r.w / len);
    t->localSRP.rotation = r;
    // Only the scale is taken from the controller here, at the power-up's current clock, so a
    // scale animation goes on while the rotation follows the camera.
    if (_positionCtrl)
        t->localSRP.scale = _positionCtrl->getValue(t->getAnimate()).scale;
    t->dirtySphBound();
}
