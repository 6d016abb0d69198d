/*
 * Plays samples from a node in the scene and works out the volume and pan the listener hears. A
 * play overload converts the sample for the emitter's material, wraps it in a sound and files it
 * in _sounds, where it holds one count. Each update moves the node, runs the key track and then
 * advances those sounds, dropping the ones that report they are done. dropSound is the one way out
 * of the list, and restart and the destructor go through it too. For the mix, calcParams looks up
 * the listener and passes it to the calcParamsFor of the emitter's kind, which applies its own
 * falloff rule.
 */
#include "game/sound/SndEmiter.h"

#include "engine/anim/Animate.h"
#include "engine/app/Application.h"
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"
#include "engine/script/actor/Actor.h"
#include "game/sound/SampleGCN.h"
#include "game/sound/SoundDeviceWii.h"
#include "game/sound/snd.h"

#include <cmath>

// Never made by class id: only its kinds are.
E_TYPE_IMPL(eSndEmiter, eTransform, 0x12345567, TYPE_ABSTRACT, &eSndEmiter::handler, nullptr, 0)
E_TYPE_IMPL(eSndEmiterAmb, eSndEmiter, 0x9994523, TYPE_CLASS, &eSndEmiter::handler, nullptr, 0)
E_TYPE_IMPL(eSndEmiterBox, eSndEmiter, 0x9994524, TYPE_CLASS, &eSndEmiter::handler, nullptr, 0)
E_TYPE_IMPL(eSndEmiterOmni, eSndEmiter, 0x9994525, TYPE_CLASS, &eSndEmiter::handler, nullptr, 0)
E_TYPE_IMPL(eSndEmiterDir, eSndEmiterOmni, 0x9994527, TYPE_CLASS, &eSndEmiter::handler, nullptr, 0)

eSound eSndEmiter::emptySound;

namespace
{
float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The pan term of the box and omni rules: the listener-to-source direction
// in the listener's frame, its x cubed.
float panTerm(const eSRP& listener, const ePoint3& source)
{
    // Cubing keeps the sign but pulls slight offsets toward the centre: a sideways part of 0.5
    // gives 0.125, while 1 stays 1. A listener exactly at the source has no direction, so the zero
    // vector skips normalize and yields 0.
    ePoint3 v = listener.position - source;
    v = listener.rotation.inverse() * v;
    if (v.x != 0.0f || v.y != 0.0f || v.z != 0.0f)
        v = v.normalize();
    return v.x * v.x * v.x;
}

// Volume starts at 0, so a rule that returns early after this leaves the sound silent and centred.
void startValues(eSoundParams* p)
{
    p->pan = 0.0f;
    p->volume = 0.0f;
    p->factor = 1.0f;
}
} // namespace

// ---------------------------------------------------------------------------
// The listener

void getPlayerAndObserver(eObserver*& observer, eTransform*& player)
{
    // Either result can be null: there may be no application or observer, and the player falls
    // back to the observer only at the end.
    observer = eApplication::_Current ? eApplication::_Current->getObserver() : nullptr;
    player = nullptr;
    if (theMPGame.numPlayers <= 1 && theMPGame.activeViewport == eMPGame::SPLIT_SCREEN)
    {
        eNode* leader = theMPGame.leader;
        if (leader && leader->instanceOf(&eTransform::_TypeInfo))
            player = static_cast<eTransform*>(leader);
    }
    else
    {
        // The slot byte comes from the network: a missing local player or a
        // byte past the slots means no player.
        const int local = eApplication::_NetHooks.localClientIndex ? eApplication::_NetHooks.localClientIndex() : -1;
        const int avatar = local >= 0 && eMPGame::_Hooks.playerAvatar ? eMPGame::_Hooks.playerAvatar(local) : 0xFF;
        if (avatar != 0xFF && avatar >= 0 && avatar < theMPGame.numViewports && avatar < eMPGame::MAX_VIEWPORTS)
            player = theMPGame.getPlayer(avatar);
    }
    if (!player)
        player = observer;
}

