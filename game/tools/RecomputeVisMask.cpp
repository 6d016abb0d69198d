/*
 * Two gadgets that tie an actor to the current scene. The first caches the index of the cell
 * holding the actor and rewrites its children's masks only when that cache no longer holds; the
 * second makes a single request to the collision manager as it begins.
 */
#include "game/tools/RecomputeVisMask.h"

#include "engine/collision/ALBox.h"
#include "engine/collision/CollisionMgr.h"
#include "engine/scene/Portal.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"

E_TYPE_IMPL(eRecomputeVisMask, Gadget, 0x7081711, TYPE_CLASS, eRecomputeVisMask::handler, nullptr, 0)
E_TYPE_IMPL(eALBoxEntryCreator, Gadget, 0x6051351, TYPE_CLASS, eALBoxEntryCreator::handler, nullptr, 0)

// Neither has script properties: their "enum" answers are the gadget's.
int eRecomputeVisMask::handler(eObject* self, eMsg* msg) { return Gadget::_TypeInfo.handler(self, msg); }
int eALBoxEntryCreator::handler(eObject* self, eMsg* msg) { return Gadget::_TypeInfo.handler(self, msg); }

void eRecomputeVisMask::begin(Actor* a, State* state)
{
    Gadget::begin(a, state);
    // Forgetting the cell forces a full scan, so the children get their masks even if the actor
    // has not moved.
    cell = -1;
    progressiveUpdate();
}

void eRecomputeVisMask::progressiveUpdate()
{
    Actor* a = getActor();
    eScene* scene = eScene::current();
    if (!a || !scene)
        return;
    const ePoint3 p = a->localSRP.position;
    // A mask has 32 bits: cells beyond them are never found.
    const int cells = scene->visSets.count < 32 ? scene->visSets.count : 32;
    // The remembered cell wins while the actor is inside it, even where a lower-numbered cell
    // overlaps. Children added meanwhile get no mask until the next scan.
    if (cell >= 0 && cell < cells && scene->visSets[cell].localizer.isPtInside(p))
        return;
    cell = -1;
    for (int i = 0; i < cells && cell < 0; ++i)
        if (scene->visSets[i].localizer.isPtInside(p))
            cell = i;
    // Cell 3 gives mask 8; no cell gives all 32 bits.
    const unsigned int mask = cell >= 0 ? 1u << cell : 0xFFFFFFFFu;
    for (int i = 0; i < a->numChildren(); ++i)
        a->getIthChild(i)->setVisMask(mask);
}

void eALBoxEntryCreator::begin(Actor* a, State* state)
{
    Gadget::begin(a, state);
    eScene* scene = eScene::current();
    if (!a || !scene)
        return;
    eALBox* box = a->getALBox();
    if (!box)
    {
        // Nothing to cover: the entry would have no extent.
        warn("eALBoxEntryCreator: the actor has no axis-list box\n");
        return;
    }
    eRef<AxisListEntryRequest> r(new AxisListEntryRequest());
    r->requester = this;
    r->node = a;
    r->box = box->getBox();
    scene->collisionMgr.createAxisListEntry(r.get());
}
