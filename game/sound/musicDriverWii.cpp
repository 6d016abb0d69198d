#include "game/sound/musicDriverWii.h"

#include "engine/core/FS.h"
#include "engine/core/FSRaw.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/System.h"
#include "platform/audio/audio.h"

#include <cstring>
#include <new>

eMusicDriver theMusicDriver;

namespace
{
// Holds the audio lock (the console's disabled interrupts) for a scope.
struct AudioLocked
{
    AudioLocked() { audioLock(); }
    ~AudioLocked() { audioUnlock(); }
    AudioLocked(const AudioLocked&) = delete;
    AudioLocked& operator=(const AudioLocked&) = delete;
};

constexpr float kSecondsPerBlock = 4096.0f / 32000.0f;
} // namespace

eMusicDriver::eMusicDriver()
    : file(-1), current(-1), size(0), remaining(0), paused(0), readPending(0), masterVolume(0.0f), volume(1.0f),
      consumer(nullptr), subpacketSize(0), blocksRead(0), streamBuffers{}, fronBufIdx(0)
{
    for (int i = 0; i < 2; ++i)
    {
        streamBuffers[i].data = new (std::nothrow) unsigned char[SLOT_BYTES]();
        if (!streamBuffers[i].data)
            errorfAt("musicDriverWii", 76, "streamBufInit: Out of memory while creating %d buffer. Size: %d\n", i,
                     int(SLOT_BYTES));
        streamBuffers[i].remaining = 0;
    }
}

eMusicDriver::~eMusicDriver()
{
    // An audio frame after this finds no stream and touches no slot.
    file = -1;
    for (Slot& s : streamBuffers)
    {
        s.remaining = 0;
        delete[] s.data;
        s.data = nullptr;
    }
}

void eMusicDriver::load(const char* name)
{
    eString path = eString("music/wii/") + (name ? name : "") + ".raw";
    eString note = eString("?externalFile: ") + path;
    eFS::notifyFileOpen(note.c_str(), false);
    songs.add(eSong{path, 0});
}

int eMusicDriver::addUniqueSong(const eString& path)
{
    for (int i = 0; i < songs.count; ++i)
        if (songs[i].name.length() == path.length() &&
            std::memcmp(songs[i].name.c_str(), path.c_str(), size_t(path.length())) == 0)
            return i;
    songs.add(eSong{path, 0});
    return songs.count - 1;
}

void eMusicDriver::muteVoices(bool mute)
{
    AudioLocked lock;
    eStreamOutput& out = theStreamOutput;
    for (audioVoice* v : {out.voice1, out.voice2})
        if (v)
        {
            if (mute)
                audioMixMute(v);
            else
                audioMixUnMute(v);
        }
    out.silence = mute ? 1 : 0;
}

void eMusicDriver::emptyRing()
{
    AudioLocked lock;
    streamBuffers[0].remaining = streamBuffers[1].remaining = 0;
}

void eMusicDriver::play(int index)
{
    if (index < 0)
        return;
    if (index >= songs.count)
    {
        cerrorf("eMusicDriver::play(): no song %i (%i loaded).\n", index, songs.count);
        return;
    }
    stop();
    current = index;
    const eSong& song = songs[index];
    const bool wasLoading = eFS::startLoad();
    dprintf("INFO: eMusicDriver::play(): %s\n", song.name.c_str());
    // Streams are read by the disc layer itself: they lie outside the
    // level's package, and only it reads asynchronously.
    const int handle = eFSRaw::openFile(song.name.c_str());
    const int length = eFSRaw::fileSize(handle);
    if (!wasLoading)
        eFS::endLoad();
    {
        AudioLocked lock;
        file = handle;
        size = length > 0 ? uint32_t(length) : 0u;
        // A position past the end (the file changed) starts the song over.
        remaining = song.resumeOffset <= size ? size - song.resumeOffset : size;
        paused = 0;
        std::memset(theStreamOutput.buffer1, 0, eStreamOutput::BUFFER_BYTES);
        std::memset(theStreamOutput.buffer2, 0, eStreamOutput::BUFFER_BYTES);
    }
    muteVoices(false);
}

void eMusicDriver::stop()
{
    if (file < 0)
        return;
    muteVoices(true);
    while (readPending && eFSRaw::ipollFile(file) != 0)
        eSystem::microSleep(100);
    if (!consumer && current >= 0 && current < songs.count)
        songs[current].resumeOffset = size - remaining;
    const int handle = file;
    {
        AudioLocked lock;
        file = -1;
        streamBuffers[0].remaining = streamBuffers[1].remaining = 0;
    }
    eFSRaw::closeFile(handle);
    consumer = nullptr;
    subpacketSize = 0;
    size = remaining = 0;
    paused = readPending = 0;
    blocksRead = 0;
    current = -1;
}

void eMusicDriver::pause()
{
    if (paused)
        return;
    paused = 1;
    muteVoices(true);
}

void eMusicDriver::resume()
{
    if (!paused)
        return;
    paused = 0;
    muteVoices(false);
}

