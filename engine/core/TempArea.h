// The temp area: one 2,048,000-byte scratch block for short-lived bulk
// buffers, used from both ends like two stacks. Each end is locked by a named
// owner; everything allocated from an end is released at once when the owner
// unlocks it.
#pragma once

#include <cstddef>

void tempArea_init();
void tempArea_free();

void tempArea_lock(const char* owner);
void tempArea_topLock(const char* owner);
// Blocks are raised to the next multiple of 32 bytes.
void* tempArea_alloc(unsigned long size);
void* tempArea_topAlloc(unsigned long size);
void tempArea_unlock(const char* owner);
void tempArea_topUnlock(const char* owner);

bool tempArea_isPtrInside(void* p);

// Figures for tests and statistics.
enum
{
    TEMP_AREA_SIZE = 0x1F4000
};
size_t tempArea_freeBytes();
void* tempArea_bottomCursor();
void* tempArea_topCursor();
void* tempArea_start();

// Who holds the area's two stacks (empty when free): set by the locks, read
// by the release's check and by tests, from the area's allocation to its
// release.
struct TempAreaLockState
{
    char owner[64] = "";
    char topOwner[64] = "";
};
extern TempAreaLockState g_tempAreaLocks;
