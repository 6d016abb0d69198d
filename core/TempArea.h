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

extern char tempArea_owner[64];
extern char tempArea_topOwner[64];
