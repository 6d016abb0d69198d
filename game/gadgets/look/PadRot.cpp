/*
 * Adds up the left stick's movement into a yaw and a pitch, keeps them within limits and gives the
 * look-at base a rotation built from both. begin finds the pad gadget and takes a hold on the
 * crosshair that all instances share; end or the destructor gives it up. A static pointer and a
 * static count track the shared node, while each gadget keeps its own reference and a flag saying
 * whether it is counted. Messages reset the angles, double the speed and show or hide the
 * crosshair.
 */
#include "game/gadgets/look/PadRot.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/FS.h"
#include "engine/core/Factory.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/input/PadGadget.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialState.h"
#include "engine/render/Ortho.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/egeo.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/Ortho2D.h"

E_TYPE_IMPL(ePadRot, eLookAtCtrl, 0x3c1a9105, TYPE_CLASS, ePadRot::handler, nullptr, 0)

eTransform* ePadRot::_SharedSight = nullptr;
// Counts holders of the node in _SharedSight only, so it goes back to zero whenever that pointer
// is changed.
int ePadRot::_SightUsers = 0;

namespace
{
const char* const kSightRootName = "ortho sight root";
const char* const kSightBitmap = "menu/interfejs3/celownik.tga";

float clampTo(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// The crosshair: a 32 x 32 plane under a root in the middle of the overlay,
// a little above the centre, hidden until a gadget shows it.
eTransform* buildSight(eGroup* overlay)
{
    // Either file is enough to go on, but the factory is asked for the .tga name in both cases.
    // With neither, the reference stays null and the material gets no texture.
    eRef<eBitmap> bitmap;
    if (eFS::fileExists(kSightBitmap) || eFS::fileExists("menu/interfejs3/celownik.ebt"))
        bitmap = theFactory_getBitmap(eString(kSightBitmap));
    else
        warningf("%s: not found; the sight is a plain square.", kSightBitmap);
    eMaterial* material = bitmap ? new eMaterial(new eTexture(bitmap.get())) : new eMaterial();
    // The crosshair is cut out by its alpha: drawn blended.
    material->setTranspMode(eMaterial::TM_BLEND);
    // The overlay's y axis points down, which turns the plane's winding
    // round: drawn from both sides, it shows whatever the projection.
    material->flags |= eMaterial::TWO_SIDED;
    eMaterialState* ms = new eMaterialState();
    ms->ambient = ms->diffuse = ePoint4(1.0f, 1.0f, 1.0f, 1.0f);
    material->setMaterialState(ms);

    // acquireSight finds the crosshair by this root's name, so both must use the same constant.
    // Position and visibility are set on the root, and the plane below it follows.
    eTransform* root = new eTransform(eString(kSightRootName), nullptr);
    egeo::Plane* plane = new egeo::Plane(eString("celownik"), root, material, 32.0f, 32.0f, true, 1, AXIS_Z);
    plane->setALBox(nullptr);
    root->setPos(ePoint3(ORTHO_W * 0.5f, ORTHO_H / 1.8f, 0.0f));
    overlay->attachChild(root, -1);
    root->setVisible(false);
    plane->stripify();
    plane->deindex();
    plane->compileDList();
    return root;
}
} // namespace

ePadRot::ePadRot()
    : _padGadget(nullptr), maxYaw(45.0f), minYaw(-45.0f), maxPitch(15.0f), minPitch(-15.0f), _yaw(0.0f),
      _pitch(0.0f), yawStep(10.0f), pitchStep(10.0f), secondAxis(0), _fast(false), allowPadManipulation(false),
      showSight(false), _holdsSight(false)
{
}

// Covers a gadget destroyed without end; after end, _holdsSight is false and the call does
// nothing.
ePadRot::~ePadRot()
{
    releaseSight();
}

int ePadRot::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoFProp3("minYaw", E_OFFSETOF(ePadRot, minYaw), -45.0f);
            e->enumAutoFProp3("maxYaw", E_OFFSETOF(ePadRot, maxYaw), 45.0f);
            e->enumAutoFProp3("minPitch", E_OFFSETOF(ePadRot, minPitch), -15.0f);
            e->enumAutoFProp3("maxPitch", E_OFFSETOF(ePadRot, maxPitch), 15.0f);
            e->enumAutoIProp3("secondAxis", E_OFFSETOF(ePadRot, secondAxis), 0);
            e->enumAutoFProp3("yawStep", E_OFFSETOF(ePadRot, yawStep), 10.0f);
            e->enumAutoFProp3("pitchStep", E_OFFSETOF(ePadRot, pitchStep), 10.0f);
            e->enumAutoBProp3("allowPadManipulation", E_OFFSETOF(ePadRot, allowPadManipulation), false);
            e->enumAutoBProp3("showSight", E_OFFSETOF(ePadRot, showSight), false);
            for (const char* m : {"setAnglesToZero", "showSight", "hideSight", "enableSpeed", "disableSpeed"})
                e->enumMsg(m, nullptr);
        }
        return eLookAtCtrl::handler(self, msg);
    }
    if (!self)
        return eLookAtCtrl::handler(self, msg);
    ePadRot* p = static_cast<ePadRot*>(static_cast<Gadget*>(self));
    // Only the angles change here; the bone follows at the next enabled update, which builds the
    // rotation from them even when the stick is not read.
    if (msg->equals("setAnglesToZero"))
        p->_yaw = p->_pitch = 0.0f;
    else if (msg->equals("showSight"))
        p->setSightVisible(true);
    else if (msg->equals("hideSight"))
        p->setSightVisible(false);
    else if (msg->equals("enableSpeed"))
        p->_fast = true;
    else if (msg->equals("disableSpeed"))
        p->_fast = false;
    else
        return eLookAtCtrl::handler(self, msg);
    return 1;
}

