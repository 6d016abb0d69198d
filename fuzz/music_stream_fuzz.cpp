// The music driver over an arbitrary stream file: the first two bytes give a
// cut-scene's sub-packet size (0: the file plays as music), the rest is the
// file. The stream is read block by block into the ring, every sub-packet is
// read to its end by a consumer, and the audio frames take the blocks out,
// so a short, odd-sized or oversized input shows any read past a slot.
#include "FuzzSupport.h"

#include "game/sound/SoundDeviceWii.h"
#include "game/sound/musicDriverWii.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
struct Consumer : eIAnimSubpacketConsumer
{
    unsigned int size = 0;
    unsigned int sum = 0;
    unsigned int getConstantAnimSubpacketSize() override { return size; }
    void consumeAnimSubpacket(void* p) override
    {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (unsigned int i = 0; i < size; ++i)
            sum += b[i];
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    fuzzRun([&] {
        const std::string& media = fuzzDiscMedia();
        fuzzWriteFile(media + "/fuzz.raw", data + 2, size - 2);
        Consumer consumer;
        consumer.size = unsigned(data[0]) | unsigned(data[1]) << 8;
        if (consumer.size == 0)
        {
            theMusicDriver.addUniqueSong("fuzz.raw");
            theMusicDriver.play(0);
        }
        else
            theMusicDriver.playRtc("fuzz.raw", &consumer);
        std::vector<unsigned char> first(8192), second(8192);
        for (int i = 0; i < 24; ++i)
        {
            theMusicDriver.update();
            theMusicDriver.update();
            theMusicDriver.streamCallback2(second.data(), first.data(), 8192);
        }
        theMusicDriver.release();
    });
    theMusicDriver.release();
    return 0;
}
