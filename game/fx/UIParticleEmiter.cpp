/*
 * Lets a particle emiter live in the UI as a node, and lets UI effects switch it on and off. The
 * node forwards restart, update and drawing to its emiter, turning its own position, scale and
 * blend into what the emiter takes. The actions watch the sign of the time step and call the
 * emiter once for each change of direction. Colour effects reach the node through two hooks that
 * installUIParticleColor sets.
 */
#include "game/fx/UIParticleEmiter.h"

#include "engine/anim/Animate.h"
#include "engine/core/NgEnumDesc.h"
#include "engine/core/Property.h"
#include "engine/core/Quat.h"
#include "game/fx/ParticleEmiter.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UIEffects.h"

#include <cmath>

namespace
{
// The names stand for consecutive values from 0, so their order has to match the enum's.
const char* const theActivationDirectionTypeNames[] = {"BACKWARD", "FORWARD", "BOTH"};
const eNgSimpleRangedEnum theActivationDirectionTypeEnumDesc("ActivationDirection", 0, 3,
                                                            theActivationDirectionTypeNames);

const ePropDesc s_emiterProps[] = {
    ePropDesc::field("_particleAsset", PT_OBJECTREF, E_OFFSETOF(eUIParticleEmiter, _particleAsset),
                     &eParticleEmiter::_TypeInfo),
};

// The node is a weak reference: the action does not keep it alive, and update does nothing while
// it is null.
const ePropDesc s_actionProps[] = {
    ePropDesc::field("_node", PT_WEAKPTR, E_OFFSETOF(eUIParticleAction, _node), &eUIParticleEmiter::_TypeInfo),
    ePropDesc::field("_activationDirection", PT_ENUM, E_OFFSETOF(eUIParticleAction, _activationDirection),
                     &theActivationDirectionTypeEnumDesc),
};

// Without a current scene the time is 0, so a node can still be updated.
float sceneTime()
{
    eScene* s = eScene::current();
    return s ? s->getAnimate()->getOuterTime() : 0.0f;
}

// The colour effect's way to the nodes.
bool isParticleNode(const eUINode* node)
{
    return node && node->instanceOf(&eUIParticleEmiter::_TypeInfo);
}

void setParticleColor(eUINode* node, const ePoint3& rgb)
{
    if (isParticleNode(node))
        static_cast<eUIParticleEmiter*>(node)->setColor(rgb);
}
} // namespace

E_TYPE_IMPL(eUIParticleEmiter, eUINode, 0x9060413, TYPE_CLASS, &eObject::handler, s_emiterProps,
            E_COUNTOF(s_emiterProps))
E_TYPE_IMPL(eUIParticleAction, eUIEffect, 0x9060416, TYPE_ABSTRACT, &eObject::handler, s_actionProps,
            E_COUNTOF(s_actionProps))
E_TYPE_IMPL(eUIParticleStartAction, eUIParticleAction, 0x6248070, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eUIParticleFinishAction, eUIParticleAction, 0x6248230, TYPE_CLASS, &eObject::handler, nullptr, 0)

void installUIParticleColor()
{
    // The hooks are static members of eUIColorEffect, so one call serves every colour effect.
    eUIColorEffect::_Hooks.isParticleNode = &isParticleNode;
    eUIColorEffect::_Hooks.setParticleColor = &setParticleColor;
}

// --- eUIParticleEmiter -------------------------------------------------------------

eUIParticleEmiter::eUIParticleEmiter() : time(0.0f)
{
}

eUIParticleEmiter::~eUIParticleEmiter()
{
    _particleAsset = nullptr;
}

void eUIParticleEmiter::setEmiter(eParticleEmiter* e)
{
    _particleAsset = e;
}

void eUIParticleEmiter::restart()
{
    eUINode::restart();
    // The node's clock goes back together with the emiter, because drawContent passes this time to
    // it.
    time = 0.0f;
    if (_particleAsset)
        _particleAsset->restart(nullptr);
}

void eUIParticleEmiter::update(float step)
{
    eUINode::update(step);
    time += step;
    if (_particleAsset)
        _particleAsset->update(nullptr, step, sceneTime(), nullptr, false);
}

void eUIParticleEmiter::drawContent(eDrawContext* dc, const ePoint4&, float blend)
{
    const float b = getBlend();
    if (!_particleAsset || b == 0.0f)
        return;
    const ePoint2 position = getLeftTop();
    const ePoint2 s = getScale();
    // The transform takes a single scale, so the two axes are joined as the length of the vector:
    // (3, 4) gives 5, and (1, 1) gives about 1.414. It is set before each draw, so the emiter
    // follows the node as it moves.
    _particleAsset->setNextSRP(std::sqrt(s.x * s.x + s.y * s.y), eQuat(0.0f, 0.0f, 0.0f, 1.0f),
                               ePoint3(position.x, position.y, 0.0f));
    _particleAsset->drawContent(dc, time, nullptr, b * blend);
}

void eUIParticleEmiter::setColor(const ePoint3& rgb)
{
    if (!_particleAsset)
        return;
    // The colour is written into the emiter's own parameters, so other nodes that use the same
    // emiter change too. The fixed colour stays on afterwards; nothing here clears it.
    eGlobalParams& p = _particleAsset->getGlobalCtrl().params;
    p.useFixedColor = true;
    p.fixedColor = rgb;
}

// --- Particle actions -------------------------------------------------------------------

const eINgEnumDesc& eUIParticleAction::activationDirectionDesc()
{
    return theActivationDirectionTypeEnumDesc;
}

// Not armed at first: a forward step does nothing until restart has run.
eUIParticleAction::eUIParticleAction() : _activationDirection(FORWARD), _node(nullptr), armed(false)
{
}

void eUIParticleAction::restart()
{
    armed = true;
}

float eUIParticleAction::update(float step)
{
    // Without an emiter the armed flag is left alone, so the action can still fire once one is
    // there.
    eParticleEmiter* e = isParticleNode(_node) ? _node->getEmiter() : nullptr;
    if (!e)
        return step;
    // armed lets the action fire once per direction: a forward step uses it up, a backward step
    // restores it, and a zero step does neither. With FORWARD, steps of 1, 1, -1 give the forward
    // action, nothing, then the backward action.
    if (step > 0.0f && armed)
    {
        if (_activationDirection == BACKWARD)
            performBackwardAction(e);
        else
            performForwardAction(e);
        armed = false;
    }
    else if (step < 0.0f && !armed)
    {
        // BOTH takes the forward action here as well, so it performs the same action in either
        // direction. BACKWARD swaps the two: backward action on a forward step, forward action on
        // the way back.
        if (_activationDirection == FORWARD)
            performBackwardAction(e);
        else
            performForwardAction(e);
        armed = true;
    }
    return step;
}

void eUIParticleStartAction::performForwardAction(eParticleEmiter* e)
{
    e->restartThenPlay();
}

// Undoes the start when time runs back, by ending the emission.
void eUIParticleStartAction::performBackwardAction(eParticleEmiter* e)
{
    e->finishEmit();
}

void eUIParticleFinishAction::performForwardAction(eParticleEmiter* e)
{
    // The same call that eUIParticleStartAction makes for its backward action.
    e->finishEmit();
}
