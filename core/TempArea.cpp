/*
 * Hands out blocks from one scratch block, the bottom cursor climbing and the top cursor
 * descending until they would cross. tempArea_init comes first, then a lock on an end, then
 * allocations from that end; the unlock puts its cursor back to its edge. An end counts as locked
 * while its owner string is not empty. The ends share only the gap between the cursors.
 */
#include "core/TempArea.h"

#include "core/Log.h"
#include "core/Memory.h"
#include "core/MemoryTracker.h"

#include <cstdio>
#include <cstring>

char tempArea_owner[64] = "";
char tempArea_topOwner[64] = "";

namespace {
// While the area exists, g_start <= g_bottom <= g_top <= g_end holds; the free bytes lie between
// g_bottom and g_top.
char* g_start = nullptr;
char* g_end = nullptr;
char* g_bottom = nullptr;
char* g_top = nullptr;

void setOwner(char* dst, const char* owner)
{
    // The 64 must match the size of both owner arrays, since dst arrives as a bare pointer.
    std::snprintf(dst, 64, "%s", owner ? owner : "");
}

unsigned long raise32(unsigned long size)
{
    // Adding 31 and clearing the low five bits turns 33 into 64, while 32 and 0 stay as they are.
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
    // The names are compared by their text, so the unlock may pass another pointer than the lock
    // did.
    if (std::strcmp(endOwner, owner) != 0)
        errorf("tempArea_unlock: Could not unlock tempArea by '%s', because is locked by '%s'.", owner, endOwner);
    endOwner[0] = 0;
}

// The size of an allocation, rounded up to 32 bytes; fatal when it does not
// fit between the two ends.
unsigned long fittingSize(unsigned long size, const char* function, const char* owner)
{
    unsigned long raised = raise32(size);
    unsigned long gap = static_cast<unsigned long>(g_top - g_bottom);
    // A size within 31 of the type's maximum wraps round to 0 when raised and would pass the first
    // test; raised < size catches it.
    if (raised > gap || raised < size)
        errorf("%s: Can't allocate %i bytes for '%s'.\n(tempArea: %i bytes free, %i kBytes of capacity).", function,
               int(raised), owner, int(gap), TEMP_AREA_SIZE / 1024);
    return raised;
}
} // namespace

void tempArea_init()
{
    E_MEMORY_SCOPE("tempArea_init");
    // A repeated call keeps the block and only resets the cursors; the owner strings are left
    // alone.
    if (!g_start)
    {
        g_start = static_cast<char*>(OSMemFastAlloc(TEMP_AREA_SIZE));
        g_end = g_start + TEMP_AREA_SIZE;
    }
    g_bottom = g_start;
    g_top = g_end;
}

void tempArea_free()
{
    if (tempArea_owner[0])
        errorf("tempArea_free: Could not free tempArea, because is still locked by '%s'.", tempArea_owner);
    if (tempArea_topOwner[0])
        errorf("tempArea_free: Could not free tempArea, because is still topLocked by '%s'.", tempArea_topOwner);
    OSMemFastFree(g_start);
    // With the pointers null, a later tempArea_init allocates anew.
    g_start = g_end = g_bottom = g_top = nullptr;
}

void tempArea_lock(const char* owner)
{
    lockEnd(tempArea_owner, owner);
}

void tempArea_topLock(const char* owner)
{
    lockEnd(tempArea_topOwner, owner);
}

void* tempArea_alloc(unsigned long size)
{
    if (!tempArea_owner[0])
        errorf("tempArea_alloc: Could not alloc, because tempArea is not locked.");
    unsigned long raised = fittingSize(size, "tempArea_alloc", tempArea_owner);
    char* p = g_bottom;
    g_bottom += raised;
    return p;
}

void* tempArea_topAlloc(unsigned long size)
{
    if (!tempArea_topOwner[0])
        errorf("tempArea_topAlloc: Could not alloc, because tempArea is not topLocked.");
    // The top cursor moves down first, so the block starts at the new g_top. The capacity is a
    // multiple of 32, so blocks from both ends keep the alignment of g_start modulo 32.
    g_top -= fittingSize(size, "tempArea_topAlloc", tempArea_topOwner);
    return g_top;
}

void tempArea_unlock(const char* owner)
{
    unlockEnd(tempArea_owner, owner);
    g_bottom = g_start;
}

void tempArea_topUnlock(const char* owner)
{
    unlockEnd(tempArea_topOwner, owner);
    g_top = g_end;
}

bool tempArea_isPtrInside(void* p)
{
    char* c = static_cast<char*>(p);
    // The whole block counts, allocated or not, with g_end itself outside.
    return g_start && c >= g_start && c < g_end;
}

size_t tempArea_freeBytes()
{
    return size_t(g_top - g_bottom);
}

void* tempArea_bottomCursor() { return g_bottom; }
void* tempArea_topCursor() { return g_top; }
void* tempArea_start() { return g_start; }