// Picks whose ears are used, in order: the observer itself when it has a slave camera or this
// emitter forces the camera, then the target the observer follows, then the player. Returns false,
// leaving out unset, when there is none of these.
bool eSndEmiter::findListener(eSRP& out) const
{
    eObserver* observer = nullptr;
    eTransform* player = nullptr;
    getPlayerAndObserver(observer, player);
    if (observer && (observer->hasSlaveCamera() || _forceListenerToCamera))
    {
        out = observer->getSRP();
        return true;
    }
    if (observer)
        if (eTransform* target = observer->getFollowTarget())
        {
            out = target->getSRP();
            return true;
        }
    // With an observer present this is reached only when it follows nothing; player is then the
    // local player, or the observer itself if no player was found.
    if (player)
    {
        out = player->getSRP();
        return true;
    }
    return false;
}

// Distance from p to the surface of the box, positive on both sides, so the caller must know which
// side it is on. With half sizes of 2, the inside point (1, 0, 0) is 1 from the nearest face; the
// outside point (5, 6, 0) exceeds by 3 and 4, giving 5.
float eObox3_pointDist(const ePoint3& p, const eOBox3& box)
{
    // Turning the point into the box's own axes lets each axis be tested separately; size holds
    // full extents, hence the halving.
    const ePoint3 l = box.rotation.inverse() * (p - box.centre);
    const float h[3] = {box.size.x / 2, box.size.y / 2, box.size.z / 2};
    const float a[3] = {std::fabs(l.x), std::fabs(l.y), std::fabs(l.z)};
    if (a[0] < h[0] && a[1] < h[1] && a[2] < h[2])
        return std::fmin(h[0] - a[0], std::fmin(h[1] - a[1], h[2] - a[2]));
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
        if (a[i] > h[i])
            sum += (a[i] - h[i]) * (a[i] - h[i]);
    return std::sqrt(sum);
}

// ---------------------------------------------------------------------------
// The emitter

eSndEmiter::eSndEmiter()
    : _materialType(0), _isPositional(true), _attenuation(1.0f), _emiterScale(1.0f), _forceListenerToCamera(false)
{
}

// A copy takes the keys and settings but none of the sounds playing on the source, and it is not
// positional even if the source was.
eSndEmiter::eSndEmiter(eSndEmiter& source, eCloner& cloner)
    : eTransform(source, cloner), soundKeys(source.soundKeys), assetName(source.assetName),
      _sampleFolder(source._sampleFolder), _materialType(source._materialType), _isPositional(false), _attenuation(source._attenuation),
      _emiterScale(source._emiterScale), _forceListenerToCamera(source._forceListenerToCamera)
{
}

// Others may still hold counted references to these sounds, so each must lose its pointer to this
// emitter before the emitter goes.
eSndEmiter::~eSndEmiter()
{
    dropAllSounds();
}

eObject* eSndEmiter::clone(eCloner& cloner) { return new eSndEmiter(*this, cloner); }

eSound* eSndEmiter::theEmptySound()
{
    // Holders may count it: it is never freed.
    if (emptySound.getRefCount() == 0)
        emptySound.addRef();
    return &emptySound;
}

// Answers the "enum" message by offering the two setters by name; the message still goes on to the
// base handler so that its methods are listed as well.
int eSndEmiter::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* em = static_cast<eEnumMsg*>(msg);
        enumMethod<&eSndEmiter::setEmiterScale>(em, "setEmiterScale", &_TypeInfo);
        enumMethod<&eSndEmiter::setAttenuation>(em, "setAttenuation", &_TypeInfo);
    }
    return eTransform::handler(self, msg);
}

// The order of these fields is the stored layout, and the derived kinds append theirs after it.
// The reserved integer has to be read and written to keep what follows in step; a nonzero one is
// logged and loading goes on.
void eSndEmiter::serialize(eArchive& ar)
{
    eTransform::serialize(ar);
    eSerializeObjectArray<eSoundCtrl>(ar, soundKeys.tracks);
    int reserved = 0;
    ar << reserved;
    if (ar.isLoading() && reserved != 0)
        errorfAt("SndEmiter", __LINE__, "%s: ar.version() no longer supported. THIS SHOULD NEVER HAPPEN.",
                 getType()->name);
}

// The count taken here belongs to _sounds and is given back in dropSound.
eSound* eSndEmiter::addSound(eSound* sound)
{
    sound->addRef();
    _sounds.add(sound);
    return sound;
}

