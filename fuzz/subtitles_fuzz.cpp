// The cut-scene subtitle reader over arbitrary bytes: the input is a
// "movies\<name>.txt" file whose lines name a few known tags (short, two
// lines, several sentences, one sentence too long for three lines); every
// file read is then broken into screen pieces with the built-in text font.
#include "FuzzSupport.h"

#include "engine/core/TextFileReader.h"
#include "engine/core/lang.h"
#include "engine/render/Font.h"
#include "game/sound/Movie.h"

#include <cstddef>
#include <cstdint>

namespace
{
void setUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    fuzzInstallFatalHandler();
    createTheFont(FONT_BUILT_IN_BARE);
    const struct
    {
        const char* tag;
        const char16_t* text;
    } entries[] = {
        {"A", u"Hello."},
        {"B", u"A text long enough to need a second line of the screen when it is laid out at the size of the "
              u"subtitles, which are small."},
        {"C", u"One. Two! Three? Four... Five?! Six. Seven, and a long tail after the last sentence end to carry "
              u"the text over more than two lines of the screen at the size the subtitles use, which is small, so "
              u"it must be long indeed to need three lines. Eight."},
        {"D", u"A single sentence that goes on and on without any end mark at all, long enough to need more than "
              u"three lines of the screen at the subtitles' small size, since the layout must then stop with its "
              u"error rather than lose the words that do not fit, which would be wrong, and keep going further "
              u"and further until no three lines could possibly hold it"},
    };
    for (const auto& e : entries)
    {
        eLangEntry le;
        le.tag = e.tag;
        le.text = eStringW(e.text);
        le.audioFlag = 0;
        le.used = false;
        theLang.entries.add(le);
    }
    theLang.sort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setUpOnce();
    fuzzRun([&] {
        eTextFileReader reader(eString("movies\\fuzz.txt"), reinterpret_cast<const char*>(data), unsigned(size),
                               false);
        eMovieText text;
        text.readTags(reader);
        text.breakLongSentences(eString("fuzz"), 0.4f, 10.0f);
    });
    return 0;
}
