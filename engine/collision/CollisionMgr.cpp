#include "engine/collision/CollisionMgr.h"

#include "engine/collision/ALBox.h"
#include "engine/core/Archive.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

E_TYPE_IMPL(AxisListEntryRequest, eRefCounter, 0x0AE70000, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eCollisionMgr, eObject, 0x0C700000, TYPE_CLASS, &eObject::handler, nullptr, 0)

AxisListEntryRequest::AxisListEntryRequest()
    : requester(nullptr), node(nullptr), box(ePoint3(0.0f), ePoint3(0.0f))
{
}

// ---------------------------------------------------------------------------
// The collision manager

eCollisionMgr::eCollisionMgr() : maxId(0), activeEntryPoint(nullptr)
{
    freeIds.add(0);
}

eCollisionMgr::~eCollisionMgr()
{
    entryRequests.empty();
    // Boxes still on the lists outlive the manager only in a scene destroyed
    // without its discard; they are taken off so that nothing points here.
    for (eAxisList& list : axisLists)
        while (!list.isEmpty())
        {
            eAABBCoord* c = list.first();
            eALBox* box = c->boxId >= 0 && c->boxId < boxes.count ? boxes[c->boxId] : nullptr;
            if (box)
            {
                for (eAABBEdge& e : box->edges)
                    e.removeFromAxisList();
                box->scene = nullptr;
            }
            else
                c->unlink();
        }
    for (eALBox* b : boxes)
        if (b && b->scene)
            b->scene = nullptr;
}

void eCollisionMgr::serialize(eArchive& ar)
{
    if (ar.getVersion() > 130)
        eObject::serialize(ar);
    int n = freeIds.count;
    ar << n;
    if (ar.isLoading())
    {
        ar.checkCount(n, 4);
        freeIds.empty();
        freeIds.grow(n);
        for (int i = 0; i < n; ++i)
        {
            int id = 0;
            ar << id;
            if (id < 0)
                ar.failed();
            freeIds.add(id);
        }
    }
    else
    {
        for (int& id : freeIds)
            ar << id;
    }
    ar << maxId;
    if (!ar.isLoading())
        return;
    // The table is rebuilt from the boxes that come back with their nodes;
    // every id they name lies within it. Coordinates carry ids in 16 bits,
    // which bounds the table.
    if (maxId < 0 || maxId > 0x7FFF)
        ar.failed();
    if (freeIds.count == 0)
        freeIds.add(maxId + 1);
    boxes.empty();
    boxes.grow(maxId + 1);
    for (int i = 0; i <= maxId; ++i)
        boxes.add(nullptr);
}

int eCollisionMgr::createID(bool fresh)
{
    int id;
    if (fresh)
        id = boxes.count;
    else
    {
        for (;;)
        {
            id = freeIds.pop();
            if (freeIds.count == 0)
                freeIds.add(id + 1);
            if (id > maxId)
                maxId = id;
            if (id >= boxes.count || !boxes[id])
                break;
        }
    }
    while (id >= boxes.count)
        boxes.add(nullptr);
    // The new id's pairs start cleared in every box above it; the other pair
    // sharing each byte keeps its bits.
    for (int i = id + 1; i < boxes.count; ++i)
        if (eALBox* b = boxes[i])
            b->clearPair(id);
    return id;
}

void eCollisionMgr::freeID(int id)
{
    freeIds.add(id);
    if (id >= 0 && id < boxes.count)
        boxes[id] = nullptr;
}

void eCollisionMgr::addToAxisList(eAABBEdge* edges)
{
    for (int a = 0; a < 3; ++a)
        axisLists[a].add(&edges[a]);
}

void eCollisionMgr::createALBoxBullet(eNode* node, eBox3 box)
{
    eALBox* present = node->alBox;
    if (present && present->kind == eALBox::KIND_BULLET)
        return;
    if (present)
        present->removeFromAxisList();
    eRef<eALBox> b = new eALBox();
    b->kind = eALBox::KIND_BULLET;
    b->init(node, box);
    node->setALBox(b);
}

