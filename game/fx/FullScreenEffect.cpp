/*
 * Runs one loaded effect node through a cycle of show, fade and hide. begin must have loaded the
 * node before the script messages do anything visible; until then showing and hiding return at
 * once. blendEffect only arms a fade, and update carries it out through the opacity, hiding the
 * node when the time is up. The flag blending links the two, and showing again or a restart clears
 * it.
 */
#include "game/fx/FullScreenEffect.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Factory.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/render/Ortho.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/ScenePasses.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/UIManager.h"

E_TYPE_IMPL(eFullScreenEffect, Gadget, 0x3bf133f1, TYPE_CLASS, &eFullScreenEffect::handler, nullptr, 0)

bool (*eFullScreenEffect::_IsReplay)() = nullptr;

namespace
{
const float kDefaultBlend = 15.0f; // frames

} // namespace

eFullScreenEffect::eFullScreenEffect()
    : uiGroup(nullptr), scale(0.0f), blendElapsed(0.0f), blendDuration(0.0f), blending(0.0f)
{
}

eFullScreenEffect::~eFullScreenEffect()
{
    // The UI group may hold the node as well, so dropping the reference alone could leave it on
    // screen.
    if (effect)
        effect->detach();
}

void eFullScreenEffect::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    const eString actorName = a ? a->getName() : eString("");
    uiGroup = theUIManager.getUIGroup(a, false);
    if (theMPGame.isMP() && !uiGroup)
        error("Cannot find uiGadget->getEnviroment() in actor %s", actorName.c_str());
    // A second begin replaces the copy of the first.
    if (effect)
    {
        effect->detach();
        effect = nullptr;
    }
    const eString path = effectName + ".ar";
    eRef<eRefCounter> loaded = theFactory.clone(path, &loadFxObjectProxy);
    if (!loaded)
        error("no target.");
    // Relies on the error above not returning when nothing was loaded, since the reference is used
    // here without a further test.
    if (!loaded->instanceOf(&ePivot::_TypeInfo))
        error("%s is not an ePivot.", path.c_str());
    effect = static_cast<ePivot*>(loaded.get());
    turnCollisionOff(effect.get(), false, true);
    makeMaterialsTwoSided(effect.get());
    effect->setName(eString("eFullScreenEffect: ") + effectName + actorName);
    if (uiGroup)
        effect->attachTo(uiGroup, -1);
}

void eFullScreenEffect::end(Actor* a, State* s)
{
    if (effect)
    {
        effect->detach();
        effect = nullptr;
    }
    Gadget::end(a, s);
}

void eFullScreenEffect::restart()
{
    hideEffect();
    // Stops a running fade, so it cannot go on changing the opacity after the restart.
    blending = 0.0f;
    blendDuration = kDefaultBlend;
}

void eFullScreenEffect::showEffect()
{
    if (!effect)
        return;
    effect->setPos(ePoint3(0.5f * ORTHO_W, 0.5f * ORTHO_H, 0.0f));
    effect->setScl(scale);
    // The animation is set back to its start before the node is resumed and made visible.
    effect->getAnimate()->play(0, 0.0f, 0.0f, 0.0f);
    effect->resume();
    effect->setEnable(true);
    effect->setUpdatable(true);
    effect->setVisible(true);
    effect->getAnimate()->setRate(1.0f, 0.0f);
    // Undoes what an earlier fade left behind; clearing blending below also cancels one still
    // running, so the effect stays at full opacity.
    effect->setAlpha(1.0f);
    blending = 0.0f;
}

void eFullScreenEffect::hideEffect()
{
    if (!effect)
        return;
    // Hidden, and kept so by restarts; the animation stays where it is.
    effect->flags &= ~(eNode::ENABLED | eNode::ENABLED_ON_RESTART | eNode::UPDATABLE);
    effect->setVisible(false);
    effect->setEnable(false);
}

void eFullScreenEffect::blendEffect(const float* frames)
{
    if (frames)
        blendDuration = *frames;
    // Calling this during a fade starts it over from full opacity, as the elapsed time returns to
    // 0.
    blending = 1.0f;
    blendElapsed = 0.0f;
}

void eFullScreenEffect::update(eAnimate* clock)
{
    // Returning here also leaves blendElapsed alone, so a held fade resumes where it stood.
    if ((_IsReplay && _IsReplay()) || blending == 0.0f || !effect || effect->getVisCtrl())
        return;
    // A length of 0 or less (or not a number) fades nothing: the effect
    // goes at once rather than dividing by it.
    float a = blendDuration > 0.0f ? 1.0f - blendElapsed / blendDuration : -1.0f;
    // With 15 frames and a delta of 1 the opacity runs 1, 14/15 and so on to 0 at the sixteenth
    // update; the seventeenth goes below 0 and hides the node. The negated test also catches a
    // value that is not a number.
    if (!(a >= 0.0f))
    {
        a = 0.0f;
        hideEffect();
        blending = 0.0f;
    }
    effect->setAlpha(a);
    blendElapsed += clock ? clock->getDelta() : 0.0f;
}

int eFullScreenEffect::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoSProp3("name", E_OFFSETOF(eFullScreenEffect, effectName), "");
            e->enumAutoFProp3("scale", E_OFFSETOF(eFullScreenEffect, scale), 1.0f);
            e->enumMsg("showEffect", nullptr);
            e->enumMsg("hideEffect", nullptr);
            e->enumMsg("blendEffect", &eFloat::_TypeInfo);
        }
        return eObject::handler(self, msg);
    }
    if (self)
    {
        eFullScreenEffect* g = static_cast<eFullScreenEffect*>(self);
        if (msg->equals("showEffect"))
        {
            g->showEffect();
            return 1;
        }
        if (msg->equals("hideEffect"))
        {
            g->hideEffect();
            return 1;
        }
        if (msg->equals("blendEffect"))
        {
            float frames = 0.0f;
            // A message without a number passes null, which keeps the previous length: 15 frames
            // after a restart.
            g->blendEffect(eGetMessageNumber(msg, frames) ? &frames : nullptr);
        }
    }
    return eObject::handler(self, msg);
}