void ePadRot::begin(Actor* a, State* s)
{
    eLookAtCtrl::begin(a, s);
    _padGadget = static_cast<ePadGadget*>(findGadget(s, &ePadGadget::_TypeInfo));
    // A missing pad gadget only shuts off the stick: update still sets the rotation from the
    // stored angles.
    if (!_padGadget)
        error(" ePadGadget is nedeed.");
    _yaw = _pitch = 0.0f;
    _fast = false;
    acquireSight();
}

// Takes one hold per gadget, however often it is called. Two gadgets bring the count to 1 and then
// 2; as they end it falls to 1 and then 0, and the node is detached. The next gadget no longer
// finds it by name and builds a new one.
void ePadRot::acquireSight()
{
    if (_holdsSight)
        return;
    eScene* scene = eScene::current();
    // The search goes by name in the current scene, since _SharedSight may still point at a node
    // of an earlier one.
    eNode* found = scene ? scene->findNode(eString(kSightRootName)) : nullptr;
    if (found && found->instanceOf(&eTransform::_TypeInfo))
    {
        eTransform* t = static_cast<eTransform*>(found);
        // A sight this gadget class did not build (or one left from an
        // earlier scene) starts a new count.
        if (t != _SharedSight)
        {
            // Gadgets that still hold the former node are not in the new count, and releaseSight
            // leaves them out by comparing pointers.
            _SharedSight = t;
            _SightUsers = 0;
        }
    }
    else
    {
        eNode* ortho = scene ? scene->findNode(&eOrtho2D::_TypeInfo) : nullptr;
        if (!ortho)
        {
            warningf("ePadRot: no eOrtho2D in the scene; no sight.");
            // No hold is recorded and _sight stays null, so showing, hiding and releasing do
            // nothing, and a later begin can try again.
            return;
        }
        _SharedSight = buildSight(static_cast<eGroup*>(ortho));
        _SightUsers = 0;
    }
    _sight = _SharedSight;
    ++_SightUsers;
    _holdsSight = true;
}

void ePadRot::releaseSight()
{
    if (!_holdsSight)
        return;
    _holdsSight = false;
    // The order of the tests matters: the count goes down only when this gadget's node is the
    // shared one. A gadget with an older node just drops its reference.
    if (_sight.get() == _SharedSight && --_SightUsers <= 0)
    {
        _SightUsers = 0;
        _SharedSight = nullptr;
        // Must come before _sight is cleared, as the node is reached through it.
        _sight->detach();
    }
    _sight = nullptr;
}

void ePadRot::end(Actor* a, State* s)
{
    releaseSight();
    // The plain end: the rotation controller keeps its last turn on the
    // bone.
    Gadget::end(a, s);
}

// Hides the crosshair but keeps the hold on it, so a later "showSight" works without another
// begin.
void ePadRot::restart()
{
    eLookAtCtrl::restart();
    _yaw = _pitch = 0.0f;
    setSightVisible(false);
}

// Acts on the shared node, so it shows or hides the crosshair for every gadget that holds it, and
// the last call counts.
void ePadRot::setSightVisible(bool visible)
{
    if (_sight)
        _sight->setVisible(visible);
}

void ePadRot::update(eAnimate* clock)
{
    // While disabled, the angles are kept and no rotation is set, so aiming goes on from the same
    // place afterwards.
    if (!enabled)
        return;
    const float k = _fast ? 2.0f : 1.0f;
    const float ys = yawStep * k;
    const float ps = pitchStep * k;
    if (allowPadManipulation && _padGadget)
    {
        const ePoint3& stick = _padGadget->getLeftStick();
        const float dt = clock ? clock->getDelta() : 0.0f;
        // At a yawStep of 10, half stick adds 5 degrees per frame, so 45 degrees take 9 frames;
        // with _fast set, the step is 10 degrees. Without a clock the step is zero and the angles
        // stay put.
        _yaw += ys * stick.x * dt;
        _pitch -= ps * stick.y * dt;
        // The stored angles themselves are limited, not just the result, so pushing on at a limit
        // builds up nothing and the opposite direction responds at once.
        _yaw = clampTo(_yaw, minYaw, maxYaw);
        _pitch = clampTo(_pitch, minPitch, maxPitch);
    }
    // 182.044 is 65536 / 360, the 16-bit units in a degree: a yaw of 45 gives 8191.98, cut to
    // 8191.
    const eQuat qy = lookAtRotation(lookAtAxis(pitchAxis), lookAtTrunc(182.044f * _yaw));
    const eQuat qp = lookAtRotation(lookAtAxis(secondAxis), lookAtTrunc(182.044f * _pitch));
    setRotation(qp * qy);
}
