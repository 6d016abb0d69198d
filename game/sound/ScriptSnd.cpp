/*
 * Implements the script gadget that plays a wave through a sound emitter, with random volume and
 * pitch, distance attenuation, fades and a message when the sound ends. begin resolves the wave
 * and the emitter and loads the samples; localised waves are only queued there and loaded later by
 * uploadAllSpeeches. A "play" message goes to calculateVolumeAndPan, which starts the sounds, and
 * update then moves pitch and fades along on each call. The end of a sound travels through the
 * state of the finish callback, which update turns into "finished".
 */
#include "game/sound/ScriptSnd.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/Random.h"
#include "engine/core/lang.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/Replicator.h"
#include "engine/script/classes/State.h"
#include "engine/script/gadgets/ValueGadgets.h"
#include "engine/script/models/ModelCache.h"
#include "engine/script/models/ModelSet.h"
#include "game/sound/SampleGCN.h"
#include "game/sound/SndEmiter.h"

#include <cmath>

E_TYPE_IMPL(eSnd, Gadget, 0x39d5a028, TYPE_CLASS, &eSnd::handler, nullptr, 0)
E_TYPE_IMPL(eStaticSnd, eSnd, 0x39d5a029, TYPE_CLASS, &eStaticSnd::handler, nullptr, 0)
E_TYPE_IMPL(eSpeechSoundCallback, eSoundCallback, 0x9993556, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eNotLoopedSoundCallback, eSoundCallback, 0x9293151, TYPE_CLASS, &eObject::handler, nullptr, 0)

eArray<eSpeechUploader*> eSpeechUploader::_LocalisedWaves;
// One flag shared by all gadgets and callbacks: whichever wrote it last decides its value.
bool eNotLoopedSoundCallback::IsNotLoopedSoundCallbackActive = false;

namespace
{
float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

const char* const kSceneAmbient = "&SceneAmbSndEmtr";
const char* const kCreatedOmni = "OmniEmiterCreatedByGadget";
// Inside this distance an ambient sound's pan eases toward the centre.
constexpr float kPanEaseDistance = 512.0f;

eString folderOfModel(const eString& modelName, const eString& name)
{
    return eString("models/") + modelName + "/" + name;
}
} // namespace

// ---------------------------------------------------------------------------
// Localised voices

eSpeechUploader::~eSpeechUploader()
{
    remove(this);
}

void eSpeechUploader::remove(eSpeechUploader* u)
{
    // Walks backwards, so that cutting an entry does not shift one that is still to be visited.
    for (int i = _LocalisedWaves.count - 1; i >= 0; --i)
        if (_LocalisedWaves[i] == u)
            _LocalisedWaves.cutByIndex(i);
}

void eSpeechUploader::uploadAllSpeeches()
{
    // An uploader may not end while the list is walked; a copy keeps the
    // walk safe anyway.
    eArray<eSpeechUploader*> list;
    // Emptying the list makes each queued gadget load once per begin. uploadSpeech rewrites
    // expandedPath, and a second call would insert the language folder again.
    list.swap(_LocalisedWaves);
    for (eSpeechUploader* u : list)
        u->uploadSpeech();
    list.empty();
    _LocalisedWaves.empty();
}

// ---------------------------------------------------------------------------
// Callbacks

eNotLoopedSoundCallback::eNotLoopedSoundCallback() : state(IDLE)
{
    IsNotLoopedSoundCallbackActive = false;
}

bool eNotLoopedSoundCallback::update(eSound*, eAnimate*, float, float)
{
    IsNotLoopedSoundCallbackActive = true;
    return true;
}

// Only records the end. The message itself is sent by eSnd::update, which finds FINISHED on its
// next call.
void eNotLoopedSoundCallback::soundRemoved()
{
    state = FINISHED;
    IsNotLoopedSoundCallbackActive = false;
}

eSpeechSoundCallback::eSpeechSoundCallback() : targetVolume(1.0f), currentVolume(1.0f), playing(false) {}

