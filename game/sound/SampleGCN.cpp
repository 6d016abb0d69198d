/*
 * Loads ADPCM samples through eGCAdpcm and keeps them in the sound device's list. createSmpl looks
 * in that list first and reads the file only on a miss; both steps use the same key, a path with
 * backslashes compared without regard to case.
 */
#include "game/sound/SampleGCN.h"

#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "game/sound/SoundDeviceWii.h"
#include "game/sound/gcadpcm.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

eSample::eSample(eGCAdpcm& loader, bool wantSpeech, bool nd)
    : sampleRate(0), data(nullptr), endOffset(0), speechBuffer(nullptr), speechCount(0), noData(nd ? 1 : 0),
      name(loader.getName()), length(0), loopStart(0), loopEnd(0)
{
    copyData(loader, wantSpeech);
}

eSample::~eSample()
{
    delete[] speechBuffer;
    std::free(data);
}

void eSample::copyData(eGCAdpcm& loader, bool wantSpeech)
{
    length = loader.getLength();
    speechBuffer = nullptr;
    if (!noData)
    {
        adpcm = loader.getAdpcmDescriptor();
        sampleRate = loader.getFreq();
        // At least one byte is requested, so that an empty sample does not get a null pointer that
        // looks like a failed allocation.
        data = static_cast<unsigned char*>(std::malloc(size_t(length > 0 ? length : 1)));
        if (!data)
            errorfAt("SampleGCN", 79, "Cannot allocate aram for sample %s ", name.c_str());
        std::memcpy(data, loader.getAdpcmData(), size_t(length));
        loopStart = loader.getLoopStart();
        loopEnd = loader.getLoopEnd();
        endOffset = loopEnd;
        if (wantSpeech)
            loader.createSpeechBuffer(&speechBuffer, &speechCount);
    }
    loader.freeData();
}

namespace
{
eString sampleKey(const eString& name)
{
    eString key = name;
    key.replace('/', '\\');
    return key;
}
} // namespace

eSample* findSmpl(const eString& name)
{
    if (eSoundDevice::isNoSound)
        return nullptr;
    const eString key = sampleKey(name);
    for (eSample* s : eSoundDevice::samples)
        if (strcasecmp(s->getName().c_str(), key.c_str()) == 0)
            return s;
    return nullptr;
}

bool smplFileExists(const eString& name)
{
    return eFS::fileExists(addExt(sampleKey(name), "dsp").c_str()) != 0;
}

eSample* createSmpl(const eString& name, bool wantSpeech, bool noData)
{
    if (eSoundDevice::isNoSound)
        return nullptr;
    // The flags count only on the first load: a cached sample is returned as it is, even if speech
    // data is now wanted and it has none.
    if (eSample* cached = findSmpl(name))
        return cached;
    const eString key = sampleKey(name);
    eGCAdpcm loader;
    loader.load(addExt(key, "dsp"));
    eSample* sample = new eSample(loader, wantSpeech, noData);
    // Replaces the name taken from the loader with the key, because findSmpl compares against it.
    sample->setName(key);
    sample->addRef();
    eSoundDevice::samples.add(sample);
    static const int codes[5] = {0x1000, 0x2000, 0x4000, 0x8000, 0x0001};
    for (int code : codes)
        eSoundDevice::transTbl.convertSample(sample, code);
    return sample;
}
