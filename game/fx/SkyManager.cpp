/*
 * Puts a sky actor where it draws ahead of the rest of the scene and keeps it centred on the
 * observer. Beginning the gadget moves the actor either into a depthless group, shared by skies
 * with the same far depth and ordered by name, or straight to the front of the scene. In the
 * grouped case its nodes are also sorted, given huge bounds and assigned draw passes. If the sky
 * follows the observer, a post-update callback then repositions it after each simulation step,
 * until the gadget ends or is destroyed.
 */
#include "game/fx/SkyManager.h"

#include "engine/anim/Animate.h"
#include "engine/core/Box.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/fx/AlternativeProjection.h"
#include "engine/render/Material.h"
#include "engine/render/ReloadTextures.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TriMesh.h"
#include "engine/scene/XRef.h"
#include "engine/script/actor/Actor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

E_TYPE_IMPL(eSkyManager, Gadget, 0xee223344, TYPE_CLASS, &eSkyManager::handler, nullptr, 0)

namespace
{

// The water bit of a material's surface word (the word after its flags).
const unsigned int kWaterSurface = 0x10000000;

// The artists' warning, kept in code page 1250 as they read it.
const char* const kNotAtOriginWarning =
    "Niebo '%s'\nmusi si\xea znajdowa\xe6 dok\xb3" "adnie w (0,0,0) \x9cwiata (pozycja/rotacja/skala).\n\n"
    "Usu\xf1 pozycj\xea, rotacj\xea i skal\xea nieba w programie do modelowania.\n";

// Depth-first search that tests a node before its children and returns the first match in child
// order, or null. The root must not be null.
eNode* findFirst(eNode* root, bool (*pred)(eNode*))
{
    if (pred(root))
        return root;
    if (!root->instanceOf(&eGroup::_TypeInfo))
        return nullptr;
    eGroup* g = static_cast<eGroup*>(root);
    for (int i = 0; i < g->numChildren(); ++i)
        if (eNode* n = findFirst(g->getIthChild(i), pred))
            return n;
    return nullptr;
}

} // namespace

eSkyManager::eSkyManager()
    : inheritObserverPos(true), allowZMovement(true), flushXRefManager(false), ignoreNonIdentityXform(false),
      masterLayer(1), offset(0.0f), altDepthFar(-1.0f), registered(false)
{
}

