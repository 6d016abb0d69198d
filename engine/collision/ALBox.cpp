/*
 * Carries a collision box through creation or cloning, attachment under an id, changes of extent,
 * detachment and archiving. Ordinary and entry boxes join the lists by a sorted walk whose
 * crossings reach toggle, which flips one axis bit and tells both boxes when the full overlap
 * starts or stops. Bullet boxes normally skip that walk and copy bounds, colliders and pair state
 * from the manager's active entry point. A box needs its id and table slot before crossings can be
 * reported, and scene doubles as the attached flag.
 */
#include "engine/collision/ALBox.h"

#include "engine/collision/CollisionMgr.h"
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h" // the box record names its scene
#include "engine/scene/Traverse.h"

E_TYPE_IMPL(eALBox, eRefCounter, 0x1231325, TYPE_CLASS, &eObject::handler, nullptr, 0)

int eALBox::_InstanceCount = 0;

namespace {

eCollisionMgr* currentMgr()
{
    return eCollisionMgr::current();
}

eALBox* boxAt(eCollisionMgr* mgr, int id)
{
    return mgr && id >= 0 && id < mgr->boxes.count ? mgr->boxes[id] : nullptr;
}

bool overlaps(unsigned int bits)
{
    return (bits & eALBox::PAIR_OVERLAP) == eALBox::PAIR_OVERLAP;
}

} // namespace

// ---------------------------------------------------------------------------
// Life cycle

eALBox::eALBox() : scene(nullptr), owner(nullptr), id(-1), kind(KIND_PASSIVE)
{
    ++_InstanceCount;
    for (int a = 0; a < 3; ++a)
    {
        edges[a].setMin(0.0f, a);
        edges[a].setMax(0.0f, a);
    }
}

eALBox::eALBox(eNode* o, const eBox3& bounds) : eALBox()
{
    init(o, bounds);
}

// The copy starts detached with id -1; finishClone supplies bounds, kind and owner, and list
// membership is not copied.
eALBox::eALBox(eALBox& source, eCloner& cloner)
    : eRefCounter(source, cloner), scene(nullptr), owner(nullptr), id(-1), kind(KIND_PASSIVE)
{
    ++_InstanceCount;
}

eObject* eALBox::clone(eCloner& cloner)
{
    return finishClone(new eALBox(*this, cloner), cloner);
}

eALBox* eALBox::finishClone(eALBox* copy, eCloner& cloner)
{
    for (int a = 0; a < 3; ++a)
    {
        copy->edges[a].setMin(edges[a].min.value, a);
        copy->edges[a].setMax(edges[a].max.value, a);
    }
    copy->kind = kind;
    copy->owner = static_cast<eNode*>(cloner.cloneObject(owner));
    return copy;
}

eALBox::~eALBox()
{
    --_InstanceCount;
    if (scene)
        deleteNotify();
    // A detached bullet box keeps its id and table slot, so the slot is cleared here. Comparing
    // with this spares a slot that has since gone to another box.
    if (kind >= KIND_BULLET)
    {
        eCollisionMgr* mgr = currentMgr();
        if (boxAt(mgr, id) == this)
            mgr->boxes[id] = nullptr;
    }
    // A box destroyed while still on the lists (its scene went first) must
    // not leave its coordinates there.
    for (eAABBEdge& e : edges)
        e.removeFromAxisList();
}

bool eALBox::IsOwnerInteractive(eNode* o)
{
    if (!o)
        return false;
    // Both lookups run once, on the first call; a name not found then stays null, which the test
    // below allows for.
    static const eTypeInfo* observer = eTypeInfo::getTypeInfoByName("eObserver");
    static const eTypeInfo* actor = eTypeInfo::getTypeInfoByName("Actor");
    if ((observer && o->instanceOf(observer)) || (actor && o->instanceOf(actor)))
        return true;
    unsigned int uid = o->getType()->UID;
    return uid == 0xa10000ffu || uid == 0x323a7f8u;
}

// Expects a detached box, since scene is cleared without ending overlaps. A bullet or entry kind
// set beforehand survives; the others are classified from the owner.
void eALBox::init(eNode* o, const eBox3& bounds)
{
    if (o)
        o->setALBox(this);
    owner = o;
    scene = nullptr;
    if (kind < KIND_BULLET)
        kind = IsOwnerInteractive(o) ? KIND_INTERACTIVE : KIND_PASSIVE;
    for (int a = 0; a < 3; ++a)
    {
        edges[a].setMin((&bounds.min.x)[a], a);
        edges[a].setMax((&bounds.max.x)[a], a);
    }
    // A bullet box reserves its id and slot now, but joins no list until attachToAxisList. Without
    // a current manager it gets neither.
    if (kind == KIND_BULLET)
    {
        eCollisionMgr* mgr = currentMgr();
        if (!mgr)
            return;
        id = mgr->createID(true);
        resetTable(id);
        mgr->boxes[id] = this;
        return;
    }
    attachToAxisList();
}

