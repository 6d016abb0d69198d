/*
 * A scene node that forwards innerDraw to its target; the constructor makes the target point back
 * at the proxy, and discard cuts both links.
 */
#include "engine/render/DrawProxy.h"

#include "engine/render/DrawContext.h"
#include "engine/render/Ortho.h"

E_TYPE_IMPL(eDrawProxy, eNode, 0x5A73822, TYPE_CLASS, &eNode::handler, nullptr, 0)

eDrawProxy::eDrawProxy() : target(nullptr), flag(false), ortho(false)
{
    flags |= 0x20800040u;
}

eDrawProxy::eDrawProxy(eDrawProxyTarget* t, bool b, bool o) : target(t), flag(b), ortho(o)
{
    if (target)
        target->proxy = this;
    flags |= 0x20800040u; // the transparent pass, drawn without a frustum test
}

eDrawProxy::~eDrawProxy() = default;

void eDrawProxy::discard(eRef<eDrawProxy>& p)
{
    if (!p)
        return;
    // The back pointer is cleared only while it still names this proxy, as a later proxy may have
    // taken over the target.
    if (p->target && p->target->proxy == p.get())
        p->target->proxy = nullptr;
    p->target = nullptr;
    p->detach();
    p = nullptr;
}

int eDrawProxy::vfCull(eDrawContext*)
{
    return CULL_INSIDE;
}

void eDrawProxy::innerDraw(eDrawContext* dc)
{
    dc->syncTransform();
    if (ortho)
        dc->beginOrtho2D(0.0f, ORTHO_W, ORTHO_H, 0.0f);
    if (target)
        target->draw(dc);
    if (ortho)
        dc->endOrtho2D();
}
