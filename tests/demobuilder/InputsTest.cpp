// The demo builder's other inputs: the one UTF-8 decoder its language
// tables and captions go through, and the spoken lines, whose text reaches
// espeak-ng as one argument and whose sound goes through a folder of the
// run's own.
#include "shared/Speech.h"
#include "shared/Utf8.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

TEST(Utf8, StrictDecoding)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::u32string codes; // when it decodes
        long bad;             // else the offset of the refused sequence
    };
    const Case cases[] = {
        {"ASCII", "ab", U"ab", -1},
        {"every length", "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x90\x8E", U"a\u00E4\u20AC\U0001F40E", -1},
        {"the last values", "\xEF\xBF\xBF\xF4\x8F\xBF\xBF", U"\uFFFF\U0010FFFF", -1},
        {"an overlong two-byte form", "a\xC0\xAF", U"", 1},
        {"an overlong NUL", "\xC1\x80", U"", 0},
        {"an overlong three-byte form", "\xE0\x80\xAF", U"", 0},
        {"an overlong four-byte form", "\xF0\x80\x80\xAF", U"", 0},
        {"a high surrogate", "x\xED\xA0\x80", U"", 1},
        {"a low surrogate", "\xED\xBF\xBF", U"", 0},
        {"above U+10FFFF", "\xF4\x90\x80\x80", U"", 0},
        {"a five-byte lead", "\xF8\x88\x80\x80\x80", U"", 0},
        {"a lone continuation byte", "ab\x80", U"", 2},
        {"cut by the end", "ab\xE2\x82", U"", 2},
        {"cut by the end after one byte", "\xF0", U"", 0},
        {"cut by a byte that does not continue", "\xE2\x82z", U"", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::u32string out;
        size_t bad = 99;
        const bool ok = decodeUtf8(c.text, out, &bad);
        EXPECT_EQ(ok, c.bad < 0);
        if (ok)
            EXPECT_EQ(out, c.codes);
        else
            EXPECT_EQ(long(bad), c.bad);
    }
}

// A text that a shell would read as commands and options is spoken as it
// stands: nothing runs, no file appears, and the temporary folder goes.
TEST(Speech, TheTextIsOneArgumentAndTheFileIsPrivate)
{
    const std::string dir = makeTempDir("speech");
    const std::string marker = dir + "/ran";
    const char* kept = std::getenv("TMPDIR");
    const std::string keptTmp = kept ? kept : "";
    setenv("TMPDIR", dir.c_str(), 1);
    const std::string text = "Hello \"$(touch " + marker + ")\" `touch " + marker + "`; touch " + marker +
                             " -w /dev/null";
    int rate = 0;
    const std::vector<short> pcm = speakLine("en", text.c_str(), rate);
    if (kept)
        setenv("TMPDIR", keptTmp.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_GT(rate, 0);
    EXPECT_GT(pcm.size(), size_t(rate) / 2); // a second or so of speech
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}
