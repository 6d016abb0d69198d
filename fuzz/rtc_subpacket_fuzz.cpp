// Cut-scene sub-packets against a header: the first two bytes give the
// header file's length (little-endian), the header file follows, and the
// rest is a run of sub-packets of the header's size (a short last one is
// padded with zeros, as the music driver's cleared slot would be). Every
// sub-packet is checked with the frames received so far and its frames are
// read through every element's channels from an exact-size copy, so frames
// past the sub-packet or channels past a frame show.
#include "FuzzSupport.h"

#include "game/sound/RtcFormat.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t headerSize = std::min<size_t>(size - 2, size_t(data[0]) | size_t(data[1]) << 8);
    fuzzRun([&] {
        std::vector<unsigned char> header(data + 2, data + 2 + headerSize);
        eRtcHeaderFile f;
        f.read("fuzz", header.data(), header.size());
        const size_t sp = f.header.subpacketSize;
        const uint32_t frameSize = f.header.frameSize();
        uint32_t received = 0;
        float sum = 0;
        for (size_t at = 2 + headerSize; at < size; at += sp)
        {
            std::vector<unsigned char> packet(sp);
            std::memcpy(packet.data(), data + at, std::min(sp, size - at));
            eRtcdAnimSubpacketHeader s;
            if (readRtcSubpacket("fuzz", f.header, packet.data(), received, s) == eRtcSubpacketState::LOOPED)
                break;
            for (uint32_t k = 0; k < s.numFrames; ++k)
            {
                const unsigned char* fr = packet.data() + RTC_SUBPACKET_HEADER_BYTES + size_t(k) * frameSize;
                for (const eRtchElementDesc& e : f.elements)
                {
                    float p[3] = {0, 0, 0};
                    int16_t q[4] = {0, 0, 0, 0};
                    if (e.posOffset != RTC_CONSTANT_CHANNEL)
                        rtcReadPosition(fr, e.posOffset, p);
                    if (e.rotOffset != RTC_CONSTANT_CHANNEL)
                        rtcReadRotation(fr, e.rotOffset, q);
                    if (e.scaleOffset != RTC_CONSTANT_CHANNEL)
                        sum += rtcReadFloat(fr, e.scaleOffset);
                    if (e.valueOffset != RTC_CONSTANT_CHANNEL)
                        sum += rtcReadFloat(fr, e.valueOffset);
                    sum += p[0] + float(q[3]);
                }
            }
            received += s.numFrames;
        }
        volatile float sink = sum;
        (void)sink;
    });
    return 0;
}
