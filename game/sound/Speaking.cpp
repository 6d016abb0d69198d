#include "game/sound/Speaking.h"

#include "engine/anim/Animate.h"
#include "engine/anim/ExtraRotMultiCtrl.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Platform.h"
#include "engine/core/Property.h"
#include "engine/core/Random.h"
#include "engine/core/String2.h"
#include "engine/core/lang.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/gadgets/ValueGadgets.h"
#include "game/sound/SampleGCN.h"
#include "game/sound/ScriptSnd.h"
#include "game/sound/SndEmiter.h"
#include "game/sound/SoundDeviceWii.h"
#include "game/sound/TextWriterEx.h"

#include <cmath>

E_TYPE_IMPL(eSpeaking, Gadget, 0x3bf132fa, TYPE_CLASS, &eSpeaking::handler, nullptr, 0)

namespace
{
constexpr float kUnitsPerDegree = 182.04445f;
constexpr float kTwoPi = 6.28318530718f;
// Frames a stopped speech lingers while its sound fades.
constexpr float kLinger = 5.0f;
// Speech values below this are silence; from the second a wide opening.
constexpr unsigned kQuiet = 512;
constexpr unsigned kLoud = 10000;
// The mouth closes over the last values of a speech.
constexpr int kClosingValues = 10;

float sceneStep()
{
    eScene* s = eScene::current();
    return s ? s->getAnimate()->getDelta() : 0.0f;
}

// A rotation by units / 65536 of a full turn about axis (normalised unless
// of length 0), in 16-bit angle units.
eQuat boneRotation(float x, float y, float z, int32_t units)
{
    ePoint3 axis(x, y, z);
    if (axis.length() != 0.0f)
        axis = axis.normalize();
    const float half = float((uint32_t(units) >> 1) & 0x7FFFu) * kTwoPi / 65536.0f;
    const float s = std::sin(half);
    return eQuat(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}
} // namespace

eSpeaking::eSpeaking()
    : tempo(0.0f), bone1MinAngle(0.0f), bone1MaxAngle(0.0f), bone2MinAngle(0.0f), bone2MaxAngle(0.0f),
      bone1AxisX(0.0f), bone1AxisY(0.0f), bone1AxisZ(0.0f), bone2AxisX(0.0f), bone2AxisY(0.0f), bone2AxisZ(0.0f),
      bone1Offset(0.0f), bone1Scale(0.0f), bone2Offset(0.0f), bone2Scale(0.0f), speakAngle(0.0f), scale(0.0f),
      disableTextWriterControl(false), sndEmiter(nullptr), tempoTimer(0.0f), ctrl1(nullptr), ctrl2(nullptr),
      sample(nullptr), samplePos(0.0f), restRot1(eQuat::identityQuat), restRot2(eQuat::identityQuat),
      lingerTime(0.0f), isTalking(false), textWriter(nullptr), openness(0.0f), amplitude(0.0f), boneFactor1(0.0f),
      boneFactor2(0.0f)
{
}

eSpeaking::~eSpeaking() = default;

int eSpeaking::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumMsg("setTextWriterEx", &eObject::_TypeInfo);
            e->enumMsg("disableBone", &eFloat::_TypeInfo);
            e->enumMsg("enableBone", &eFloat::_TypeInfo);
            e->enumAutoFProp3("tempo", E_OFFSETOF(eSpeaking, tempo), 5.0f);
            e->enumAutoFProp3("bone1MinAngle", E_OFFSETOF(eSpeaking, bone1MinAngle), -10.0f);
            e->enumAutoFProp3("bone1MaxAngle", E_OFFSETOF(eSpeaking, bone1MaxAngle), 90.0f);
            e->enumAutoFProp3("bone2MinAngle", E_OFFSETOF(eSpeaking, bone2MinAngle), -10.0f);
            e->enumAutoFProp3("bone2MaxAngle", E_OFFSETOF(eSpeaking, bone2MaxAngle), 90.0f);
            e->enumAutoFProp3("bone1Axsis.x", E_OFFSETOF(eSpeaking, bone1AxisX), 0.0f);
            e->enumAutoFProp3("bone1Axsis.y", E_OFFSETOF(eSpeaking, bone1AxisY), 0.0f);
            e->enumAutoFProp3("bone1Axsis.z", E_OFFSETOF(eSpeaking, bone1AxisZ), 1.0f);
            e->enumAutoFProp3("bone2Axsis.x", E_OFFSETOF(eSpeaking, bone2AxisX), 0.0f);
            e->enumAutoFProp3("bone2Axsis.y", E_OFFSETOF(eSpeaking, bone2AxisY), 0.0f);
            e->enumAutoFProp3("bone2Axsis.z", E_OFFSETOF(eSpeaking, bone2AxisZ), 1.0f);
            e->enumAutoFProp3("bone1Offset", E_OFFSETOF(eSpeaking, bone1Offset), -10.0f);
            e->enumAutoFProp3("bone1Scale", E_OFFSETOF(eSpeaking, bone1Scale), 1.0f);
            e->enumAutoFProp3("bone2Offset", E_OFFSETOF(eSpeaking, bone2Offset), 0.0f);
            e->enumAutoFProp3("bone2Scale", E_OFFSETOF(eSpeaking, bone2Scale), -1.0f);
            e->enumAutoFProp3("speakAngle", E_OFFSETOF(eSpeaking, speakAngle), 30.0f);
            e->enumAutoSProp3("bone1Name", E_OFFSETOF(eSpeaking, bone1Name), "");
            e->enumAutoSProp3("bone2Name", E_OFFSETOF(eSpeaking, bone2Name), "");
            e->enumAutoFProp3("scale", E_OFFSETOF(eSpeaking, scale), 1.0f);
            e->enumAutoBProp3("disableTextWriterControl", E_OFFSETOF(eSpeaking, disableTextWriterControl), false);
        }
        return Gadget::_TypeInfo.handler(self, msg);
    }
    if (self && (msg->equals("disableBone") || msg->equals("enableBone")))
    {
        eSpeaking* g = static_cast<eSpeaking*>(self);
        const bool disable = msg->equals("disableBone");
        float v = 0.0f;
        eGetMessageNumber(msg, v);
        if (!(v >= 1.0f && v <= 2.0f))
            errorf(disable ? "disableBone cannot be otheer than 1 or 2" : "enabledBone cannot be otheer than 1 or 2");
        const float factor = disable ? 1.0f : 0.0f;
        (int(v) == 1 ? g->boneFactor1 : g->boneFactor2) = factor;
        return 1;
    }
    return eObject::handler(self, msg);
}

