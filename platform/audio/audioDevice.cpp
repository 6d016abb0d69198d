/*
 * Carries sound from the thread that pushes it to SDL's audio thread through one ring guarded by
 * one mutex. The pusher copies frames in and sleeps when there is no room; the callback takes
 * frames out, keeps a copy for later inspection and wakes the sleeper. audioOpenDevice makes a
 * single sink, kept in a static state beside the two options, and audioCloseDevice deletes it.
 * Opening does not install it as the mixer's sink, which is left to the caller, but closing does
 * uninstall it.
 */
#include "platform/audio/audioDevice.h"

#include "platform/os/os.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <strings.h>
#include <vector>

namespace
{
const int kRingFrames = AUDIO_RATE / 10;
const int kRecentFrames = kAudioTestToneFrames;
const int kDeviceFrames = 512; // one callback: 16 ms
const auto kStallWait = std::chrono::milliseconds(500);

// Read from the steady clock, so a change of the system's time cannot distort a latency, which is
// the difference of two readings.
double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class eSdlAudioSink final : public eAudioSink
{
public:
    void push(const int16_t* frames, int frameCount) override;
    void close() override;
    const char* name() const override { return "SDL audio device"; }

    bool open(std::string* why);
    void shut();
    void fill(int16_t* out, int frames);
    audioDeviceStats stats();
    int recent(int16_t* out, int maxFrames);

private:
    struct Mark
    {
        uint64_t frame; // the position of a pushed block's first frame
        double ms;
    };
    SDL_AudioDeviceID device_ = 0;
    std::mutex lock_;
    std::condition_variable room_;
    std::vector<int16_t> ring_ = std::vector<int16_t>(size_t(kRingFrames) * AUDIO_CHANNELS);
    // Both counters grow until the next open and are reduced modulo the ring size for indexing.
    // Their difference is the fill, from 0 to 3200 frames, so a full ring cannot be mistaken for
    // an empty one.
    uint64_t written_ = 0, read_ = 0; // frames through the ring
    bool started_ = false;            // the first block came: silence from now on is an underrun
    std::deque<Mark> marks_;
    audioDeviceStats stats_{};
    std::vector<int16_t> recent_ = std::vector<int16_t>(size_t(kRecentFrames) * AUDIO_CHANNELS);
    uint64_t recentCount_ = 0;
};

void callback(void* self, Uint8* stream, int len)
{
    static_cast<eSdlAudioSink*>(self)->fill(reinterpret_cast<int16_t*>(stream),
                                            len / int(AUDIO_CHANNELS * sizeof(int16_t)));
}

void eSdlAudioSink::fill(int16_t* out, int frames)
{
    std::lock_guard<std::mutex> hold(lock_);
    const uint64_t have = written_ - read_;
    const int take = have < uint64_t(frames) ? int(have) : frames;
    for (int i = 0; i < take; ++i)
    {
        const size_t at = size_t((read_ + uint64_t(i)) % kRingFrames) * AUDIO_CHANNELS;
        const size_t keep = size_t(recentCount_ % kRecentFrames) * AUDIO_CHANNELS;
        for (int c = 0; c < AUDIO_CHANNELS; ++c)
        {
            out[i * AUDIO_CHANNELS + c] = ring_[at + c];
            recent_[keep + c] = ring_[at + c];
        }
        ++recentCount_;
    }
    // SDL2 does not clear the buffer before the callback, so the rest must be written too. With
    // 200 frames waiting and 512 asked for, 200 are copied and 312 are zeroed.
    std::memset(out + size_t(take) * AUDIO_CHANNELS, 0, size_t(frames - take) * AUDIO_CHANNELS * sizeof(int16_t));
    if (take < frames && started_)
        ++stats_.underruns;
    // The latency of the newest block that begins within this callback.
    const double now = nowMs();
    // read_ must still hold the old position here. With read_ at 1000 and 512 frames taken, marks
    // from 1000 to 1511 are used up, the last one setting the figure, and a mark at 1512 waits for
    // the next callback.
    while (!marks_.empty() && marks_.front().frame < read_ + uint64_t(take))
    {
        stats_.lastLatencyMs = now - marks_.front().ms;
        marks_.pop_front();
    }
    read_ += uint64_t(take);
    stats_.framesPlayed += uint64_t(take);
    // Wakes both a push that wants room and a close that wants the ring empty.
    room_.notify_all();
}

void eSdlAudioSink::push(const int16_t* frames, int frameCount)
{
    if (!frames || frameCount <= 0)
        return;
    std::unique_lock<std::mutex> hold(lock_);
    stats_.framesPushed += uint64_t(frameCount);
    started_ = true;
    int done = 0;
    while (done < frameCount)
    {
        // The wait gives up the mutex, without which fill could take nothing. The half second
        // applies to each wait, not to the whole call, so a long block goes on as long as room
        // keeps appearing.
        if (written_ - read_ >= uint64_t(kRingFrames) &&
            !room_.wait_for(hold, kStallWait, [&] { return written_ - read_ < uint64_t(kRingFrames); }))
        {
            // The device took nothing for half a second: the rest is lost.
            stats_.framesDropped += uint64_t(frameCount - done);
            return;
        }
        // A block that had to wait partway gets a further mark for the part that follows, timed
        // after the wait. The cap bounds the queue; a part without a mark still plays but gives no
        // latency figure.
        if (marks_.size() < 1024)
            marks_.push_back(Mark{written_, nowMs()});
        while (done < frameCount && written_ - read_ < uint64_t(kRingFrames))
        {
            const size_t at = size_t(written_ % kRingFrames) * AUDIO_CHANNELS;
            for (int c = 0; c < AUDIO_CHANNELS; ++c)
                ring_[at + c] = frames[size_t(done) * AUDIO_CHANNELS + c];
            ++written_;
            ++done;
        }
    }
}

void eSdlAudioSink::close()
{
    // Drains what was pushed (at most the ring's tenth of a second).
    std::unique_lock<std::mutex> hold(lock_);
    // Gives up after half a second, so a stalled device cannot hang the caller. The device itself
    // stays open.
    room_.wait_for(hold, kStallWait, [&] { return written_ == read_; });
}

bool eSdlAudioSink::open(std::string* why)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        *why = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want, have;
    SDL_zero(want);
    want.freq = AUDIO_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = AUDIO_CHANNELS;
    want.samples = kDeviceFrames;
    want.callback = &callback;
    want.userdata = this;
    // Allowing no format changes makes SDL convert if the hardware differs, so fill can rely on
    // the rate, channels and sample type asked for.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_)
    {
        *why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    {
        std::lock_guard<std::mutex> hold(lock_);
        stats_ = audioDeviceStats{};
        stats_.rate = have.freq;
        stats_.channels = have.channels;
        stats_.bits = SDL_AUDIO_BITSIZE(have.format);
        written_ = read_ = 0;
        started_ = false;
        marks_.clear();
        recentCount_ = 0;
    }
    // A device opens paused, so no callback runs until this call, after the counters are reset.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void eSdlAudioSink::shut()
{
    if (!device_)
        return;
    // Returns once the callback can no longer run, which is what lets the sink be deleted
    // afterwards. Do not hold lock_ here: a callback waiting for it would never finish.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // The last of SDL here unless a window is open.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        SDL_Quit();
}

audioDeviceStats eSdlAudioSink::stats()
{
    std::lock_guard<std::mutex> hold(lock_);
    return stats_;
}

int eSdlAudioSink::recent(int16_t* out, int maxFrames)
{
    std::lock_guard<std::mutex> hold(lock_);
    const uint64_t have = recentCount_ < uint64_t(kRecentFrames) ? recentCount_ : uint64_t(kRecentFrames);
    const int n = have < uint64_t(maxFrames) ? int(have) : maxFrames;
    for (int i = 0; i < n; ++i)
    {
        // With 70000 frames played and 1000 asked for, this copies frames 69000 to 69999, starting
        // at slot 5000 of 64000.
        const size_t at = size_t((recentCount_ - uint64_t(n) + uint64_t(i)) % kRecentFrames) * AUDIO_CHANNELS;
        for (int c = 0; c < AUDIO_CHANNELS; ++c)
            out[size_t(i) * AUDIO_CHANNELS + c] = recent_[at + c];
    }
    return n;
}

// The device sink and the options; the sink lives until the program ends
// (SDL's audio thread is stopped first).
struct DeviceState
{
    bool noAudio = false;
    bool testTone = false;
    eSdlAudioSink* sink = nullptr;
    ~DeviceState() { audioCloseDevice(); }
};

DeviceState& dev()
{
    static DeviceState s;
    return s;
}
} // namespace

bool audioDeviceParseOption(const char* arg)
{
    if (strcasecmp(arg, "-noaudio") == 0)
    {
        dev().noAudio = true;
        return true;
    }
    if (strcasecmp(arg, "-testtone") == 0)
    {
        dev().testTone = true;
        return true;
    }
    return false;
}

bool audioDeviceRefused()
{
    return dev().noAudio;
}

bool audioTestToneWanted()
{
    return dev().testTone;
}

void audioSetOptions(bool noAudio, bool testTone)
{
    dev().noAudio = noAudio;
    dev().testTone = testTone;
}

eAudioSink* audioOpenDevice(std::string* why)
{
    DeviceState& d = dev();
    if (d.sink)
        return d.sink;
    auto* sink = new eSdlAudioSink();
    std::string reason;
    if (!sink->open(&reason))
    {
        delete sink;
        if (why)
            *why = reason;
        return nullptr;
    }
    d.sink = sink;
    return sink;
}

void audioCloseDevice()
{
    DeviceState& d = dev();
    if (!d.sink)
        return;
    // Uninstalled before it is deleted, or the mixer would be left with a dangling pointer.
    // Another sink installed meanwhile is left alone.
    if (audioSink() == d.sink)
        audioSetSink(nullptr);
    d.sink->shut();
    delete d.sink;
    d.sink = nullptr;
}

audioDeviceStats audioDeviceGetStats()
{
    return dev().sink ? dev().sink->stats() : audioDeviceStats{};
}

int audioDeviceRecent(int16_t* frames, int maxFrames)
{
    return dev().sink ? dev().sink->recent(frames, maxFrames) : 0;
}

void audioMakeTestTone(int16_t* frames, int frameCount, int firstFrame)
{
    // At -12 dB the peak is about 8231. One cycle takes 32 frames, so frame 8 is the first crest.
    // Counting from firstFrame keeps the wave continuous across blocks.
    const double peak = 32767.0 * std::pow(10.0, kAudioTestToneDbfs / 20.0);
    const double step = 2.0 * 3.14159265358979323846 * kAudioTestToneHz / AUDIO_RATE;
    for (int i = 0; i < frameCount; ++i)
    {
        const int16_t s = int16_t(std::lround(peak * std::sin(step * double(firstFrame + i))));
        for (int c = 0; c < AUDIO_CHANNELS; ++c)
            frames[size_t(i) * AUDIO_CHANNELS + c] = s;
    }
}

bool audioPlayTestTone(eAudioSink* sink)
{
    if (!sink)
        return false;
    const int kBlock = 1024;
    int16_t block[kBlock * AUDIO_CHANNELS];
    for (int at = 0; at < kAudioTestToneFrames; at += kBlock)
    {
        // The 64000 frames make 62 full blocks and a last one of 512.
        const int n = kAudioTestToneFrames - at < kBlock ? kAudioTestToneFrames - at : kBlock;
        audioMakeTestTone(block, n, at);
        sink->push(block, n);
    }
    return true;
}
