#include "platform/audio/audio.h"

#include "platform/audio/adpcm.h"
#include "platform/audio/audioSink.h"
#include "platform/audio/wavSink.h"
#include "platform/os/ByteOrder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

struct audioVoice
{
    bool used = false;
    int priority = 0;
    void (*dropped)(void*) = nullptr;
    void* context = nullptr;
    int type = 0;
    int state = 0;
    audioVoiceAddr addr;
    audioAdpcm adpcm;
    audioAdpcmLoop loop;
    audioEnvelope ve;
    int srcType = AUDIO_SRC_NONE;
    uint32_t ratio = 0x10000; // 16.16
    uint32_t fraction = 0;    // 16.16 position between s0 and s1
    // Decoding: the next offset to read, the ADPCM header in force and the
    // two samples the interpolation sits between.
    uint32_t readOffset = 0;
    int ps = 0;
    int16_t h1 = 0, h2 = 0;
    int s0 = 0, s1 = 0;
    bool s0Valid = false, s1Valid = false;
    bool primed = false;
    // A voice held at rate 0 (the sound layer pauses it so) would repeat
    // its last sample: a constant offset in the output for as long as the
    // game stands still. It fades to silence over a frame instead, and back
    // in when it plays on, so that neither edge clicks.
    float gate = 1.0f;
    // What the voice put into the output at its last sample: when the game
    // stops it there (stopped or freed while it sounds), the output falls
    // from it to silence over a short tail rather than in one step.
    float lastL = 0.0f, lastR = 0.0f;
    // The side gains in force: they glide to the channel's levels within
    // about an audio frame, so that a level set to silence (a mute) or back
    // does not step the output. A new voice starts at its levels.
    float gainL = 0.0f, gainR = 0.0f;
    bool gainSet = false;
    audioMixChannel mix;
};

