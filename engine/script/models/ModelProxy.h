// The model's nodes in the scene graph. eModelProxy is the leaf under a
// model-set actor that draws the actor's model cache where the actor is.
// eModelLink is a transform that follows one named xform of the actor's model
// (a hand, a head), so that ordinary nodes attached under it move with that
// part of the animated model; the eModelLinkCtor gadget makes one for a
// script actor. eXformMsg is only registered.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Msg.h"
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"

class eModelCache;

class eModelProxy : public eNode
{
    E_TYPE(eModelProxy)
    E_HANDLER(eModelProxy)
public:
    eModelProxy() = default;
    explicit eModelProxy(eModelCache* cache);
    eModelProxy(eModelProxy& source, eCloner& cloner);
    ~eModelProxy() override;

    eObject* clone(eCloner& cloner) override;
    void innerDraw(eDrawContext* dc) override;
    void restart(eAnimate* clock) override;

    void setSndEmiterAttenuation(float value);
    // The first model of that name in the owner's set; a warning and no
    // change when there is none.
    void setModel(const eString& name);
    eModelCache* getCache() const { return cache; }

    eRef<eModelCache> cache;
};

class eModelLink : public eTransform
{
    E_TYPE(eModelLink)
public:
    eModelLink() = default;

    void update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved) override;
    void innerDraw(eDrawContext* dc) override;
    void restart(eAnimate* clock) override;

    eModelCache* cache = nullptr; // not counted: the actor owns both
    int virtualSlot = 0;
    int lastUpdateFrame = 0;
    bool lazyUpdate = false;
};

class eModelLinkCtor : public Gadget
{
    E_TYPE(eModelLinkCtor)
    E_HANDLER(eModelLinkCtor)
public:
    eModelLinkCtor();
    ~eModelLinkCtor() override = default;

    void begin(Actor* actor, State* state) override;

    eString source;
    eString target;
    bool lazyUpdate;
};

class eXformMsg : public eMsg
{
    E_TYPE(eXformMsg)
public:
    eXformMsg() : eMsg(eString()), word0(0), word1(0) {}
    int word0, word1;
};

extern unsigned int eModelProxy_ClassID;
extern unsigned int eModelLink_ClassID;
extern unsigned int eModelLinkCtor_ClassID;
extern unsigned int eXformMsg_ClassID;
