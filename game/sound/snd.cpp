/*
 * Runs a sound from creation to its end. Construction takes references and makes the voice, and
 * the first update() only notes in playPending whether the listener can hear it. The per-frame
 * update then starts or stops the voice, lets the callback act and answers false once the sound is
 * done. The started flag records that the voice was asked to play, so a looped sound can go silent
 * and start again, while a one-shot ends with its voice.
 */
#include "game/sound/snd.h"

#include "engine/core/Archive.h"
#include "game/sound/SampleGCN.h"
#include "game/sound/SndEmiter.h"
#include "game/sound/SoundDeviceWii.h"
#include "game/sound/VirtualSoundWii.h"

E_TYPE_IMPL(eSoundCallback, eRefCounter, 0x9994556, TYPE_CLASS, &eObject::handler, nullptr, 0)

bool eSoundCallback::update(eSound*, eAnimate*, float, float) { return true; }
void eSoundCallback::soundRemoved() {}
void eSoundCallback::soundPlay() {}

eSound::eSound()
    : voice(nullptr), emitter(nullptr), sample(nullptr), globalVolume(0.0f), globalPitch(0.0f), globalPan(0.0f),
      started(0), ended(0), callback(nullptr), key(nullptr), reserved(0.0f), playPending(0), actor(nullptr)
{
    params.factor = 0.0f;
}

eSound::eSound(eSample* s, const eSoundKey* k, eSndEmiter* e)
    : voice(nullptr), emitter(e), sample(s), globalVolume(1.0f), globalPitch(1.0f), globalPan(0.0f), started(0),
      ended(0), callback(nullptr), key(nullptr), reserved(0.0f), playPending(0), actor(nullptr)
{
    if (sample)
        sample->addRef();
    setKey(k);
    voice = new eVirtualSound(this);
}

eSound::eSound(eSample* s, eSndEmiter* e, eSoundCallback* cb)
    : voice(nullptr), emitter(e), sample(s), globalVolume(1.0f), globalPitch(1.0f), globalPan(0.0f), started(0),
      ended(0), callback(cb), key(nullptr), reserved(0.0f), playPending(0), actor(nullptr)
{
    if (sample)
        sample->addRef();
    if (callback)
        callback->addRef();
    voice = new eVirtualSound(this);
}

eSound::~eSound()
{
    // The callback hears of the removal while the voice and the sample still exist; its own
    // reference is given back only after the voice is deleted.
    if (callback)
        callback->soundRemoved();
    delete voice;
    if (callback)
        callback->release();
    if (sample)
        sample->release();
}

void eSound::setKey(const eSoundKey* k)
{
    if (!k)
    {
        key = nullptr;
        return;
    }
    keyCopy = *k;
    key = &keyCopy;
}

bool eSound::isLooped() const { return sample && sample->isLooped(); }

float eSound::composedVolume() const
{
    // Without an emitter nothing is attenuated. Factors 0.5 and 0.8 with attenuation 0.5 give 0.2;
    // the product is not clamped here.
    const float attenuation = emitter ? emitter->_attenuation : 1.0f;
    return globalVolume * params.volume * attenuation;
}

float eSound::composedPan() const
{
    const float p = params.pan + globalPan;
    return p < -1.0f ? -1.0f : (p > 1.0f ? 1.0f : p);
}

float eSound::composedPitch() const
{
    const float p = globalPitch;
    return p < 0.5f ? 0.5f : (p > 2.5f ? 2.5f : p);
}

void eSound::sendParams()
{
    if (voice)
        voice->setAll(composedVolume(), composedPan(), composedPitch());
}

void eSound::startVoice()
{
    started = 1;
    if (voice)
        voice->play();
}

bool eSound::update()
{
    const bool audible = emitter && emitter->calcParams(&params, 1.0f, nullptr);
    playPending = audible ? 1 : 0;
    sendParams();
    return true;
}