// Sizes the table for the ids below newId, two per byte: id 5 has ids 0 to 4 below it and needs 3
// bytes. The bits must start clear because toggle flips them instead of setting them.
void eALBox::resetTable(int newId)
{
    pairStatus.empty();
    int n = (newId + 1) / 2;
    pairStatus.grow(n);
    for (int i = 0; i < n; ++i)
        pairStatus.add(0);
}

// ---------------------------------------------------------------------------
// Attaching and detaching

void eALBox::attachToAxisList()
{
    if (scene)
        return;
    eCollisionMgr* mgr = currentMgr();
    if (!mgr)
        return;
    scene = eCollisionMgr::currentScene();
    if (kind == KIND_BULLET)
    {
        quickAttach();
        return;
    }
    // Id, cleared table, slot and boxId must all be in place before insertion, because
    // eAxisList::add reports crossings by looking boxes up through boxId. Ids must also fit in a
    // short.
    id = mgr->createID(kind == KIND_ENTRY);
    resetTable(id);
    mgr->boxes[id] = this;
    for (eAABBEdge& e : edges)
    {
        e.min.boxId = e.max.boxId = short(id);
        e.min.unlink();
        e.max.unlink();
    }
    mgr->addToAxisList(edges);
}

void eALBox::removeFromAxisList()
{
    if (!scene)
        return;
    // Notifications come before unlinking and before scene is cleared, as they find the manager
    // through it. A bullet box keeps its id for the next attachment; other kinds give theirs back
    // in deleteNotify.
    if (kind == KIND_BULLET)
    {
        notifyQuickDetach();
        for (eAABBEdge& e : edges)
            e.removeFromAxisList();
        colliders.empty();
    }
    else
    {
        deleteNotify();
        for (eAABBEdge& e : edges)
            e.removeFromAxisList();
        pairStatus.empty();
    }
    scene = nullptr;
}

void eALBox::deleteNotify()
{
    eCollisionMgr* mgr = scene ? eCollisionMgr::of(scene) : currentMgr();
    if (!mgr)
        return;
    for (int i = 0; i < mgr->boxes.count; ++i)
    {
        eALBox* other = mgr->boxes[i];
        if (!other || other == this || !other->scene)
            continue;
        if (overlaps(getPairStatus(this, other)))
        {
            endOverlap(other);
            other->endOverlap(this);
        }
    }
    // Freed only after the loop, since getPairStatus locates each pair by this id.
    if (id >= 0)
        mgr->freeID(id);
}

// ---------------------------------------------------------------------------
// Extents

eBox3 eALBox::getBox() const
{
    eBox3 b;
    for (int a = 0; a < 3; ++a)
    {
        (&b.min.x)[a] = edges[a].min.value;
        (&b.max.x)[a] = edges[a].max.value;
    }
    return b;
}

// On an attached box the walk can call beginOverlap and endOverlap before this returns; a detached
// box just stores the values. The caller keeps lo at or below hi.
void eALBox::set(const ePoint3& lo, const ePoint3& hi)
{
    for (int a = 0; a < 3; ++a)
    {
        float mn = (&lo.x)[a], mx = (&hi.x)[a];
        if (scene)
            edges[a].sort(mn, mx);
        else
        {
            edges[a].min.value = mn;
            edges[a].max.value = mx;
        }
    }
}

void eALBox::setPos(const ePoint3& c)
{
    ePoint3 lo, hi;
    for (int a = 0; a < 3; ++a)
    {
        float half = (edges[a].max.value - edges[a].min.value) * 0.5f;
        (&lo.x)[a] = (&c.x)[a] - half;
        (&hi.x)[a] = (&c.x)[a] + half;
    }
    set(lo, hi);
}

// ---------------------------------------------------------------------------
// Pairs

unsigned int eALBox::getPair(int lower) const
{
    // Lower id 5 lives in byte 2, shifted by 1. An id past the end of the table reads as neither
    // overlapping nor touching.
    int byte = lower >> 1;
    if (lower < 0 || byte >= pairStatus.count)
        return 0;
    return (pairStatus[byte] >> (lower & 1)) & PAIR_BITS;
}

