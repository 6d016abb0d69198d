/*
 * Turns the bytes of a cut-scene's header file into checked tables, checks the animation
 * sub-packets that arrive between the audio blocks, and builds both files from writer structures.
 * Reading starts with load, which fetches the bytes and hands them to read. The header filled in
 * there supplies the frame and sub-packet sizes that framesPerSubpacket and readRtcSubpacket work
 * with, so it has to be read before a sub-packet is looked at. The writers place their fields at
 * the same byte offsets as the readers, so a change of layout must be made on both sides.
 */
#include "game/sound/RtcFormat.h"

#include "platform/os/ByteOrder.h"
#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/core/lang.h"

#include <algorithm>
#include <cstring>

namespace
{
// A channel at offset with width bytes lies inside the frame, or is constant.
bool channelFits(uint16_t offset, uint32_t width, uint32_t frameSize)
{
    // The sum is formed in 32 bits, so a large offset cannot wrap to a small one: 65,530 + 12
    // gives 65,542 and fails against a 100-byte frame. A channel may end exactly at the frame's
    // end, so offset 88 with width 12 passes there.
    return offset == RTC_CONSTANT_CHANNEL || uint32_t(offset) + width <= frameSize;
}
} // namespace

void eRtcHeaderFile::read(const char* name, const unsigned char* data, size_t size)
{
    actors.clear();
    elements.clear();
    strings.clear();
    // The fields below are read at fixed offsets up to byte 35 without further tests, so this one
    // has to come first.
    if (size < RTC_HEADER_BYTES)
        errorfAt(name, __LINE__, "%s: Header file too short (%u bytes).", name, unsigned(size));
    eRtchHeader& h = header;
    h.version = getLE16(data + 8);
    h.subpacketSize = getLE16(data + 10);
    h.stringTableOffset = getLE16(data + 12);
    h.numActors = getLE16(data + 16);
    h.numFrames = getLE32(data + 24);
    h.numPositions = getLE16(data + 28);
    h.numRotations = getLE16(data + 30);
    h.numScales = getLE16(data + 32);
    h.numValues = getLE16(data + 34);

    // Versions 1 and 2 are decoded with the same offsets as the current version.
    if (h.version == 1 || h.version == 2)
        warningf("WARNING: %s: Version %i is deprecated. Please rebuild.\n", name, int(h.version));
    else if (h.version != RTC_VERSION)
        errorfAt(name, __LINE__, "%s: Wrong version. (got v%i, required v%i).", name, int(h.version),
                 int(RTC_VERSION));
    if (h.numActors > RTC_MAX_ACTORS)
        errorfAt(name, __LINE__, "%s: Too many actors %i. Max %i.", name, int(h.numActors), int(RTC_MAX_ACTORS));
    // Below 16 bytes the room for frames would wrap; above 32,768 the
    // sub-packet overruns the music driver's ring slot.
    if (h.subpacketSize < RTC_SUBPACKET_HEADER_BYTES || h.subpacketSize > RTC_MAX_SUBPACKET_BYTES)
        errorfAt(name, __LINE__, "%s: Wrong sub-packet size %i (%i..%i).", name, int(h.subpacketSize),
                 int(RTC_SUBPACKET_HEADER_BYTES), int(RTC_MAX_SUBPACKET_BYTES));

    // The tables follow one another without padding: with 3 actors the elements begin at 48 + 3 *
    // 8 = 72.
    const size_t actorTable = RTC_HEADER_BYTES;
    const size_t elementTable = actorTable + size_t(RTC_ACTOR_BYTES) * h.numActors;
    if (elementTable > size)
        errorfAt(name, __LINE__, "%s: Actor table is outside the file.", name);
    if (h.stringTableOffset >= size)
        errorfAt(name, __LINE__, "%s: String table at %i is outside the file (%u bytes).", name,
                 int(h.stringTableOffset), unsigned(size));
    // The string table has no stored length, so it runs to the end of the file. The test above
    // leaves at least one byte in it.
    strings.assign(reinterpret_cast<const char*>(data) + h.stringTableOffset, size - h.stringTableOffset);

    // Names are offsets from the start of the string table, not of the file. The offset is
    // compared first, because the length given to memchr would wrap for an offset past the end.
    auto checkName = [&](uint16_t offset, const char* what, int index) {
        if (offset >= strings.size() || std::memchr(strings.data() + offset, 0, strings.size() - offset) == nullptr)
            errorfAt(name, __LINE__, "%s: Name of %s %i is not a terminated string in the file.", name, what, index);
    };
    // The element count is not a header field; it is the highest end of an actor's range. Ranges
    // of 3 elements from 0 and 2 elements from 3 give max(3, 5) = 5. Ranges may overlap or leave
    // gaps.
    size_t numElements = 0;
    actors.resize(h.numActors);
    for (unsigned i = 0; i < h.numActors; ++i)
    {
        const unsigned char* p = data + actorTable + size_t(RTC_ACTOR_BYTES) * i;
        eRtchActorDesc& a = actors[i];
        a.name = getLE16(p + 0);
        a.firstElement = getLE16(p + 2);
        a.numElements = getLE16(p + 4);
        checkName(a.name, "actor", int(i));
        numElements = std::max(numElements, size_t(a.firstElement) + a.numElements);
    }
    // Tested before the resize and the loop below, so a wild range in an actor entry neither
    // allocates a table nor reads past the data.
    if (elementTable + size_t(RTC_ELEMENT_BYTES) * numElements > size)
        errorfAt(name, __LINE__, "%s: Element table (%u elements) is outside the file.", name,
                 unsigned(numElements));

    // The size follows from the channel counts: 2 positions, 3 rotations, 1 scale and no values
    // make 24 + 24 + 4 = 52 bytes.
    const uint32_t frameSize = h.frameSize();
    elements.resize(numElements);
    for (size_t i = 0; i < numElements; ++i)
    {
        const unsigned char* p = data + elementTable + size_t(RTC_ELEMENT_BYTES) * i;
        eRtchElementDesc& e = elements[i];
        e.posOffset = getLE16(p + 0);
        e.rotOffset = getLE16(p + 2);
        e.scaleOffset = getLE16(p + 4);
        e.valueOffset = getLE16(p + 6);
        e.name = getLE16(p + 8);
        // The constants start at byte 12; bytes 10 and 11 are passed over. The cast restores the
        // sign, so 0x8000 becomes -32768.
        for (int k = 0; k < 4; ++k)
            e.constRot[k] = int16_t(getLE16(p + 12 + 2 * k));
        for (int k = 0; k < 3; ++k)
            e.constPos[k] = getLEFloat(p + 20 + 4 * k);
        e.constScale = getLEFloat(p + 32);
        e.constValue = getLEFloat(p + 36);
        // The name is checked before the channels because the channel error prints it through
        // getString.
        checkName(e.name, "element", int(i));
        if (!channelFits(e.posOffset, 12, frameSize) || !channelFits(e.rotOffset, 8, frameSize) ||
            !channelFits(e.scaleOffset, 4, frameSize) || !channelFits(e.valueOffset, 4, frameSize))
            errorfAt(name, __LINE__, "%s: A channel of element '%s' is outside the %u-byte frame.", name,
                     getString(e.name), unsigned(frameSize));
    }
}