namespace
{
// The library's state: one set of voices for the process, guarded by one
// lock. Lives from audioInit to audioQuit; the sink of the options lives
// until audioCloseOptionSink.
struct AudioState
{
    std::recursive_mutex lock;
    bool up = false;
    void (*frameCallback)() = nullptr;
    bool compressor = false;
    float compGain = 1.0f;
    int soundMode = 1;
    int mode = 0;
    audioVoice voices[AUDIO_VOICES];
    uint64_t rendered = 0;
    bool haveBase = false;
    uint64_t baseRetrace = 0;
    uint64_t baseFrames = 0;
    int frameLeft = 0; // samples left of the current audio frame
    // The tails of voices that stopped while they sounded, decaying to 0.
    float tailL = 0.0f, tailR = 0.0f;
    std::unique_ptr<eWavSink> optionSink;
    std::string wavPath; // the option that made it, for messages
    std::string error;
    // The real-time mixer thread (with -realtime) and its stop request.
    std::thread mixer;
    std::atomic<bool> realtime{false};
};

// Never destroyed: the mixer thread may still run while the program exits
// by a path that does not stop it (a fatal error, a reset).
AudioState& S()
{
    static AudioState* s = new AudioState;
    return *s;
}

float levelGain(int level)
{
    if (level <= AUDIO_SILENT)
        return 0.0f;
    return std::pow(10.0f, float(level) / 200.0f);
}

int16_t readBE16(const void* data, uint32_t sample)
{
    const uint8_t* p = static_cast<const uint8_t*>(data) + size_t(sample) * 2;
    return int16_t(getBE16(p));
}

uint32_t adpcmNibble(const void* data, uint32_t nibble)
{
    const uint8_t b = static_cast<const uint8_t*>(data)[nibble >> 1];
    return (nibble & 1) ? (b & 15u) : (b >> 4);
}

// The next sample of a voice, or false past the end of a voice that does not
// loop.
bool fetch(audioVoice& v, int& out)
{
    const void* data = v.addr.data;
    if (v.readOffset > v.addr.endOffset)
    {
        if (!v.addr.loop)
            return false;
        v.readOffset = v.addr.loopOffset;
        if (v.addr.loopData)
            v.addr.data = v.addr.loopData;
        data = v.addr.data;
        if (v.addr.format == AUDIO_FORMAT_ADPCM)
        {
            v.ps = v.loop.predScale;
            v.h1 = v.loop.yn1;
            v.h2 = v.loop.yn2;
        }
    }
    if (!data)
        return false;
    if (v.addr.format == AUDIO_FORMAT_PCM16)
    {
        out = readBE16(data, v.readOffset);
        ++v.readOffset;
        return true;
    }
    // At a frame's start the header byte sets the predictor and scale.
    if ((v.readOffset & 15u) < 2)
    {
        const uint32_t frame = v.readOffset & ~15u;
        v.ps = int(adpcmNibble(data, frame) << 4 | adpcmNibble(data, frame + 1));
        v.readOffset = frame + 2;
        if (v.readOffset > v.addr.endOffset)
            return fetch(v, out);
    }
    int nib = int(adpcmNibble(data, v.readOffset));
    if (nib >= 8)
        nib -= 16;
    const int pair = (v.ps >> 4) & 7;
    const int16_t s = adpcmDecodeSample(nib, v.ps & 15, v.adpcm.coefs[pair * 2], v.adpcm.coefs[pair * 2 + 1], v.h1, v.h2);
    v.h2 = v.h1;
    v.h1 = s;
    out = s;
    ++v.readOffset;
    return true;
}

// One output sample of a running voice (before its levels), or false when
// the voice has ended (its state is then 0).
bool voiceSample(audioVoice& v, int& out)
{
    if (!v.primed)
    {
        v.s0Valid = fetch(v, v.s0);
        v.s1Valid = v.s0Valid && fetch(v, v.s1);
        v.primed = true;
    }
    if (!v.s0Valid)
    {
        v.state = 0;
        return false;
    }
    if (v.srcType == AUDIO_SRC_NONE)
    {
        out = v.s0;
        v.s0 = v.s1;
        v.s0Valid = v.s1Valid;
        v.s1Valid = v.s1Valid && fetch(v, v.s1);
        return true;
    }
    const int next = v.s1Valid ? v.s1 : 0;
    out = v.s0 + int((int64_t(next - v.s0) * int64_t(v.fraction)) >> 16);
    v.fraction += v.ratio;
    while (v.fraction >= 0x10000u && v.s0Valid)
    {
        v.fraction -= 0x10000u;
        v.s0 = v.s1;
        v.s0Valid = v.s1Valid;
        v.s1Valid = v.s1Valid && fetch(v, v.s1);
    }
    return true;
}

int16_t saturate16(float f)
{
    if (f != f)
        return 0;
    if (f >= 32767.0f)
        return 32767;
    if (f <= -32768.0f)
        return -32768;
    return int16_t(std::lrint(f));
}

// A held voice's fade: one audio frame from full to silence.
constexpr float kGateStep = 1.0f / float(AUDIO_FRAME_SAMPLES);
// A side gain moves toward its level by at most this much a sample: from
// unity to silence in an audio frame.
constexpr float kGainStep = 1.0f / float(AUDIO_FRAME_SAMPLES);

float glide(float gain, float level)
{
    return gain < level ? std::fmin(level, gain + kGainStep) : std::fmax(level, gain - kGainStep);
}
// A stopped voice's tail loses this share a sample: 1 % is left after an
// audio frame (3 ms).
constexpr float kTailDecay = 0.953f;

// A voice stops sounding: its last output becomes a tail of the output.
void releaseTail(audioVoice& v)
{
    AudioState& s = S();
    s.tailL += v.lastL;
    s.tailR += v.lastR;
    v.lastL = v.lastR = 0.0f;
}

// Mixes n samples (at most one audio frame) into out.
void mixSpan(int16_t* out, int n)
{
    AudioState& s = S();
    float left[AUDIO_FRAME_SAMPLES], right[AUDIO_FRAME_SAMPLES];
    for (int i = 0; i < n; ++i)
        left[i] = right[i] = 0.0f;
    for (audioVoice& v : s.voices)
    {
        if (!v.used || v.state != 1 || !v.addr.data)
            continue;
        const audioMixChannel& c = v.mix;
        float g = (c.active && !c.muted) ? levelGain(c.input + c.fader) : 0.0f;
        const float x = std::fmax(-1.0f, std::fmin(1.0f, float(c.pan - 64) / 63.0f));
        const float gl = g * (x <= 0.0f ? 1.0f : 1.0f - x);
        const float gr = g * (x >= 0.0f ? 1.0f : 1.0f + x);
        if (!v.gainSet)
        {
            v.gainL = gl;
            v.gainR = gr;
            v.gainSet = true;
        }
        const bool held = v.srcType != AUDIO_SRC_NONE && v.ratio == 0;
        if (held && v.gate <= 0.0f)
            continue;
        for (int i = 0; i < n; ++i)
        {
            int sample = 0;
            if (!voiceSample(v, sample))
            {
                // A voice ends where its sample does, exactly.
                v.lastL = v.lastR = 0.0f;
                break;
            }
            const float e = float(v.ve.volume) / 32768.0f;
            int vol = int(v.ve.volume) + v.ve.delta;
            v.ve.volume = uint16_t(vol < 0 ? 0 : (vol > 0xFFFF ? 0xFFFF : vol));
            v.gate = held ? std::fmax(0.0f, v.gate - kGateStep) : std::fmin(1.0f, v.gate + kGateStep);
            v.gainL = glide(v.gainL, gl);
            v.gainR = glide(v.gainR, gr);
            v.lastL = float(sample) * e * v.gainL * v.gate;
            v.lastR = float(sample) * e * v.gainR * v.gate;
            left[i] += v.lastL;
            right[i] += v.lastR;
        }
    }
    for (int i = 0; i < n; ++i)
    {
        s.tailL *= kTailDecay;
        s.tailR *= kTailDecay;
        left[i] += s.tailL;
        right[i] += s.tailR;
    }
    if (s.soundMode == 0)
        for (int i = 0; i < n; ++i)
            left[i] = right[i] = 0.5f * (left[i] + right[i]);
    if (s.compressor)
    {
        float peak = 0.0f;
        for (int i = 0; i < n; ++i)
            peak = std::fmax(peak, std::fmax(std::fabs(left[i]), std::fabs(right[i])));
        const float want = peak * s.compGain > 32767.0f ? 32767.0f / peak : 1.0f;
        if (want < s.compGain)
            s.compGain = want;
        else
            s.compGain += (std::fmin(1.0f, want) - s.compGain) / 32.0f;
    }
    for (int i = 0; i < n; ++i)
    {
        out[2 * i] = saturate16(left[i] * s.compGain);
        out[2 * i + 1] = saturate16(right[i] * s.compGain);
    }
}

void renderLocked(int16_t* out, int count)
{
    AudioState& s = S();
    int done = 0;
    while (done < count)
    {
        if (s.frameLeft == 0)
        {
            if (s.frameCallback)
                s.frameCallback();
            s.frameLeft = AUDIO_FRAME_SAMPLES;
        }
        const int n = std::min(s.frameLeft, count - done);
        mixSpan(out + 2 * done, n);
        s.frameLeft -= n;
        done += n;
        s.rendered += uint64_t(n);
    }
}
} // namespace

