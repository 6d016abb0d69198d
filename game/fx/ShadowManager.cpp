/*
 * Draws the shadow volumes of the registered casters as one pass and places that pass in the
 * scene's draw order. Casters join a shared manager, which addCaster creates on demand; the
 * level's post-begin hook then runs configure. That splits and reorders the nodes under the root
 * so that other opaque nodes come first, the manager next and the casting actors after it.
 * innerDraw stays idle until configure has made the two pass markers.
 */
#include "game/fx/ShadowManager.h"

#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "game/fx/ShadowCaster.h"
#include "game/fx/ShadowVolumeNode.h"
#include "game/shell/Gamelet.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Material.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Group.h"
#include "engine/scene/NodeUtil.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"

#include <cstdlib>
#include <cstring>
#include <vector>

E_TYPE_IMPL(eShadowManager, eNode, 0x54ad0307, TYPE_CLASS, &eShadowManager::handler, nullptr, 0)

eShadowManager* eShadowManager::_Current = nullptr;
// Set by the "-nosv" option and tested only in innerDraw: casters still register and the scene is
// still reordered.
unsigned char eShadowManager::_NoSV = 0;

namespace
{
int findActor(const eArray<eRef<Actor>>& list, Actor* a)
{
    for (int i = 0; i < list.count; ++i)
        if (list[i].get() == a)
            return i;
    return -1;
}

bool drawsInPass1(eNode* n)
{
    return (n->flags & DC_PASS_OPAQUE) != 0;
}

// The index of a node among its parent's children, for sorting top nodes.
struct TopNode
{
    eNode* node;
    // Left 0 while groups are being split, since a twin may shift the root's children; filled in
    // just before the sort.
    int index;
};
} // namespace

eShadowManager::eShadowManager() : selfHeld(false)
{
    setName(eString("$ShadowManager"));
    flags |= unsigned(DC_PASS_OPAQUE) | unsigned(HAS_DRAW_PASS) | unsigned(NO_VFC);
    // addCaster counts on this: it creates a manager and then uses _Current without assigning it.
    _Current = this;
}

eShadowManager::~eShadowManager()
{
    // A newer manager may have taken the place already and must not be cleared.
    if (_Current == this)
        _Current = nullptr;
}

void eShadowManager::addCaster(eShadowCaster* caster)
{
    if (!_Current)
    {
        // Until the configuration puts it into the scene, which then owns
        // it, the manager holds itself.
        eShadowManager* m = new eShadowManager();
        m->addRef();
        m->selfHeld = true;
    }
    // The list holds a reference, so a registered caster lives at least until removeCaster.
    _Current->casters.add(eRef<eShadowCaster>(caster));
}

void eShadowManager::removeCaster(eShadowCaster* caster)
{
    if (!_Current)
        return;
    eArray<eRef<eShadowCaster>>& list = _Current->casters;
    for (int i = 0; i < list.count; ++i)
        if (list[i].get() == caster)
        {
            list.cutByIndex(i);
            return;
        }
}

void eShadowManager::postBegin()
{
    if (_Current)
        _Current->configure();
}

void eShadowManager::installLevelPostBegin()
{
    eDod2Gamelet::_Hooks.shadowsPostBegin = &eShadowManager::postBegin;
}

int eShadowManager::vfCull(eDrawContext*)
{
    // Never culled as a whole: a caster outside the view can throw its shadow into it, so each
    // caster tests its own shadow in draw.
    return CULL_INSIDE;
}

void eShadowManager::innerDraw(eDrawContext* dc)
{
    if (_NoSV || casters.count == 0 || !beginMarker || !endMarker)
        return;
    beginMarker->innerDraw(dc);
    for (int i = 0; i < casters.count; ++i)
        casters[i]->draw(dc);
    endMarker->innerDraw(dc);
}

int eShadowManager::childIndexCmp(const void* a, const void* b)
{
    return static_cast<const TopNode*>(a)->index - static_cast<const TopNode*>(b)->index;
}

// Tells whether a pending actor stands below the group. Actors are not entered, so one nested
// inside another actor is not found.
bool eShadowManager::searchCasters(eGroup* group, eArray<eRef<Actor>>& pending)
{
    for (int i = 0; i < group->numChildren(); ++i)
    {
        eNode* c = group->getIthChild(i);
        if (c->instanceOf(&Actor::_TypeInfo))
        {
            if (findActor(pending, static_cast<Actor*>(c)) >= 0)
                return true;
        }
        else if (c->instanceOf(&eGroup::_TypeInfo) && searchCasters(static_cast<eGroup*>(c), pending))
            return true;
    }
    return false;
}

