/*
 * Evaluates a shared model for one actor and draws the result. link sizes the per-xform arrays,
 * innerDraw or rebuildUsingTopAndSRP starts a rebuild when the frame key has changed, and the mesh
 * loop then reads what it left. The operation chains belong to the cache, but the slot numbers
 * that lead to them are written into the shared models, as are the virtual xform slots. Attaching
 * therefore walks the actor's whole set and demands one slot number across it, so that setModel
 * can switch models without touching the chains.
 */
#include "engine/script/models/ModelCache.h"

#include "engine/anim/BlockIndexCtrl.h"
#include "engine/anim/MorpherMod.h"

#include "engine/core/Cloner.h"
#include "engine/core/Gadget.h"
#include "engine/core/Log.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Material.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/GeoSetDraw.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/ActorModels.h"
#include "engine/script/models/Model.h"
#include "engine/script/models/ModelSet.h"

#include <cmath>

E_TYPE_IMPL(eModelCache, eRefCounter, 0xFFFFFFFF, TYPE_CLASS, &eObject::handler, nullptr, 0)

eModelCache* eModelCache::_Active = nullptr;
int eModelCache::_RebuildCount = 0;

// Without a model and arrays rebuild returns at once, so the cache draws nothing until link has
// run. visibleBits starts at 0, which leaves only the high detail bit to pass the visibility test.
eModelCache::eModelCache()
    : owner(nullptr), model(nullptr), xformMatrices(nullptr), xformAlphas(nullptr), lastFrameKey(0), visibleBits(0),
      lodBits(eModel::VIS_HIGH), capacity(0), xformOps{}, soundCtrlHistory(nullptr), sndEmiterAttenuation(1.0f)
{
}

eModelCache::eModelCache(eModelCache& s, eCloner& cloner)
    : eRefCounter(s, cloner), owner(nullptr), model(s.model), xformMatrices(nullptr), xformAlphas(nullptr),
      lastFrameKey(0), visibleBits(0), lodBits(s.lodBits), capacity(s.capacity), xformOps{},
      soundCtrlHistory(nullptr), sndEmiterAttenuation(s.sndEmiterAttenuation)
{
    // An owner being cloned in this cloning is still under construction: it
    // takes its copy of the cache when its own construction reaches it
    // (Actor's clone). Any other owner is cloned here.
    if (s.owner && !cloner.findInstance(s.owner))
        owner = static_cast<Actor*>(cloner.cloneObject(s.owner));
    // Only the size carries over: the values come from the copy's own rebuild. The operation
    // chains and the sound history are not copied either, so an operation has to be attached to
    // the copy separately.
    xformMatrices = new eMatrix4[capacity];
    xformAlphas = new float[capacity];
}

eModelCache::~eModelCache()
{
    // The model skins read their matrices through _Active, which must not outlive the arrays freed
    // below.
    if (eModelCache::_Active == this)
        eModelCache::_Active = nullptr;
    delete[] xformMatrices;
    delete[] xformAlphas;
}

eObject* eModelCache::clone(eCloner& cloner)
{
    return new eModelCache(*this, cloner);
}

// Actors hold, copy and switch their caches, and step their sound emitters.
void installActorModelCaches()
{
    eActorModelHooks& h = theActorModelHooks;
    h.addRef = [](eModelCache* cache) { cache->addRef(); };
    h.release = [](eModelCache* cache) { cache->release(); };
    h.cloneCache = [](Actor& source, Actor& copy, eCloner& cloner) {
        eModelCache* cache = static_cast<eModelCache*>(cloner.cloneObject(source.modelCache));
        // The copy constructor leaves the owner null while that owner is itself being cloned, so
        // the new actor is filled in here. A cache that belongs to some other actor keeps the
        // owner the constructor gave it.
        if (source.modelCache->owner == &source)
            cache->owner = &copy;
        return cache;
    };
    h.updateSoundEmiter = [](eModelCache* cache, float dt) { cache->updateSoundEmiter(dt); };
    h.setModel = [](eModelCache* cache, int index) { cache->setModel(index); };
}

void eModelCache::link(eModel* m, Actor* o, int n)
{
    // The chains are dropped, not deleted: the cache does not own its operations.
    for (eXformOp*& op : xformOps)
        op = nullptr;
    delete[] xformMatrices;
    delete[] xformAlphas;
    // A negative count would turn into a huge size in the size_t casts below.
    if (n < 0)
        n = 0;
    xformMatrices = new eMatrix4[size_t(n)];
    xformAlphas = new float[size_t(n)];
    // rebuild skips xforms that are not shown, so each entry needs a defined value from the start.
    for (int i = 0; i < n; ++i)
    {
        xformMatrices[i] = eMatrix4::identityMatrix;
        xformAlphas[i] = 1.0f;
    }
    model = m;
    owner = o;
    capacity = (unsigned short)n;
}