bool eSound::update(eAnimate* clock, float delta, float time, bool recompute)
{
    if (ended)
        return false;
    const bool looped = isLooped();
    // A one-shot is finished when its voice falls silent. A looped sound passes, since it may be
    // silent only because it is out of hearing.
    if (!looped && started && !(voice && voice->isPlaying()))
        return false;
    if (recompute)
    {
        const bool audible = emitter && emitter->calcParams(&params, delta, nullptr);
        if (audible && !started)
        {
            if (!eSoundDevice::isNoSound)
                startVoice();
        }
        else if (!audible && looped && started && !eSoundDevice::isNoSound)
        {
            started = 0;
            if (voice)
                voice->stop();
        }
        if (!audible && !looped)
            return false;
    }
    else
    {
        if (playPending)
        {
            // The voice was asked to start just now: whether it plays is
            // known at the next update, not before.
            playPending = 0;
            // A recomputing update may have started the voice already while playPending was still
            // set, so started is tested to avoid a second start.
            if (!eSoundDevice::isNoSound && !started)
                startVoice();
            sendParams();
        }
        else
        {
            // A looped sound tied to an actor is evaluated even in frames without a recompute;
            // other sounds keep their last computed parameters.
            if (actor && looped)
            {
                const bool audible = emitter && emitter->calcParams(&params, delta, actor);
                if (audible && !started)
                {
                    if (!eSoundDevice::isNoSound)
                        startVoice();
                }
                else if (!audible && started && !eSoundDevice::isNoSound)
                {
                    started = 0;
                    if (voice)
                        voice->stop();
                }
                sendParams();
            }
            // This also drops a one-shot that the first update() found inaudible: playPending
            // stayed 0 and nothing ever started it.
            if (!looped && (!started || !(voice && voice->isPlaying())))
                return false;
        }
    }
    if (callback && !callback->update(this, clock, delta, time))
        return false;
    // Sent after the callback, so volume, pitch or pan it changed reach the voice in the same
    // recomputing update.
    if (recompute)
        sendParams();
    return true;
}

void eSound::stop()
{
    if (eSoundDevice::isNoSound)
        return;
    // A one-shot is over for good. A looped sound only returns to not started, and a later update
    // that finds it audible starts it again; remove() ends either kind.
    started = 0;
    if (!isLooped())
        ended = 1;
    if (voice)
        voice->stop();
}

void eSound::serialize(eArchive& ar)
{
    eSndEmiter* e = emitter;
    ar.serializeObject(e);
    if (ar.isLoading())
        emitter = e;
    eString name = sample ? sample->getName() : eString();
    ar << name;
    if (ar.isLoading())
    {
        eSample* loaded = createSmpl(name, false, false);
        // The new sample is counted before the old one is released, so loading the same sample
        // again cannot free it in between.
        if (loaded)
            loaded->addRef();
        if (sample)
            sample->release();
        sample = loaded;
    }
    ar << params.pan << params.volume << params.factor << globalVolume << globalPitch << globalPan;
    eSoundCallback* cb = callback;
    ar.serializeObject(cb);
    if (ar.isLoading() && cb != callback)
    {
        if (cb)
            cb->addRef();
        if (callback)
            callback->release();
        callback = cb;
    }
    // Saving writes 1, so the key itself is not archived. On loading, 0 means that a key follows,
    // which is read only to move past its bytes; 2 and up point into the archive's references, so
    // tag 5 needs at least 4 of them.
    int tag = 1;
    ar << tag;
    if (ar.isLoading())
    {
        if (tag == 0)
        {
            eSoundKey k;
            ar << k.time << k.sampleName << k.volume;
            if (ar.getVersion() >= 96)
                ar << k.randomize;
        }
        else if (tag >= 2 && (!ar.refs.items || tag - 2 >= ar.refs.count))
            ar.failed();
        else if (tag < 0)
            ar.failed();
        key = nullptr;
    }
    ar << reserved;
    if (ar.isLoading())
    {
        // The old voice was made for the previous sample, so it is replaced after loading, and the
        // cleared flags leave it to the next update to decide about playing.
        delete voice;
        voice = new eVirtualSound(this);
        started = 0;
        ended = 0;
    }
}
