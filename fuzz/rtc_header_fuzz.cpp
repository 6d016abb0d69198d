// The cut-scene header reader over arbitrary bytes: a header file that loads
// has every actor's and element's name read to its end, every element's
// channels read from a frame of exactly the header's frame size, and the
// sub-packet capacity computed, so a name or channel past its table shows.
#include "FuzzSupport.h"

#include "game/sound/RtcFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzRun([&] {
        // An exact copy, so that a read past the file's end is caught.
        std::vector<unsigned char> bytes(data, data + size);
        eRtcHeaderFile f;
        f.read("fuzz", bytes.data(), bytes.size());
        size_t sum = f.framesPerSubpacket();
        for (const eRtchActorDesc& a : f.actors)
            sum += std::strlen(f.getString(a.name));
        std::vector<unsigned char> frame(f.header.frameSize());
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = (unsigned char)(i * 7);
        for (const eRtchElementDesc& e : f.elements)
        {
            sum += std::strlen(f.getString(e.name));
            float p[3];
            int16_t q[4];
            if (e.posOffset != RTC_CONSTANT_CHANNEL)
                rtcReadPosition(frame.data(), e.posOffset, p);
            if (e.rotOffset != RTC_CONSTANT_CHANNEL)
                rtcReadRotation(frame.data(), e.rotOffset, q);
            if (e.scaleOffset != RTC_CONSTANT_CHANNEL)
                sum += size_t(rtcReadFloat(frame.data(), e.scaleOffset) != 0.0f);
            if (e.valueOffset != RTC_CONSTANT_CHANNEL)
                sum += size_t(rtcReadFloat(frame.data(), e.valueOffset) != 0.0f);
        }
        volatile size_t sink = sum;
        (void)sink;
    });
    return 0;
}