void eModelCache::setModel(int index)
{
    eModelSet* set = theModelMgr.findModelSet(owner);
    if (!set || set->models.length() == 0)
        return;
    // The unsigned casts keep a negative index in range: with 3 models, 5 picks model 2 and -1
    // (4294967295) picks model 0.
    eModel* m = set->models[int(unsigned(index) % unsigned(set->models.length()))];
    // The arrays are sized to the set's largest model: never reallocated.
    if (m->numXforms() <= capacity)
        model = m;
}

// ---------------------------------------------------------------------------
// Matrices

int eModelCache::frameKey(eDrawContext* dc)
{
    // Frame 10 with branch 3 gives 83 and frame 11 with branch 0 gives 88, so keys stay distinct
    // while the branch is below 8.
    return dc->frameNumber * 8 + eStaticSwitch::_childIndex;
}

// A single forward pass is enough because parents precede their children: the parent's entry is
// final when a child reads it. The frame key is not tested here; callers do that and record it
// first.
void eModelCache::rebuild(eDrawContext* dc)
{
    if (!model || !xformMatrices)
        return;
    ++_RebuildCount;
    const int n = model->numXforms() < capacity ? model->numXforms() : capacity;
    if (n == 0)
        return;
    // Xform 0 is the actor itself. Its controller is not evaluated, so the actor's placement must
    // already be on the modelview stack.
    xformMatrices[0] = dc->modelview.getTop();
    xformAlphas[0] = 1.0f;
    // With visibleBits 0x0001 and lodBits 0x4000 the mask is 0x4001: an xform marked only 0x2000
    // is skipped and keeps its older matrix.
    const unsigned short shown = getLodedVisBits();
    eAnimate* ownClock = owner ? owner->getAnimate() : nullptr;
    eScene* scene = eScene::current();
    eAnimate* sceneClock = scene ? scene->getAnimate() : nullptr;
    for (int i = 1; i < n; ++i)
    {
        const eModelXform& x = model->xforms[i];
        if (!(x.visBits & shown))
            continue;
        const int p = x.parent;
        const eSRP srp = x.ctrl ? x.ctrl->getValue(x.independentTime ? sceneClock : ownClock) : eSRP(eCtorIDENTITY);
        eMatrix4& m = xformMatrices[i];
        m = xformMatrices[p] * srp.toMatrix4();
        // The 0xFF of an xform without a slot fails the range test. The operation runs before any
        // child is computed, so children inherit its change.
        if (x.opSlot < NUM_OP_SLOTS && xformOps[x.opSlot])
            xformOps[x.opSlot]->apply(m);
        if (x.billboard)
        {
            // Keeps the scale s and elements 12 to 15, the position, but replaces all rotation,
            // including what an operation has just set. Local x stays x in the view, y becomes -z
            // and z becomes y, so the xform's xz plane faces the viewer.
            const float s = std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1] + m.m[2] * m.m[2] + m.m[3] * m.m[3]);
            const float face[12] = {s, 0, 0, 0, 0, 0, -s, 0, 0, s, 0, 0};
            for (int k = 0; k < 12; ++k)
                m.m[k] = face[k];
        }
        // Opacity multiplies down the tree: a parent at 0.5 and an own value of 0.5 give 0.25. The
        // actor's clock is used here even when independentTime put the matrix on the scene's
        // clock.
        xformAlphas[i] = x.alphaCtrl ? xformAlphas[p] * x.alphaCtrl->getValue(ownClock) : xformAlphas[p];
    }
}

void eModelCache::rebuildUsingTopAndSRP(eDrawContext* dc)
{
    const int key = frameKey(dc);
    if (key == lastFrameKey)
        return;
    // Recording the key makes a later innerDraw in the same view reuse these matrices instead of
    // rebuilding them from its own stack top.
    lastFrameKey = key;
    dc->modelview.push();
    if (owner)
        dc->modelview.mult(owner->localSRP.toMatrix4(), owner->localSRP.scale);
    rebuild(dc);
    dc->modelview.pop();
}

// ---------------------------------------------------------------------------
// Drawing