void eCollisionMgr::createAxisListEntry(AxisListEntryRequest* request)
{
    entryRequests.add(eRef<AxisListEntryRequest>(request));
}

void eCollisionMgr::setupEntries()
{
    for (eRef<AxisListEntryRequest>& r : entryRequests)
        for (eNode* bullet : r->bullets)
            if (bullet)
                createALBoxBullet(bullet, r->box);
    for (eRef<AxisListEntryRequest>& r : entryRequests)
    {
        eNode* node = r->node;
        if (!node)
            continue;
        eALBox* present = node->alBox;
        if (present && present->kind == eALBox::KIND_ENTRY)
            continue;
        if (present)
            present->removeFromAxisList();
        eRef<eALBox> b = new eALBox();
        node->setALBox(nullptr);
        b->kind = eALBox::KIND_ENTRY;
        b->init(node, r->box);
        node->setALBox(b);
    }
    entryRequests.empty();
    activeEntryPoint = nullptr;
}

void eCollisionMgr::postLoadFixup(eArchive* ar)
{
    // A refused archive leaves the lists empty and no coordinate linked, so
    // that tearing the half-loaded scene down touches nothing twice.
    auto refuse = [this, ar]() {
        for (eAxisList& list : axisLists)
        {
            list.low.next = &list.high;
            list.high.prev = &list.low;
        }
        for (eALBox* b : boxes)
            if (b)
                for (eAABBEdge& e : b->edges)
                    e.min.prev = e.min.next = e.max.prev = e.max.next = nullptr;
        if (ar)
            ar->failed();
        errorf("eCollisionMgr::postLoadFixup(): broken axis list.");
    };
    int linked = 0;
    for (int id = 0; id < boxes.count; ++id)
    {
        eALBox* b = boxes[id];
        if (!b)
            continue;
        ++linked;
        for (int a = 0; a < 3; ++a)
        {
            eAABBEdge& e = b->edges[a];
            if (e.min.axis != a || e.max.axis != a || e.min.boxId != id || e.max.boxId != id)
                refuse();
            eAxisList& list = axisLists[a];
            if (!e.min.postLoadFixup(boxes, &list.low, &list.high) ||
                !e.max.postLoadFixup(boxes, &list.low, &list.high))
                refuse();
        }
    }
    // The links come from the file: each list must run from guard to guard
    // through every box's two coordinates, each link matched by its reverse,
    // or a coordinate could be reached after its box is gone.
    for (eAxisList& list : axisLists)
    {
        int seen = 0;
        eAABBCoord* c = &list.low;
        while (c != &list.high)
        {
            eAABBCoord* n = c->next;
            if (!n || n->prev != c || seen > 2 * linked)
                refuse();
            if (n != &list.high)
                ++seen;
            c = n;
        }
        if (seen != 2 * linked)
            refuse();
    }
}

void eCollisionMgr::discard()
{
    for (eAxisList& list : axisLists)
    {
        while (!list.isEmpty())
        {
            eAABBCoord* c = list.first();
            eALBox* box = c->boxId >= 0 && c->boxId < boxes.count ? boxes[c->boxId] : nullptr;
            // An edge whose box is gone from the table is unlinked by itself,
            // so the walk always advances.
            if (box && box->isAttached())
                box->removeFromAxisList();
            if (list.first() == c)
            {
                if (box)
                    for (eAABBEdge& e : box->edges)
                        e.removeFromAxisList();
                else
                    c->unlink();
            }
        }
    }
    freeIds.empty();
    freeIds.add(0);
    maxId = 0;
}

void eCollisionMgr::dump(std::ostream&, bool, const char*) {}

eCollisionMgr* eCollisionMgr::current()
{
    eScene* s = eScene::current();
    return s ? &s->collisionMgr : nullptr;
}

eScene* eCollisionMgr::currentScene()
{
    return eScene::current();
}

eCollisionMgr* eCollisionMgr::of(eScene* scene)
{
    return scene ? &scene->collisionMgr : nullptr;
}