void eALBox::setPair(int lower, unsigned int bits)
{
    if (lower < 0)
        return;
    int byte = lower >> 1;
    while (pairStatus.count <= byte)
        pairStatus.add(0);
    unsigned int shift = unsigned(lower & 1);
    unsigned char keep = (unsigned char)(pairStatus[byte] & ~(PAIR_BITS << shift));
    pairStatus[byte] = (unsigned char)(keep | ((bits & PAIR_BITS) << shift));
}

unsigned int eALBox::getPairStatus(eALBox* a, eALBox* b)
{
    if (a->id == b->id)
        return 0;
    return a->id > b->id ? a->getPair(b->id) : b->getPair(a->id);
}

// Axes 0, 1 and 2 flip 0x04, 0x10 and 0x40. From 0x14, a flip on axis 2 gives 0x54 and begins the
// overlap; a flip on axis 0 then gives 0x50 and ends it. A crossing reported twice or missed would
// leave the bit inverted.
void eALBox::toggle(eALBox* lower, char axis)
{
    unsigned int old = getPair(lower->id);
    unsigned int now = old ^ (1u << (2 * axis + 2));
    setPair(lower->id, now);
    if (overlaps(now))
    {
        beginOverlap(lower);
        lower->beginOverlap(this);
    }
    else if (overlaps(old))
    {
        endOverlap(lower);
        lower->endOverlap(this);
        touch(lower->owner, false);
    }
}

void eALBox::touch(eNode* node, bool on)
{
    eNode* holder = findParentWithALbox(node);
    if (!holder)
        return;
    eALBox* b = holder->alBox;
    if (b == this || on == isTouching(b))
        return;
    eALBox* high = id > b->id ? this : b;
    eALBox* low = high == this ? b : this;
    unsigned int bits = high->getPair(low->id);
    high->setPair(low->id, on ? (bits | PAIR_TOUCHING) : (bits & ~unsigned(PAIR_TOUCHING)));
    const char* name = on ? "touch" : "untouch";
    // The bit is stored before the messages go out, so a handler calling touch again with the same
    // state returns early.
    if (owner)
    {
        node->sendr(owner, name, node);
        owner->sendr(node, name, owner);
    }
}

void eALBox::beginOverlap(eALBox* other)
{
    // Only a box of equal or higher kind records the other: a bullet box lists an interactive one
    // but not the reverse, two interactive boxes list each other, and passive boxes list nothing.
    if (kind == KIND_PASSIVE || kind < other->kind)
        return;
    if (colliders.find(other->owner) < 0)
        colliders.add(other->owner);
}

void eALBox::endOverlap(eALBox* other)
{
    if (kind == KIND_PASSIVE || kind < other->kind)
        return;
    int i = colliders.find(other->owner);
    if (i < 0)
        return;
    // The last entry fills the gap, so the order of colliders is not kept.
    colliders[i] = colliders[colliders.count - 1];
    colliders.pop();
}

// ---------------------------------------------------------------------------
// Bullet boxes: attached beside the active entry point, taking its state

void eALBox::quickAttach()
{
    eCollisionMgr* mgr = eCollisionMgr::of(scene);
    eALBox* entry = mgr->activeEntryPoint;
    // Without an entry point to copy from, a bullet box joins the lists as an
    // ordinary box would, under the id it already has.
    if (!entry || !entry->scene || entry == this)
    {
        // The id is still -1 if init ran without a manager, and it may belong to another manager's
        // table; in both cases a new one is taken.
        if (boxAt(mgr, id) != this)
        {
            id = mgr->createID(true);
            resetTable(id);
            mgr->boxes[id] = this;
        }
        for (eAABBEdge& e : edges)
            e.min.boxId = e.max.boxId = short(id);
        mgr->addToAxisList(edges);
        return;
    }
    notifyQuickAttach(entry);
    colliders.resize(entry->colliders.count);
    for (eNode* n : entry->colliders)
        if (n && n->alBox && n->alBox->kind < KIND_BULLET)
            colliders.add(n);
    if (pairStatus.count < entry->pairStatus.count)
        pairStatus.grow(entry->pairStatus.count - pairStatus.count);
    for (int i = 0; i < pairStatus.count; ++i)
        pairStatus[i] = i < entry->pairStatus.count ? entry->pairStatus[i] : 0;
    // With the entry's bounds, the coordinates can sit right beside the entry's without a walk or
    // a report. Old links go first because linking overwrites both pointers. A later set walks
    // from this position and reports the crossings from there.
    for (int a = 0; a < 3; ++a)
    {
        edges[a].setMin(entry->edges[a].min.value, a);
        edges[a].setMax(entry->edges[a].max.value, a);
        edges[a].min.boxId = edges[a].max.boxId = short(id);
        edges[a].removeFromAxisList();
        edges[a].quickAttachToAxisList(&entry->edges[a]);
    }
}