bool eSpeechSoundCallback::update(eSound* sound, eAnimate*, float, float)
{
    if (currentVolume == targetVolume)
        return true;
    // Each call covers 15% of the remaining distance, whatever time has passed. From 1 towards 0
    // the volume goes 0.85, 0.7225 and so on, and falls below 0.01 on the 29th call, where it is
    // set to 0 and false is returned.
    currentVolume = 0.85f * currentVolume + 0.15f * targetVolume;
    if (currentVolume < 0.01f)
    {
        currentVolume = 0.0f;
        sound->setGlobalVolume(0.0f);
        return false;
    }
    sound->setGlobalVolume(currentVolume);
    return true;
}

// ---------------------------------------------------------------------------
// The gadget

eSnd::eSnd()
    : randomVolRange(0.0f), randomPitchRange(0.0f), randomPanRange(0.0f), pan(0.0f), sendFinishMessage(false),
      forceListenerToCamera(false), stereo(false), volume(1.0f), calculateVolumeForAmbients(false), perModel(false),
      ambientMinDistant(256.0f), ambientMaxDistant(1024.0f), ambientMaxAttenuation(0.2f), isLocalised(false),
      createOmniEmiter(false), omniR1(512.0f), omniR2(2048.0f), persistantFloatID(-100.0f),
      persistantFloatValue(-1.0f), isSpeech(false), emitter(nullptr), modelCache(nullptr), sample(nullptr),
      currentPitch(1.0f), targetPitch(1.0f), forcedVolume(1.0f), fadingOut(false), fadeOutLevel(0.0f),
      fadeOutDuration(0.0f), fadingIn(false), fadeInLevel(1.0f), fadeInDuration(0.0f)
{
}

eSnd::~eSnd() = default;

