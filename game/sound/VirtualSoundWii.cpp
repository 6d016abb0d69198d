/*
 * Plays one sound's sample on a hardware voice and keeps the list of all sounds that hold one. A
 * successful play acquires a voice and a channel number and enters the list; setAll, pause and
 * resume then steer the voice, and stop or the destructor gives it back. The shared list is what
 * limits voices per sample and in total, so an object must stay in it exactly as long as it is
 * acquired. A one-shot that has run out keeps its voice and its place until stop is called.
 */
#include "game/sound/VirtualSoundWii.h"

#include "engine/core/MathUtil.h"
#include "platform/audio/audio.h"
#include "game/sound/SampleGCN.h"
#include "game/sound/SndEmiter.h"
#include "game/sound/SoundDeviceWii.h"
#include "game/sound/snd.h"

#include <cmath>
#include <cstring>

eArray<eVirtualSound*> eVirtualSound::playedSounds;

namespace
{
// One-shot voices loop into these zeros, which they never reach: the voice
// stops at its end.
alignas(32) const unsigned char zeroBuffer[512] = {};
const audioEnvelope g_ve = {0x8000, 0};

void ax_drop_voice_callback(void*) {}

// Nibble offsets are counted from the sample's own frames.
uint32_t ratioOf(int sampleRate) { return uint32_t(65536.0 * double(sampleRate) / 32000.0); }
} // namespace

eVirtualSound::eVirtualSound(eSound* s)
    : paused(0), voice(nullptr), sampleBuffer(nullptr), sample(s ? s->sample : nullptr), sound(s), acquired(0),
      channel(-1), lastVolume(-1.0f), lastPan(-256.0f), lastPitch(-1.0f), resumePitch(1.0f), dirty(0)
{
    if (sample)
        sampleBuffer = sample->data;
}

eVirtualSound::~eVirtualSound()
{
    removePlayedSound(this);
    if (acquired && voice)
    {
        audioSetVoiceState(voice, 0);
        audioMixReleaseChannel(voice);
        audioFreeVoice(voice);
    }
}

int eVirtualSound::getNumPlayedSamples() const
{
    int n = 0;
    for (eVirtualSound* v : playedSounds)
        n += v->sample == sample ? 1 : 0;
    return n;
}

// Gives the lowest number no listed sound uses, or -1 when all are taken. Leaving the list is
// enough to free a number, so stop need not reset channel.
int eVirtualSound::findFreeChannel()
{
    bool used[MAX_CHANNELS] = {};
    for (eVirtualSound* v : playedSounds)
        if (v->channel >= 0 && v->channel < MAX_CHANNELS)
            used[v->channel] = true;
    for (int c = 0; c < MAX_CHANNELS; ++c)
        if (!used[c])
            return c;
    return -1;
}

void eVirtualSound::removePlayedSound(eVirtualSound* v)
{
    const int i = playedSounds.find(v);
    if (i < 0)
        return;
    // The last entry fills the gap, so the order changes: removing B from A, B, C, D leaves A, D,
    // C. Do not call this while walking the list.
    playedSounds[i] = playedSounds[playedSounds.count - 1];
    playedSounds.count -= 1;
}

void eVirtualSound::play()
{
    // A sound that is still acquired is not restarted; call stop first, even if it has run to its
    // end.
    if (acquired || !sample || !sample->data)
        return;
    if (getNumPlayedSamples() > MAX_VOICES_PER_SAMPLE - 1)
        return;
    const int c = findFreeChannel();
    if (c < 0)
        return;
    audioVoice* v = audioAcquireVoice(31, &ax_drop_voice_callback, nullptr);
    if (!v)
        return;
    voice = v;
    acquired = 1;
    channel = c;
    playedSounds.add(this);
    // Values outside the normal ranges, so that the next setAll sends volume, pan and pitch to the
    // new voice even if they equal the old ones.
    lastVolume = -1.0f;
    lastPan = -256.0f;
    lastPitch = -1.0f;
    dirty = 0;
    paused = 0;
    sampleBuffer = sample->data;

    // The voice is set up under the lock and started last, so it cannot run with half its
    // settings.
    audioLock();
    audioSetVoiceType(v, 0);
    audioVoiceAddr addr;
    addr.data = sampleBuffer;
    addr.format = AUDIO_FORMAT_ADPCM;
    addr.loop = sample->isLooped();
    if (addr.loop)
        addr.loopOffset = 2;
    else
    {
        addr.loopData = zeroBuffer;
        addr.loopOffset = 2;
    }
    addr.endOffset = uint32_t(sample->endOffset);
    addr.currentOffset = 2; // past the first frame's header byte
    audioSetVoiceAddr(v, addr);
    audioSetVoiceAdpcm(v, sample->adpcm);
    if (addr.loop)
    {
        // ADPCM decoding depends on the samples before it. The loop jumps back to the start, so it
        // needs the decoder state the sample started with.
        audioAdpcmLoop loop;
        loop.predScale = sample->adpcm.predScale;
        loop.yn1 = sample->adpcm.yn1;
        loop.yn2 = sample->adpcm.yn2;
        audioSetVoiceAdpcmLoop(v, loop);
    }
    audioSetVoiceEnvelope(v, g_ve);
    audioSetVoiceSrcType(v, AUDIO_SRC_LINEAR);
    audioSetVoiceSrc(v, ratioOf(sample->sampleRate), 0);
    audioMixInitChannel(v, 0, -960, -960, -960, -960, 64, 127, 0);
    audioSetVoiceState(v, 1);
    audioUnlock();
}