void eALBox::notifyQuickAttach(eALBox* entry)
{
    if (id != entry->id)
    {
        eALBox* high = id > entry->id ? this : entry;
        eALBox* low = high == this ? entry : this;
        high->setPair(low->id, PAIR_OVERLAP);
    }
    entry->beginOverlap(this);
    beginOverlap(entry);
    eCollisionMgr* mgr = eCollisionMgr::of(scene);
    for (int i = mgr->boxes.count - 1; i >= 0; --i)
    {
        eALBox* x = mgr->boxes[i];
        if (!x || x == this || x == entry || !x->scene)
            continue;
        // Stopping here relies on ordinary boxes holding lower ids than bullet and entry boxes;
        // any box below this one is not visited.
        if (x->kind < KIND_BULLET)
            break;
        unsigned int bits = getPairStatus(entry, x);
        eALBox* high = id > x->id ? this : x;
        eALBox* low = high == this ? x : this;
        high->setPair(low->id, bits);
        if (overlaps(bits))
        {
            x->beginOverlap(this);
            beginOverlap(x);
        }
    }
}

// Unlike notifyQuickAttach, the loop includes the entry. Each overlap is ended before its pair
// bits are cleared, because those bits are the test for it.
void eALBox::notifyQuickDetach()
{
    eCollisionMgr* mgr = eCollisionMgr::of(scene);
    for (int i = mgr->boxes.count - 1; i >= 0; --i)
    {
        eALBox* x = mgr->boxes[i];
        if (!x || x == this || !x->scene)
            continue;
        if (x->kind < KIND_BULLET)
            break;
        if (overlaps(getPairStatus(this, x)))
        {
            endOverlap(x);
            x->endOverlap(this);
        }
        eALBox* high = id > x->id ? this : x;
        eALBox* low = high == this ? x : this;
        high->clearPair(low->id);
    }
}

// ---------------------------------------------------------------------------
// Archive form

void eALBox::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    ar.serializeObject(scene);
    ar.serializeObject(owner);
    ar.noteUncounted(this, scene);
    ar.noteUncounted(this, owner);
    // The kind is not archived but follows from the owner, which therefore has to be read first.
    kind = IsOwnerInteractive(owner) ? KIND_INTERACTIVE : KIND_PASSIVE;
    int reserved = 0;
    ar << reserved;
    // The id precedes the edges because serializeCoord takes boxId from it when reading old
    // archives.
    ar << id;
    for (eAABBEdge& e : edges)
        serializeEdge(ar, e, this);
    int n = pairStatus.count;
    ar << n;
    if (ar.isLoading())
    {
        ar.checkCount(n, 1);
        pairStatus.empty();
        pairStatus.grow(n);
        for (int i = 0; i < n; ++i)
            pairStatus.add(0);
    }
    if (n > 0)
        ar.swap(pairStatus.items, unsigned(n));
    if (ar.isLoading() && ar.getVersion() <= 128)
    {
        // One byte per lower id (axes in bits 0-2, touching in bit 3) packs
        // into two pairs per byte.
        eArray<unsigned char> old;
        old.swap(pairStatus);
        int packed = (n + 1) / 2;
        pairStatus.grow(packed);
        for (int i = 0; i < packed; ++i)
            pairStatus.add(0);
        for (int i = 0; i < n; ++i)
        {
            unsigned int b = old[i];
            // Bits 0, 1, 2 and 3 move to bits 2, 4, 6 and 0: 0x0B becomes 0x15, and for lower id 3
            // it lands in byte 1 as 0x2A.
            unsigned int bits = ((b & 1) << 2) | ((b & 2) << 3) | ((b & 4) << 4) | ((b & 8) >> 3);
            pairStatus[i >> 1] |= (unsigned char)(bits << (i & 1));
        }
    }
    if (ar.getVersion() >= 135)
        ar << colliders;
    if (ar.isLoading())
    {
        if (scene)
        {
            eArray<eALBox*>& table = eCollisionMgr::of(scene)->boxes;
            // Two boxes under one id would share one place on the lists.
            if (id < 0 || id >= table.count || (table[id] && table[id] != this))
                ar.failed();
            // postLoadFixup finds neighbours through this table, so the loaded boxes must be
            // registered before links are rebuilt.
            table[id] = this;
        }
        if (kind == KIND_PASSIVE)
            colliders.empty();
    }
}