int eSnd::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            // The defaults passed here repeat the values set in the constructor, so the two have
            // to be changed together.
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoSProp3("wave", E_OFFSETOF(eSnd, wave), "");
            e->enumAutoSProp3("emiterName", E_OFFSETOF(eSnd, emiterName), "");
            e->enumAutoFProp3("randomVolRange", E_OFFSETOF(eSnd, randomVolRange), 0.0f);
            e->enumAutoFProp3("randomPitchRange", E_OFFSETOF(eSnd, randomPitchRange), 0.0f);
            e->enumAutoFProp3("randomPanRange", E_OFFSETOF(eSnd, randomPanRange), 0.0f);
            e->enumAutoFProp3("pan", E_OFFSETOF(eSnd, pan), 0.0f);
            e->enumAutoBProp3("sendFinishMessage", E_OFFSETOF(eSnd, sendFinishMessage), false);
            e->enumAutoBProp3("forceListenerToCamera", E_OFFSETOF(eSnd, forceListenerToCamera), false);
            e->enumMsg("play", nullptr);
            e->enumMsg("stop", nullptr);
            e->enumMsg("setPitch", &eFloat::_TypeInfo);
            e->enumMsg("setVolume", &eFloat::_TypeInfo);
            e->enumMsg("fadeOutSnd", &eFloat::_TypeInfo);
            e->enumMsg("fadeInSnd", &eFloat::_TypeInfo);
            e->enumAutoBProp3("stereo", E_OFFSETOF(eSnd, stereo), false);
            e->enumAutoFProp3("volume", E_OFFSETOF(eSnd, volume), 1.0f);
            e->enumAutoBProp3("calculateVolumeForAmbients", E_OFFSETOF(eSnd, calculateVolumeForAmbients), false);
            e->enumAutoBProp3("perModel", E_OFFSETOF(eSnd, perModel), false);
            e->enumAutoFProp3("ambientMinDistant", E_OFFSETOF(eSnd, ambientMinDistant), 256.0f);
            e->enumAutoFProp3("ambientMaxDistant", E_OFFSETOF(eSnd, ambientMaxDistant), 1024.0f);
            e->enumAutoFProp3("ambientMaxAttenuation", E_OFFSETOF(eSnd, ambientMaxAttenuation), 0.2f);
            e->enumAutoBProp3("isLocalised", E_OFFSETOF(eSnd, isLocalised), false);
            e->enumAutoBProp3("createOmniEmiter", E_OFFSETOF(eSnd, createOmniEmiter), false);
            e->enumAutoFProp3("omniR1", E_OFFSETOF(eSnd, omniR1), 512.0f);
            e->enumAutoFProp3("omniR2", E_OFFSETOF(eSnd, omniR2), 2048.0f);
            e->enumAutoFProp3("persistantFloatID", E_OFFSETOF(eSnd, persistantFloatID), -100.0f);
            e->enumAutoFProp3("persistantFloatValue", E_OFFSETOF(eSnd, persistantFloatValue), -1.0f);
            enumMethod<&eSnd::getMaterialType>(e, "getMaterialType", &_TypeInfo);
            enumMethod<&eSnd::setMaterialType>(e, "setMaterialType", &_TypeInfo);
            enumMethod<&eSnd::playP>(e, "playP", &_TypeInfo);
            enumMethod<&eSnd::setForcedVolume>(e, "setForcedVolume", &_TypeInfo);
            e->enumEvent("finished", nullptr);
            enumMethod<&eSnd::anyCallbackActive>(e, "isAnyCallbackForNonLoopedSoundsActive", &_TypeInfo);
            e->enumAutoBProp3("isSpeech", E_OFFSETOF(eSnd, isSpeech), false);
        }
        return Gadget::_TypeInfo.handler(self, msg);
    }
    // Enumeration above works without an object; everything below needs one.
    if (!self)
        return eObject::handler(self, msg);
    eSnd* g = static_cast<eSnd*>(self);
    if (msg->equals("play"))
    {
        Actor* a = g->getActor();
        // For the local player's actor, a "play" that does not come from the replicator is
        // consumed without a sound. The function pointer may be unset, so it is tested before it
        // is called.
        if (!eReplicator::_FromReplicator && a && Actor::_IsLocalPlayerActor && Actor::_IsLocalPlayerActor(a))
            return 1;
        g->fadingOut = false;
        // Without an emitter or a wave the message still counts as handled.
        eSndEmiter* e = g->getSndEmiter();
        if (!e || g->expandedPath.isEmpty())
            return 1;
        // A model's emitter lies outside the scene: it plays where the
        // actor stands for this one call.
        const bool placed = a && a->modelCache;
        const eSRP saved = e->worldSRP;
        if (placed)
            eSRP::concat(e->worldSRP, a->worldSRP, e->localSRP);
        g->calculateVolumeAndPan(a);
        if (placed)
            e->worldSRP = saved;
        return 1;
    }
    if (msg->equals("stop"))
    {
        // Clearing the references lets the next "play" start anew, since holdsSound then finds
        // nothing.
        for (eRef<eSound>* s : {&g->sound, &g->rightSound})
            if (*s)
            {
                (*s)->stop();
                (*s)->remove();
                *s = nullptr;
            }
        return 1;
    }
    const bool isFloatMsg = msg->equals("setPitch") || msg->equals("setVolume") || msg->equals("fadeOutSnd") ||
                            msg->equals("fadeInSnd");
    if (isFloatMsg)
    {
        float v = 0.0f;
        if (!eGetMessageNumber(msg, v))
            return 1;
        // Only the target changes here; update eases the pitch towards it. Starting a sound sets
        // the target back to 1, so a pitch sent before "play" has no effect on it.
        if (msg->equals("setPitch"))
            g->targetPitch = v;
        else if (msg->equals("setVolume"))
        {
            // Called to drop sounds that have ended, so that the volume reaches live ones only.
            g->holdsSound();
            g->setVolumeOfSounds(clampf(v * g->forcedVolume, 0.0f, 1.0f));
        }
        else if (msg->equals("fadeOutSnd"))
        {
            // A fade takes over at the level of the opposite one, which avoids a jump. If a
            // fade-in has reached 0.4, the fade-out starts from 0.4, and the other way round.
            g->fadingOut = true;
            g->fadeOutLevel = g->fadeInLevel;
            g->fadeOutDuration = v;
            g->fadingIn = false;
        }
        else
        {
            g->fadingIn = true;
            g->fadeInLevel = g->fadeOutLevel;
            g->fadeInDuration = v;
            g->fadingOut = false;
        }
        return 1;
    }
    return eObject::handler(self, msg);
}

// The channel suffix replaces the extension: "a/b.wav" with "L.wav" gives "a/bL.wav". A name
// without a dot just gets the suffix appended.
eString eSnd::prepareStereoExt(const eString& name, const eString& ext)
{
    const int dot = name.findLastChar('.');
    return (dot < 0 ? name : name.left(dot)) + ext;
}