eSkyManager::~eSkyManager()
{
    // Covers a gadget destroyed without end having run; the application would otherwise keep
    // calling a dead object.
    if (registered && eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
}

// Takes pointers to node pointers, in the style of a qsort comparator. The negated result sorts
// names in descending order, so "b" comes before "a".
int eSkyManager::cmpNodeByName(const void* a, const void* b)
{
    const eNode* x = *static_cast<const eNode* const*>(a);
    const eNode* y = *static_cast<const eNode* const*>(b);
    return -std::strcmp(x->getName().c_str(), y->getName().c_str());
}

// Rebuilds the child order from the bottom up. Nested groups go first because they may be renamed,
// and this level must sort by their final names.
void eSkyManager::sortChildren(eGroup* group)
{
    for (int i = 0; i < group->numChildren(); ++i)
    {
        eNode* c = group->getIthChild(i);
        if (c->instanceOf(&eGroup::_TypeInfo))
            sortChildren(static_cast<eGroup*>(c));
    }
    // A group whose name starts with '#' takes its first child's name and so sorts in that child's
    // place. This happens before the sort below, so it is the first child in the existing order
    // that counts.
    if (group->getName().c_str()[0] == '#' && group->numChildren() > 0)
        group->setName(group->getIthChild(0)->getName());
    // These references keep the children alive while they have no parent.
    std::vector<eRef<eNode>> kids;
    while (group->numChildren() > 0)
    {
        kids.emplace_back(group->getIthChild(0));
        group->detachChild(kids.back().get());
    }
    // Stable, so children with equal names keep their relative order.
    std::stable_sort(kids.begin(), kids.end(), [](const eRef<eNode>& a, const eRef<eNode>& b) {
        const eNode* pa = a.get();
        const eNode* pb = b.get();
        return cmpNodeByName(&pa, &pb) < 0;
    });
    for (eRef<eNode>& k : kids)
        group->attachChild(k.get(), -1);
}

int eSkyManager::Setup::action(eNode* node)
{
    // Moves a node from pass D2 to D1 and keeps its other passes: D2 with D3 becomes D1 with D3.
    // Nodes without D2 are left alone.
    const unsigned int passes = node->flags & (eNode::D1 | eNode::D2 | eNode::D3);
    if (passes & eNode::D2)
        node->setDrawPassMask((passes & ~unsigned(eNode::D2)) | eNode::D1);
    if (node->instanceOf(&eTriMesh::_TypeInfo))
    {
        eTriMesh* mesh = static_cast<eTriMesh*>(node);
        // Bounds this large reach past any normal view, so a sky mesh is not dropped by a bounds
        // test. The static marks keep them from being replaced by bounds computed from the mesh.
        const float big = 1000000000.0f;
        mesh->setSphBound(eSphere(ePoint3(0.0f), big));
        mesh->setSphBoundStatic(true);
        mesh->setBoxBound(eBox3(ePoint3(-big, -big, -big), ePoint3(big, big, big)));
        mesh->flags |= eNode::BOX_STATIC;
        if (eGeoSet* g = mesh->getGeoSet())
            g->flags |= 0x8000;
    }
    if (node->instanceOf(&eGeometry::_TypeInfo))
    {
        eGeometry* geo = static_cast<eGeometry*>(node);
        // Manual mode keeps the pass chosen above from being derived from the material.
        geo->setManualDrawPass(true);
        reloadTextures_process(geo);
        // Water in the sky (a far lake, a sea at the horizon) must blend
        // over what the sky painted before it: its pass follows its
        // material's transparency again.
        eMaterial* m = geo->getMaterial();
        if (m && (m->physicProp.surface & kWaterSurface))
        {
            // The geometry may hold the only other reference to the material that is about to be
            // set on it again.
            eRef<eMaterial> keep(m);
            geo->setManualDrawPass(false);
            // Setting the same material again, now with manual mode off, is what makes the pass
            // follow it.
            geo->setMaterial(m);
        }
    }
    return CONTINUE;
}

// Only reports; begin carries on with the sky as it is. It names the actor through getActor, so
// Gadget::begin must have run first.
void eSkyManager::reportParentTransform(eTransform* parentXform)
{
    std::ostringstream srp;
    srp << parentXform->getSRP();
    dcolorRed();
    dprintf("parentXform->getSRP() = %s\n", srp.str().c_str());
    eApplication* app = eApplication::_Current;
    eScene* appScene = app ? app->getScene() : nullptr;
    eScene* current = eScene::current();
    dprintf("Parent transform is not identity.\n"
            "    -   parent transform of actor:           %p %s.\n"
            "    -   eApplication::current()->getScene(): %p %s.\n"
            "    -   eScene::current()->getScene():       %p %s.\n",
            static_cast<void*>(parentXform), parentXform->getFullName().c_str(), static_cast<void*>(appScene),
            appScene ? appScene->getFullName().c_str() : "", static_cast<void*>(current),
            current ? current->getFullName().c_str() : "");
    dcolorNormal();
    warn(kNotAtOriginWarning, getActor()->getFullName().c_str());
}

void eSkyManager::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (!a)
        return;
    eScene* scene = eScene::current();
    // Read before the actor is moved, because its name is needed below once the old parent no
    // longer matters.
    eTransform* parentXform = a->getParentTransform();
    if (parentXform && !ignoreNonIdentityXform && !eSRP_isIdentity(parentXform->getSRP()))
        reportParentTransform(parentXform);

    // An actor already inside a depthless group is left there, so a repeated begin does not move
    // or rename it again. With a positive far depth the second branch is skipped too.
    if (altDepthFar > 0.0f && !(a->getParent() && a->getParent()->instanceOf(&eDepthless::_TypeInfo)))
    {
        eRef<eDepthless> group;
        // Skies with exactly equal far depths share a group. flushXRefManager stops the search
        // before it starts, so such a sky gets a group of its own, which can then carry its own
        // xref target.
        for (int i = 0; !flushXRefManager && scene && i < scene->numChildren(); ++i)
        {
            eNode* c = scene->getIthChild(i);
            if (c->instanceOf(&eDepthless::_TypeInfo) && static_cast<eDepthless*>(c)->getAltDepthFar() == altDepthFar)
            {
                group = static_cast<eDepthless*>(c);
                break;
            }
        }
        if (!group)
        {
            group = new eDepthless();
            group->setAltDepthFar(altDepthFar);
        }
        if (flushXRefManager)
            if (eNode* p = findFirst(a, [](eNode* n) { return n->instanceOf(&eXRefProxy::_TypeInfo); }))
                group->xrefTarget = static_cast<eXRefProxy*>(p)->getTarget();
        // A new group goes to the front of the scene. One found by the search is already a child
        // and keeps its place.
        if (scene)
            scene->attachChild(group.get(), 0);
        // The layer number leads the name, so it decides the order among the skies: layer 2 under
        // a parent "sky" gives "2sky". Directly under the scene the actor keeps its name.
        if (parentXform && parentXform != static_cast<eTransform*>(scene))
            a->setName(eString(std::to_string(masterLayer).c_str()) + parentXform->getName());

        eRef<eNode> keep(a);
        // Finds the first sibling with a smaller name, keeping the group in descending order. With
        // "3sky" and "1sky" present, "2sky" goes in at index 1; with no smaller name it goes last.
        // The actor is not in this group yet, so detaching it does not shift the index.
        int at = -1;
        for (int i = 0; i < group->numChildren(); ++i)
            if (group->getIthChild(i) != a &&
                std::strcmp(a->getName().c_str(), group->getIthChild(i)->getName().c_str()) > 0)
            {
                at = i;
                break;
            }
        if (a->getParent())
            a->getParent()->detachChild(a);
        group->attachChild(a, at);

        // Renamed before the sort, since names decide the order: the sun now sorts among the
        // "niebo_warstwa01" nodes instead of ahead of them.
        if (eNode* sun = findFirst(a, [](eNode* n) { return n->getName() == eString("sun / sun"); }))
            sun->setName(eString("niebo_warstwa01 / sun"));
        sortChildren(a);
        Setup setup;
        a->traverse(setup);
    }
    else if (altDepthFar <= 0.0f && scene)
    {
        // Attaching keeps a node already there in its place: the sky is
        // taken out first so that it really draws first.
        eRef<eNode> keep(a);
        if (a->getParent())
            a->getParent()->detachChild(a);
        scene->attachChild(a, 0);
    }

    if (inheritObserverPos)
    {
        // The node flag 0x200 of an actor is its begun mark: cleared here,
        // the actor's end would skip its own and leave it in the list of
        // live actors after it is gone. The sky follows the observer through
        // the post-update alone.
        a->setSRPCtrl(nullptr);
        // The flag prevents a second registration if begin runs again without an end.
        if (!registered && eApplication::_Current)
        {
            eApplication::_Current->addPostUpdateCallback(this);
            registered = true;
        }
    }
}