void eRtcHeaderFile::load(const eString& rtcName)
{
    const eString path = getRtcHeaderPath(rtcName);
    unsigned int size = 0;
    void* bytes = eFS::loadFile(path.c_str(), size, 0);
    // The buffer goes back to the file system however the check ends.
    struct Release
    {
        void* p;
        ~Release() { eFS::freeBuffer(p); }
    } release{bytes};
    // What read keeps, names included, is copied, so the object holds no pointer into the buffer
    // once it is freed.
    read(path.c_str(), static_cast<const unsigned char*>(bytes), size);
}

// The folder is that of the voice language at the time of the call, so a path kept across a
// language change still names the old folder.
eString getRtcHeaderPath(const eString& rtcName)
{
    return eString("voices\\") + theLang.getVoiceLangID() + "\\" + rtcName + ".esrtch";
}

eString getRtcDataPath(const eString& rtcName)
{
    return eString("voices\\") + theLang.getVoiceLangID() + "\\" + rtcName + ".esrtcd";
}

// Valid only after read has accepted the header, since a sub-packet size below 16 would wrap the
// subtraction. A 2,048-byte sub-packet with 100-byte frames carries 2,032 / 100 = 20 frames.
// Frames of no size would divide by zero and get the upper limit instead; a frame larger than the
// room gives 0.
uint32_t eRtcHeaderFile::framesPerSubpacket() const
{
    const uint32_t frameSize = header.frameSize();
    const uint32_t room = header.subpacketSize - RTC_SUBPACKET_HEADER_BYTES;
    if (frameSize == 0)
        return RTC_MAX_SUBPACKET_FRAMES;
    return std::min<uint32_t>(RTC_MAX_SUBPACKET_FRAMES, room / frameSize);
}