// Picks the file for the moment of playing, since the actor's model may differ from one play to
// the next. perModel wins over stereo, and without a current model the plain name is used. Samples
// loaded by begin or uploadSpeech come from the cache here, so the false for speech data does not
// take away what they have.
eSample* eSnd::createMDSmpl(const eString& name, int channel)
{
    eString file = name;
    if (perModel)
    {
        Actor* a = getActor();
        if (a && a->modelCache && a->modelCache->model)
            file = folderOfModel(a->modelCache->model->name, name);
    }
    else if (stereo)
        file = prepareStereoExt(name, eString(channel == 0 ? "L.wav" : "R.wav"));
    return createSmpl(file, false, false);
}

void eSnd::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    // Built again from wave on every begin, which also undoes the language folder that
    // uploadSpeech inserts.
    expandedPath = wave.isEmpty() || !a ? eString() : a->expandRelativePath(wave, eString("_sound"));
    emitter = nullptr;
    modelCache = nullptr;
    sample = nullptr;
    if (isLocalised)
    {
        // The same gadget may begin again before the upload, so it is queued only if it is not in
        // the list yet.
        if (_LocalisedWaves.find(this) < 0)
            _LocalisedWaves.add(this);
    }
    else if (!expandedPath.isEmpty())
    {
        // A path that is not empty implies an actor, so a can be used here without a test.
        if (perModel)
        {
            if (!a->modelCache)
                error("prop '%s.perModel' requires 'misc.models'", getName().c_str());
            // Loads the wave of each model in the actor's set, not just the current one, so a
            // change of model needs no file access when the sound is played.
            if (eModelSet* set = theModelMgr.findModelSet(a))
                for (int i = 0; i < set->models.count; ++i)
                    if (eModel* m = set->models[i].get())
                        createSmpl(folderOfModel(m->name, expandedPath), false, false);
        }
        else if (stereo)
        {
            sample = createSmpl(prepareStereoExt(expandedPath, eString("L.wav")), false, false);
            createSmpl(prepareStereoExt(expandedPath, eString("R.wav")), false, false);
        }
        else
            sample = createSmpl(expandedPath, false, false);
    }
    if (s)
        emiterName = s->getStringProp(this, "emiterName", eString());

    // The emitter is chosen in this order: a new omni emitter attached to the actor, a named node
    // of the actor or its model, and last the scene's shared ambient emitter.
    if (createOmniEmiter && a)
    {
        eSndEmiterOmni* omni = new eSndEmiterOmni(omniR1, omniR2);
        omni->setName(emiterName.isEmpty() ? eString(kCreatedOmni) : emiterName);
        omni->_forceListenerToCamera = forceListenerToCamera;
        a->attachChild(omni, -1);
        a->registerSndEmiter(omni);
        emitter = omni;
    }
    else if (!emiterName.isEmpty() && a)
    {
        eNode* n = a->findNode(emiterName);
        if (!n && a->modelCache)
        {
            // The name is not a node of the actor itself, so it is left to the model. emitter
            // stays null and getSndEmiter asks the model cache at each use.
            modelCache = a->modelCache;
            modelCache->checkSoundEmiters(this);
        }
        else if (!n)
            error("Cannot find sound emiter %s.", emiterName.c_str());
        else if (!n->instanceOf(&eSndEmiter::_TypeInfo))
            error("'%s' is not a sound emiter.", emiterName.c_str());
        else
            emitter = static_cast<eSndEmiter*>(n);
    }
    else if (eScene* scene = eScene::current())
    {
        eNode* n = scene->findNode(eString(kSceneAmbient));
        if (n && !n->instanceOf(&eSndEmiter::_TypeInfo))
            error("'%s' is not a sound emiter.", kSceneAmbient);
        // The first gadget to need the ambient emitter creates it under a fixed name; later ones
        // find it by that name and share it.
        if (!n)
        {
            n = new eSndEmiterAmb();
            n->setName(eString(kSceneAmbient));
            scene->attachChild(n, 0);
        }
        emitter = static_cast<eSndEmiter*>(n);
    }

    // A new callback starts in IDLE. With sendFinishMessage off it is null, and no "finished" is
    // sent.
    finishCallback = sendFinishMessage ? new eNotLoopedSoundCallback() : nullptr;
    sound = nullptr;
    rightSound = nullptr;
}

