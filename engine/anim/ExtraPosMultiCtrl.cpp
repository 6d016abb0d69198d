#include "engine/anim/ExtraPosMultiCtrl.h"

#include "engine/scene/Traverse.h"
#include "engine/scene/Transform.h"

E_TYPE_IMPL(eExtraPosMultiCtrl, eCtrl<eSRP>, 0x9710affa, TYPE_CLASS, &eObject::handler, nullptr, 0)

eExtraPosMultiCtrl::eExtraPosMultiCtrl()
    : scaleMode(true), posScale(1.0f), offset(0.0f), refTransform(nullptr), scaleFactor(1.0f)
{
}

eSRP eExtraPosMultiCtrl::applyTo(eSRP r) const
{
    if (scaleMode)
        r.position = ePoint3(r.position.x * posScale.x, r.position.y * posScale.y, r.position.z * posScale.z);
    else if (refTransform)
    {
        // Without a parent there is no frame to carry the offset into: the
        // bone keeps its animated position.
        eSRP w = computeWorldSRP(refTransform);
        w.position = ePoint3(0.0f);
        ePoint3 local;
        w.toInverseMatrix4().xform43(local, offset); // no translation: a direction and length
        r.position += local;
    }
    r.scale *= scaleFactor;
    return r;
}

// Without an inner controller the bone stays where its parent puts it.
eSRP eExtraPosMultiCtrl::getValue(float t)
{
    return applyTo(inner ? inner->getValue(t) : eSRP(eCtorIDENTITY));
}

eSRP eExtraPosMultiCtrl::getValue(eAnimate* clock)
{
    return applyTo(inner ? inner->getValue(clock) : eSRP(eCtorIDENTITY));
}

eSRP eExtraPosMultiCtrl::getDelta(eAnimate* clock)
{
    return inner ? inner->getDelta(clock) : eSRP(eCtorIDENTITY);
}

void attachMultiPosController(eTransform** bone, eExtraPosMultiCtrl** out)
{
    if (!bone || !*bone)
        return;
    eTransform* b = *bone;
    eCtrl<eSRP>* c = b->getSRPCtrl();
    eExtraPosMultiCtrl* m;
    if (c && c->instanceOf(&eExtraPosMultiCtrl::_TypeInfo))
        m = static_cast<eExtraPosMultiCtrl*>(c);
    else
    {
        m = new eExtraPosMultiCtrl();
        m->inner = c;
        b->srpCtrl = m;
    }
    m->refTransform = b->getParentTransform();
    *out = m;
}