eRtcSubpacketState readRtcSubpacket(const char* name, const eRtchHeader& hdr, const unsigned char* subpacket,
                                    uint32_t framesReceived, eRtcdAnimSubpacketHeader& out)
{
    if (std::memcmp(subpacket, "animFrms", 8) != 0)
        errorfAt(name, __LINE__, "%s: Wrong eRtcdAnimSubpacketHeader.magic. seq=%i", name, int(framesReceived));
    out.seq = getLE32(subpacket + 8);
    out.numFrames = getLE32(subpacket + 12);
    // This must precede the sequence test, which would treat the restart as a fatal gap. A scene
    // of no frames is left out: its sub-packets all have sequence 0 and pass as ordinary empty
    // ones.
    if (out.seq == 0 && hdr.numFrames != 0 && framesReceived >= hdr.numFrames)
    {
        warningf("WARNING: %s: Looping of rtc not supported.\n", name);
        return eRtcSubpacketState::LOOPED;
    }
    if (out.seq != framesReceived)
        errorfAt(name, __LINE__, "%s: Wrong sequence: player.seq=%i, stream.seq=%i", name, int(framesReceived),
                 int(out.seq));
    if (out.numFrames > RTC_MAX_SUBPACKET_FRAMES)
        errorfAt(name, __LINE__, "%s: Wrong numFrames=%i; max=%i", name, int(out.numFrames), int(RTC_MAX_SUBPACKET_FRAMES));
    // A size below 16 is refused with the header, so the room cannot wrap.
    const uint64_t room = hdr.subpacketSize >= RTC_SUBPACKET_HEADER_BYTES
                              ? uint64_t(hdr.subpacketSize - RTC_SUBPACKET_HEADER_BYTES)
                              : 0;
    // The product is taken in 64 bits before it is compared. With 2,032 bytes of room and 100-byte
    // frames, 20 frames pass and 21 do not.
    if (uint64_t(out.numFrames) * hdr.frameSize() > room)
        errorfAt(name, __LINE__, "%s: Anim subframes can't fit into constant subpacket. (?)", name);
    return eRtcSubpacketState::FRAMES;
}

// As with the other two readers, the caller must have ruled out RTC_CONSTANT_CHANNEL, which would
// be taken here as a real offset of 65,535.
void rtcReadPosition(const unsigned char* frame, uint16_t offset, float out[3])
{
    for (int k = 0; k < 3; ++k)
        out[k] = getLEFloat(frame + offset + 4 * k);
}

void rtcReadRotation(const unsigned char* frame, uint16_t offset, int16_t out[4])
{
    for (int k = 0; k < 4; ++k)
        out[k] = int16_t(getLE16(frame + offset + 2 * k));
}

float rtcReadFloat(const unsigned char* frame, uint16_t offset)
{
    return getLEFloat(frame + offset);
}

void rtcPutPosition(unsigned char* frame, uint16_t offset, const float p[3])
{
    for (int k = 0; k < 3; ++k)
        putLEFloat(frame + offset + 4 * k, p[k]);
}

void rtcPutRotation(unsigned char* frame, uint16_t offset, const int16_t q[4])
{
    for (int k = 0; k < 4; ++k)
        putLE16(frame + offset + 2 * k, uint16_t(q[k]));
}

void rtcPutFloat(unsigned char* frame, uint16_t offset, float v)
{
    putLEFloat(frame + offset, v);
}

// Elements are counted first, because the string table's offset goes into the header and depends
// on both tables before it: 2 actors with 3 elements in all give 48 + 16 + 120 = 184.
std::vector<unsigned char> writeRtcHeaderFile(const eRtcWriterHeader& h)
{
    size_t numElements = 0;
    for (const eRtcWriterActor& a : h.actors)
        numElements += a.elements.size();
    const size_t elementTable = RTC_HEADER_BYTES + size_t(RTC_ACTOR_BYTES) * h.actors.size();
    const size_t stringTable = elementTable + size_t(RTC_ELEMENT_BYTES) * numElements;
    // The vector starts out zeroed, so bytes that no field below covers are zero in the file.
    std::vector<unsigned char> out(stringTable);
    std::memcpy(out.data(), "esrtch\0\0", 8);
    putLE16(out.data() + 8, h.version);
    putLE16(out.data() + 10, h.subpacketSize);
    putLE16(out.data() + 12, uint16_t(stringTable));
    putLE16(out.data() + 16, uint16_t(h.actors.size()));
    putLE32(out.data() + 24, h.numFrames);
    putLE16(out.data() + 28, h.numPositions);
    putLE16(out.data() + 30, h.numRotations);
    putLE16(out.data() + 32, h.numScales);
    putLE16(out.data() + 34, h.numValues);

    // Returns the offset from the start of the string table, as the reader expects. A name used
    // twice is stored twice.
    auto addString = [&](const std::string& s) {
        const size_t at = out.size() - stringTable;
        out.insert(out.end(), s.begin(), s.end());
        out.push_back(0);
        return uint16_t(at);
    };
    size_t element = 0;
    for (size_t i = 0; i < h.actors.size(); ++i)
    {
        const eRtcWriterActor& a = h.actors[i];
        const uint16_t nameAt = addString(a.name);
        // Taken after addString, which may move the buffer as it grows; an earlier pointer would
        // dangle. The same holds for q below.
        unsigned char* p = out.data() + RTC_HEADER_BYTES + RTC_ACTOR_BYTES * i;
        putLE16(p + 0, nameAt);
        // The counter runs on across actors, so at this point it is the index of this actor's
        // first element.
        putLE16(p + 2, uint16_t(element));
        putLE16(p + 4, uint16_t(a.elements.size()));
        for (const eRtcWriterElement& e : a.elements)
        {
            const uint16_t elementName = addString(e.name);
            unsigned char* q = out.data() + elementTable + RTC_ELEMENT_BYTES * element++;
            putLE16(q + 0, e.posOffset);
            putLE16(q + 2, e.rotOffset);
            putLE16(q + 4, e.scaleOffset);
            putLE16(q + 6, e.valueOffset);
            putLE16(q + 8, elementName);
            rtcPutRotation(q, 12, e.constRot);
            rtcPutPosition(q, 20, e.constPos);
            putLEFloat(q + 32, e.constScale);
            putLEFloat(q + 36, e.constValue);
        }
    }
    return out;
}

