// The two files of a real-time cut-scene, all little-endian:
//  - the header file (".esrtch"), loaded whole: a 48-byte header, a table of
//    8-byte actor entries, a table of 40-byte element entries and a table of
//    zero-terminated names;
//  - the data file (".esrtcd"), streamed by the music driver: audio blocks,
//    each followed by a fixed-size animation sub-packet (a 16-byte header
//    "animFrms", sequence, frame count, then the frames).
// Both come from the disc and are read as untrusted: every table, name and
// channel must lie inside the file or the frame, and every violation is a
// fatal error that names the file. Fields are read one by one from the bytes,
// never by laying a structure over them. The writers make the same format
// for the demo disc and the tests.
#pragma once

#include "engine/core/String.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum : unsigned int
{
    RTC_VERSION = 3,
    RTC_MAX_ACTORS = 16,
    RTC_HEADER_BYTES = 48,
    RTC_ACTOR_BYTES = 8,
    RTC_ELEMENT_BYTES = 40,
    RTC_SUBPACKET_HEADER_BYTES = 16,
    // The music driver's ring slots hold a block and at most this much.
    RTC_MAX_SUBPACKET_BYTES = 32768,
    RTC_MAX_SUBPACKET_FRAMES = 128,
    RTC_CONSTANT_CHANNEL = 0xFFFF,
    RTC_AUDIO_BLOCK_BYTES = 16384
};

// One animated or placed node. A channel offset is the byte offset of the
// channel within a frame, RTC_CONSTANT_CHANNEL when the constant is used.
struct eRtchElementDesc
{
    uint16_t posOffset;   // three floats
    uint16_t rotOffset;   // four s16 in units of 1/32768
    uint16_t scaleOffset; // one float
    uint16_t valueOffset; // one float
    uint16_t name;        // offset in the string table
    int16_t constRot[4];  // x, y, z, w
    float constPos[3];
    float constScale;
    float constValue;
};

struct eRtchActorDesc
{
    uint16_t name;
    uint16_t firstElement;
    uint16_t numElements;
};

struct eRtchHeader
{
    uint16_t version;
    uint16_t subpacketSize; // its 16-byte header included
    uint16_t stringTableOffset;
    uint16_t numActors;
    uint32_t numFrames;
    uint16_t numPositions;
    uint16_t numRotations;
    uint16_t numScales;
    uint16_t numValues;

    uint32_t frameSize() const
    {
        return 12u * numPositions + 8u * numRotations + 4u * numScales + 4u * numValues;
    }
};

// A loaded and checked header file.
class eRtcHeaderFile
{
public:
    // Reads and checks the file's bytes; name is the file's name in every
    // report. Versions 1 and 2 are used with a warning; any fault is fatal.
    void read(const char* name, const unsigned char* data, size_t size);
    // Loads the header file of cut-scene rtcName from the voice language's
    // folder whole and reads it; a missing file is fatal.
    void load(const eString& rtcName);

    // A name of the string table; every offset an actor or element holds was
    // checked to start a terminated string inside the file.
    const char* getString(uint16_t offset) const { return strings.data() + offset; }
    // How many frames one sub-packet can carry (at most 128).
    uint32_t framesPerSubpacket() const;

    eRtchHeader header{};
    std::vector<eRtchActorDesc> actors;
    std::vector<eRtchElementDesc> elements;

private:
    // The file from the string table's offset to its end, a zero after it.
    std::string strings;
};

// "voices\<voice language>\<rtcName>.esrtch" and ".esrtcd".
eString getRtcHeaderPath(const eString& rtcName);
eString getRtcDataPath(const eString& rtcName);

struct eRtcdAnimSubpacketHeader
{
    uint32_t seq;       // index of the sub-packet's first frame
    uint32_t numFrames; // frames that follow the 16-byte header
};

enum class eRtcSubpacketState
{
    FRAMES, // carries the next frames
    LOOPED  // the stream started over after the last frame: ignore it
};

// Checks one sub-packet of hdr.subpacketSize bytes against the header, with
// framesReceived frames taken from earlier sub-packets: the magic, the
// sequence (no gap), at most 128 frames, the frames inside the sub-packet.
// A sub-packet of sequence 0 after every frame arrived reports that looping
// is not supported and returns LOOPED. Faults are fatal, naming the file.
eRtcSubpacketState readRtcSubpacket(const char* name, const eRtchHeader& hdr, const unsigned char* subpacket,
                                    uint32_t framesReceived, eRtcdAnimSubpacketHeader& out);

// Channels of one frame, read from its little-endian bytes; the offsets were
// checked against the frame size when the header was read.
void rtcReadPosition(const unsigned char* frame, uint16_t offset, float out[3]);
void rtcReadRotation(const unsigned char* frame, uint16_t offset, int16_t out[4]);
float rtcReadFloat(const unsigned char* frame, uint16_t offset);

// Writing, for the demo builder and the tests.
void rtcPutPosition(unsigned char* frame, uint16_t offset, const float p[3]);
void rtcPutRotation(unsigned char* frame, uint16_t offset, const int16_t q[4]);
void rtcPutFloat(unsigned char* frame, uint16_t offset, float v);

struct eRtcWriterElement
{
    std::string name;
    uint16_t posOffset = RTC_CONSTANT_CHANNEL;
    uint16_t rotOffset = RTC_CONSTANT_CHANNEL;
    uint16_t scaleOffset = RTC_CONSTANT_CHANNEL;
    uint16_t valueOffset = RTC_CONSTANT_CHANNEL;
    int16_t constRot[4] = {0, 0, 0, 32767};
    float constPos[3] = {0, 0, 0};
    float constScale = 1.0f;
    float constValue = 1.0f;
};

struct eRtcWriterActor
{
    std::string name;
    std::vector<eRtcWriterElement> elements;
};

struct eRtcWriterHeader
{
    uint16_t version = RTC_VERSION;
    uint16_t subpacketSize = 0;
    uint32_t numFrames = 0;
    uint16_t numPositions = 0;
    uint16_t numRotations = 0;
    uint16_t numScales = 0;
    uint16_t numValues = 0;
    std::vector<eRtcWriterActor> actors;
};

// The header file: the elements in actor order, the names after them.
std::vector<unsigned char> writeRtcHeaderFile(const eRtcWriterHeader& h);

// One sub-packet of `size` bytes carrying numFrames frames of frameSize
// bytes starting at sequence seq; the rest is zero.
std::vector<unsigned char> writeRtcSubpacket(uint16_t size, uint32_t seq, uint32_t numFrames,
                                             const unsigned char* frames, uint32_t frameSize);

// The data file: the audio (zero-padded to whole 16,384-byte blocks, more
// silent blocks added until every frame is sent), each block followed by a
// sub-packet. Frames are sent one block ahead of their sound: after block k
// the frames up to the end of block k + 1's time (3.84 frames a block) have
// arrived, as many as a sub-packet holds.
std::vector<unsigned char> writeRtcDataFile(const eRtcWriterHeader& h, const std::vector<unsigned char>& audio,
                                            const std::vector<unsigned char>& frames);
