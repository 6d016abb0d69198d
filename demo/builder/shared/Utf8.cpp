/*
 * Decodes one sequence per turn: the lead byte sets the length and the smallest value allowed, and
 * the following bytes add six bits each. On failure, out keeps the code points decoded so far.
 */
#include "shared/Utf8.h"

bool decodeUtf8(const std::string& s, std::u32string& out, size_t* bad)
{
    out.clear();
    for (size_t i = 0; i < s.size();)
    {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t c = 0, least = 0;
        if (b < 0x80)
            c = b;
        else if (b >= 0xC2 && b <= 0xDF)
            extra = 1, c = b & 0x1F, least = 0x80;
        else if (b >= 0xE0 && b <= 0xEF)
            extra = 2, c = b & 0x0F, least = 0x800;
        else if (b >= 0xF0 && b <= 0xF4)
            extra = 3, c = b & 0x07, least = 0x10000;
        else
            extra = -1; // a continuation byte, or a lead byte of no valid form
        bool ok = extra >= 0 && size_t(extra) < s.size() - i;
        for (int k = 1; ok && k <= extra; ++k)
        {
            const unsigned char n = static_cast<unsigned char>(s[i + size_t(k)]);
            ok = (n & 0xC0) == 0x80;
            // E2 82 AC goes from 2 to 0x82 to 0x20AC.
            c = (c << 6) | (n & 0x3F);
        }
        // E0 80 80 gives 0, below the least 0x800, and is refused.
        if (ok && extra > 0)
            ok = c >= least && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        if (!ok)
        {
            if (bad)
                *bad = i;
            return false;
        }
        out.push_back(c);
        i += size_t(extra) + 1;
    }
    return true;
}