std::vector<unsigned char> writeRtcSubpacket(uint16_t size, uint32_t seq, uint32_t numFrames,
                                             const unsigned char* frames, uint32_t frameSize)
{
    std::vector<unsigned char> out(std::max<size_t>(size, RTC_SUBPACKET_HEADER_BYTES));
    std::memcpy(out.data(), "animFrms", 8);
    putLE32(out.data() + 8, seq);
    putLE32(out.data() + 12, numFrames);
    const size_t bytes = size_t(numFrames) * frameSize;
    if (bytes > 0)
    {
        // Frames that do not fit enlarge the result instead of being cut: size 64 with 3 frames of
        // 20 bytes gives 76 bytes. With no frame bytes the pointer is not read.
        out.resize(std::max(out.size(), RTC_SUBPACKET_HEADER_BYTES + bytes));
        std::memcpy(out.data() + RTC_SUBPACKET_HEADER_BYTES, frames, bytes);
    }
    return out;
}

std::vector<unsigned char> writeRtcDataFile(const eRtcWriterHeader& h, const std::vector<unsigned char>& audio,
                                            const std::vector<unsigned char>& frames)
{
    eRtchHeader hdr{};
    hdr.numPositions = h.numPositions;
    hdr.numRotations = h.numRotations;
    hdr.numScales = h.numScales;
    hdr.numValues = h.numValues;
    const uint32_t frameSize = hdr.frameSize();
    const uint32_t room = h.subpacketSize > RTC_SUBPACKET_HEADER_BYTES ? h.subpacketSize - RTC_SUBPACKET_HEADER_BYTES : 0;
    // The same rule as framesPerSubpacket, except that a size of 16 or less leaves no room instead
    // of wrapping.
    const uint32_t capacity =
        frameSize == 0 ? uint32_t(RTC_MAX_SUBPACKET_FRAMES) : std::min<uint32_t>(RTC_MAX_SUBPACKET_FRAMES, room / frameSize);
    // Only frames the caller supplied are sent.
    const uint32_t total = frameSize == 0 ? h.numFrames
                                          : uint32_t(std::min<uint64_t>(h.numFrames, frames.size() / frameSize));
    std::vector<unsigned char> out;
    uint32_t sent = 0;
    for (size_t block = 0;; ++block)
    {
        const size_t at = block * RTC_AUDIO_BLOCK_BYTES;
        // A capacity of 0 ends the loop with the audio; waiting for the frames would never finish.
        if (at >= audio.size() && (sent >= total || capacity == 0))
            break;
        const size_t begin = out.size();
        out.resize(begin + RTC_AUDIO_BLOCK_BYTES);
        if (at < audio.size())
            std::memcpy(out.data() + begin, audio.data() + at, std::min<size_t>(RTC_AUDIO_BLOCK_BYTES, audio.size() - at));
        // Frames due by the end of block + 2: 3.84 frames (4,096 samples at
        // 32 kHz, 30 frames a second) per block, rounded up.
        const uint64_t due = ((block + 2) * uint64_t(4096 * 30) + 31999) / 32000;
        const uint32_t want = uint32_t(std::min<uint64_t>(due, total));
        const uint32_t n = want > sent ? std::min(capacity, want - sent) : 0;
        // A block with nothing due still gets a sub-packet of 0 frames, whose sequence is the
        // number sent so far. That keeps the stride constant and satisfies the reader's sequence
        // test.
        const std::vector<unsigned char> sp =
            writeRtcSubpacket(h.subpacketSize, sent, n, frames.data() + size_t(sent) * frameSize, frameSize);
        out.insert(out.end(), sp.begin(), sp.end());
        sent += n;
    }
    return out;
}
