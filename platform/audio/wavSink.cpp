/*
 * Writes a 44-byte header with empty sizes, then appends samples and rewrites the two size fields
 * after each block. An open file is marked by a non-null handle, which push and close test first;
 * a failed write closes the file and clears the handle, so later pushes do nothing until the next
 * open.
 */
#include "platform/audio/wavSink.h"
#include "platform/os/ByteOrder.h"
#include "platform/os/osFile.h"

#include <cerrno>
#include <cstring>

namespace
{
// The data chunk may not pass what the 32-bit sizes can say.
const uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;
} // namespace

eWavSink::~eWavSink() { close(); }

bool eWavSink::open(const char* path)
{
    close();
    frames = 0;
    error.clear();
    file = osOpenPlainStream(path, "wb");
    if (!file)
    {
        error = osPlainFileError(errno);
        return false;
    }
    unsigned char h[44] = {};
    std::memcpy(h, "RIFF", 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    putLE32(h + 16, 16);
    putLE16(h + 20, 1); // PCM
    putLE16(h + 22, AUDIO_CHANNELS);
    putLE32(h + 24, AUDIO_RATE);
    putLE32(h + 28, AUDIO_RATE * AUDIO_CHANNELS * 2);
    putLE16(h + 32, AUDIO_CHANNELS * 2);
    putLE16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    // The RIFF size leaves out the first 8 bytes, hence 44 - 8 = 36 while there are no samples.
    // The data size at offset 40 stays zero.
    putLE32(h + 4, 36);
    if (std::fwrite(h, 1, sizeof h, file) != sizeof h)
    {
        error = std::strerror(errno);
        std::fclose(file);
        file = nullptr;
        return false;
    }
    std::fflush(file);
    return true;
}

void eWavSink::push(const int16_t* data, int frameCount)
{
    if (!file || frameCount <= 0)
        return;
    const uint64_t bytes = uint64_t(frameCount) * AUDIO_CHANNELS * 2;
    // A block that would pass the limit is left out whole and sets no error; framesWritten just
    // stops growing.
    if ((frames * AUDIO_CHANNELS * 2) + bytes > kMaxDataBytes)
        return;
    // Little-endian samples, whatever the host.
    unsigned char buf[4096];
    size_t used = 0;
    bool written = true;
    for (int i = 0; i < frameCount * AUDIO_CHANNELS; ++i)
    {
        putLE16(buf + used, uint16_t(data[i]));
        used += 2;
        if (used == sizeof buf)
        {
            written = written && std::fwrite(buf, 1, used, file) == used;
            used = 0;
        }
    }
    if (used)
        written = written && std::fwrite(buf, 1, used, file) == used;
    if (!written)
    {
        fail();
        return;
    }
    // Counted after the whole block is written, so the sizes never cover a torn one.
    frames += uint64_t(frameCount);
    writeSizes();
}

void eWavSink::fail()
{
    // The first failure is the one to tell; the file is left as its last
    // whole block made it (its sizes say so).
    if (error.empty())
        error = std::strerror(errno ? errno : EIO);
    std::fclose(file);
    file = nullptr;
}

void eWavSink::writeSizes()
{
    // 1000 frames give 4000 data bytes, stored as 4036 at offset 4 and 4000 at offset 40. The
    // limit in push keeps both within 32 bits.
    const uint32_t dataBytes = uint32_t(frames * AUDIO_CHANNELS * 2);
    unsigned char b[4];
    const long end = std::ftell(file);
    bool written = end >= 0;
    putLE32(b, 36 + dataBytes);
    written = written && std::fseek(file, 4, SEEK_SET) == 0 && std::fwrite(b, 1, 4, file) == 4;
    putLE32(b, dataBytes);
    written = written && std::fseek(file, 40, SEEK_SET) == 0 && std::fwrite(b, 1, 4, file) == 4;
    // Back to the end, or the next block would overwrite samples from offset 44 on.
    written = written && std::fseek(file, end, SEEK_SET) == 0 && std::fflush(file) == 0;
    if (!written)
        fail();
}

void eWavSink::close()
{
    if (!file)
        return;
    writeSizes();
    // writeSizes may have failed and already closed the file, so the handle is tested again.
    if (file && std::fclose(file) != 0 && error.empty())
        error = std::strerror(errno);
    file = nullptr;
}
