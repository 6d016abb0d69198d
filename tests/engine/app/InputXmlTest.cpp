// Button descriptions cut short or broken: the reader refuses what follows the
// fault with a warning, and the buttons before it are kept.
#include "engine/app/InputMapper.h"
#include "engine/core/String.h"

#include "support/TestSupport.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

std::string demoInputXml()
{
    std::ifstream in(sourceDir() + "/demo/media/localization/input.xml", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(InputXml, UnclosedCommentIsRefusedWithAWarning)
{
    const char* xml = "<?xml version=\"1.0\"?>\n<!-- never closed <input><button name=\"A\" tag=\"A\"/></input>";
    eInputMapper m;
    testing::internal::CaptureStdout();
    EXPECT_FATAL(m.loadInputXml("input.xml", xml, unsigned(std::strlen(xml))), "<no fatal error>");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(m.buttons.count, 0);
    EXPECT_EQ(out, "input.xml: XML error at line 2: unclosed token.\n");
}

TEST(InputXml, EveryTruncationOfTheDemoDescriptionEndsCleanly)
{
    std::string full = demoInputXml();
    ASSERT_GT(full.size(), 100u);
    eInputMapper whole;
    whole.loadInputXml("input.xml", full.data(), unsigned(full.size()));
    ASSERT_GE(whole.buttons.count, 3);

    for (size_t n = 0; n < full.size(); n += 3)
    {
        eInputMapper m;
        testing::internal::CaptureStdout();
        std::string fatal = FATAL_TEXT(m.loadInputXml("input.xml", full.data(), unsigned(n)));
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(fatal, "<no fatal error>") << n;
        // A cut document is never taken for a whole one, and what it kept is
        // a prefix of the whole description.
        if (full.substr(0, n).find("</input>") == std::string::npos)
        {
            EXPECT_NE(out.find("XML error"), std::string::npos) << n << ": " << out;
        }
        ASSERT_LE(m.buttons.count, whole.buttons.count);
        for (int i = 0; i < m.buttons.count; ++i)
            EXPECT_EQ(m.buttons[i].tag, whole.buttons[i].tag) << n;
    }
}
