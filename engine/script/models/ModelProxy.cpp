/*
 * Puts a model cache into the scene graph and lets other nodes follow its xforms. The proxy passes
 * draws on to the cache and switches its model by name. The link constructor reserves a virtual
 * xform slot and attaches a link to the actor; the link looks that slot up in the current model
 * each time, so it survives a model switch. An ordinary link computes its placement from the
 * controllers in update, while a lazy one waits for innerDraw and needs the cache to have been
 * rebuilt earlier in the same view.
 */
#include "engine/script/models/ModelProxy.h"

#include "engine/collision/ALBox.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/Log.h"
#include "engine/core/String2.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/models/Model.h"
#include "engine/script/models/ModelCache.h"
#include "engine/script/models/ModelSet.h"

#include <cmath>
#include <cstddef>
#include <iostream>

E_TYPE_IMPL(eModelProxy, eNode, 0x8084, TYPE_CLASS, &eModelProxy::handler, nullptr, 0)
E_TYPE_IMPL(eModelLink, eTransform, 0x8081, TYPE_CLASS, &eTransform::handler, nullptr, 0)
E_TYPE_IMPL(eModelLinkCtor, Gadget, 0x8082, TYPE_CLASS, &eModelLinkCtor::handler, nullptr, 0)
E_TYPE_IMPL(eXformMsg, eMsg, 0x8083, TYPE_CLASS, &eObject::handler, nullptr, 0)

// ---------------------------------------------------------------------------
// The proxy

eModelProxy::eModelProxy(eModelCache* c) : cache(c)
{
    // A fixed bound of a standing character, whatever the model's size.
    setSphBoundStatic(true);
    // The centre lies 50 up the z axis with a radius of 150, so the bound reaches from -100 to 200
    // in height.
    setSphBound(eSphere(ePoint3(0.0f, 0.0f, 50.0f), 150.0f));
    // Both passes are needed: the cache draws its opaque meshes in D1 and its translucent ones in
    // the other.
    flags |= D1 | D2 | HAS_DRAW_PASS;
}

eModelProxy::eModelProxy(eModelProxy& source, eCloner& cloner) : eNode(source, cloner)
{
    cache = cloner.clone(source.cache);
}

eModelProxy::~eModelProxy()
{
    cache = nullptr;
}

eObject* eModelProxy::clone(eCloner& cloner)
{
    return new eModelProxy(*this, cloner);
}

void eModelProxy::innerDraw(eDrawContext* dc)
{
    if (eisKeyToggled('i') || !cache)
        return;
    cache->innerDraw(dc);
}

void eModelProxy::restart(eAnimate*)
{
    if (!cache)
        return;
    // Back to the default meshes only; the level of detail is left as it was.
    cache->visibleBits = 1;
    // No frame key of a non-negative frame number equals -1, so the next draw has to rebuild.
    cache->lastFrameKey = -1;
    cache->sndEmiterAttenuation = 1.0f;
}

void eModelProxy::setSndEmiterAttenuation(float value)
{
    if (cache)
        cache->sndEmiterAttenuation = value;
}

void eModelProxy::setModel(const eString& modelName)
{
    eModelSet* set = cache ? theModelMgr.findModelSet(cache->owner) : nullptr;
    eModel* m = set ? set->findModel(modelName) : nullptr;
    // The cache's arrays do not grow here, so a model with more xforms than the capacity is
    // refused like an unknown name, and the current model stays.
    if (!m || m->numXforms() > cache->capacity)
    {
        warningf("WARNING: model %s not found.", modelName.c_str());
        return;
    }
    cache->model = m;
}

int eModelProxy::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* em = static_cast<eEnumMsg*>(msg);
        em->enumMsg("setModel", &eString2::_TypeInfo);
        enumMethod<&eModelProxy::setSndEmiterAttenuation>(em, "setSndEmiterAttenuation", &_TypeInfo);
        return eNode::handler(self, msg);
    }
    // The name may come as a reference to an eString2 or as a plain string message. A setModel
    // with any other parameter goes on to eNode's handler.
    if (self && msg->equals("setModel"))
    {
        eModelProxy* proxy = static_cast<eModelProxy*>(self);
        if (msg->instanceOf(&eRefMsg::_TypeInfo))
        {
            eRefCounter* v = static_cast<eRefMsg*>(msg)->getParam();
            if (v && v->instanceOf(&eString2::_TypeInfo))
            {
                proxy->setModel(static_cast<eString2*>(v)->value);
                return 1;
            }
        }
        if (msg->instanceOf(&eStringMsg::_TypeInfo))
        {
            proxy->setModel(static_cast<eStringMsg*>(msg)->value);
            return 1;
        }
    }
    return eNode::handler(self, msg);
}

// ---------------------------------------------------------------------------
// The link