// Parts a group's opaque children from the casters in it: they move to a twin inserted next to the
// group, while the original keeps the actors and goes behind the shadow pass. Casters met on the
// way are struck from pending, since they share the same top node.
void eShadowManager::collectCasters(Actor* actor, eGroup* group, eArray<eRef<Actor>>& pending, eNode* skip)
{
    // The child on the way to the actor is never marked: a group holding the
    // actor and opaque geometry beside it is always split.
    std::vector<eNode*> marked;
    const int children = group->numChildren();
    for (int i = 0; i < children; ++i)
    {
        eNode* c = group->getIthChild(i);
        if (c == skip)
            continue;
        if (c->instanceOf(&Actor::_TypeInfo))
        {
            const int at = findActor(pending, static_cast<Actor*>(c));
            if (at >= 0)
            {
                // Its subtree moves with this top node.
                pending.cutByIndex(at);
                continue;
            }
        }
        if (c->instanceOf(&eGroup::_TypeInfo) && !c->instanceOf(&Actor::_TypeInfo) &&
            searchCasters(static_cast<eGroup*>(c), pending))
        {
            collectCasters(actor, static_cast<eGroup*>(c), pending, group);
            continue;
        }
        if (drawsInPass1(c))
            marked.push_back(c);
    }
    // No twin is made when nothing has to move or nothing would stay behind.
    if (marked.empty() || int(marked.size()) == children)
        return;
    eRef<eGroup> twin = cloneGroup(group, actor);
    insertNodeAfter(group, twin.get());
    for (eNode* n : marked)
    {
        // Detaching may drop the last reference, so keep holds the node until the twin has it.
        eRef<eNode> keep = n;
        group->detachChild(n);
        twin->attachChild(n, -1);
    }
}

eGroup* eShadowManager::cloneGroup(eGroup* group, Actor* actor)
{
    eGroup* out = nullptr;
    // Types are compared exactly, since an object of a derived class would lose its own data in a
    // twin of the base type.
    if (group->getType() == &eEnvironment::_TypeInfo)
    {
        eEnvironment* src = static_cast<eEnvironment*>(group);
        eEnvironment* env = new eEnvironment(eString("UntitledEnvironment"));
        env->setHasFog(src->hasFog());
        env->setFog(src->getFog());
        for (int i = 0; i < src->lights.count; ++i)
            env->addLight(src->lights[i].get());
        out = env;
    }
    else if (group->getType() == &eGroup::_TypeInfo)
        out = new eGroup();
    else if (group->getType() == &eTransform::_TypeInfo || group->getType() == &eProxy::_TypeInfo)
    {
        eTransform* src = static_cast<eTransform*>(group);
        eTransform* t;
        if (group->getType() == &eProxy::_TypeInfo)
        {
            eProxy* p = new eProxy();
            p->setTargetName(static_cast<eProxy*>(group)->getTargetName());
            p->flags |= group->flags & 0x10000;
            t = p;
        }
        else
            t = new eTransform();
        // Local and world placement are both carried over, so the moved nodes stay where they
        // were.
        t->localSRP = src->localSRP;
        t->worldSRP = src->worldSRP;
        t->setSRPCtrl(src->getSRPCtrl());
        out = t;
    }
    else
        errorfAt("shadows", 0, "self shadowing problem. actor: %s (node: %s %s).", actor->getFullName().c_str(),
                 group->getFullName().c_str(), group->getType()->name);
    copyNodeProperties(out, group);
    return out;
}