// The sound leaves the list first and is released last, since that release may free it. Clearing
// emitter tells anyone still holding the sound that it has been dropped.
void eSndEmiter::dropSound(int i)
{
    eSound* s = _sounds[i];
    _sounds.cutByIndex(i);
    s->stop();
    s->remove();
    s->emitter = nullptr;
    s->release();
}

void eSndEmiter::dropAllSounds()
{
    // Dropping from the end leaves the indices of the remaining sounds unchanged.
    while (_sounds.count > 0)
        dropSound(_sounds.count - 1);
}

// Without a clock or a parent transform the node stays where it is, but its sounds are still
// advanced.
void eSndEmiter::update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved)
{
    if (clock && parentWorld)
        eTransform::update(clock, dt, time, parentWorld, parentMoved);
    // Sounds age forward even when the animation runs backwards, so the sign of the step is
    // removed.
    const float delta = std::fabs(dt);
    // A paused clock starts no new keys; sounds already in the list are still updated below.
    if (clock && !clock->isPaused() && soundKeys.tracks.count > 0)
        soundKeys.emit(delta, time, clock, this);
    // The index moves on only when a sound is kept, because a drop puts another sound, if one is
    // left, at the same index.
    for (int i = 0; i < _sounds.count;)
    {
        if (!_sounds[i]->update(clock, delta, time, _isPositional))
            dropSound(i);
        else
            ++i;
    }
}

// Updates one sound outside the normal pass, and only if this emitter is positional and holds it.
// The sound may be dropped here, so a caller that uses it afterwards needs its own reference.
void eSndEmiter::forceUpdateSound(eSound* sound, float delta, float time)
{
    if (!_isPositional)
        return;
    const int i = _sounds.find(sound);
    if (i < 0)
        return;
    if (!sound->update(nullptr, delta, time, true))
        dropSound(i);
}

// Besides silencing the emitter, this discards any attenuation and scale set since, putting both
// back to 1.
void eSndEmiter::restart(eAnimate* clock)
{
    eTransform::restart(clock);
    dropAllSounds();
    _attenuation = 1.0f;
    _emiterScale = 1.0f;
}

// A null listener tells the rule that nobody was found; the ambient kind plays regardless, while
// box and omni stay silent.
bool eSndEmiter::calcParams(eSoundParams* params, float, Actor* actor)
{
    eSRP listener;
    const bool have = findListener(listener);
    return calcParamsFor(params, have ? &listener : nullptr, actor);
}

bool eSndEmiter::calcParamsFor(eSoundParams* params, const eSRP*, Actor*)
{
    startValues(params);
    return false;
}

// Plays a key of the track. The sample argument is ignored: the sample is found from the key's
// name and the emitter's sample folder. Null does not mean failure, as a one-shot that has started
// also returns null.
eSound* eSndEmiter::play(eSample* sample, eSoundKey* key)
{
    // With sound off the caller gets the shared empty sound, which is never added to _sounds.
    if (eSoundDevice::isNoSound)
        return theEmptySound();
    (void)sample;
    if (key->looped)
        for (int i = 0; i < _sounds.count; ++i)
        {
            eSound* s = _sounds[i];
            if (s->key && s->key->sampleName == key->sampleName)
            {
                // The same loop goes on; another key of its sample ends it.
                if (s->key->time != key->time)
                    dropSound(i);
                // Nothing new starts on this call, even when the old loop has just been dropped.
                return nullptr;
            }
        }
    eSample* found = createSmpl(key->getExpandedSampleName(_sampleFolder), false, false);
    found = eSoundDevice::transTbl.convertSample(found, _materialType);
    if (!found)
        return nullptr;
    eSound* sound = addSound(new eSound(found, key, this));
    if (!key->randomize)
    {
        sound->setGlobalVolume(key->volume);
        sound->setGlobalPitch(1.0f);
    }
    else
    {
        // The key's volume is scaled by 0.5 to 1 and the pitch lies between 0.8 and 1.2. With both
        // draws at 0.5, a key volume of 0.8 becomes 0.6 and the pitch is 1.0.
        const float u1 = eRnd::ranf();
        const float u2 = eRnd::ranf();
        sound->setGlobalVolume(key->volume * (0.5f + 0.5f * u1));
        sound->setGlobalPitch(0.8f + 0.4f * u2);
    }
    sound->update();
    return found->isLooped() ? sound : nullptr;
}