void eSnd::end(Actor* a, State* s)
{
    finishCallback = nullptr;
    // Takes a localised gadget that ends before the upload out of the queue, so the upload does
    // not reach it.
    eSpeechUploader::remove(this);
    Gadget::end(a, s);
}

// Puts the fade levels where the first fade needs them: a fade-out starts from fadeInLevel 1, a
// fade-in from fadeOutLevel 0. The sounds are let go without being stopped, unlike with "stop".
void eSnd::restart()
{
    currentPitch = targetPitch = 1.0f;
    fadeOutLevel = 0.0f;
    fadeInLevel = 1.0f;
    fadingOut = fadingIn = false;
    sound = nullptr;
    rightSound = nullptr;
    eNotLoopedSoundCallback::IsNotLoopedSoundCallbackActive = false;
}

// With a model cache the answer follows the current model and may change between calls, so it
// should not be kept. Null if there is no model or its node is not a sound emitter.
eSndEmiter* eSnd::getSndEmiter() const
{
    if (modelCache)
    {
        eModel* m = modelCache->model;
        eNode* n = m ? m->sndEmiter.get() : nullptr;
        return n && n->instanceOf(&eSndEmiter::_TypeInfo) ? static_cast<eSndEmiter*>(n) : nullptr;
    }
    return emitter;
}

// Releases ended sounds as a side effect. The answer depends on sound alone; rightSound is cleaned
// up but not counted.
bool eSnd::holdsSound()
{
    if (sound && sound->isEnded())
        sound = nullptr;
    if (rightSound && rightSound->isEnded())
        rightSound = nullptr;
    return sound != nullptr;
}

void eSnd::setPitchOfSounds(float p)
{
    for (eSound* s : {sound.get(), rightSound.get()})
        if (s)
            s->setGlobalPitch(p);
}

void eSnd::setVolumeOfSounds(float v)
{
    for (eSound* s : {sound.get(), rightSound.get()})
        if (s)
            s->setGlobalVolume(v);
}

