/*
 * Charges growth in used memory to named tags and reports the totals. A push takes a memory
 * reading and stacks the tag; the matching pop reads again, charges the difference to the closing
 * tag and takes it out of the enclosing tag's own share. Tags sit in a fixed table and their names
 * in a fixed pool, so recording one needs no heap block that would disturb the readings. info()
 * needs every scope closed; it sorts, prints and, for a level path, writes the rows to a file. All
 * state is static and is used without locking.
 */
#include "engine/core/MemoryTracker.h"

#include "engine/core/System.h"
#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/Object.h"
#include "engine/core/String2.h"
#include "engine/core/String.h"
#include "platform/os/osFile.h"
#include "platform/save/save.h"
#include "platform/video/video.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool eMemoryTracker::_isActive = true;
// Filled from the front and never moved, so the pointers that call sites cache in push() keep
// their meaning until resetForTests().
eMemoryTracker::Entry eMemoryTracker::_entries[MAX_ENTRIES];
int eMemoryTracker::_numEntries = 0;
char eMemoryTracker::_stringPool[STRING_POOL_SIZE];
int eMemoryTracker::_stringCursor = 0;
eMemoryTracker::Entry* eMemoryTracker::_stack[STACK_SIZE];
int eMemoryTracker::_stackMarks[STACK_SIZE];
// Number of open scopes, which is also the index of the next free slot in _stack and _stackMarks.
int eMemoryTracker::_stackPtr = 0;

namespace {

// The host's memory figures (installed by setMemoryProbes) and the folder
// the statistics are written to ("-memstats="; empty for the default, which
// follows the shot and save folders as they are when the table is written);
// they live as long as the program.
struct MemoryTrackerState
{
    eMemoryTracker::MemoryProbe usedMemory = nullptr;
    eMemoryTracker::MemoryProbe initialFreeMemory = nullptr;
    char statisticsFolder[1024] = "";
    // Backs the pointer getStatisticsFolder() returns for the default folder; rebuilt at each such
    // call.
    char resolvedFolder[1024] = "";
};
MemoryTrackerState g_memoryTracker;

eString eMemoryTracker_standardizeLevelPath(const char* path)
{
    return eFS::standardizeFilePath(eString(path), eFS::LCO_KEEP);
}

int usedMemory()
{
    return g_memoryTracker.usedMemory ? g_memoryTracker.usedMemory() : eSystem::getUsedMemory();
}

int initialFreeMemory()
{
    return g_memoryTracker.initialFreeMemory ? g_memoryTracker.initialFreeMemory() : eSystem::getInitialFreeMemory();
}

void say(const char* text)
{
    logWrite(text);
}

// A level name taken from data names one folder below the statistics folder:
// no separators, no drive, nothing that climbs out of it.
bool isPlainName(const char* s)
{
    // "." and ".." contain no separator, so the loop below would let them through.
    if (!*s || std::strcmp(s, ".") == 0 || std::strcmp(s, "..") == 0)
        return false;
    for (const char* p = s; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':')
            return false;
    return true;
}

// Creates (or truncates) folder/name/memory_stats.txt without following a
// link at the last two steps; null when it cannot be made.
FILE* openStatisticsFile(const char* folder, const char* name)
{
    // The folders usually exist already: a failed mkdir is no error, and the
    // open that follows reports the real one.
    int savedErrno = errno;
    mkdir(folder, 0777);
    errno = savedErrno;
    // The next steps are resolved relative to this handle, so they stay in the same folder even if
    // its path is renamed meanwhile.
    int dir = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return nullptr;
    mkdirat(dir, name, 0777);
    errno = savedErrno;
    // mkdirat leaves an existing link in place, so a link under this name is refused here, by
    // O_NOFOLLOW.
    int sub = openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(dir);
    if (sub < 0)
        return nullptr;
    int fd = osOpenPlainFile("memory_stats.txt", O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666, sub);
    close(sub);
    if (fd < 0)
        return nullptr;
    // On success the stream owns fd and fclose closes it; on failure fd still has to be closed by
    // hand.
    FILE* f = fdopen(fd, "w");
    if (!f)
        close(fd);
    return f;
}

} // namespace

