#include "core/Log.h"

// The panic screen's font. Glyph art of the printable characters lands here.
const unsigned char font8x16x128[128 * 16] = {};