// ---------------------------------------------------------------------------
// The library

void audioInit()
{
    AudioState& s = S();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    for (audioVoice& v : s.voices)
        v = audioVoice();
    s.up = true;
    s.frameCallback = nullptr;
    s.compressor = false;
    s.compGain = 1.0f;
    s.soundMode = 1;
    s.mode = 0;
    s.rendered = 0;
    s.haveBase = false;
    s.frameLeft = 0;
    s.tailL = s.tailR = 0.0f;
}

void audioQuit()
{
    AudioState& s = S();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    for (audioVoice& v : s.voices)
        v = audioVoice();
    s.up = false;
    s.frameCallback = nullptr;
}

bool audioIsUp() { return S().up; }
void audioLock() { S().lock.lock(); }
void audioUnlock() { S().lock.unlock(); }

void audioRegisterFrameCallback(void (*callback)())
{
    std::lock_guard<std::recursive_mutex> g(S().lock);
    S().frameCallback = callback;
}

void audioClearAuxCallbacks() {}
void audioSetCompressor(bool on)
{
    std::lock_guard<std::recursive_mutex> g(S().lock);
    S().compressor = on;
}
bool audioCompressor() { return S().compressor; }
void audioSetMode(int mode) { S().mode = mode; }

// ---------------------------------------------------------------------------
// Voices

audioVoice* audioAcquireVoice(int priority, void (*dropped)(void*), void* context)
{
    AudioState& s = S();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    if (!s.up)
        return nullptr;
    for (audioVoice& v : s.voices)
        if (!v.used)
        {
            v = audioVoice();
            v.used = true;
            v.priority = priority;
            v.dropped = dropped;
            v.context = context;
            return &v;
        }
    return nullptr;
}

void audioFreeVoice(audioVoice* v)
{
    if (!v)
        return;
    std::lock_guard<std::recursive_mutex> g(S().lock);
    releaseTail(*v);
    *v = audioVoice();
}

int audioVoicesInUse()
{
    int n = 0;
    for (const audioVoice& v : S().voices)
        n += v.used ? 1 : 0;
    return n;
}

