// The credits screen shown by a scripted actor: the lines from the language
// table, how titles and subtitles are drawn, the fade in and out, and the
// "finished" its script hears.
#include "engine/ui/UIScreenWorld.h"

#include "engine/core/lang.h"
#include "engine/render/ImmediateMode.h"
#include "engine/ui/Credits.h"
#include "engine/ui/UIArrayArea.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> theCreditEvents;

int logCreditEvent(eObject*, eMsg* msg)
{
    if (msg->name == "finished")
        theCreditEvents.push_back(msg->name.c_str());
    return -1;
}

// A language table in its file form (UTF-16, little-endian).
void loadTable(const std::string& text)
{
    std::string bytes;
    for (char c : text)
    {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    theLang.free();
    theLang.parseTable("credits.ini", reinterpret_cast<const unsigned char*>(bytes.data()), unsigned(bytes.size()));
    theLang.sort();
}

const char* const kCreditsActor = "actor Roll {\n"
                                  "  gadget eCredits credits\n"
                                  "}\n";

// The vertical extent of what one drawing put on screen, per text line
// (quads whose tops lie within a few units belong to one line).
struct Band
{
    float top, bottom;
};
std::vector<Band> theBands;

void recordBands(int, int n, const float (*xyz)[3], const float (*)[2], const gfxColor*)
{
    if (n != 4)
        return;
    const float top = std::min(xyz[0][1], xyz[3][1]), bottom = std::max(xyz[0][1], xyz[3][1]);
    for (Band& b : theBands)
        if (top < b.bottom && bottom > b.top)
        {
            b.top = std::min(b.top, top);
            b.bottom = std::max(b.bottom, bottom);
            return;
        }
    theBands.push_back({top, bottom});
}

struct CreditsWorld : ScreenWorld
{
    explicit CreditsWorld(const std::string& table) : ScreenWorld(kCreditsActor, false)
    {
        loadTable(table);
        begin();
        actor->addListener(nullptr, logCreditEvent, nullptr, nullptr);
        theCreditEvents.clear();
        step();
    }
    ~CreditsWorld()
    {
        theLang.free();
        theGlobalSettings.wiiSim = wiiSim;
    }
    const bool wiiSim = theGlobalSettings.wiiSim;
    eCredits* credits() const { return gadget<eCredits>(); }
    std::vector<Band> draw()
    {
        theBands.clear();
        eImmediateTrace previous = setImmediateTrace(&recordBands);
        credits()->draw(nullptr);
        setImmediateTrace(previous);
        return theBands;
    }
    static int heard()
    {
        const int n = int(theCreditEvents.size());
        theCreditEvents.clear();
        return n;
    }
};

const char* const kThreeLines = "num_credits, 1, \"3\"\r\n"
                                "credits_001, 1, \"Made by\"\r\n"
                                "credits_002, 1, \"1The Team\"\r\n"
                                "credits_003, 1, \"2Helpers\"\r\n";
} // namespace

TEST(Credits, LinesComeFromTheTableAndTitlesDrawLargerAndLower)
{
    CreditsWorld w(kThreeLines);
    eCredits* c = w.credits();
    ASSERT_EQ(c->getNumLines(), 3);
    EXPECT_EQ(c->getLine(0).toString(), eString("Made by"));
    EXPECT_EQ(c->getLine(1).toString(), eString("1The Team"));
    EXPECT_EQ(c->getLine(2).toString(), eString("2Helpers"));

    // Idle: nothing drawn.
    EXPECT_TRUE(w.draw().empty());
    // Without the hint: the three lines alone.
    theGlobalSettings.wiiSim = true;
    c->activate(true);
    EXPECT_FLOAT_EQ(c->getScroll(), 460.0f);
    std::vector<Band> bands = w.draw();
    ASSERT_EQ(bands.size(), 3u);
    const float plain = bands[0].bottom - bands[0].top;
    EXPECT_NEAR((bands[1].bottom - bands[1].top) / plain, 0.8f / 0.5f, 0.05f);
    EXPECT_NEAR((bands[2].bottom - bands[2].top) / plain, 0.6f / 0.5f, 0.05f);
    // The title starts 64 below the end of the plain line (75 x 0.5 on),
    // the subtitle 32 below the title's end (75 x 0.8 on); each band's top
    // lies the same share of its size below where its line starts.
    const float lead = (bands[0].top - 460.0f) / 0.5f;
    EXPECT_NEAR(bands[1].top, 460.0f + 37.5f + 64.0f + lead * 0.8f, 0.5f);
    EXPECT_NEAR(bands[2].top, 460.0f + 37.5f + 64.0f + 60.0f + 32.0f + lead * 0.6f, 0.5f);

    // The hint blinks on the platforms that have it (the host's default is
    // the console, which has none).
    theGlobalSettings.wiiSim = false;
    EXPECT_EQ(w.draw().size(), 4u);
}

TEST(Credits, RollFadesInScrollsAndTellsTheScriptWhenAllIsAbove)
{
    CreditsWorld w(kThreeLines);
    eCredits* c = w.credits();
    c->activate(true);
    EXPECT_EQ(c->getFadeContainer()->getBlend(), 0.0f);
    w.step(20);
    EXPECT_NEAR(c->getFadeContainer()->getBlend(), 1.0f, 1e-5f);
    EXPECT_LT(c->getScroll(), 460.0f);
    EXPECT_EQ(w.heard(), 0);

    // Scrolled past the top: every drawn frame says "finished".
    c->scroll = -1000.0f;
    w.draw();
    w.draw();
    EXPECT_EQ(w.heard(), 2);

    // Cut short: the fade out ends with "finished" and the roll stops.
    c->activate(true);
    w.step(20);
    c->processAction("cancel");
    for (int i = 0; i < 20 && c->isActive(); ++i)
        w.step();
    EXPECT_FALSE(c->isActive());
    EXPECT_EQ(w.heard(), 1);
}

TEST(Credits, NoCountNoLines)
{
    CreditsWorld w("credits_001, 1, \"Lonely\"\r\n");
    EXPECT_EQ(w.credits()->getNumLines(), 0);
    // A count beyond reason is cut.
    CreditsWorld many("num_credits, 1, \"2000000000\"\r\n");
    EXPECT_EQ(many.credits()->getNumLines(), int(eCredits::MAX_LINES));
}
