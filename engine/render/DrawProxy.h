// eDrawProxy: a scene node that hands its drawing to another object, in the
// node's space or, with ortho, in the 2-D screen. Classes that draw through a
// proxy derive from eDrawProxyTarget.
#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

class eDrawProxy;

class eDrawProxyTarget
{
public:
    virtual ~eDrawProxyTarget() = default;
    virtual void draw(eDrawContext* dc) = 0;
    eDrawProxy* proxy = nullptr; // the proxy that draws this target
};

class eDrawProxy : public eNode
{
    E_TYPE(eDrawProxy)
public:
    eDrawProxy();
    eDrawProxy(eDrawProxyTarget* target, bool b, bool ortho);
    ~eDrawProxy() override;

    // Always drawn, its children tested.
    int vfCull(eDrawContext* dc) override;
    void innerDraw(eDrawContext* dc) override;

    // Takes a proxy out of the scene and away from its target, so that
    // nothing draws through a target that is going; proxy becomes null.
    static void discard(eRef<eDrawProxy>& proxy);

    eDrawProxyTarget* target; // not counted
    bool flag;                // given at construction; not read
    bool ortho;               // draw in the 2-D screen
};

extern unsigned int eDrawProxy_ClassID;
