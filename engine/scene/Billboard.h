// Camera-facing content.
//
// eBillboard: a transform whose rotation is replaced by one that faces the
// camera, turning about the world's vertical (z) axis only or facing it
// completely, both for its children's world placement and when it draws.
//
// Animated billboards: eAnimBillboardProxy nodes share eAnimBillboardTarget
// descriptions (a size, an offset and an image list); each proxy, when
// drawn, records its eye-space position and scale into its target's
// instance list, for a renderer that puts one image per record on screen.
// theAnimBillboardMgr collects the targets level by level.
#pragma once

#include "engine/core/Array.h"
#include "engine/render/ImageList.h"
#include "engine/scene/Transform.h"

class eObserver;

class eBillboard : public eTransform
{
    E_TYPE(eBillboard)
public:
    // The camera billboards face; null (no application, or the debug toggle
    // that freezes billboards) leaves them plain transforms. The application
    // installs it.
    static eObserver* (*_GetObserver)();

    eBillboard();
    eBillboard(const eString& name, eGroup* parent);
    eBillboard(eBillboard& source, eCloner& cloner);
    ~eBillboard() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved) override;
    void applyTransformToModelviewStack(eMatrixStack& stack) override;

    unsigned char fullFacing; // 0: turns about world z only
};

struct eAnimBillboardInstance
{
    float x, y, z; // eye space
    float scale;
};

class eAnimBillboardTarget : public eRefCounter
{
    E_TYPE(eAnimBillboardTarget)
public:
    eAnimBillboardTarget();
    ~eAnimBillboardTarget() override;

    void serialize(eArchive& ar) override;

    // Sizes the instance list to the registered proxies and loads the images.
    void compile();

    float width, height;
    ePoint3 offset;
    short registeredCount;
    short drawnCount;
    eAnimBillboardInstance* instances; // registeredCount records once compiled
    int instanceCapacity;
    eIfl images;
    eString name; // the ".ifl" file
    unsigned char transparency;
    unsigned char registered;
};

class eAnimBillboardProxy : public eNode
{
    E_TYPE(eAnimBillboardProxy)
public:
    enum : unsigned int
    {
        PROXY_REGISTERED = 0x200
    };

    static int _InstanceCount;

    eAnimBillboardProxy();
    eAnimBillboardProxy(eAnimBillboardProxy& source, eCloner& cloner);
    ~eAnimBillboardProxy() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void begin() override;
    void innerDraw(eDrawContext* dc) override;
    void recomputeSphBound() override;

    // Shared between proxies. Counted: a target read from an archive has no
    // other owner until its proxy registers it.
    eRef<eAnimBillboardTarget> target;
};

class eAnimBillboardMgr
{
public:
    void registerProxy(eAnimBillboardTarget* t);
    void compile();
    // The application makes sure the cross-reference manager exists when any
    // proxy does; it calls draw at the end of its own drawing.
    void postLoadLevel();
    void draw(eDrawContext* dc);
    void purge();

    eArray<eRef<eAnimBillboardTarget>> lists[2]; // by transparency: 0, other

private:
    static void drawTarget(eDrawContext* dc, eAnimBillboardTarget* t);
};

extern eAnimBillboardMgr theAnimBillboardMgr;

extern unsigned int eBillboard_ClassID;
extern unsigned int eAnimBillboardTarget_ClassID;
extern unsigned int eAnimBillboardProxy_ClassID;
