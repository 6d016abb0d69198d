/*
 * Checks that eTextFileReader hands out a text line by line without comments and surrounding
 * blanks, and that its errors carry the file name and line number. Most cases use text in memory,
 * often through readAll, which collects lines until getLine returns false. The last one reads a
 * file through the disc fixture.
 */
#include "engine/core/FsFixture.h"
#include "engine/core/TextFileReader.h"
#include "support/TestSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace {
std::vector<std::string> readAll(const char* text, bool keepEmpty = false, unsigned int maxSize = 64)
{
    eTextFileReader r("data.txt", text, unsigned(std::strlen(text)), keepEmpty);
    std::vector<std::string> lines;
    std::vector<char> buf(maxSize);
    while (r.getLine(buf.data(), maxSize))
        lines.push_back(buf.data());
    return lines;
}
using Lines = std::vector<std::string>;
} // namespace

TEST(TextFileReader, CommentsTrimmingAndEmptyLines)
{
    const char* text = "  first  \r\n"
                       "a ; b\n"
                       "c // d ; e\n"
                       "url//x\n"
                       "   ; only a comment\n"
                       "\n"
                       "\tlast without line feed";
    EXPECT_EQ(readAll(text), (Lines{"first", "a", "c", "url", "last without line feed"}));
    // Keeping empty lines also keeps the one that held only a comment, as an empty string.
    EXPECT_EQ(readAll(text, true), (Lines{"first", "a", "c", "url", "", "", "last without line feed"}));
    EXPECT_EQ(readAll(""), Lines{});
}

TEST(TextFileReader, EndMarkerStopsReading)
{
    // The marker counts only if the dollar sign is all that remains after the comment and blanks
    // are removed, so "$x" below is an ordinary line.
    EXPECT_EQ(readAll("one\n $ ; end\ntwo\n"), Lines{"one"});
    EXPECT_EQ(readAll("one\n$x\ntwo\n"), (Lines{"one", "$x", "two"}));

    eTextFileReader r("data.txt", "a\n$\nb\n", 6, false);
    char buf[8];
    EXPECT_TRUE(r.getLine(buf, sizeof buf));
    EXPECT_FALSE(r.getLine(buf, sizeof buf));
    EXPECT_FALSE(r.getLine(buf, sizeof buf)); // the rest is never read
}

TEST(TextFileReader, LineLimitAndErrorsNameFileAndLine)
{
    // Seven characters and the terminator just fill the 8 bytes; an eighth character is fatal.
    EXPECT_EQ(readAll("x\n1234567\n", false, 8), (Lines{"x", "1234567"}));
    EXPECT_FATAL(readAll("x\n12345678\n", false, 8), "\ndata.txt(2): buffer overflow (maxSize = 8)\n");
    // The limit applies to the raw line, comment included.
    EXPECT_FATAL(readAll("ab ; comment\n", false, 8), "\ndata.txt(1): buffer overflow (maxSize = 8)\n");

    eTextFileReader r("data.txt", "a\nb\n", 4, false);
    char buf[8];
    r.getLine(buf, sizeof buf);
    r.getLine(buf, sizeof buf);
    EXPECT_FATAL(r.error("bad value '%s'", buf), "\ndata.txt(2): bad value 'b'");
}

class TextFileOnDisc : public DiscTest
{
};

TEST_F(TextFileOnDisc, ReadsThroughTheFileSystemAndNamesTheFullPath)
{
    put("media/levels/list.txt", "farm ; the first level\r\nforest");
    eTextFileReader r("levels/list.txt", false);
    char line[64];
    ASSERT_TRUE(r.getLine(line, sizeof line));
    EXPECT_STREQ(line, "farm");
    ASSERT_TRUE(r.getLine(line, sizeof line));
    EXPECT_STREQ(line, "forest");
    EXPECT_FALSE(r.getLine(line, sizeof line));
    // The message names the file with the common path in front, unlike the name given to the
    // reader.
    EXPECT_FATAL(r.error("unknown level"), "\nmedia/levels/list.txt(2): unknown level");
}
