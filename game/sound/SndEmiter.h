// eSndEmiter: a sound emitter, the scene node that owns the sounds played
// "at" it. Sound keys on animation tracks, footsteps, ambient loops and
// effects all play through one. As a transform it follows its parent; every
// update it lets its sound-key controllers emit the keys the track passed,
// updates its sounds, and recomputes each sound's volume and pan from the
// listener by its kind's rule:
//   eSndEmiterAmb   everywhere at full volume, centred
//   eSndEmiterBox   two nested oriented boxes: full inside the inner one,
//                   silent outside the outer one
//   eSndEmiterOmni  two radii around the emitter (or an actor): full inside
//                   the inner one, silent beyond the outer one
//   eSndEmiterDir   leaves a sound's parameters as they are, audible
// The base's own rule makes every sound inaudible; it is never made by class
// id. Pivots keep counted references to the emitters registered with them
// and update them while their own subtree is too far away to be updated.
//
// The emitter holds one reference on each of its sounds and releases it
// when it drops the sound (stopped and marked ended), so a holder of a
// counted reference finds an ended sound, never a freed one.
#pragma once

#include "engine/core/Array.h"
#include "engine/scene/Transform.h"
#include "game/sound/SoundCtrl.h"

class Actor;
class eObserver;
class eSample;
class eSound;
class eSoundCallback;
struct eSoundParams;

class eSndEmiter : public eTransform
{
    E_TYPE(eSndEmiter)
    E_HANDLER(eSndEmiter)
public:
    eSndEmiter();
    eSndEmiter(eSndEmiter& source, eCloner& cloner);
    ~eSndEmiter() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved) override;
    void restart(eAnimate* clock) override;

    // --- In slot order after the transform's ---
    // Fills params for the listener; true when the sound is audible.
    virtual bool calcParams(eSoundParams* params, float delta, Actor* actor);
    virtual eSound* play(eSample* sample, eSoundCallback* callback);
    virtual eSound* play(eSample* sample, float volume, float pitch, float pan, Actor* actor,
                         eSoundCallback* callback);
    // The after-frame refresh of a sound whose emitter did not run.
    virtual void forceUpdateSound(eSound* sound, float delta, float time);
    virtual void setMaterialType(int code) { _materialType = code; }

    // A sound key's sample (the passed sample is not used).
    eSound* play(eSample* sample, eSoundKey* key);
    void setAttenuation(float a) { _attenuation = a; }
    void setEmiterScale(float s) { _emiterScale = s; }
    eMultiSoundCtrl* getMultiSoundCtrl() { return &soundKeys; }
    int numSounds() const { return _sounds.count; }
    eSound* getSound(int i) const { return _sounds[i]; }

    // The rules, given the listener's world placement (calcParams finds the
    // listener first; null when there is none: the box and omni rules are
    // then silent).
    virtual bool calcParamsFor(eSoundParams* params, const eSRP* listener, Actor* actor);
    // Where the box and omni rules listen: the observer's placement, its
    // follow target's or the listening player's. False when there is none.
    bool findListener(eSRP& out) const;

    // The shared "a sound" answered while sound is off.
    static eSound emptySound;
    static eSound* theEmptySound();

    eMultiSoundCtrl soundKeys;
    eString assetName;     // the asset the actor was assembled from
    eString _sampleFolder; // prefixes the keys' sample names
    eArray<eSound*> _sounds; // one reference each
    int _materialType;
    bool _isPositional;
    float _attenuation;
    float _emiterScale;
    bool _forceListenerToCamera;

protected:
    eSound* addSound(eSound* sound);
    // Stops, marks ended and releases sound i; the list closes the gap.
    void dropSound(int i);
    void dropAllSounds();
};

class eSndEmiterAmb : public eSndEmiter
{
    E_TYPE(eSndEmiterAmb)
public:
    eSndEmiterAmb() = default;
    eSndEmiterAmb(eSndEmiterAmb& s, eCloner& c) : eSndEmiter(s, c) {}
    eObject* clone(eCloner& cloner) override;
    bool calcParamsFor(eSoundParams* params, const eSRP* listener, Actor* actor) override;
};

class eSndEmiterBox : public eSndEmiter
{
    E_TYPE(eSndEmiterBox)
public:
    eSndEmiterBox();
    eSndEmiterBox(eSndEmiterBox& s, eCloner& c);
    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    bool calcParamsFor(eSoundParams* params, const eSRP* listener, Actor* actor) override;

    ePoint3 _innerHalfSize;
    ePoint3 _outerHalfSize;
};

class eSndEmiterOmni : public eSndEmiter
{
    E_TYPE(eSndEmiterOmni)
public:
    eSndEmiterOmni();
    eSndEmiterOmni(float inner, float outer);
    eSndEmiterOmni(eSndEmiterOmni& s, eCloner& c);
    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    bool calcParamsFor(eSoundParams* params, const eSRP* listener, Actor* actor) override;
    void setRadiuses(float inner, float outer)
    {
        _innerRadius = inner;
        _outerRadius = outer;
    }

    float _innerRadius;
    float _outerRadius;
};

class eSndEmiterDir : public eSndEmiterOmni
{
    E_TYPE(eSndEmiterDir)
public:
    eSndEmiterDir() = default;
    eSndEmiterDir(eSndEmiterDir& s, eCloner& c);
    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    bool calcParamsFor(eSoundParams* params, const eSRP* listener, Actor* actor) override;

    float _dirA = 0.0f, _dirB = 0.0f; // archived, read by nothing else
};

// An oriented box: centre, full size, rotation.
struct eOBox3
{
    ePoint3 centre;
    ePoint3 size;
    eQuat rotation;
};
// Inside: the distance to the nearest face; outside: the length of the
// excess over the half size.
float eObox3_pointDist(const ePoint3& p, const eOBox3& box);

// The current observer and the listening player (the observer when there is
// no player).
void getPlayerAndObserver(eObserver*& observer, eTransform*& player);

extern unsigned int eSndEmiter_ClassID;
