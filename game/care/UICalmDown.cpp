/*
 * Swings the calm_down node from side to side and runs a pulsating effect whose duration follows
 * the size of the swing. The script sets a target with setAmplitude; step eases amplitude toward
 * it, turns the node and switches the effect around minAmplitude. update calls step only while
 * showPanel has the panel up.
 */
#include "game/care/UICalmDown.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIEffect.h"
#include "engine/ui/UINode.h"

#include <cmath>

E_TYPE_IMPL(eUICalmDown, eUIRoot, 0x563de88, TYPE_CLASS, &eUICalmDown::handler, nullptr, 0)

eUICalmDown::eUICalmDown()
    : calmDown(nullptr), shown(false), amplitude(5.0f), updAmplitude(5.0f), maxAmplitude(20.0f), minAmplitude(1.5f),
      pulsator(nullptr), pulsating(false), rotation(0.0f), phaseClock(0.0f), angularSpeed(1.0f), approachRate(0.05f)
{
}

eUICalmDown::~eUICalmDown() = default;

int eUICalmDown::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        enumMethod<&eUICalmDown::showPanel>(e, "showPanel", &_TypeInfo);
        enumMethod<&eUICalmDown::setAmplitude>(e, "setAmplitude", &_TypeInfo);
        e->enumAutoFProp3("amplitude", int(offsetof(eUICalmDown, amplitude)), 5.0f);
        e->enumAutoFProp3("updAmplitude", int(offsetof(eUICalmDown, updAmplitude)), 5.0f);
        e->enumAutoFProp3("maxAmplitude", int(offsetof(eUICalmDown, maxAmplitude)), 20.0f);
        e->enumAutoFProp3("minAmplitude", int(offsetof(eUICalmDown, minAmplitude)), 1.5f);
    }
    return eUIRoot::handler(self, msg);
}

void eUICalmDown::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    shown = false;
    // Either lookup may leave null, and step tests both pointers before use.
    pulsator = _rootAsset ? _rootAsset->findAnyLevelEffectByName(eString("pulsator")) : nullptr;
    calmDown = findNode(eString("calm_down"));
    pulsating = false;
    phaseClock = 0.0f;
    rotation = 0.0f;
    angularSpeed = 1.0f;
    approachRate = 0.05f;
}

void eUICalmDown::restart()
{
    pulsating = false;
    phaseClock = 0.0f;
    rotation = 0.0f;
    angularSpeed = 1.0f;
    shown = false;
    eUIRoot::restart();
}

void eUICalmDown::showPanel(bool on)
{
    if (on)
    {
        // A repeated show must not start the effects again.
        if (shown)
            return;
        if (_rootAsset)
        {
            _rootAsset->playEffectByName(eString("show"), true, false);
            _rootAsset->playEffectByName(eString("pulsate"), true, false);
        }
        pulsating = true;
        shown = true;
        return;
    }
    if (_rootAsset)
    {
        _rootAsset->playEffectByName(eString("pulsate"), false, false);
        _rootAsset->playEffectByName(eString("show"), false, false);
    }
    pulsating = false;
    shown = false;
    // The sine is 0 at phase 0, so the next show starts with the node upright.
    phaseClock = 0.0f;
}

void eUICalmDown::setAmplitude(float a)
{
    // With the default maximum, 25 becomes 20 and -3 becomes 0. Only the target changes; amplitude
    // follows in step.
    updAmplitude = a < 0.0f ? 0.0f : a > maxAmplitude ? maxAmplitude : a;
}

void eUICalmDown::step(float dt)
{
    if (amplitude != updAmplitude)
        amplitude += approachRate * (updAmplitude - amplitude);
    phaseClock += dt;
    rotation = amplitude * std::sin(angularSpeed * phaseClock);
    if (calmDown)
        calmDown->setRotationDegrees(rotation);
    // A wider swing pulses faster: at the default maximum of 20 an amplitude of 5 gives 16 / 30 of
    // a second and 20 gives 1 / 30. The added 1 keeps the duration above zero at the maximum. The
    // type test guards the cast.
    if (pulsating && pulsator && pulsator->instanceOf(&eUIEffectWithDuration::_TypeInfo))
        static_cast<eUIEffectWithDuration*>(pulsator)->setDurationSeconds((1.0f + maxAmplitude - amplitude) / 30.0f);
    // pulsating remembers the effect's state, so it is played or stopped only on a crossing. At
    // exactly minAmplitude neither branch runs.
    if (amplitude < minAmplitude && pulsating)
    {
        if (_rootAsset)
            _rootAsset->playEffectByName(eString("pulsate"), false, false);
        pulsating = false;
    }
    else if (amplitude > minAmplitude && !pulsating)
    {
        if (_rootAsset)
            _rootAsset->playEffectByName(eString("pulsate"), true, false);
        pulsating = true;
    }
    // Once the swing has died away the phase goes back to 0, so a new one grows from the middle.
    if (amplitude < 0.01f)
        phaseClock = 0.0f;
}

void eUICalmDown::update(eAnimate* clock)
{
    if (shown)
    {
        eScene* scene = eScene::current();
        // The scene's clock comes first, then the one passed in; with neither, no time passes.
        step(scene ? scene->getAnimate()->getDelta() : (clock ? clock->getDelta() : 0.0f));
    }
    eUIRoot::update(clock);
}