void eMusicDriver::playRtc(const eString& path, eIAnimSubpacketConsumer* c)
{
    stop();
    const unsigned int s = c ? c->getConstantAnimSubpacketSize() : 0u;
    // A slot holds a block and at most this much animation data.
    if (s > MAX_SUBPACKET_BYTES)
    {
        cerrorf("eMusicDriver::playRtc(): %s: sub-packet of %u bytes, at most %u fit.\n", path.c_str(), s,
                unsigned(MAX_SUBPACKET_BYTES));
        return;
    }
    // Nothing is open now, so play()'s own stop keeps these.
    consumer = c;
    subpacketSize = s;
    play(addUniqueSong(path));
}

void eMusicDriver::restartSong()
{
    for (eSong& s : songs)
        s.resumeOffset = 0;
    remaining = 0;
}

void eMusicDriver::release()
{
    if (isPlaying())
        stop();
    songs.empty();
}

void eMusicDriver::setVolume(float v)
{
    const float att = linearToLogScale(0.39f * masterVolume * v);
    const int input = eFloatToInt(-960.0f * att);
    eStreamOutput& out = theStreamOutput;
    for (audioVoice* voice : {out.voice1, out.voice2})
        if (voice)
            audioMixSetInput(voice, input);
    volume = v;
}

void eMusicDriver::setMasterVolume(float m)
{
    masterVolume = m;
    setVolume(volume);
}

std::pair<float, float> eMusicDriver::getOutputBackAndFront() const
{
    return {float(theStreamOutput.fillCount) * kSecondsPerBlock, float(blocksRead) * kSecondsPerBlock};
}

void eMusicDriver::switchFrontIfDry()
{
    const int other = 1 - fronBufIdx;
    if (streamBuffers[fronBufIdx].remaining == 0 && streamBuffers[other].remaining != 0)
        fronBufIdx = other;
}

bool eMusicDriver::readFinished()
{
    // Mixed in step with the video frames, a run must write the same samples
    // every time: the read asked for at the last update (a small read of a
    // host file, done long before its block is due) is waited for, so each
    // block is handed over at the same step whatever the disc thread's pace.
    // A mixer running by the host clock only polls.
    if (audioRealtime())
        return eFSRaw::ipollFile(file) == 0;
    eFSRaw::isyncFile(file);
    return true;
}

void eMusicDriver::update()
{
    if (file < 0 || paused)
        return;
    int back;
    {
        AudioLocked lock;
        back = 1 - fronBufIdx;
        if (streamBuffers[back].remaining != 0)
            return;
    }
    // The front can move only onto a slot holding data, so the slot being
    // read stays the back one until its block is handed over here.
    if (readPending && readFinished())
    {
        if (blocksRead == 0)
        {
            AudioLocked lock;
            theStreamOutput.fillCount = 0;
        }
        ++blocksRead;
        readPending = 0;
        if (subpacketSize != 0 && consumer)
            consumer->consumeAnimSubpacket(streamBuffers[back].data + BLOCK_BYTES);
        AudioLocked lock;
        streamBuffers[back].remaining = CHANNEL_BYTES;
        switchFrontIfDry();
        back = 1 - fronBufIdx;
        if (streamBuffers[back].remaining != 0)
            return;
    }
    if (readPending)
        return;
    if (remaining == 0)
    {
        // A cut-scene plays once; music starts over.
        if (consumer)
            return;
        remaining = size;
        if (remaining == 0)
            return;
    }
    const uint32_t blockBytes = BLOCK_BYTES + subpacketSize;
    const uint32_t length = remaining < blockBytes ? remaining : blockBytes;
    unsigned char* slot = streamBuffers[back].data;
    // A short last block plays with silence after it.
    std::memset(slot, 0, blockBytes);
    // The disc layer moves on by whole 32-byte units; a block with its
    // sub-packet need not be one, so every read says where it starts.
    eFSRaw::seekFile(file, size - remaining);
    eFSRaw::ireadFile(file, slot, length);
    readPending = 1;
    remaining -= length;
}

bool eMusicDriver::streamCallback2(void* second, void* first, unsigned int bytes)
{
    switchFrontIfDry();
    Slot& front = streamBuffers[fronBufIdx];
    if (file < 0 || front.remaining == 0)
    {
        std::memset(first, 0, bytes);
        std::memset(second, 0, bytes);
        return file < 0;
    }
    const uint32_t n = bytes < front.remaining ? bytes : front.remaining;
    const uint32_t offset = CHANNEL_BYTES - front.remaining;
    std::memcpy(first, front.data + offset, n);
    std::memcpy(second, front.data + CHANNEL_BYTES + offset, n);
    if (n < bytes)
    {
        std::memset(static_cast<unsigned char*>(first) + n, 0, bytes - n);
        std::memset(static_cast<unsigned char*>(second) + n, 0, bytes - n);
    }
    front.remaining -= n;
    switchFrontIfDry();
    return true;
}