// Plays a given sample at explicit values. The returned pointer is for controlling a loop; a
// one-shot returns null and is left to the emitter, which drops it when it ends.
eSound* eSndEmiter::play(eSample* sample, float volume, float pitch, float pan, Actor* actor,
                         eSoundCallback* callback)
{
    if (eSoundDevice::isNoSound)
        return theEmptySound();
    sample = eSoundDevice::transTbl.convertSample(sample, _materialType);
    if (!sample)
        return nullptr;
    eSound* sound = addSound(new eSound(sample, this, callback));
    sound->setGlobalVolume(volume);
    sound->setGlobalPitch(pitch);
    sound->setGlobalPan(pan);
    sound->update();
    sound->actor = actor;
    return sample->isLooped() ? sound : nullptr;
}

eSound* eSndEmiter::play(eSample* sample, eSoundCallback* callback)
{
    if (eSoundDevice::isNoSound)
        return theEmptySound();
    sample = eSoundDevice::transTbl.convertSample(sample, _materialType);
    if (!sample)
        return nullptr;
    eSound* sound = addSound(new eSound(sample, this, callback));
    sound->update();
    if (callback)
        callback->soundPlay();
    return sample->isLooped() ? sound : nullptr;
}

// ---------------------------------------------------------------------------
// The kinds

eObject* eSndEmiterAmb::clone(eCloner& cloner) { return new eSndEmiterAmb(*this, cloner); }

// Full volume in the centre wherever the listener is, and even when there is none.
bool eSndEmiterAmb::calcParamsFor(eSoundParams* params, const eSRP*, Actor*)
{
    startValues(params);
    params->volume = 1.0f;
    return true;
}

eSndEmiterBox::eSndEmiterBox() : _innerHalfSize(1.0f, 1.0f, 1.0f), _outerHalfSize(2.0f, 2.0f, 2.0f) {}

eSndEmiterBox::eSndEmiterBox(eSndEmiterBox& s, eCloner& c)
    : eSndEmiter(s, c), _innerHalfSize(s._innerHalfSize), _outerHalfSize(s._outerHalfSize)
{
}

eObject* eSndEmiterBox::clone(eCloner& cloner) { return new eSndEmiterBox(*this, cloner); }

void eSndEmiterBox::serialize(eArchive& ar)
{
    eSndEmiter::serialize(ar);
    ar << _innerHalfSize.x << _innerHalfSize.y << _innerHalfSize.z;
    ar << _outerHalfSize.x << _outerHalfSize.y << _outerHalfSize.z;
}

// Full volume inside the inner box, silence outside the outer one, and a blend in the shell
// between. Both boxes share the node's position and rotation.
bool eSndEmiterBox::calcParamsFor(eSoundParams* params, const eSRP* listener, Actor*)
{
    startValues(params);
    if (!listener)
        return false;
    const eSRP& box = getSRP();
    const ePoint3 l = box.rotation.inverse() * (listener->position - box.position);
    const float a[3] = {std::fabs(l.x), std::fabs(l.y), std::fabs(l.z)};
    const float in[3] = {_innerHalfSize.x, _innerHalfSize.y, _innerHalfSize.z};
    const float out[3] = {_outerHalfSize.x, _outerHalfSize.y, _outerHalfSize.z};
    if (a[0] > out[0] || a[1] > out[1] || a[2] > out[2])
        return false;
    if (a[0] <= in[0] && a[1] <= in[1] && a[2] <= in[2])
    {
        params->volume = 1.0f;
        params->pan = 0.0f;
        return true;
    }
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
        if (a[i] > in[i])
            sum += (a[i] - in[i]) * (a[i] - in[i]);
    const float dIn = std::sqrt(sum);
    // eOBox3 wants full extents, so the half sizes are doubled.
    const eOBox3 outer = {box.position, _outerHalfSize * 2.0f, box.rotation};
    const float dOut = eObox3_pointDist(listener->position, outer);
    const float s = dIn + dOut;
    // The blend weighs the distance to the inner box against the distance to the outer surface.
    // With half sizes of 2 and 6 and the listener at x = 3, dIn is 1 and dOut is 3, so volume is 1
    // - 1/4 = 0.75. A sum below 1 gives 0 and avoids dividing by a tiny number.
    params->volume = s < 1.0f ? 0.0f : clampf(1.0f - dIn / s, 0.0f, 1.0f);
    if (g_soundDevice.forceMonoOutput)
    {
        params->pan = 0.0f;
        return true;
    }
    // Pan is weighted by the lost volume, so it grows smoothly from the centre at the inner box
    // instead of jumping at its edge.
    params->pan = clampf(panTerm(*listener, box.position) * (1.0f - params->volume), -1.0f, 1.0f);
    return true;
}

