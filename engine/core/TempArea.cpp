/*
 * Hands out blocks from one buffer, the bottom cursor climbing and the top cursor descending
 * towards each other. After tempArea_init an end is locked, allocated from any number of times,
 * then unlocked by the same owner, which rewinds its cursor. The names in g_tempAreaLocks are the
 * locks themselves: an empty name means free. Allocating or unlocking without the lock ends in
 * errorf, which does not return.
 */
#include "engine/core/TempArea.h"

#include "engine/core/Log.h"
#include "engine/core/Memory.h"
#include "engine/core/MemoryTracker.h"

#include <cstdio>
#include <cstring>

TempAreaLockState g_tempAreaLocks;

namespace {
// The temporary area's bounds and its two stack tops. They live from the
// area's allocation to its release.
struct TempAreaState
{
    char* start = nullptr;
    char* end = nullptr;
    char* bottom = nullptr;
    char* top = nullptr;
};
constinit TempAreaState g_tempArea;

// Keeps at most 63 characters and the zero. A null owner is stored as an empty name, which reads
// as unlocked, so a lock needs a non-empty name.
void setOwner(char* dst, const char* owner)
{
    std::snprintf(dst, 64, "%s", owner ? owner : "");
}

unsigned long raise32(unsigned long size)
{
    // Adding 31 and clearing the low five bits rounds up: 1 gives 32, 32 stays 32, 33 gives 64,
    // and 0 stays 0.
    return (size + 31ul) & ~31ul;
}

// Locks one end of the area (the bottom or the top) for owner.
void lockEnd(char* endOwner, const char* owner)
{
    if (endOwner[0])
        errorf("tempArea_lock: Could not lock tempArea by '%s', because is already locked by '%s'.", owner, endOwner);
    setOwner(endOwner, owner);
}

void unlockEnd(char* endOwner, const char* owner)
{
    if (!endOwner[0])
        errorf("tempArea_unlock: Could not unlock tempArea by '%s', because is not locked.", owner);
    // Compared with the stored copy, so a name must be shorter than 64 characters to match here.
    if (std::strcmp(endOwner, owner) != 0)
        errorf("tempArea_unlock: Could not unlock tempArea by '%s', because is locked by '%s'.", owner, endOwner);
    endOwner[0] = 0;
}

// The size of an allocation, rounded up to 32 bytes; fatal when it does not
// fit between the two ends.
unsigned long fittingSize(unsigned long size, const char* function, const char* owner)
{
    unsigned long raised = raise32(size);
    unsigned long gap = static_cast<unsigned long>(g_tempArea.top - g_tempArea.bottom);
    // The second test catches wrap-around: the largest unsigned long rounds to 0, which would pass
    // the gap test.
    if (raised > gap || raised < size)
        errorf("%s: Can't allocate %i bytes for '%s'.\n(tempArea: %i bytes free, %i kBytes of capacity).", function,
               int(raised), owner, int(gap), TEMP_AREA_SIZE / 1024);
    return raised;
}
} // namespace

void tempArea_init()
{
    E_MEMORY_SCOPE("tempArea_init");
    // A repeated call keeps the block and only rewinds both cursors; the lock names stay as they
    // are.
    if (!g_tempArea.start)
    {
        g_tempArea.start = static_cast<char*>(OSMemFastAlloc(TEMP_AREA_SIZE));
        g_tempArea.end = g_tempArea.start + TEMP_AREA_SIZE;
    }
    g_tempArea.bottom = g_tempArea.start;
    g_tempArea.top = g_tempArea.end;
}

void tempArea_free()
{
    if (g_tempAreaLocks.owner[0])
        errorf("tempArea_free: Could not free tempArea, because is still locked by '%s'.", g_tempAreaLocks.owner);
    if (g_tempAreaLocks.topOwner[0])
        errorf("tempArea_free: Could not free tempArea, because is still topLocked by '%s'.", g_tempAreaLocks.topOwner);
    // Reached only with both ends unlocked. Clearing start afterwards makes the next tempArea_init
    // allocate again.
    OSMemFastFree(g_tempArea.start);
    g_tempArea.start = g_tempArea.end = g_tempArea.bottom = g_tempArea.top = nullptr;
}

void tempArea_lock(const char* owner)
{
    lockEnd(g_tempAreaLocks.owner, owner);
}

void tempArea_topLock(const char* owner)
{
    lockEnd(g_tempAreaLocks.topOwner, owner);
}

void* tempArea_alloc(unsigned long size)
{
    if (!g_tempAreaLocks.owner[0])
        errorf("tempArea_alloc: Could not alloc, because tempArea is not locked.");
    unsigned long raised = fittingSize(size, "tempArea_alloc", g_tempAreaLocks.owner);
    char* p = g_tempArea.bottom;
    g_tempArea.bottom += raised;
    return p;
}

void* tempArea_topAlloc(unsigned long size)
{
    if (!g_tempAreaLocks.topOwner[0])
        errorf("tempArea_topAlloc: Could not alloc, because tempArea is not topLocked.");
    // The cursor moves down first, since the block lies between the new top and the old one.
    g_tempArea.top -= fittingSize(size, "tempArea_topAlloc", g_tempAreaLocks.topOwner);
    return g_tempArea.top;
}

void tempArea_unlock(const char* owner)
{
    unlockEnd(g_tempAreaLocks.owner, owner);
    // Blocks from this end are invalid from here on: the next owner gets the same addresses.
    g_tempArea.bottom = g_tempArea.start;
}

void tempArea_topUnlock(const char* owner)
{
    unlockEnd(g_tempAreaLocks.topOwner, owner);
    g_tempArea.top = g_tempArea.end;
}

bool tempArea_isPtrInside(void* p)
{
    char* c = static_cast<char*>(p);
    // Tests the whole area, handed out or not; end itself is outside.
    return g_tempArea.start && c >= g_tempArea.start && c < g_tempArea.end;
}

size_t tempArea_freeBytes()
{
    return size_t(g_tempArea.top - g_tempArea.bottom);
}

void* tempArea_bottomCursor() { return g_tempArea.bottom; }
void* tempArea_topCursor() { return g_tempArea.top; }
void* tempArea_start() { return g_tempArea.start; }
