// eMusicDriver: music and cut-scene audio streamed from the disc into the
// two music voices. A stream file is headerless: blocks of two channels of
// 8,192 bytes of big-endian 16-bit PCM at 32 kHz (4,096 samples, 0.128 s),
// each followed in cut-scene audio by an animation sub-packet of a size the
// consumer fixes. The driver keeps the song list with each song's resume
// position, reads one block at a time asynchronously into a ring of two
// slots on the main thread (update), and the audio frame callback copies the
// front slot into the halves of the voice buffers that are not playing
// (streamCallback2). A cut-scene's sub-packet is handed to its consumer as
// soon as its block has been read, ahead of the block's audio.
//
// The bytes of a slot are never changed after the read: the voices play
// big-endian PCM, and the sub-packet beside the audio stays as the file has
// it. The slots' counts and the front index are shared with the audio frame
// callback under the audio lock. While the mixer runs in step with the video
// frames (the default) an update waits for the read the previous one asked
// for, so that every run hands each block over at the same step. Stream files are outside data: a short last
// block plays with silence after it, and a sub-packet larger than a slot can
// hold is refused before anything is read.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "game/sound/SoundDeviceWii.h"

#include <cstdint>
#include <utility>

// What a streamed cut-scene hands its animation data to: the sub-packet
// size is asked once, when the stream starts; each sub-packet is passed as a
// pointer into the ring slot, valid until that slot is read again.
class eIAnimSubpacketConsumer
{
public:
    virtual unsigned int getConstantAnimSubpacketSize() = 0;
    virtual void consumeAnimSubpacket(void* subpacket) = 0;

protected:
    ~eIAnimSubpacketConsumer() = default;
};

struct eSong
{
    eString name;          // the stream's path
    uint32_t resumeOffset; // the byte at which play resumes
    const eString& getName() const { return name; }
};
template <>
struct eIsRelocatable<eSong> : std::true_type
{
};

class eMusicDriver : public eStreamSource
{
public:
    enum : unsigned int
    {
        CHANNEL_BYTES = 8192,
        BLOCK_BYTES = 2 * CHANNEL_BYTES,
        MAX_SUBPACKET_BYTES = 32768,
        SLOT_BYTES = BLOCK_BYTES + MAX_SUBPACKET_BYTES
    };

    // Allocates and clears the two ring slots; no song, volume 1, master 0.
    eMusicDriver();
    ~eMusicDriver();
    eMusicDriver(const eMusicDriver&) = delete;
    eMusicDriver& operator=(const eMusicDriver&) = delete;

    // Appends "music/wii/" + name + ".raw" (duplicates allowed).
    void load(const char* name);
    // The index of the song with exactly this path, appended when missing.
    int addUniqueSong(const eString& path);
    // Opens the song and streams it from its resume position; a negative
    // index does nothing.
    void play(int index);
    // Waits for a pending read, keeps a song's position, closes the stream.
    void stop();
    void pause();
    void resume();
    // Runs on the main thread after every simulation step: takes a finished
    // read into the ring and starts the next one.
    void update();
    // Streams a cut-scene's audio once, with its sub-packets to consumer.
    void playRtc(const eString& path, eIAnimSubpacketConsumer* consumer);
    bool isPlaying() const { return file >= 0; }
    // Forgets every song's position; the open song restarts at its next read.
    void restartSong();
    // Stops and empties the song list.
    void release();
    void setVolume(float v);
    void setMasterVolume(float m);
    void postLoadLevel() {}
    // Seconds of audio handed to the voices and read from the disc since
    // play started.
    std::pair<float, float> getOutputBackAndFront() const;

    // The audio frame callback's side: fills the halves with the front
    // slot's next bytes; false on an underrun (the halves are silent).
    bool streamCallback2(void* second, void* first, unsigned int bytes) override;

    int file;             // stream handle of the disc layer, -1 = none
    int current;          // playing song, -1 = none
    uint32_t size;        // bytes in the open file
    uint32_t remaining;   // bytes not yet requested
    unsigned char paused;
    unsigned char readPending;
    eArray<eSong> songs;
    float masterVolume;
    float volume;
    eIAnimSubpacketConsumer* consumer; // while a cut-scene streams
    uint32_t subpacketSize;
    uint32_t blocksRead; // since play started

    // One ring slot: a block and room for a sub-packet; remaining counts
    // the bytes per channel not yet handed to the voices.
    struct Slot
    {
        unsigned char* data;
        uint32_t remaining;
    };
    Slot streamBuffers[2];
    int fronBufIdx; // the slot being played; the other is filled

private:
    bool readFinished();
    void switchFrontIfDry();
    void emptyRing();
    void muteVoices(bool mute);
};

// The one driver; the music voices' stream source.
extern eMusicDriver theMusicDriver;