// qsort hands over pointers to the array's elements, which are themselves Entry pointers, hence
// the double indirection. The sizes are compared rather than subtracted, because a difference of
// two ints can overflow.
int eMemoryTracker::Entry::compare(const void* a, const void* b)
{
    const Entry* x = *static_cast<const Entry* const*>(a);
    const Entry* y = *static_cast<const Entry* const*>(b);
    if (x->selfBytes != y->selfBytes)
        return x->selfBytes > y->selfBytes ? -1 : 1;
    // Ties keep the order of first use, so every run prints the same table.
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Returns the entry named tag, or appends a zeroed one. The name is copied, so the caller's string
// need not outlive the call. A full table or pool ends in errorf before anything is written.
eMemoryTracker::Entry* eMemoryTracker::findOrCreate(const char* tag)
{
    for (int i = 0; i < _numEntries; ++i)
        if (std::strcmp(_entries[i].name, tag) == 0)
            return &_entries[i];
    if (_numEntries == MAX_ENTRIES)
        errorf("MemoryTracker::push(): too many entries. (Max %i)", int(MAX_ENTRIES));
    size_t length = std::strlen(tag);
    // Length with the terminator, rounded up to a multiple of 4: "elf" takes 3 + 1 = 4 bytes, a
    // five-letter tag 5 + 1 = 6, rounded to 8.
    size_t stored = (length + 1 + 3) & ~size_t(3);
    if (stored > size_t(STRING_POOL_SIZE - _stringCursor))
        errorf("MemoryTracker: StringPool overflow. (string='%s', STRING_POOL_SIZE=%i).", tag,
               int(STRING_POOL_SIZE));
    char* name = _stringPool + _stringCursor;
    std::memcpy(name, tag, length + 1);
    _stringCursor += int(stored);
    Entry* e = &_entries[_numEntries++];
    *e = Entry{name, 0, 0, 0, 0};
    return e;
}

// The cache binds a call site to the first tag it passes; a different tag passed later with the
// same cache is ignored. While the tracker is off the cache is left alone.
void eMemoryTracker::push(const char* tag, Entry*& cache)
{
    if (!_isActive)
        return;
    if (!cache)
        cache = findOrCreate(tag);
    // The seventeenth nested scope does not fit. The open tags are listed, outermost first, before
    // the error.
    if (_stackPtr == STACK_SIZE)
    {
        char line[160];
        for (int i = 0; i < _stackPtr; ++i)
        {
            std::snprintf(line, sizeof line, "_stack#%i: \"%s\"\n", i, _stack[i]->name);
            say(line);
        }
        errorf("eMemoryTracker::push(): _stack overflow (%s).", tag);
    }
    int now = usedMemory();
    cache->startMark = now;
    _stackMarks[_stackPtr] = now;
    _stack[_stackPtr++] = cache;
}

void eMemoryTracker::pop()
{
    if (!_isActive)
        return;
    if (_stackPtr == 0)
        errorf("eMemoryTracker::pop(): Stack underflow.");
    --_stackPtr;
    Entry* e = _stack[_stackPtr];
    // Negative when the scope released more than it took.
    int d = usedMemory() - _stackMarks[_stackPtr];
    e->hierarchicalBytes += d;
    e->selfBytes += d;
    e->startMark = 0;
    // A tag still open further out keeps the mark of its own scope.
    for (int i = _stackPtr - 1; i >= 0; --i)
        if (_stack[i] == e)
        {
            e->startMark = _stackMarks[i];
            break;
        }
    e->count += 1;
    // The enclosing scope will be charged its whole span when it closes, so the nested part is
    // taken out in advance. If the outer scope runs from 100 to 200 and the inner from 150 to 180,
    // the inner gets 30; the outer's selfBytes goes to -30 and then to 70, while its
    // hierarchicalBytes ends at 100.
    if (_stackPtr > 0)
        _stack[_stackPtr - 1]->selfBytes -= d;
}

void eMemoryTracker::addExternal(const char* tag, unsigned long bytes)
{
    if (!_isActive)
        return;
    // The stack is not touched, so these bytes change no open scope's figures.
    Entry* e = findOrCreate(tag);
    e->selfBytes += int(bytes);
    e->hierarchicalBytes += int(bytes);
    e->count += 1;
}

void eMemoryTracker::info(const char* levelPath)
{
    if (!_isActive)
        return;
    // An open scope has not been charged yet, and its selfBytes may already be reduced by its
    // nested scopes, so the table would be wrong.
    if (_stackPtr != 0)
        errorf("eMemoryTracker::info(): _stack is not empty.");

    // Only pointers are sorted; moving the entries themselves would break cached pointers and the
    // order of first use.
    Entry* sorted[MAX_ENTRIES];
    for (int i = 0; i < _numEntries; ++i)
        sorted[i] = &_entries[i];
    std::qsort(sorted, size_t(_numEntries), sizeof(Entry*), &Entry::compare);

    eString rule = eString("  ") + eString('-', 98) + " " + eString('-', 5) + " " + eString('-', 20) + "  " +
                   eString('-', 20) + "\n";
    say((eString(' ', 97) + "tag count     self memory       hierarchical memory\n").c_str());
    say(rule.c_str());

    // Summing selfBytes counts nested memory once; hierarchicalBytes would count it again for each
    // enclosing tag.
    long long total = 0;
    for (int i = 0; i < _numEntries; ++i)
        total += _entries[i].selfBytes;
    // The base is what counts as 100%. A figure of -1 makes the tags' own total the base, and the
    // floor of 1 keeps the divisions below from dividing by zero or turning signs around.
    double base = initialFreeMemory();
    if (base == -1)
        base = double(total);
    if (base <= 0)
        base = 1;

    // Rows are formatted once and kept for the file.
    eArray<eString> rows;
    for (int i = 0; i < _numEntries; ++i)
    {
        const Entry* e = sorted[i];
        // Tags with a net charge of zero appear in neither the table nor the file.
        if (e->selfBytes == 0)
            continue;
        eString row;
        row.printf("%100s %5i [%6.2f%%%8.3f MB]  [%6.2f%%%8.3f MB]", e->name, e->count, 100.0 * e->selfBytes / base,
                   e->selfBytes / 1048576.0, 100.0 * e->hierarchicalBytes / base, e->hierarchicalBytes / 1048576.0);
        say((row + "\n").c_str());
        rows.add(row);
    }

    // The footer is itself the format string for the next printf, so text added to it must double
    // any percent sign.
    eString footer = eString("  ") + eString('-', 98) + eString(' ', 7) + eString('-', 20) + "\n" +
                     "%100s       [%6.2f%%%8.3f MB]";
    eString totalLine;
    totalLine.printf(footer.c_str(), "TOTAL:", 100.0 * double(total) / base, double(total) / 1048576.0);
    say((totalLine + "\n").c_str());

    eString path = eMemoryTracker_standardizeLevelPath(levelPath);
    eString shown;
    shown.printf("MemoryTracker::showInfo(): level '%s'...\n", path.c_str());
    say(shown.c_str());

    if (!path.istartsWith("levels\\"))
        return;
    // 7 is the length of "levels\", so "levels\cave" gives "cave". A deeper path keeps a
    // separator, fails isPlainName and ends in the warning.
    eString level = path.mid(7, path.length() - 7);
    eString hostPath;
    const char* folder = getStatisticsFolder();
    // Used in the messages only; the file is opened from folder and level separately.
    hostPath.printf("%s/%s/memory_stats.txt", folder, level.c_str());
    FILE* f = isPlainName(level.c_str()) ? openStatisticsFile(folder, level.c_str()) : nullptr;
    eString line;
    if (!f)
    {
        line.printf("WARNING: Unable to create file on host '%s'.\n", hostPath.c_str());
        say(line.c_str());
        return;
    }
    for (const eString& row : rows)
    {
        std::fputs(row.c_str(), f);
        std::fputc('\n', f);
    }
    std::fclose(f);
    line.printf("INFO: Host file '%s'.\n", hostPath.c_str());
    say(line.c_str());
}

void eMemoryTracker::disable()
{
    _isActive = false;
}

void eMemoryTracker::setStatisticsFolder(const char* folder)
{
    // Null counts as empty. A folder longer than 1023 characters is cut.
    std::snprintf(g_memoryTracker.statisticsFolder, sizeof g_memoryTracker.statisticsFolder, "%s", folder ? folder : "");
}

const char* eMemoryTracker::getStatisticsFolder()
{
    if (g_memoryTracker.statisticsFolder[0])
        return g_memoryTracker.statisticsFolder;
    // Run output never lands in the working folder (often the source tree):
    // beside the frames when shots are on, else in the user's data folder.
    const char* shots = vidGetShotFolder();
    std::snprintf(g_memoryTracker.resolvedFolder, sizeof g_memoryTracker.resolvedFolder, "%s/statistics",
                  shots && shots[0] ? shots : saveGetRoot());
    return g_memoryTracker.resolvedFolder;
}

void eMemoryTracker::setMemoryProbes(MemoryProbe used, MemoryProbe initialFree)
{
    g_memoryTracker.usedMemory = used;
    g_memoryTracker.initialFreeMemory = initialFree;
}

const eMemoryTracker::Entry* eMemoryTracker::findEntry(const char* tag)
{
    for (int i = 0; i < _numEntries; ++i)
        if (std::strcmp(_entries[i].name, tag) == 0)
            return &_entries[i];
    return nullptr;
}

void eMemoryTracker::resetForTests()
{
    _isActive = true;
    // Unused entries get an empty name rather than null, so they can still be read as strings.
    for (Entry& e : _entries)
        e = Entry{"", 0, 0, 0, 0};
    _numEntries = 0;
    // The pool's old bytes can stay, since each new name is copied over them with its terminator.
    _stringCursor = 0;
    _stackPtr = 0;
}

// The start-up option "-memstats=<folder>" sets the statistics folder.
class eMemoryTrackerOptions : public eObject
{
    E_TYPE(eMemoryTrackerOptions)
    E_HANDLER(eMemoryTrackerOptions)
};

E_TYPE_IMPL(eMemoryTrackerOptions, eObject, 0xFFFFFFFF, TYPE_ABSTRACT, eMemoryTrackerOptions::handler, nullptr, 0)

int eMemoryTrackerOptions::handler(eObject* self, eMsg* msg)
{
    eString option;
    if (msg->equals("parseOption") && eGetMessageText(msg, option) && option.startsWith("-memstats="))
    {
        // Skips the 10 characters of "-memstats="; with nothing after them the folder is empty and
        // the default applies.
        eMemoryTracker::setStatisticsFolder(option.c_str() + 10);
        return 1;
    }
    return eObject::handler(self, msg);
}