void eSpeaking::begin(Actor* a, State* state)
{
    Gadget::begin(a, state);
    eTransform* bones[2] = {nullptr, nullptr};
    const eString* names[2] = {&bone1Name, &bone2Name};
    for (int k = 0; k < 2; ++k)
    {
        if (names[k]->isEmpty())
            continue;
        eNode* n = a ? a->findNode(*names[k]) : nullptr;
        if (!n || !n->instanceOf(&eTransform::_TypeInfo))
            error("no bone %s in actor %s", names[k]->c_str(), a ? a->getName().c_str() : "");
        bones[k] = static_cast<eTransform*>(n);
    }
    ctrl1 = ctrl2 = nullptr;
    attachMultiRotController(&bones[0], &ctrl1);
    attachMultiRotController(&bones[1], &ctrl2);
    sample = nullptr;
    samplePos = 0.0f;
    restRot1 = restRot2 = eQuat::identityQuat;
    eNode* amb = getSceneGlobalAmbSoundEmiter(eScene::current());
    sndEmiter = amb && amb->instanceOf(&eSndEmiter::_TypeInfo) ? static_cast<eSndEmiter*>(amb) : nullptr;
    eSpeechSoundCallback* cb = new eSpeechSoundCallback();
    cb->targetVolume = cb->currentVolume = 1.0f;
    speechCallback = cb;
}

void eSpeaking::end(Actor* a, State* state)
{
    speechCallback = nullptr;
    Gadget::end(a, state);
}

eString eSpeaking::tagNameToWave(const eString& tag)
{
    eString padded = tag;
    const int n = tag.length();
    if (n >= 1 && n <= 3)
        padded = eString("000").left(4 - n) + tag;
    return eString("voices_") + theLang.getVoiceLangID() + "\\" + padded + ".wav";
}

