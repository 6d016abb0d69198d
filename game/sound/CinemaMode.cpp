#include "game/sound/CinemaMode.h"

#include "engine/anim/Animate.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/scene/ScenePasses.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Ortho.h"
#include "engine/render/Texture.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/Transform.h"
#include "engine/scene/egeo.h"
#include "engine/ui/Ortho2D.h"
#include "engine/ui/UIManager.h"

#include <cmath>

E_TYPE_IMPL(eCinemaMode, Gadget, 0x394321f4, TYPE_CLASS, &eCinemaMode::handler, nullptr, 0)

int eCinemaMode::_ActiveCount = 0;

namespace
{
// The curtain mesh spans 128 units of height around its node's origin.
const float kHalfHeight = 64.0f;
const float kDegrees = 3.14159265358979f / 180.0f;

float sceneStep()
{
    eScene* s = eScene::current();
    return s ? s->getAnimate()->getDelta() : 0.0f;
}

float clampAngle(float a)
{
    return a < 0.0f ? 0.0f : (a > 90.0f ? 90.0f : a);
}

void dropCurtain(eRef<eTransform>& t)
{
    if (t)
        t->detach();
    t = nullptr;
}
} // namespace

eCinemaMode::eCinemaMode()
    : inSpeed(3.0f), outSpeed(3.0f), curtainDownHeight(60.0f), curtainUpHeight(60.0f), topIn(false), topOut(false),
      bottomIn(false), bottomOut(false), topAngle(0.0f), bottomAngle(0.0f), active(false)
{
}

eCinemaMode::~eCinemaMode()
{
    dropCurtain(top);
    dropCurtain(bottom);
}

int eCinemaMode::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumMsg("enableCinemaMode", nullptr);
            e->enumMsg("disableCinemaMode", nullptr);
            e->enumMsg("enableHint", nullptr);
            e->enumStatus("isAnyActive", nullptr);
            e->enumAutoFProp3("inSpeed", E_OFFSETOF(eCinemaMode, inSpeed), 3.0f);
            e->enumAutoFProp3("outSpeed", E_OFFSETOF(eCinemaMode, outSpeed), 3.0f);
            e->enumAutoFProp3("curtainDownHeight", E_OFFSETOF(eCinemaMode, curtainDownHeight), 60.0f);
            e->enumAutoFProp3("curtainUpHeight", E_OFFSETOF(eCinemaMode, curtainUpHeight), 60.0f);
        }
        return Gadget::_TypeInfo.handler(self, msg);
    }
    if (!self)
        return eObject::handler(self, msg);
    eCinemaMode* g = static_cast<eCinemaMode*>(self);
    if (msg->equals("enableCinemaMode"))
    {
        g->enableCinemaMode();
        return 1;
    }
    if (msg->equals("disableCinemaMode"))
    {
        g->disableCinemaMode();
        return 1;
    }
    if (msg->equals("enableHint"))
    {
        g->enableHint();
        return 1;
    }
    return eObject::handler(self, msg);
}

void eCinemaMode::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    buildCurtains();
    active = false;
    restart();
    if (eApplication::_Current)
        eApplication::_Current->addPostUpdateCallback(this);
}

void eCinemaMode::buildCurtains()
{
    eScene* scene = eScene::current();
    userInterface = scene ? scene->findNode(eString("UserInterfaceGadget")) : nullptr;
    eNode* found = scene ? scene->findNode(&eOrtho2D::_TypeInfo) : nullptr;
    // While a level loads, its actors begin before the game hangs the UI
    // manager's overlay under the scene; the curtains go into that overlay
    // then, and come along with it.
    if (!found)
        found = theUIManager.getOrtho();
    // A second begin builds afresh: the old curtains leave the overlay.
    dropCurtain(top);
    dropCurtain(bottom);
    if (!found)
    {
        warn("eCinemaMode: neither the scene nor the user interface has a 2-D overlay; no curtains are built.");
        return;
    }
    eGroup* overlay = static_cast<eGroup*>(found);

    top = new eTransform();
    top->setPos(ePoint3(0.0f, -kHalfHeight, 0.0f));
    top->setScl(-1.0f);
    top->dirtySphBound();

    // A 60 % black veil: black vertex colours at alpha 0x99 over a black,
    // opaque 4 x 4 texture, blended.
    egeo::Plane* mesh =
        new egeo::Plane(eString("cinema courtin"), nullptr, nullptr, ORTHO_W + 2.0f, kHalfHeight, true, 1, AXIS_Z);
    eRef<eNode> keepMesh(mesh);
    eMaterial* material = new eMaterial();
    material->setTranspMode(eMaterial::TM_BLEND);
    // Two-sided: the band is seen from behind under its scale of -1.
    material->flags |= eMaterial::TWO_SIDED;
    eRef<eBitmap> bitmap(new eBitmap(4, 4, eBitmap::RGBA8));
    bitmap->clear(0, 0, 0, 255);
    material->addMap(new eTexture(bitmap.get()));
    mesh->setMaterial(material);
    mesh->setALBox(nullptr);
    if (eGeoSet* g = mesh->getGeoSet())
        if (eColorArray* colors = g->getColorArray())
            for (int i = 0; i < colors->count; ++i)
                (*colors)[i] = eRGBAColor{0, 0, 0, 0x99};
    // Strips and plain vertex order before compiling: compiling records
    // display lists over the vertex arrays, and rebuilding the arrays
    // afterwards would leave the lists reading freed memory. Only the
    // curtains are treated; the overlay's other content is compiled already.
    mesh->stripify();
    mesh->deindex();

    top->attachChild(mesh, -1);
    compileScene(top.get());
    convertDrawPass1ToDrawPass2(top.get());
    overlay->attachChild(top.get(), 0);

    bottom = new eTransform();
    bottom->setPos(ePoint3(0.0f, kHalfHeight + ORTHO_H, 0.0f));
    bottom->setScl(-1.0f);
    bottom->dirtySphBound();
    eCloner cloner(eCloner::CLONE_DEFAULT);
    eNode* copy = static_cast<eNode*>(cloner.cloneObject(mesh));
    bottom->attachChild(copy, -1);
    compileScene(bottom.get());
    convertDrawPass1ToDrawPass2(bottom.get());
    overlay->attachChild(bottom.get(), 0);
}