eSndEmiterOmni::eSndEmiterOmni() : _innerRadius(1.0f), _outerRadius(1.0f) {}
eSndEmiterOmni::eSndEmiterOmni(float inner, float outer) : _innerRadius(inner), _outerRadius(outer) {}
eSndEmiterOmni::eSndEmiterOmni(eSndEmiterOmni& s, eCloner& c)
    : eSndEmiter(s, c), _innerRadius(s._innerRadius), _outerRadius(s._outerRadius)
{
}

eObject* eSndEmiterOmni::clone(eCloner& cloner) { return new eSndEmiterOmni(*this, cloner); }

void eSndEmiterOmni::serialize(eArchive& ar)
{
    eSndEmiter::serialize(ar);
    ar << _innerRadius << _outerRadius;
}

bool eSndEmiterOmni::calcParamsFor(eSoundParams* params, const eSRP* listener, Actor* actor)
{
    startValues(params);
    if (!listener)
        return false;
    // A given actor replaces the node as the source, so a single emitter can sound from different
    // actors' positions.
    const ePoint3 source = actor ? actor->getPos() : getPos();
    // D is twice the distance, and the radii are compared with it. With radii of 500 and 2000 at
    // scale 1, sound is full up to 250 units away and silent beyond 1000; at 500 units D is 1000
    // and the falloff is 1 - 500/1500, about 0.67.
    const float D = 2.0f * (source - listener->position).length();
    const float r1 = _innerRadius * _emiterScale, r2 = _outerRadius * _emiterScale;
    if (D > r2)
        return false;
    // The division is reached only when D lies above r1 and not above r2, so equal radii never
    // divide by zero.
    const float a = D <= r1 ? 1.0f : clampf(1.0f - (D - r1) / (r2 - r1), 0.0f, 1.0f);
    if (a * _attenuation > params->volume)
        params->volume = a * _attenuation;
    if (g_soundDevice.forceMonoOutput)
    {
        params->pan = 0.0f;
        return true;
    }
    float pan = panTerm(*listener, source);
    // Close to the source a small step can flip its direction, so pan shrinks to the centre with
    // the distance: D of 250 against r1 of 500 halves it.
    if (D < r1)
        pan = pan * D / r1;
    params->volume = clampf(params->volume, 0.0f, 1.0f);
    params->pan = clampf(pan, -1.0f, 1.0f);
    // The pan on the debug graph (its page 7, toggled with the backslash key).
    if (egetKeyToggleCount('\\') % 13 == 7)
    {
        // Maps pan from -1..1 to 0..100 for the graph, so -0.2 shows as 40; the second value, a
        // constant 50, marks the centre.
        g_application.userBName = "p->pan * 50.0f + 50.0f";
        g_application.userBData = params->pan * 50.0f + 50.0f;
        g_application.userYName = "50.0f";
        g_application.userYData = 50.0f;
    }
    return true;
}

eSndEmiterDir::eSndEmiterDir(eSndEmiterDir& s, eCloner& c) : eSndEmiterOmni(s, c), _dirA(s._dirA), _dirB(s._dirB) {}

eObject* eSndEmiterDir::clone(eCloner& cloner) { return new eSndEmiterDir(*this, cloner); }

void eSndEmiterDir::serialize(eArchive& ar)
{
    eSndEmiterOmni::serialize(ar);
    ar << _dirA << _dirB;
}

bool eSndEmiterDir::calcParamsFor(eSoundParams*, const eSRP*, Actor*) { return true; }
