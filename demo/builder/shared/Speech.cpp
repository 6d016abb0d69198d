/*
 * Gets samples for a line of text by running espeak-ng as a child process and parsing the WAV file
 * it leaves. speakLine makes a temporary folder, waits for the child, passes the file to
 * readSpokenWav and then removes file and folder. Failures go to errorf, which is relied on not to
 * return.
 */
#include "shared/Speech.h"

#include "engine/core/Log.h"
#include "platform/os/ByteOrder.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

std::vector<short> readSpokenWav(const std::string& path, int& rate)
{
    // A file that cannot be opened reads as empty and is refused by the size test below.
    std::ifstream in(path, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const unsigned char* p = reinterpret_cast<const unsigned char*>(b.data());
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
        errorf("demo_builder: '%s' is not a WAV file.", path.c_str());
    size_t at = 12;
    int channels = 0, bits = 0;
    rate = 0;
    // A chunk begins with a four-byte name and a four-byte size, so fewer than eight bytes left
    // ends the walk.
    while (at + 8 <= b.size())
    {
        const uint32_t size = getLE32(p + at + 4);
        // The loop's condition keeps body within the file, so the subtraction below cannot wrap,
        // while body + size might. With 1044 bytes, body 44 and size 0xFFFFFFFF, end is 1044,
        // giving 500 samples.
        const size_t body = at + 8;
        // espeak-ng writes a streaming size into the data chunk: the rest of
        // the file is the data.
        const size_t end = size > b.size() - body ? b.size() : body + size;
        if (b.compare(at, 4, "fmt ") == 0 && end - body >= 16)
        {
            channels = getLE16(p + body + 2);
            rate = int(getLE32(p + body + 4));
            bits = getLE16(p + body + 14);
        }
        else if (b.compare(at, 4, "data") == 0)
        {
            // Also refuses a data chunk that comes before any fmt chunk, since channels is then
            // still 0.
            if (channels != 1 || bits != 16 || rate <= 0)
                errorf("demo_builder: '%s': not 16-bit mono.", path.c_str());
            std::vector<short> pcm((end - body) / 2);
            for (size_t i = 0; i < pcm.size(); ++i)
                pcm[i] = short(getLE16(p + body + 2 * i));
            return pcm;
        }
        // Chunks are padded to an even length: a size of 5 moves on by 6.
        at = end + (size & 1);
    }
    errorf("demo_builder: '%s' has no samples.", path.c_str());
}

std::vector<short> speakLine(const char* voice, const char* text, int& rate)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/demo-voice-XXXXXX";
    std::vector<char> dir(pattern.begin(), pattern.end());
    // mkdtemp replaces the X's in place, so it needs a writable, zero-terminated copy.
    dir.push_back(0);
    if (!mkdtemp(dir.data()))
        errorf("demo_builder: cannot make a folder for the voices under '%s': %s.", pattern.c_str(),
               std::strerror(errno));
    const std::string wav = std::string(dir.data()) + "/line.wav";
    // The text is one argument of its own: nothing in it is read as a
    // command, an option or a file name.
    const char* argv[] = {"espeak-ng", "-v", voice, "-s", "175", "-w", wav.c_str(), "--", text, nullptr};
    pid_t child = 0;
    // posix_spawnp returns the error number itself, hence strerror(spawned) below and not errno.
    const int spawned = posix_spawnp(&child, "espeak-ng", nullptr, nullptr, const_cast<char* const*>(argv), environ);
    int status = 0;
    if (spawned == 0)
        while (waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
    const bool spoken = spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::vector<short> pcm;
    if (spoken)
        pcm = readSpokenWav(wav, rate);
    // The file goes first, as rmdir removes only an empty folder.
    std::remove(wav.c_str());
    ::rmdir(dir.data());
    // Reported only after the clean-up, which errorf would otherwise cut off.
    if (!spoken)
        errorf("demo_builder: espeak-ng could not speak \"%s\" (%s).", text,
               spawned != 0 ? (std::string("it cannot be started: ") + std::strerror(spawned) +
                               "; is espeak-ng installed?").c_str()
                            : "it failed");
    return pcm;
}