void eSnd::calculateVolumeAndPan(Actor* a)
{
    // A "play" while the sound is still running does not start a second one.
    if (holdsSound())
    {
        currentPitch = targetPitch = 1.0f;
        return;
    }
    const float u1 = eRnd::ranf();
    const float u2 = eRnd::ranf();
    // Randomness only lowers the volume, while pitch varies evenly around 1. For draws from 0 to
    // 1, a volume range of 0.4 scales by 1 down to 0.6, and a pitch range of 0.2 gives 1.1 down to
    // 0.9.
    float vol = volume * (1.0f - randomVolRange * u1) * forcedVolume;
    const float pitch = 1.0f + randomPitchRange / 2.0f - randomPitchRange * u2;

    float p = 0.0f;
    if (calculateVolumeForAmbients && a)
    {
        eObserver* observer = nullptr;
        eTransform* listener = nullptr;
        getPlayerAndObserver(observer, listener);
        if (listener)
        {
            const ePoint3 d3 = listener->getPos() - a->getPos();
            const float d = std::sqrt(d3 % d3);
            float att = 1.0f;
            // The volume falls linearly between the two distances. With the defaults, 640 gives 1
            // - 384 / 768 = 0.5 and 1,024 gives 0, which is then raised to 0.2:
            // ambientMaxAttenuation is the lowest factor, not the largest cut.
            if (d > ambientMinDistant)
            {
                att = clampf(1.0f - (d - ambientMinDistant) / (ambientMaxDistant - ambientMinDistant), 0.0f, 1.0f);
                att = clampf(att, ambientMaxAttenuation, 1.0f);
            }
            vol *= att;
            // Turned into the observer's frame, so that x is sideways to the view and not to the
            // world. A zero vector is left alone, as it has no direction to normalize.
            ePoint3 dir = observer ? observer->getRot().inverse() * d3 : d3;
            if (dir.x != 0.0f || dir.y != 0.0f || dir.z != 0.0f)
                dir = dir.normalize();
            // The cube keeps the sign but holds small sideways shifts near the centre: x = 0.5
            // gives 0.125. At distance 256 the easing below halves that to 0.0625.
            p = dir.x * dir.x * dir.x;
            if (d < kPanEaseDistance)
                p = p * d / kPanEaseDistance;
        }
    }
    const float u3 = eRnd::ranf();
    // The random part is centred on 0, so a range of 0.4 shifts the pan by at most 0.2 either way.
    // The clamp keeps the sum of all parts within -1 to 1.
    const float finalPan = clampf(randomPanRange * u3 - randomPanRange / 2.0f + pan + p, -1.0f, 1.0f);

    // The right channel of an earlier play can outlast the left one. Its reference is dropped here
    // because a mono play would not overwrite it.
    rightSound = nullptr;
    eSndEmiter* e = getSndEmiter();
    if (e)
    {
        eSoundCallback* cb = finishCallback.get();
        // Emitters that are not positional are given the gadget's own actor, positional ones none.
        // The parameter a only serves the distance calculation above. In stereo the channels are
        // fixed at pan 1 for left and -1 for right, so finalPan is not used.
        if (!e->_isPositional)
        {
            Actor* mine = getActor();
            if (stereo)
            {
                sound = e->play(createMDSmpl(expandedPath, 0), vol, pitch, 1.0f, mine, cb);
                rightSound = e->play(createMDSmpl(expandedPath, 1), vol, pitch, -1.0f, mine, cb);
            }
            else
                sound = e->play(createMDSmpl(expandedPath, 0), vol, pitch, finalPan, mine, cb);
        }
        else
        {
            // The callback has a single state and cannot follow two sounds, hence the warning; the
            // new sound is started all the same.
            if (finishCallback && finishCallback->state == eNotLoopedSoundCallback::PLAYING)
                warningf(" sendFinishMessage is enable only for one sound on time\n");
            if (stereo)
            {
                sound = e->play(createMDSmpl(expandedPath, 0), vol, pitch, 1.0f, nullptr, cb);
                rightSound = e->play(createMDSmpl(expandedPath, 1), vol, pitch, -1.0f, nullptr, cb);
                if (!sound && !rightSound)
                    errorfAt("snd", __LINE__, "Both channels should be looped !  %s", expandedPath.c_str());
            }
            else
                sound = e->play(createMDSmpl(expandedPath, 0), vol, pitch, finalPan, nullptr, cb);
        }
    }
    if (finishCallback)
    {
        eNotLoopedSoundCallback::IsNotLoopedSoundCallbackActive = true;
        finishCallback->state = eNotLoopedSoundCallback::PLAYING;
    }
    currentPitch = targetPitch = 1.0f;
}

// Plays with the pan given by the caller. Unlike "play" it does not look for a running sound,
// leaves out forcedVolume and passes no callback, so it causes no "finished". With stereo set,
// only the left file is played.
void eSnd::playP(float p)
{
    const float u1 = eRnd::ranf();
    const float u2 = eRnd::ranf();
    const float vol = volume * (1.0f - randomVolRange * u1);
    const float pitch = 1.0f + randomPitchRange / 2.0f - randomPitchRange * u2;
    eSndEmiter* e = getSndEmiter();
    if (!e || expandedPath.isEmpty())
        return;
    sound = e->play(createMDSmpl(expandedPath, 0), vol, pitch, p, getActor(), nullptr);
}

int eSnd::getMaterialType()
{
    eSndEmiter* e = getSndEmiter();
    return e ? e->_materialType : 0;
}

void eSnd::setMaterialType(int code)
{
    if (eSndEmiter* e = getSndEmiter())
        e->setMaterialType(code);
}

bool eSnd::isAnyCallbackForNonLoopedSoundsActive()
{
    return eNotLoopedSoundCallback::IsNotLoopedSoundCallbackActive;
}