void eShadowManager::configure()
{
    eScene* scene = eScene::currentScene;
    if (!scene)
        return;
    eGroup* root = scene;
    if (eNode* env = scene->getChild(eString("global_env")); env && env->instanceOf(&eGroup::_TypeInfo))
        root = static_cast<eGroup*>(env);

    eArray<eRef<Actor>> pending;
    for (int i = 0; i < casters.count; ++i)
    {
        eShadowCaster* c = casters[i].get();
        // A later run reorders only for casters added since, while the loop at the end finds the
        // visibility node afresh for all.
        if (c->configured)
            continue;
        c->configured = true;
        Actor* a = c->getActor();
        // An actor needs one turn however many casters it has. One whose script sets "xref" causes
        // no reordering, yet its casters stay on the draw list.
        if (!a || findActor(pending, a) >= 0 || (a->getScript() && a->getScript()->getMiscBoolProp("xref", false)))
            continue;
        pending.add(eRef<Actor>(a));
    }

    std::vector<TopNode> tops;
    while (pending.count > 0)
    {
        eRef<Actor> actor = pending[0];
        // Takes out the first entry by moving the last into its place; actor holds its own
        // reference meanwhile.
        pending[0] = pending[pending.count - 1];
        pending.cutByIndex(pending.count - 1);
        eNode* top = actor.get();
        while (top->getParent() && top->getParent() != root)
            top = top->getParent();
        if (top->getParent() != root)
            errorfAt("shadows", 0, "%s: shadow caster <%s> located outside hierarchy <%s>.", getName().c_str(),
                     actor->getFullName().c_str(), root->getFullName().c_str());
        eNode* child = actor.get();
        // Splits each group between the actor and the root, from the inside out. child is the
        // branch just climbed, which has to stay with the actor.
        for (eGroup* g = actor->getParent(); g && g != root; child = g, g = g->getParent())
            collectCasters(actor.get(), g, pending, child);
        bool listed = false;
        for (const TopNode& t : tops)
            listed |= t.node == top;
        if (!listed)
            tops.push_back({top, 0});
    }

    if (!tops.empty())
    {
        for (TopNode& t : tops)
            t.index = root->indexOfChild(t.node);
        std::qsort(tops.data(), tops.size(), sizeof(TopNode), &childIndexCmp);
        // self keeps the manager alive while it is detached. It leaves before the positions below
        // are taken, or it would count among the children.
        eRef<eShadowManager> self = this;
        if (getParent())
            getParent()->detachChild(this);
        const int p = root->indexOfChild(tops.back().node);
        int a = root->numChildren() - 1;
        while (a > p && !drawsInPass1(root->getIthChild(a)))
            --a;
        int t = int(tops.size());
        // With children A T1 B T2 C X, where T1 and T2 are tops and X is not opaque, a is 4 and m
        // = 4 - 2 + 1 = 3. The moves give A B C T1 T2 X, and the manager inserted at 3 lands
        // between C and T1.
        const int m = a - t + 1;
        if (root->getIthChild(a) == tops.back().node)
        {
            tops.pop_back();
            --t;
            --a;
        }
        // Runs from the last top to the first. Each detach pulls the tops already placed down by
        // one, and the insertion at a pushes them back.
        for (int k = t - 1; k >= 0; --k, --a)
        {
            eRef<eNode> keep = tops[size_t(k)].node;
            root->detachChild(keep.get());
            root->attachChild(keep.get(), a);
        }
        root->attachChild(this, m);
    }
    else if (!getParent())
        root->attachChild(this, -1);

    if (selfHeld && getParent())
    {
        // Comes after attaching, as giving up its own reference earlier could destroy the manager.
        // Clearing selfHeld makes this happen once.
        selfHeld = false;
        release(); // the scene holds it now
    }

    if (!beginMarker)
    {
        eMaterial* mat = new eMaterial();
        mat->setTranspMode(eMaterial::TM_ADDITIVE);
        mat->upload();
        beginMarker = new eShadowCtrl(eString("bgnShadowPass"), true, mat);
        endMarker = new eShadowCtrl(eString("endShadowPass"), false, nullptr);
    }

    for (int i = 0; i < casters.count; ++i)
    {
        eShadowCaster* c = casters[i].get();
        eNode* vis = nullptr;
        if (Actor* a = c->getActor())
        {
            // The nearest ancestor whose name starts with "VS-" or "#vs", in exactly that case,
            // governs visibility; failing that, the topmost ancestor does. draw skips the caster
            // while that node is disabled or invisible.
            for (eNode* n = a->getParent(); n; n = n->getParent())
            {
                const char* nm = n->getName().c_str();
                if (std::strncmp(nm, "VS-", 3) == 0 || std::strncmp(nm, "#vs", 3) == 0)
                {
                    vis = n;
                    break;
                }
                if (!n->getParent())
                    vis = n;
            }
        }
        c->visibilityNode = vis;
    }
}

int eShadowManager::handler(eObject* self, eMsg* msg)
{
    // The application hands options over boxed in an object message.
    eString option;
    if (msg->equals("parseOption") && eGetMessageText(msg, option) && option == "-nosv")
    {
        _NoSV = 1;
        return 1;
    }
    return eNode::handler(self, msg);
}