void eSpeaking::say(const eString& tag)
{
    const eString wave = tagNameToWave(tag);
    // The speeches the level's texts name were read while it loaded; only
    // another one goes to the disc. The sample loader stops the game on a
    // missing file with the disc's own words; a missing speech names the
    // actor and the tag instead.
    sample = findSmpl(wave);
    if (!sample && !eSoundDevice::isNoSound && !smplFileExists(wave))
        errorf("NO SAMPLE Actor %s tag %s ", getActor() ? getActor()->getName().c_str() : "", tag.c_str());
    if (!sample)
        sample = createSmpl(wave, true, false);
    amplitude = openness = tempoTimer = 0.0f;
    samplePos = 0.0f;
    lingerTime = 0.0f;
    if (!sample)
    {
        // Sound off: nothing plays, the bones rest and a writer keeps the
        // letter time it has.
        isTalking = false;
        return;
    }
    if (speechCallback)
    {
        speechCallback->targetVolume = 1.0f;
        speechCallback->currentVolume = 0.9f;
    }
    if (sndEmiter)
        sndEmiter->play(sample, speechCallback.get());
    isTalking = true;
    if (textWriter)
        textWriter->setTextTime(0.5f * float(sample->speechCount));
}

void eSpeaking::setBonesToRest()
{
    if (ctrl1)
        ctrl1->setRot(eQuat::identityQuat);
    if (ctrl2)
        ctrl2->setRot(eQuat::identityQuat);
}

void eSpeaking::stop()
{
    isTalking = false;
    setBonesToRest();
    lingerTime = kLinger;
    if (!eSoundDevice::isNoSound && speechCallback)
        speechCallback->targetVolume = 0.0f;
}

bool eSpeaking::isSpeaking() const
{
    if (eSoundDevice::isNoSound || !speechCallback)
        return isTalking;
    return speechCallback->playing;
}

void eSpeaking::update(eAnimate*)
{
    if (!sample)
        return;
    const float d = sceneStep();
    if (lingerTime > 0.0f)
    {
        if (lingerTime <= d)
        {
            sample = nullptr;
            samplePos = 0.0f;
            lingerTime = 0.0f;
            if (textWriter)
                isTalking = false;
        }
        else
            lingerTime -= d;
        return;
    }
    // Signed: a speech of one value or none is over at once.
    const int p = eFloatToInt(samplePos);
    const int n = int(sample->speechCount);
    if (!sample->speechBuffer || p >= n - 1)
    {
        sample = nullptr;
        samplePos = 0.0f;
        openness = 0.0f;
        setBonesToRest();
        isTalking = false;
        return;
    }
    const unsigned v = sample->speechBuffer[p];
    float target = v < kQuiet ? 0.0f : (v < kLoud ? 0.7f : 1.0f);
    if (n - 1 - p < kClosingValues)
        target = 0.0f;
    openness = 0.91f * openness + 0.09f * target;
    tempoTimer += d;
    if (tempoTimer > tempo)
    {
        eRnd::next();
        const float u = eRnd::ranf();
        if (amplitude <= 0.5f * speakAngle)
            amplitude = 0.5f * speakAngle + 0.5f * speakAngle * u;
        else
            amplitude = 0.4f * speakAngle * u;
        tempoTimer = 0.4f * tempo * eRnd::ranf();
    }
    const float alpha = amplitude * openness;
    if (ctrl1)
    {
        ctrl1->interpolationFactor = 0.425f - 0.025f * tempo;
        const int32_t u = eFloatToInt(kUnitsPerDegree * boneFactor1 * bone1Scale * (alpha - bone1Offset));
        ctrl1->setRot(boneRotation(bone1AxisX, bone1AxisY, bone1AxisZ, u));
    }
    if (ctrl2)
    {
        ctrl2->interpolationFactor = 0.415f - 0.025f * tempo;
        const int32_t u = eFloatToInt(kUnitsPerDegree * boneFactor2 * bone2Scale * (alpha - bone2Offset));
        ctrl2->setRot(boneRotation(bone2AxisX, bone2AxisY, bone2AxisZ, u));
    }
    samplePos += 2.0f * d;
}

void eSpeaking::restart()
{
    Gadget::restart();
    textWriter = nullptr;
    sample = nullptr;
    isTalking = false;
    restRot1 = restRot2 = eQuat::identityQuat;
    for (eExtraRotMultiCtrl* c : {ctrl1, ctrl2})
        if (c)
        {
            c->interpolationFactor = 1.0f;
            c->setRot(eQuat::identityQuat);
        }
    boneFactor1 = boneFactor2 = 1.0f;
}