void eSnd::update(eAnimate* clock)
{
    // Without a clock no time passes, so running fades hold their level.
    const float dt = clock ? clock->getDelta() : 0.0f;
    // Handled before the holdsSound test, which returns early once the sound has ended and would
    // leave the message unsent.
    if (finishCallback && finishCallback->state == eNotLoopedSoundCallback::FINISHED)
    {
        eNotLoopedSoundCallback::IsNotLoopedSoundCallbackActive = false;
        // Set before the message goes out, so that a sound started in response to "finished" keeps
        // its PLAYING state.
        finishCallback->state = eNotLoopedSoundCallback::IDLE;
        if (Actor* a = getActor())
            sendv(a, "finished");
    }
    if (!holdsSound())
        return;
    if (currentPitch != targetPitch)
    {
        // Halves the distance on each call, independent of dt: from 1 towards 2 the pitch goes
        // 1.5, 1.75, 1.875.
        currentPitch = 0.5f * currentPitch + 0.5f * targetPitch;
        setPitchOfSounds(currentPitch);
    }
    // A fade of no length reaches its end at once.
    if (fadingOut && fadeOutLevel > 0.0f)
    {
        // The duration is the time for a full fade from 1 to 0. With 2 and dt = 0.1 the level
        // drops by 0.05 per call, and a fade that starts at 0.5 takes half as long.
        fadeOutLevel = fadeOutDuration > 0.0f ? fadeOutLevel - dt / fadeOutDuration : 0.0f;
        if (fadeOutLevel <= 0.0f)
        {
            fadeOutLevel = 0.0f;
            fadingOut = false;
        }
        dprintf(" fadeOutVolume * _volume %f\n", double(fadeOutLevel * volume));
        setVolumeOfSounds(fadeOutLevel * volume);
    }
    if (fadingIn && fadeInLevel < 1.0f)
    {
        fadeInLevel = fadeInDuration > 0.0f ? fadeInLevel + dt / fadeInDuration : 1.0f;
        if (fadeInLevel >= 1.0f)
        {
            fadeInLevel = 1.0f;
            fadingIn = false;
        }
        dprintf(" fadeInVolume * _volume %f\n", double(fadeInLevel * volume));
        setVolumeOfSounds(fadeInLevel * volume);
    }
}

void eSnd::uploadSpeech()
{
    if (expandedPath.isEmpty())
        return;
    // The path is standardized first, because the split below looks for a backslash.
    const eString path = eFS::standardizeFilePath(expandedPath, eFS::LCO_LOWER);
    const int cut = path.findLastChar('\\');
    const eString folder = cut < 0 ? eString() : path.left(cut + 1);
    // With language id "en", "a\b.wav" becomes "a\voices\en\b.wav", and a name without a folder
    // becomes "voices\en\b.wav". Later plays use the new path, so they find the samples loaded
    // below.
    const eString file = cut < 0 ? path : path.mid(cut + 1, path.length() - cut - 1);
    // The text language's folder: script waves follow the text, not the voice.
    expandedPath = folder + "voices\\" + theLang.getLangID() + "\\" + file;
    // True asks for the speech envelope as well, which the samples loaded by begin do not request.
    if (stereo)
    {
        sample = createSmpl(prepareStereoExt(expandedPath, eString("L.wav")), true, false);
        createSmpl(prepareStereoExt(expandedPath, eString("R.wav")), true, false);
    }
    else
        sample = createSmpl(expandedPath, true, false);
}

// ---------------------------------------------------------------------------

eObject* eStaticSnd::clone(eCloner&)
{
    // Every copy is the same object, so its users share one held sound, one pitch and one fade
    // state.
    return this;
}

int eStaticSnd::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
            static_cast<eEnumMsg*>(msg)->enumMsg("playAtActor", &Actor::_TypeInfo);
        return eSnd::handler(self, msg);
    }
    if (self && msg->equals("playAtActor") && msg->instanceOf(&eRefMsg::_TypeInfo))
    {
        // The actor in the message is used for distance and pan; the emitter is still the gadget's
        // own. This path does not pass the local player test of "play". A parameter that is null
        // or not an actor plays nothing.
        eRefCounter* p = static_cast<eRefMsg*>(msg)->getParam();
        if (p && p->instanceOf(&Actor::_TypeInfo))
            static_cast<eStaticSnd*>(self)->calculateVolumeAndPan(static_cast<Actor*>(p));
    }
    return eSnd::handler(self, msg);
}
