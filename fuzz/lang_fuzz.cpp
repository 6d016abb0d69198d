// The language-table reader over arbitrary bytes: a table is read, sorted,
// checked for duplicates and every entry converted.
#include "FuzzSupport.h"

#include "engine/core/lang.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    eLang lang;
    fuzzRun([&] {
        lang.parseTable("fuzz.ini", data, unsigned(size));
        lang.sort();
        lang.checkDuplicates();
        for (int i = 0; i < lang.entries.count; ++i)
        {
            bool audio;
            lang.convert(audio, lang.entries[i].tag);
            lang.hasTag(lang.entries[i].tag);
        }
    });
    return 0;
}