void eCinemaMode::end(Actor* a, State* s)
{
    if (eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
    giveBack();
    Gadget::end(a, s);
}

void eCinemaMode::enter(State*)
{
}

void eCinemaMode::update(eAnimate*)
{
}

void eCinemaMode::restart()
{
    giveBack();
    // Neither drawn nor enabled again by the level's restart.
    for (eTransform* t : {top.get(), bottom.get()})
        if (t)
            t->flags &= ~unsigned(eNode::ENABLED | eNode::ENABLED_ON_RESTART);
    topIn = topOut = bottomIn = bottomOut = false;
    topAngle = bottomAngle = 0.0f;
}

int eCinemaMode::getStatus(const eString& name, eObject* argument)
{
    if (name == "isAnyActive")
    {
        const bool shown = (top && top->isEnabled()) || (bottom && bottom->isEnabled());
        return shown || _ActiveCount != 0 ? 1 : 0;
    }
    return Gadget::getStatus(name, argument);
}

void eCinemaMode::countIn()
{
    if (!active)
        ++_ActiveCount;
    active = true;
}

void eCinemaMode::giveBack()
{
    if (active)
        --_ActiveCount;
    if (_ActiveCount < 0)
        errorf("Cinema mode _ActiveCount  < 0");
    active = false;
}

void eCinemaMode::enableCinemaMode()
{
    topIn = bottomIn = true;
    topOut = bottomOut = false;
    if (top)
        top->setEnable(true);
    if (bottom)
        bottom->setEnable(true);
    countIn();
    if (userInterface)
    {
        sendv(userInterface.get(), "uihideUI");
        sendv(userInterface.get(), "disableUI");
    }
}

void eCinemaMode::disableCinemaMode()
{
    topIn = bottomIn = false;
    topOut = bottomOut = true;
    if (top)
        top->setEnable(true);
    if (bottom)
        bottom->setEnable(true);
    giveBack();
    if (userInterface)
        sendv(userInterface.get(), "enableUI");
}

void eCinemaMode::enableHint()
{
    topIn = false;
    topOut = true;
    bottomIn = true;
    bottomOut = false;
    if (bottom)
        bottom->setEnable(true);
    countIn();
}

namespace
{
// One step of a curtain's easing angle; false when the curtain has gone out
// and its node must be switched off. A curtain told to go out while it is
// already out (a band the hint never brought in, a gadget never enabled)
// goes off at once: left on at angle 0 it would keep "isAnyActive" true for
// good, and a script waiting for the framing to end would wait forever.
bool stepAngle(float& angle, bool in, bool out, float inSpeed, float outSpeed, float dt)
{
    bool stays = true;
    if (in && angle < 90.0f)
        angle += inSpeed * dt;
    else if (out)
    {
        if (angle > 0.0f)
            angle -= outSpeed * dt;
        if (angle <= 0.0f)
            stays = false;
    }
    angle = clampAngle(angle);
    return stays;
}
} // namespace

void eCinemaMode::placeTop()
{
    ePoint3 p = top->getLocalPos();
    p.y = curtainUpHeight * std::sin(topAngle * kDegrees) - kHalfHeight;
    top->setPos(p);
    top->dirtySphBound();
}

void eCinemaMode::placeBottom()
{
    ePoint3 p = bottom->getLocalPos();
    p.y = (kHalfHeight + ORTHO_H) - curtainDownHeight * std::sin(bottomAngle * kDegrees);
    bottom->setPos(p);
    bottom->dirtySphBound();
}

void eCinemaMode::postUpdate()
{
    const float dt = sceneStep();

    if (top && top->isEnabled())
    {
        if (!stepAngle(topAngle, topIn, topOut, inSpeed, outSpeed, dt))
            top->setEnable(false);
        placeTop();
    }
    if (bottom && bottom->isEnabled())
    {
        if (!stepAngle(bottomAngle, bottomIn, bottomOut, inSpeed, outSpeed, dt))
            bottom->setEnable(false);
        placeBottom();
    }
}
