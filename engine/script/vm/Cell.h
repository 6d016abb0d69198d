// One data-stack or field cell. Counts and offsets in cells are the
// bytecode's own (63 stack cells, field positions, operands); on this 64-bit
// host a cell is wide enough for an object or text pointer. A cell is always
// written whole, so an int or float cell has its upper half clear and a zero
// cell is also the null reference.
#pragma once

#include <cstdint>
#include <cstring>

class eRefCounter;
class eString;

union Cell
{
    int32_t i;
    float f;
    void* p;
    uint64_t bits;
};

static_assert(sizeof(Cell) == 8, "a cell holds one pointer");
static_assert(sizeof(float) == 4 && sizeof(int32_t) == 4, "cell values are 32-bit");

inline void setInt(Cell& c, int32_t v) { c.bits = uint32_t(v); }
inline void setFloat(Cell& c, float v)
{
    uint32_t u;
    std::memcpy(&u, &v, 4);
    c.bits = u;
}
inline void setPtr(Cell& c, const void* p) { c.p = const_cast<void*>(p); }
inline eRefCounter* cellObj(const Cell& c) { return static_cast<eRefCounter*>(c.p); }

// Counting as the reference kinds require. Object references count only on
// objects that carry the script-managed mark (mkRefObject / unRefObject);
// texts are the shared buffers of eString and eStringW, whose first word is
// the count.
inline void cellRefText(const Cell& c)
{
    if (c.p)
        ++*static_cast<int32_t*>(c.p);
}
// Frees a text buffer whose count fell to zero (never a shared empty one).
void freeTextBuffer(void* buffer);
inline void cellUnrefText(const Cell& c)
{
    if (c.p && --*static_cast<int32_t*>(c.p) == 0)
        freeTextBuffer(c.p);
}
void cellRefObj(const Cell& c);
void cellUnrefObj(const Cell& c);
// A new text cell holding s (one reference of its own).
void setText(Cell& c, const eString& s);
// The shared empty text: 8-bit for str, 16-bit for wstr; one more reference.
void setEmptyText(Cell& c, bool wide);
