// The -textbounds= log: a line per text drawn, reaching the file as it is
// drawn; a path that is no plain file is refused at once, and a log the disk
// stops taking fails the run rather than ending short without a word.
#include "engine/render/TextBounds.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>


namespace
{
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST(TextBounds, LinesReachTheFileAndAFailedWriteFailsTheRun)
{
    const std::string dir = makeTempDir("textbounds");
    const std::string path = dir + "/texts.txt";
    textBoundsOpen(path.c_str());
    ASSERT_TRUE(textBoundsOn());
    textBoundsRecord(u"Start", 10.0f, 20.0f, 60.0f, 40.0f, 16.0f, 1.0f);
    EXPECT_NE(fileText(path).find("\"Start\"\n"), std::string::npos) << fileText(path);
    EXPECT_TRUE(textBoundsFinish());
    EXPECT_FALSE(textBoundsOn());

    EXPECT_FATAL(textBoundsOpen("/dev/full"),
                 "-textbounds=/dev/full: cannot be written (not a plain file (a pipe, a device or a socket)).");
    EXPECT_FALSE(textBoundsOn());

    textBoundsOpen(path.c_str());
    {
        FileSizeLimit full(1000);
        for (int i = 0; i < 100; ++i)
            textBoundsRecord(u"A line of text that the log keeps", 10.0f, 20.0f, 60.0f, 40.0f, 16.0f, 1.0f);
    }
    EXPECT_FALSE(textBoundsOn()); // the first failure ended the log
    testing::internal::CaptureStdout();
    const bool whole = textBoundsFinish();
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(whole);
    EXPECT_NE(said.find("-textbounds=" + path + ": the texts could not all be written (File too large)."),
              std::string::npos)
        << said;
    EXPECT_TRUE(textBoundsFinish()); // said once
}