void eModelCache::innerDraw(eDrawContext* dc)
{
    const int key = frameKey(dc);
    if (key != lastFrameKey)
    {
        lastFrameKey = key;
        rebuild(dc);
    }
    // Set on each draw, even when the matrices are reused, because another cache may have drawn in
    // between and the skins would read its matrices.
    eModelCache::_Active = this;
    if (!model)
        return;
    // The D1 pass takes the opaque range and any other pass the translucent one: with 5 opaque and
    // 2 translucent meshes, entries 0 to 4 and then 5 to 6.
    int first = 0, end = model->opaqueMeshCount;
    if (!(dc->passMask & eNode::D1))
    {
        first = model->opaqueMeshCount;
        end = model->opaqueMeshCount + model->translucentMeshCount;
    }
    if (end > model->meshes.length())
        end = model->meshes.length();
    const unsigned short shown = getLodedVisBits();
    eAnimate* ownClock = owner ? owner->getAnimate() : nullptr;
    for (int k = first; k < end; ++k)
    {
        eModelMesh& e = model->meshes[k];
        if (!(e.visBits & shown))
            continue;
        // A skinned mesh has xform index 0, whose opacity is 1, so only its own controller can
        // fade it.
        float a = e.xformIndex < capacity ? xformAlphas[e.xformIndex] : 1.0f;
        if (e.alphaCtrl)
            a *= e.alphaCtrl->getValue(ownClock);
        // Full opacity needs no change of state, and a mesh at 0 or below is not drawn at all,
        // which also saves its skinning.
        if (a >= 1.0f)
        {
            drawMesh(&e, dc, owner);
        }
        else if (a > 0.0f)
        {
            const float previous = dc->pushOpacity(a);
            drawMesh(&e, dc, owner);
            dc->popOpacity(previous);
        }
    }
    dc->dirtyTransform();
}

void eModelCache::drawMesh(eModelMesh* e, eDrawContext* dc, Actor* actor)
{
    eGeoSet* g = e->geoSet;
    if (!g)
        return;
    if (e->skin)
    {
        // The model is shared: a morph before the skin picks its face from
        // the actor being drawn.
        if (auto* morph = dynamic_cast<eMorpherMod*>(e->skin->preModifier.get()); morph && morph->blockCtrl)
            morph->blockCtrl->owner = actor;
        // The skinner reads the geo set's compiled input: a set made after
        // the level's compilation is compiled on its first draw.
        if (!g->getListID())
            g->compileDList(nullptr, e->skin);
        // Needs _Active to be the cache being drawn, with its matrices built for this view.
        e->skin->updateGeometry(g, dc);
        // The skinned vertices are already in the view's frame.
        dc->modelview.push();
        // With the model's matrices already applied by the skinner, any other modelview would
        // transform the vertices twice.
        dc->modelview.load(eMatrix4::identityMatrix, 1.0f);
        dc->applyModelviewTop();
        dc->dirtyTransform();
    }
    else
    {
        dc->syncTransform();
    }
    // One pass per material map; a mesh without a material or texture coordinates gets a single
    // pass. The statistics count each pass, so 100 triangles with 2 maps add 200.
    const int passes = e->material && g->getNumTexCoordArrays() > 0 ? e->material->getNumMaps() : 1;
    for (int i = 0; i < passes; ++i)
    {
        dc->setMaterial(e->material, i);
        dc->stats[STAT_TRIANGLES] += g->computeNumTris();
        if (g->getIndexArray())
            dc->stats[STAT_INDICES] += g->getIndexArray()->count;
        dc->stats[STAT_VERTICES] += g->getNumVerts();
        g->draw(dc, i);
    }
    if (e->skin)
        dc->modelview.pop();
}

// ---------------------------------------------------------------------------
// Operations and virtual xforms

void eModelCache::setModels(Actor* actor, eArray<eModel*>& out)
{
    // The cache's own model is the fallback for an actor without a set; a set that is empty adds
    // nothing.
    if (eModelSet* set = theModelMgr.findModelSet(actor))
        for (int i = 0; i < set->models.length(); ++i)
            out.add(set->models[i]);
    else if (model)
        out.add(model);
}

int eModelCache::findFreeXformOpSlotCheck(const eString& xformName)
{
    for (int i = 0; i < NUM_OP_SLOTS; ++i)
        if (!xformOps[i])
            return i;
    errorf("Too many xform ops, max %i, xform '%s'.", int(NUM_OP_SLOTS), xformName.c_str());
}