void eModelLink::update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool)
{
    // A lazy link leaves its children alone here too; innerDraw updates them.
    if (lazyUpdate)
        return;
    prevWorldSRP = worldSRP;
    eModel* m = cache ? cache->model : nullptr;
    // The range test also turns away the 0xFF that attachVirtualXform returns for an actor without
    // models.
    if (m && virtualSlot >= 0 && virtualSlot < eModel::NUM_VIRTUAL_XFORM_SLOTS)
    {
        const int k = m->virtualXformSlots[virtualSlot];
        if (k < m->numXforms())
        {
            // The followed xform's placement in the actor's frame; xform 0
            // is the actor itself, the link's parent.
            eSRP s = m->xforms[k].ctrl->getValue(clock);
            // Composes from the xform outwards: for a chain 7, 3, 1, 0 the result is 7 + 3 + 1,
            // and xform 0 is left out because parentWorld supplies the actor's placement.
            for (int p = m->xforms[k].parent; p > 0; p = m->xforms[p].parent)
                s = s + m->xforms[p].ctrl->getValue(clock);
            localSRP = s;
        }
    }
    worldSRP = parentWorld ? localSRP + *parentWorld : localSRP;
    // The box is moved before the children update, from the placement just computed.
    if (alBox)
        alBox->setPos(worldSRP.position);
    eGroup::update(clock, dt, time, &worldSRP, true);
}

void eModelLink::innerDraw(eDrawContext* dc)
{
    if (!lazyUpdate)
    {
        eGroup::innerDraw(dc);
        return;
    }
    // Lazy: the children are drawn at the matrix the cache rebuilt in this
    // view; an actor culled in this view was not rebuilt, so nothing shows.
    if (!cache || !cache->model || cache->lastFrameKey != eModelCache::frameKey(dc))
        return;
    const int k = virtualSlot >= 0 && virtualSlot < eModel::NUM_VIRTUAL_XFORM_SLOTS
                      ? cache->model->virtualXformSlots[virtualSlot]
                      : 0xFF;
    if (k >= cache->capacity)
        return;
    // The link may be drawn in several views of one frame, but its children must advance only
    // once. They step on the scene's clock, not the actor's.
    if (lastUpdateFrame != dc->frameNumber)
    {
        lastUpdateFrame = dc->frameNumber;
        if (eScene* scene = eScene::current())
        {
            eAnimate* clock = scene->getAnimate();
            eGroup::update(clock, clock->getDelta(), clock->getOuterTime(), &scene->worldSRP, true);
        }
    }
    const eMatrix4& m = cache->xformMatrices[k];
    dc->modelview.push();
    // The cached matrix already holds the view and the actor's placement, so it replaces the stack
    // top instead of multiplying it. The second argument is its scale: a first column of (0, 3, 4)
    // gives 5.
    dc->modelview.load(m, std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1] + m.m[2] * m.m[2]));
    dc->dirtyTransform();
    eGroup::innerDraw(dc);
    dc->modelview.pop();
    // The pop changes the top again, so nodes drawn after this one need their transform reloaded.
    dc->dirtyTransform();
}

void eModelLink::restart(eAnimate* clock)
{
    eTransform::restart(clock);
    // Makes the first lazy draw after a restart update the children, whatever the frame number.
    lastUpdateFrame = -1;
}

// ---------------------------------------------------------------------------
// The link constructor

eModelLinkCtor::eModelLinkCtor() : target("modelLinkTarget"), lazyUpdate(false) {}

int eModelLinkCtor::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* em = static_cast<eEnumMsg*>(msg);
        // The defaults given here repeat those of the constructor; change them together.
        em->enumAutoSProp3("source", int(offsetof(eModelLinkCtor, source)), "");
        em->enumAutoSProp3("target", int(offsetof(eModelLinkCtor, target)), "modelLinkTarget");
        em->enumAutoBProp3("lazyUpdate", int(offsetof(eModelLinkCtor, lazyUpdate)), false);
    }
    return eObject::handler(self, msg);
}

void eModelLinkCtor::begin(Actor* actor, State* state)
{
    Gadget::begin(actor, state);
    eModelCache* cache = actor ? actor->modelCache : nullptr;
    if (!cache)
        error("no eModelCache. use <prop misc.models> to create it.");
    // One slot number serves all models of the actor's set. An unknown xform name is fatal inside
    // this call.
    const int slot = cache->attachVirtualXform(source, actor);
    eModelLink* link = new eModelLink();
    link->setName(target);
    link->cache = cache;
    link->virtualSlot = slot;
    link->lazyUpdate = lazyUpdate;
    if (lazyUpdate)
    {
        // update never moves a lazy link and innerDraw loads the cached matrix, so this scale does
        // not resize what is drawn; the bound is marked for recomputation because the scale
        // changed.
        link->localSRP.scale = 10.0f;
        link->dirtySphBound();
    }
    // As a child of the actor, the link receives the actor's world placement as parentWorld.
    actor->attachChild(link, -1);
}
