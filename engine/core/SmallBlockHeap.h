// The heap of small blocks under the global operator new.
//
// A level load builds and drops tens of thousands of small objects, strings
// and nodes; the C library's general heap spends a few hundred instructions
// on each of them. Here each size class keeps a list of its free blocks, so a
// block is taken or given back in a few dozen. Blocks come from one range of
// address space reserved up front and carved into slabs of one class each.
//
// Each class is the block size the C library would give the same request
// (the request plus an 8-byte header, rounded up to 16 bytes, at least 32),
// and a block's usable size is that less the 8 bytes, so the memory figures
// the game reports read as they did over the C library's heap.
#pragma once

#include <cstddef>

// The largest request served here; larger ones go to the C library.
constexpr size_t kSmallBlockMax = 1016;

// A block of at least size bytes (1 to kSmallBlockMax), 16-byte aligned and
// not cleared; null when the size is out of range or the reserve is spent,
// and always under AddressSanitizer or valgrind's memory checker, so that
// they keep watching every block.
void* smallBlockAlloc(size_t size);

// The usable bytes of the block smallBlockAlloc gives a request of size bytes.
inline size_t smallBlockUsable(size_t size)
{
    const size_t b = (size + 8 + 15) & ~size_t(15);
    return (b < 32 ? 32 : b) - 8;
}

// The usable bytes of a block from smallBlockAlloc, 0 for any other pointer
// (null included).
size_t smallBlockSize(const void* p);

// Gives a block from smallBlockAlloc back and returns its usable bytes; 0
// (and nothing done) for any other pointer.
size_t smallBlockFree(void* p);
