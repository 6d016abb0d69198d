// UTF-8 as the demo builder reads its sources (language tables, captions):
// one strict decoder, so that a text the builder takes is exactly one text.
// Refused: a byte that starts no sequence, a sequence cut by a byte that does
// not continue it or by the end of the text, an overlong form (a value
// written with more bytes than it needs), a surrogate (U+D800 to U+DFFF) and
// a value above U+10FFFF.
#pragma once

#include <cstddef>
#include <string>

// The code points of s; false at the first byte that does not decode, its
// offset in *bad (the start of the sequence it belongs to).
bool decodeUtf8(const std::string& s, std::u32string& out, size_t* bad);