void audioSetVoiceType(audioVoice* v, int type)
{
    std::lock_guard<std::recursive_mutex> g(S().lock);
    v->type = type;
}

void audioSetVoiceAddr(audioVoice* v, const audioVoiceAddr& addr)
{
    std::lock_guard<std::recursive_mutex> g(S().lock);
    v->addr = addr;
    v->readOffset = addr.currentOffset;
    v->primed = false;
    v->fraction = 0;
}

void audioSetVoiceAdpcm(audioVoice* v, const audioAdpcm& adpcm)
{
    std::lock_guard<std::recursive_mutex> g(S().lock);
    v->adpcm = adpcm;
    v->ps = adpcm.predScale;
    v->h1 = adpcm.yn1;
    v->h2 = adpcm.yn2;
}

void audioSetVoiceAdpcmLoop(audioVoice* v, const audioAdpcmLoop& loop)
{
    std::lock_guard<std::recursive_mutex> g(S().lock);
    v->loop = loop;
}

void audioSetVoiceEnvelope(audioVoice* v, const audioEnvelope& ve)
{
    std::lock_guard<std::recursive_mutex> g(S().lock);
    v->ve = ve;
}

void audioSetVoiceSrcType(audioVoice* v, int type)
{
    std::lock_guard<std::recursive_mutex> g(S().lock);
    v->srcType = type;
}

void audioSetVoiceSrc(audioVoice* v, uint32_t ratio, uint16_t fraction)
{
    std::lock_guard<std::recursive_mutex> g(S().lock);
    v->ratio = ratio > AUDIO_MAX_SRC_RATIO ? AUDIO_MAX_SRC_RATIO : ratio;
    v->fraction = fraction;
}

void audioSetVoiceSrcRatio(audioVoice* v, float ratio)
{
    std::lock_guard<std::recursive_mutex> g(S().lock);
    const float r = ratio * 65536.0f;
    v->ratio = !(r > 0.0f) ? 0u : (r >= float(AUDIO_MAX_SRC_RATIO) ? AUDIO_MAX_SRC_RATIO : uint32_t(r));
}

uint32_t audioVoiceSrcRatio(const audioVoice* v) { return v->ratio; }

void audioSetVoiceState(audioVoice* v, int state)
{
    std::lock_guard<std::recursive_mutex> g(S().lock);
    if (state != 1)
        releaseTail(*v);
    v->state = state;
}

int audioVoiceState(const audioVoice* v)
{
    std::lock_guard<std::recursive_mutex> g(S().lock);
    return v->state;
}

uint32_t audioVoiceCurrentOffset(const audioVoice* v)
{
    std::lock_guard<std::recursive_mutex> g(S().lock);
    return v->readOffset;
}

// ---------------------------------------------------------------------------
// Mixer channels

void audioMixInitChannel(audioVoice* v, int mode, int input, int auxA, int auxB, int auxC, int pan, int span,
                         int fader)
{
    std::lock_guard<std::recursive_mutex> g(S().lock);
    audioMixChannel& c = v->mix;
    c.active = true;
    c.mode = mode;
    c.input = input;
    c.auxA = auxA;
    c.auxB = auxB;
    c.auxC = auxC;
    c.pan = pan;
    c.span = span;
    c.fader = fader;
    c.muted = false;
}

void audioMixReleaseChannel(audioVoice* v)
{
    std::lock_guard<std::recursive_mutex> g(S().lock);
    v->mix = audioMixChannel();
}

void audioMixSetInput(audioVoice* v, int level)
{
    std::lock_guard<std::recursive_mutex> g(S().lock);
    v->mix.input = level;
}

void audioMixSetFader(audioVoice* v, int level)
{
    std::lock_guard<std::recursive_mutex> g(S().lock);
    v->mix.fader = level;
}

void audioMixSetPan(audioVoice* v, int pan)
{
    std::lock_guard<std::recursive_mutex> g(S().lock);
    v->mix.pan = pan < 0 ? 0 : (pan > 127 ? 127 : pan);
}

void audioMixMute(audioVoice* v)
{
    std::lock_guard<std::recursive_mutex> g(S().lock);
    v->mix.muted = true;
}

void audioMixUnMute(audioVoice* v)
{
    std::lock_guard<std::recursive_mutex> g(S().lock);
    v->mix.muted = false;
}

audioMixChannel audioMixGetChannel(const audioVoice* v)
{
    std::lock_guard<std::recursive_mutex> g(S().lock);
    return v->mix;
}

