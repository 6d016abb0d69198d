// The cut-scene player's hot paths: sampling every animated element for one
// step (300 elements, each with a position and a slerped rotation, the
// camera's cut test included), and taking a sub-packet into the frame ring
// with its byte-order pass (bytes per second).
#include "game/sound/RtcFile.h"
#include "game/sound/RtcFormat.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// n elements, each a position and a rotation; the first two are the camera
// and its target.
eRtcWriterHeader header(int n)
{
    eRtcWriterHeader h;
    h.numPositions = uint16_t(n);
    h.numRotations = uint16_t(n);
    h.numFrames = 1u << 20;
    const uint32_t frameSize = 20u * uint32_t(n);
    const uint32_t perPacket = (RTC_MAX_SUBPACKET_BYTES - RTC_SUBPACKET_HEADER_BYTES) / frameSize;
    h.subpacketSize = uint16_t(RTC_SUBPACKET_HEADER_BYTES + perPacket * frameSize);
    eRtcWriterActor actor{"RTC_", {}};
    for (int i = 0; i < n; ++i)
    {
        eRtcWriterElement e;
        e.name = i == 0 ? "Camera01" : i == 1 ? "Camera01.Target" : "bone" + std::to_string(i);
        e.posOffset = uint16_t(12 * i);
        e.rotOffset = uint16_t(12 * n + 8 * i);
        actor.elements.push_back(e);
    }
    h.actors = {actor};
    return h;
}

std::vector<unsigned char> frames(int n, uint32_t count)
{
    const uint32_t frameSize = 20u * uint32_t(n);
    std::vector<unsigned char> out(size_t(count) * frameSize);
    for (uint32_t f = 0; f < count; ++f)
    {
        unsigned char* p = out.data() + size_t(f) * frameSize;
        for (int i = 0; i < n; ++i)
        {
            const float pos[3] = {float(f) * 0.5f, float(i), 1.0f};
            const float a = 0.01f * float(f + uint32_t(i));
            const int16_t q[4] = {0, 0, int16_t(32767.0f * std::sin(a)), int16_t(32767.0f * std::cos(a))};
            rtcPutPosition(p, uint16_t(12 * i), pos);
            rtcPutRotation(p, uint16_t(12 * n + 8 * i), q);
        }
    }
    return out;
}

// A player with its header read and its ring in place, as after play,
// without the scene, the camera or the music driver.
struct Player
{
    eRtcFile rtc;
    std::vector<unsigned char> ring;
    std::vector<std::vector<unsigned char>> packets;

    explicit Player(int n)
    {
        const eRtcWriterHeader h = header(n);
        const std::vector<unsigned char> bytes = writeRtcHeaderFile(h);
        rtc.header.read("bench", bytes.data(), bytes.size());
        rtc.headerLoaded = true;
        rtc.frameSize = rtc.hdr().frameSize();
        rtc.dataPath = "bench";
        rtc.cameraElement = &rtc.header.elements[0];
        rtc.targetElement = &rtc.header.elements[1];
        ring.assign(size_t(RTC_MAX_SUBPACKET_FRAMES) * rtc.frameSize, 0);
        rtc.ring = ring.data();
        rtc.playing = rtc.starting = true;
        rtc.streamClosed = false;
        const uint32_t per = rtc.header.framesPerSubpacket();
        const std::vector<unsigned char> all = frames(n, per * 64);
        for (uint32_t s = 0; s < 64; ++s)
            packets.push_back(writeRtcSubpacket(h.subpacketSize, s * per, per, all.data() + size_t(s * per) * rtc.frameSize,
                                                rtc.frameSize));
    }
    ~Player()
    {
        rtc.playing = false;
        rtc.ring = nullptr;
    }
    // Starts the stream over at sequence 0.
    void rewind()
    {
        rtc.framesReceived = 0;
        rtc.blocksReceived = 0;
        rtc.time = 0.0f;
    }
};

void BM_RtcSampleStep(benchmark::State& state)
{
    const int n = int(state.range(0));
    Player p(n);
    for (int s = 0; s < 8; ++s)
        p.rtc.consumeAnimSubpacket(p.packets[size_t(s)].data());
    const std::vector<eRtchElementDesc>& elements = p.rtc.header.elements;
    float t = 0.0f;
    for (auto _ : state)
    {
        p.rtc.time = t;
        p.rtc.updateTimeChange();
        for (const eRtchElementDesc& e : elements)
        {
            eSRP v = p.rtc.getAnimatedSRP(&e);
            benchmark::DoNotOptimize(v);
        }
        t += 0.37f;
        if (t > 20.0f)
            t = 0.0f;
    }
    state.counters["elements"] = double(n);
}
BENCHMARK(BM_RtcSampleStep)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_RtcConsumeSubpacket(benchmark::State& state)
{
    Player p(int(state.range(0)));
    size_t next = 0;
    for (auto _ : state)
    {
        if (next == p.packets.size())
        {
            state.PauseTiming();
            p.rewind();
            next = 0;
            state.ResumeTiming();
        }
        p.rtc.consumeAnimSubpacket(p.packets[next++].data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.rtc.hdr().subpacketSize));
}
BENCHMARK(BM_RtcConsumeSubpacket)->Arg(300)->Arg(20);
} // namespace
