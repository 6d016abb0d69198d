/*
 * Passes each request for a value on to a wrapped controller, evaluated with the animation player
 * of the actor it refers to. Cloning and loading both restore that pair, and loading also breaks
 * rings of wrappers.
 */
#include "anim/FloatCtrlActorTimeWrapper.h"

#include "core/Archive.h"
#include "core/Cloner.h"
#include "render/Texture.h"
#include "scene/Pivot.h"

E_TYPE_IMPL(eFloatCtrlActorTimeWrapper, eCtrl<float>, 0x7111211, TYPE_CLASS, &eObject::handler, nullptr, 0)

eFloatCtrlActorTimeWrapper::eFloatCtrlActorTimeWrapper() : actor(nullptr) {}

eFloatCtrlActorTimeWrapper::eFloatCtrlActorTimeWrapper(eFloatCtrlActorTimeWrapper& source, eCloner& cloner)
    : eCtrl<float>(source, cloner), actor(nullptr)
{
    actor = static_cast<ePivot*>(cloner.cloneObject(source.actor));
    inner = cloneFloatCtrl(source.inner, cloner);
}

eFloatCtrlActorTimeWrapper::~eFloatCtrlActorTimeWrapper() = default;

eObject* eFloatCtrlActorTimeWrapper::clone(eCloner& cloner)
{
    return new eFloatCtrlActorTimeWrapper(*this, cloner);
}

void eFloatCtrlActorTimeWrapper::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    ar.serializeObject(actor); // not counted
    ar << inner;
    if (ar.isLoading())
    {
        // Wrappers that wrap each other in a ring would never be freed.
        eCtrl<float>* c = inner;
        // The limit of 64 ends the walk when the chain leads into a ring that this object is not
        // part of, which would otherwise loop forever.
        for (int depth = 0; c && c->instanceOf(&_TypeInfo) && depth < 64; ++depth)
        {
            if (c == this)
            {
                // Cutting this link opens the ring; this wrapper then yields 0.
                inner = nullptr;
                break;
            }
            c = static_cast<eFloatCtrlActorTimeWrapper*>(c)->inner;
        }
    }
}

float eFloatCtrlActorTimeWrapper::getValue(float)
{
    if (!inner)
        return 0.0f;
    return inner->getValue(actor ? actor->getAnimate() : nullptr);
}