void audioMixSetSoundMode(int mode)
{
    std::lock_guard<std::recursive_mutex> g(S().lock);
    S().soundMode = mode ? 1 : 0;
}
int audioMixSoundMode() { return S().soundMode; }
void audioMixUpdateSettings() {}

// ---------------------------------------------------------------------------
// Rendering

void audioRenderInto(int16_t* out, int count)
{
    AudioState& s = S();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    if (!s.up || count <= 0)
        return;
    renderLocked(out, count);
}

void audioRender(int count)
{
    AudioState& s = S();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    if (!s.up || count <= 0)
        return;
    int16_t block[2 * 1024];
    while (count > 0)
    {
        const int n = std::min(count, 1024);
        renderLocked(block, n);
        if (eAudioSink* sink = audioSink())
            sink->push(block, n);
        count -= n;
    }
}

void audioRenderUpTo(uint64_t retraces, uint32_t rate)
{
    AudioState& s = S();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    if (!s.up || rate == 0 || s.realtime)
        return;
    if (!s.haveBase)
    {
        s.haveBase = true;
        s.baseRetrace = retraces;
        s.baseFrames = s.rendered;
    }
    const uint64_t due = s.baseFrames + (retraces - s.baseRetrace) * uint64_t(AUDIO_RATE) / rate;
    if (due > s.rendered)
        audioRender(int(std::min<uint64_t>(due - s.rendered, 1u << 20)));
}

uint64_t audioFramesRendered()
{
    std::lock_guard<std::recursive_mutex> g(S().lock);
    return S().rendered;
}

namespace
{
// Renders what the host clock says is due, an audio frame at a time, until
// asked to stop. The due count restarts whenever the library comes up.
void mixerThread()
{
    AudioState& s = S();
    using clock = std::chrono::steady_clock;
    bool based = false;
    clock::time_point start;
    uint64_t startFrames = 0;
    while (s.realtime.load())
    {
        std::this_thread::sleep_for(std::chrono::microseconds(1500));
        std::lock_guard<std::recursive_mutex> g(s.lock);
        if (!s.up)
        {
            based = false;
            continue;
        }
        if (!based)
        {
            based = true;
            start = clock::now();
            startFrames = s.rendered;
        }
        const double seconds = std::chrono::duration<double>(clock::now() - start).count();
        const uint64_t due = startFrames + uint64_t(seconds * AUDIO_RATE);
        if (due > s.rendered)
            audioRender(int(std::min<uint64_t>(due - s.rendered, 4u * AUDIO_FRAME_SAMPLES)));
    }
}
} // namespace

void audioSetRealtime(bool on)
{
    AudioState& s = S();
    if (on == s.realtime.load())
        return;
    s.realtime.store(on);
    if (on)
        s.mixer = std::thread(&mixerThread);
    else if (s.mixer.joinable() && s.mixer.get_id() != std::this_thread::get_id())
        s.mixer.join();
}

bool audioRealtime() { return S().realtime.load(); }

// ---------------------------------------------------------------------------
// Host options

bool audioParseOption(const char* arg)
{
    AudioState& s = S();
    s.error.clear();
    if (std::strncmp(arg, "-wav=", 5) != 0)
        return false;
    const char* path = arg + 5;
    if (!*path)
    {
        s.error = "-wav=: a file name is needed.";
        return true;
    }
    auto sink = std::make_unique<eWavSink>();
    if (!sink->open(path))
    {
        s.error = std::string(arg) + ": cannot be written (" + sink->lastError() + ").";
        return true;
    }
    if (s.optionSink)
    {
        if (audioSink() == s.optionSink.get())
            audioSetSink(nullptr);
        s.optionSink->close();
    }
    s.optionSink = std::move(sink);
    s.wavPath = arg;
    audioSetSink(s.optionSink.get());
    return true;
}

const char* audioLastError() { return S().error.c_str(); }

bool audioCloseOptionSink()
{
    AudioState& s = S();
    audioSetRealtime(false);
    std::lock_guard<std::recursive_mutex> g(s.lock);
    if (!s.optionSink)
        return true;
    if (audioSink() == s.optionSink.get())
        audioSetSink(nullptr);
    s.optionSink->close();
    const bool whole = !s.optionSink->lastError()[0];
    if (!whole)
        s.error = s.wavPath + ": cannot be written whole (" + s.optionSink->lastError() + ").";
    s.optionSink.reset();
    return whole;
}