void eSkyManager::end(Actor* a, State* s)
{
    if (registered)
    {
        if (eApplication::_Current)
            eApplication::_Current->removePostUpdateCallback(this);
        // Cleared even when the application is gone, so the destructor does not try to unregister
        // again.
        registered = false;
    }
    Gadget::end(a, s);
}

// Runs after the simulation step, so it uses the position the observer has reached in that step.
void eSkyManager::postUpdate()
{
    Actor* a = getActor();
    eApplication* app = eApplication::_Current;
    eObserver* o = app ? app->getObserver() : nullptr;
    if (!a || !o)
        return;
    ePoint3 p = o->getPos();
    // Shifts the sky along the view direction. Without vertical movement the direction is
    // flattened and brought back to length 1: (0.6, 0, 0.8) with an offset of 10 moves it 10 along
    // x.
    if (offset != 0.0f)
    {
        ePoint3 v = o->dir;
        if (!allowZMovement)
        {
            v.z = 0.0f;
            const float l = std::sqrt(v.x * v.x + v.y * v.y);
            // Looking straight up or down leaves no horizontal part. The zero vector then stays,
            // giving no shift instead of a division by zero.
            if (l > 0.0f)
                v = ePoint3(v.x / l, v.y / l, 0.0f);
        }
        p = p + v * offset;
    }
    // Applies without an offset as well: the actor keeps its own height and follows in x and y.
    if (!allowZMovement)
        p.z = a->getPos().z;
    // The observer's position is used directly as the actor's local one, which fits when the
    // parents above it are identity.
    a->setPos(p);
    a->dirtySphBound();
    eScene* scene = eScene::current();
    if (scene)
    {
        eAnimate* clock = scene->getAnimate();
        // The actor was moved after the step, so it is updated once more here; otherwise it would
        // trail the observer by a frame. The scene's transform is passed as the parent.
        a->update(clock, clock->getDelta(), clock->getOuterTime(), &scene->getSRP(), true);
    }
}

int eSkyManager::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            // Properties are described by field offset, so no instance is needed here. The
            // defaults repeat those in the constructor; change both together.
            e->enumAutoBProp3("inheritObserverPos", E_OFFSETOF(eSkyManager, inheritObserverPos), true);
            e->enumAutoBProp3("allowZMovement", E_OFFSETOF(eSkyManager, allowZMovement), true);
            e->enumAutoBProp3("flushXRefManager", E_OFFSETOF(eSkyManager, flushXRefManager), false);
            e->enumAutoBProp3("ignoreNonIdentityXform", E_OFFSETOF(eSkyManager, ignoreNonIdentityXform), false);
            e->enumAutoIProp3("masterLayer", E_OFFSETOF(eSkyManager, masterLayer), 1);
            e->enumAutoFProp3("offset", E_OFFSETOF(eSkyManager, offset), 0.0f);
            e->enumAutoFProp3("altDepthFar", E_OFFSETOF(eSkyManager, altDepthFar), -1.0f);
        }
        return Gadget::_TypeInfo.handler(self, msg);
    }
    return Gadget::_TypeInfo.handler(self, msg);
}