void eVirtualSound::stop()
{
    if (!acquired)
        return;
    acquired = 0;
    if (voice)
    {
        audioSetVoiceState(voice, 0);
        audioMixReleaseChannel(voice);
        audioFreeVoice(voice);
    }
    voice = nullptr;
    removePlayedSound(this);
}

void eVirtualSound::setVolume(float v)
{
    if (!acquired || !voice)
        return;
    const float vv = v * g_soundDevice.mVol;
    // lastVolume changes only when a value is sent, so the small steps of a slow fade add up until
    // they pass the threshold.
    if (std::fabs(vv - lastVolume) <= 0.001f)
        return;
    // Turns linear volume into a logarithmic level: 1 gives about -27 and 0.5 about -61. Near zero
    // the logarithm would run off to minus infinity, so a fixed 1 is used, giving -920.
    const float a = vv > 0.0001f ? -std::log(22170.0f * vv / 25273.6f) / 18.0f : 1.0f;
    lastVolume = vv;
    audioMixSetInput(voice, eFloatToInt(-900.0f * a - 20.0f));
    audioMixSetFader(voice, -40);
}

void eVirtualSound::setAll(float volume, float pan, float pitch)
{
    setVolume(volume);
    if (acquired && voice && pan != lastPan)
    {
        lastPan = pan;
        // Maps -1, 0 and 1 to 1, 64 and 127; mono output holds the middle.
        audioMixSetPan(voice, g_soundDevice.forceMonoOutput ? 64 : eFloatToInt(63.0f * pan + 64.0f));
    }
    // Skipped while paused, as a new ratio would set the voice running again. lastPitch is left
    // alone, so the change goes out with the first setAll after resume.
    if (acquired && voice && !paused && pitch != lastPitch)
    {
        lastPitch = pitch;
        resumePitch = pitch;
        audioSetVoiceSrcRatio(voice, pitch * float(sample->sampleRate) / 32000.0f);
    }
    dirty = 0;
}

// A ratio of 0 holds the voice at its position without giving it up, and isPlaying keeps answering
// true.
void eVirtualSound::pause()
{
    paused = 1;
    if (acquired && voice)
        audioSetVoiceSrcRatio(voice, 0.0f);
}

void eVirtualSound::resume()
{
    paused = 0;
    if (acquired && voice)
        audioSetVoiceSrcRatio(voice, resumePitch * float(sample->sampleRate) / 32000.0f);
}

bool eVirtualSound::isPlaying() const
{
    if (!acquired)
        return false;
    if (paused)
        return true;
    return voice && audioVoiceState(voice) == 1;
}

// setAll clears the mark, so sounds still marked later are those that no setAll has reached since
// this call.
void eVirtualSound::setDirtyFlagForSounds()
{
    for (eVirtualSound* v : playedSounds)
        v->dirty = 1;
}

void eVirtualSound::updateSoundsFromPausedEmiters(float delta, float time)
{
    // Collected first and held: an update may stop voices, reorder the list
    // and drop sounds.
    eArray<eSound*> dirtySounds;
    for (eVirtualSound* v : playedSounds)
        if (v->dirty && v->sound)
        {
            v->sound->addRef();
            dirtySounds.add(v->sound);
        }
    for (eSound* s : dirtySounds)
    {
        if (s->emitter)
            s->emitter->forceUpdateSound(s, delta, time);
        s->release();
    }
}

// Makes no audio calls: the voices are neither stopped nor freed here, and a later stop or
// destructor leaves them alone too.
void eVirtualSound::forgetAllVoices()
{
    for (eVirtualSound* v : playedSounds)
    {
        v->acquired = 0;
        v->voice = nullptr;
    }
    playedSounds.empty();
}
