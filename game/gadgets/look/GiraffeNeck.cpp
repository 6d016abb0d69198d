/*
 * Raises a bone towards a given height by one of two routes that begin settles: an offset in a
 * controller wrapped around the bone's own, or a matrix operation in the model cache. setWaterTop
 * hands the first route a finished displacement and stores the bare height for the second, where
 * apply works out the lift for the matrix it gets. installGiraffeNeckWater sets the hook through
 * which the physics reaches a neck.
 */
#include "game/gadgets/look/GiraffeNeck.h"

#include "engine/anim/ExtraPosMultiCtrl.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/gadgets/look/LookAtCtrl.h"
#include "game/physics/BasePhysics.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/State.h"

E_TYPE_IMPL(eGiraffeNeck, Gadget, 0x3c1a9212, TYPE_CLASS, eGiraffeNeck::handler, nullptr, 0)

eGiraffeNeck::eGiraffeNeck() : _neck(nullptr), _waterActive(false), _waterTop(0.0f) {}

eGiraffeNeck::~eGiraffeNeck()
{
    unhookOperation();
}

int eGiraffeNeck::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
        static_cast<eEnumMsg*>(msg)->enumAutoSProp3("neckName", Property::OFFSET_QUERIED, "");
    return eObject::handler(self, msg);
}

void eGiraffeNeck::unhookOperation()
{
    lookAtUnhook(_opCache, this, _neckName, actor);
}

void eGiraffeNeck::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    // Unhooking needs the old _neckName, so it has to come before the name is read again.
    unhookOperation();
    _posCtrl = nullptr;
    _neckName = s ? s->getStringProp(this, "neckName", eString("Dummy01")) : eString("Dummy01");
    _neck = lookAtFindBone(this, a, _neckName, "cyclic eRef...", this, _opCache);
    if (!_neck)
        return;
    eExtraPosMultiCtrl* c = new eExtraPosMultiCtrl();
    // The bone's controller is taken before srpCtrl is replaced; later it would be the wrapper
    // itself.
    c->inner = _neck->getSRPCtrl();
    c->scaleMode = false;
    c->offset = ePoint3(0.0f);
    c->refTransform = _neck->getParentTransform();
    _neck->srpCtrl = c;
    _posCtrl = c;
}

void eGiraffeNeck::end(Actor* a, State* s)
{
    if (_neck && _posCtrl)
    {
        if (_neck->getSRPCtrl() != _posCtrl.get())
            error("problems");
        _neck->srpCtrl = _posCtrl->inner;
    }
    _posCtrl = nullptr;
    _neck = nullptr;
    unhookOperation();
    Gadget::end(a, s);
}

void eGiraffeNeck::restart()
{
    Gadget::restart();
    _waterActive = false;
}

void eGiraffeNeck::setWaterTop(float height, bool on)
{
    if (_posCtrl)
    {
        float depth = 0.0f;
        if (on)
        {
            const float z = _posCtrl->refTransform ? _posCtrl->refTransform->getPos().z : 0.0f;
            depth = height - z;
            // A height of 12 over a reference at 9.5 lifts by 2.5; a height of 8 is below it and
            // gives 0 rather than pulling the neck down.
            if (depth < 0.0f)
                depth = 0.0f;
        }
        _posCtrl->offset = ePoint3(0.0f, 0.0f, depth);
        return;
    }
    _waterTop = height;
    _waterActive = on;
}

void eGiraffeNeck::apply(eMatrix4& m)
{
    eDrawContext* dc = eDrawContext::_Current;
    if (_waterActive && dc)
    {
        const eMatrix4& v = dc->modelview.getView().matrix;
        const ePoint3 up(v.m[8], v.m[9], v.m[10]);
        const ePoint3 o(v.m[12], v.m[13], v.m[14]);
        ePoint3 t(m.m[12], m.m[13], m.m[14]);
        // Dotting with the up row turns the view-space position back into a world height: at 9.5
        // with the water at 12, t moves 2.5 along up.
        const float h = up % (t - o);
        if (_waterTop - h > 0.0f)
        {
            t += up * (_waterTop - h);
            m.m[12] = t.x;
            m.m[13] = t.y;
            m.m[14] = t.z;
        }
    }
    // Runs with or without a lift, so later operations still get the matrix.
    applyNext(m);
}

void installGiraffeNeckWater()
{
    eBasePhysics::_Hooks.neckSetWaterTop = [](Gadget* neck, float waterZ, bool under) {
        if (neck && neck->instanceOf(&eGiraffeNeck::_TypeInfo))
            static_cast<eGiraffeNeck*>(neck)->setWaterTop(waterZ, under);
    };
}
