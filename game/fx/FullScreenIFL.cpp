/*
 * Fades an animated picture in and out over the whole screen. The start and stop calls only flip a
 * flag; update turns that flag into an opacity, and draw, reached through the proxy node, reads
 * the opacity and the image list. Nothing shows before begin, which creates the list and hangs the
 * node into the UI group; end undoes both but keeps the node for the next begin.
 */
#include "game/fx/FullScreenIFL.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Property.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImageList.h"
#include "engine/render/Ortho.h"
#include "engine/render/Sprite2D.h"
#include "engine/render/TevRegisters.h"
#include "engine/scene/Group.h"
#include "engine/ui/UIManager.h"

E_TYPE_IMPL(eEFullScreenIFL, Gadget, 0x753d394, TYPE_CLASS, &eEFullScreenIFL::handler, nullptr, 0)

namespace
{
const float kFadeIn = 0.03f;   // a frame, while running
const float kFadeOut = 0.1f;   // a frame, while stopped
// With a clock delta of 1, fade is 0.03 after the first update and 0.06 after the second, so the
// picture appears on the second.
const float kShowsAbove = 0.05f;
} // namespace

eEFullScreenIFL::eEFullScreenIFL() : speed(0.0f), running(false), fade(0.0f) {}

eEFullScreenIFL::~eEFullScreenIFL()
{
    if (node)
    {
        // Another holder may keep the node alive after this, so its pointer back to the gadget is
        // cleared first.
        node->target = nullptr;
        node->detach();
    }
}

void eEFullScreenIFL::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (!node)
    {
        // Drawn inside the overlay's projection of ORTHO_W by ORTHO_H.
        node = new eDrawProxy(this, true, true);
        node->setName("iflFullScreenEffect");
    }
    node->target = this;
    if (eGroup* g = theUIManager.getUIGroup(nullptr, true))
        g->attachChild(node.get(), -1);
    ifl = new eIfl();
    ifl->upload(iflName.c_str(), eMaterial::TM_ADDITIVE, false, nullptr, eTexture::CLAMP, eTexture::CLAMP, false);
}

void eEFullScreenIFL::end(Actor* a, State* s)
{
    Gadget::end(a, s);
    ifl = nullptr;
    if (node)
        node->detach();
}

void eEFullScreenIFL::restart()
{
    fade = 0.0f;
    running = false;
}

void eEFullScreenIFL::update(eAnimate* clock)
{
    // Without a clock the step is 0 and fade keeps its value.
    const float d = clock ? clock->getDelta() : 0.0f;
    if (running)
    {
        fade += kFadeIn * d;
        if (fade > 1.0f)
            fade = 1.0f;
    }
    else
    {
        fade -= kFadeOut * d;
        if (fade < 0.0f)
            fade = 0.0f;
    }
}

void eEFullScreenIFL::draw(eDrawContext* dc)
{
    if (fade <= kShowsAbove || !ifl)
        return;
    // A list without images binds no material: the rectangle is drawn bare.
    eMaterial* m = ifl->getMaterialByTime(speed * dc->texAnimTime);
    dc->setMaterial(m, 0);
    // The opacity rides on the rectangle's vertices.
    ets_setVtxAlphaMode(true);
    drawTexturedAlphaRect(0.0f, 0.0f, ORTHO_W, ORTHO_H, ePoint3(1.0f, 1.0f, 1.0f), fade);
    // Switched back so that later drawing is not left in this mode.
    ets_setVtxAlphaMode(false);
}

int eEFullScreenIFL::handler(eObject* self, eMsg* msg)
{
    // The type test guards the downcast below; the message name alone does not prove the class.
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        enumMethod<&eEFullScreenIFL::start>(e, "start", &_TypeInfo);
        enumMethod<&eEFullScreenIFL::stop>(e, "stop", &_TypeInfo);
        e->enumAutoSProp3("iflName", E_OFFSETOF(eEFullScreenIFL, iflName), "undefined.tga");
        e->enumAutoFProp3("speed", E_OFFSETOF(eEFullScreenIFL, speed), 1.0f);
    }
    return eObject::handler(self, msg);
}