// Gives the named xform the same operation slot in each model of the set, then puts op at the head
// of that slot's chain. If two models start at 0xFF and slot 0 is free, both get 0; if one already
// holds 1 while the other gets 0, the mismatch ends in errorf.
void eModelCache::attachXformOp(eXformOp* op, const eString& xformName, Actor* actor)
{
    eArray<eModel*> models;
    setModels(actor, models);
    int first = -1, previous = -1;
    for (int i = 0; i < models.length(); ++i)
    {
        eModel* m = models[i];
        eModelXform& x = m->xforms[m->findXformChecked(xformName)];
        int slot = x.opSlot;
        if (slot == 0xFF)
        {
            // Looked up once and reused, so that all models without a slot receive the same
            // number.
            if (first == -1)
                first = findFreeXformOpSlotCheck(xformName);
            x.opSlot = (unsigned char)first;
            slot = first;
        }
        if (previous != -1 && previous != slot)
            errorf("%s/%s: invalid xform op initialization. i=%i, prevOp=%i, currOp=%i", m->name.c_str(),
                   xformName.c_str(), i, previous, slot);
        previous = slot;
    }
    // With no models at all previous is still -1 and there is no chain to join.
    if (previous < 0 || previous >= NUM_OP_SLOTS)
        return;
    // An operation already in the chain would point at itself and loop.
    for (eXformOp* o = xformOps[previous]; o; o = o->next)
        if (o == op)
            return;
    op->next = xformOps[previous];
    xformOps[previous] = op;
}

void eModelCache::removeXformOp(eXformOp* op, const eString&, Actor*)
{
    if (!op)
        return;
    // link points at the pointer that leads to the current operation, so the head and later
    // members unlink alike. The models keep their slot numbers, so attaching to the same xform
    // again finds the same slot.
    for (eXformOp*& head : xformOps)
        for (eXformOp** link = &head; *link;)
        {
            if (*link == op)
                *link = op->next;
            else
                link = &(*link)->next;
        }
    op->next = nullptr;
}

// Returns a slot number that leads to the named xform in each model of the set. A name that
// already has a slot gets the same one back, so several callers can share it.
int eModelCache::attachVirtualXform(const eString& xformName, Actor* actor)
{
    eArray<eModel*> models;
    setModels(actor, models);
    int previous = 0xFF;
    for (int i = 0; i < models.length(); ++i)
    {
        eModel* m = models[i];
        const int k = m->findXformChecked(xformName);
        int slot = -1, freeSlot = -1;
        // Scanning downwards leaves the lowest free slot in freeSlot: with 0 and 1 taken, the
        // result is 2.
        for (int s = eModel::NUM_VIRTUAL_XFORM_SLOTS - 1; s >= 0; --s)
        {
            if (m->virtualXformSlots[s] == k)
            {
                slot = s;
                break;
            }
            if (m->virtualXformSlots[s] == 0xFF)
                freeSlot = s;
        }
        if (slot < 0)
        {
            // The scan stopped early only on a match: look at the rest for the
            // lowest free slot.
            if (freeSlot < 0)
                errorf("%s/%s: Too many virtual xforms. (max %i)", m->name.c_str(), xformName.c_str(),
                       int(eModel::NUM_VIRTUAL_XFORM_SLOTS));
            slot = freeSlot;
        }
        if (previous != 0xFF && previous != slot)
            errorf("%s/%s: invalid virtual xform initialization. i=%i, prevSlot=%i, currSlot=%i", m->name.c_str(),
                   xformName.c_str(), i, previous, slot);
        m->virtualXformSlots[slot] = (unsigned char)k;
        previous = slot;
    }
    // Still 0xFF when there were no models; model links reject that as out of range.
    return previous;
}

// ---------------------------------------------------------------------------
// Sound

void eModelCache::checkSoundEmiters(Gadget* gadget)
{
    // The whole set is checked, not just the current model, because setModel may switch to any of
    // them later.
    eModelSet* set = theModelMgr.findModelSet(owner);
    if (!set)
        return;
    for (int i = 0; i < set->models.length(); ++i)
    {
        eModel* m = set->models[i];
        if (m->sndEmiter)
            continue;
        if (gadget)
            gadget->error("no sound emiter in model '%s'.", m->name.c_str());
        errorf("no sound emiter in model '%s'.", m->name.c_str());
    }
}

void (*eModelCache::_SetEmiterState)(eNode*, eMultiSoundCtrlHistory*, float) = nullptr;

void eModelCache::updateSoundEmiter(float dt)
{
    if (!model || !model->sndEmiter)
        return;
    eScene* scene = eScene::current();
    const float time = scene ? scene->getAnimate()->getOuterTime() : 0.0f;
    const eSRP world = owner ? owner->worldSRP : eSRP(eCtorIDENTITY);
    // The emitter is the model's: every actor of the model sets it up
    // for its own step.
    if (_SetEmiterState)
        _SetEmiterState(model->sndEmiter.get(), soundCtrlHistory, sndEmiterAttenuation);
    // The emitter steps on the actor's clock and at the actor's world placement, but the time it
    // receives is the scene's.
    model->sndEmiter->update(owner ? owner->getAnimate() : nullptr, dt, time, &world, true);
}
