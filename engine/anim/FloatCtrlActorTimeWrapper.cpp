/*
 * Evaluates a wrapped float controller through an actor's animation player instead of through the
 * time the caller passes. serialize and the copy constructor both set up actor and inner, which
 * getValue then reads on each call. Loading drops a link that would close a ring of wrappers, and
 * copying goes through cloneFloatCtrl, which copies nested wrappers but shares other controllers.
 */
#include "engine/anim/FloatCtrlActorTimeWrapper.h"

#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/scene/Pivot.h"

E_TYPE_IMPL(eFloatCtrlActorTimeWrapper, eCtrl<float>, 0x7111211, TYPE_CLASS, &eObject::handler, nullptr, 0)

eFloatCtrlActorTimeWrapper::eFloatCtrlActorTimeWrapper() : actor(nullptr), readingInner(false) {}

eFloatCtrlActorTimeWrapper::eFloatCtrlActorTimeWrapper(eFloatCtrlActorTimeWrapper& source, eCloner& cloner)
    : eCtrl<float>(source, cloner), actor(nullptr), readingInner(false)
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
    ar.noteUncounted(this, actor);
    if (!ar.isLoading())
    {
        ar << inner;
        return;
    }
    // A reference to a wrapper whose inner controller is still being read
    // closes a ring of counted references: that link is dropped.
    readingInner = true;
    eCtrl<float>* c = nullptr;
    ar.serializeObject(c);
    // If wrapper A holds B and B names A, then B meets A while A's flag is still set and leaves
    // its own inner null. The flag is cleared after this test so that a wrapper naming itself is
    // caught too.
    bool ring = c && c->instanceOf(&_TypeInfo) && static_cast<eFloatCtrlActorTimeWrapper*>(c)->readingInner;
    readingInner = false;
    inner = ring ? nullptr : c;
}

float eFloatCtrlActorTimeWrapper::getValue(float)
{
    if (!inner)
        return 0.0f;
    return inner->getValue(actor ? actor->getAnimate() : nullptr);
}

eCtrl<float>* cloneFloatCtrl(eCtrl<float>* ctrl, eCloner& cloner)
{
    if (!ctrl)
        return nullptr;
    if (ctrl->instanceOf(&eFloatCtrlActorTimeWrapper::_TypeInfo))
        return static_cast<eCtrl<float>*>(cloner.cloneObject(ctrl));
    return ctrl;
}
