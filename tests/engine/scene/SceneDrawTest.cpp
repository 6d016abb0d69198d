/*
 * Draws small scenes and reads back which nodes were reached, in which pass and in what order.
 * Probe nodes write to a shared log, and the fixture's drawn() clears that log, draws once and
 * returns a copy. Key toggles, the visibility mask and the debug modes are global, so they must be
 * put back between tests and between the rows of a table. The draw context keeps the state of the
 * last pass after a draw, and the debug tests read their answer from it.
 */
#include "engine/core/KeyToggles.h"
#include "engine/core/DebugShapes.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "support/TestSupport.h"

#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_log;

// A leaf that notes each draw with the pass being drawn.
struct Probe : eNode
{
    // The probe attaches itself to its parent, so a test can create one with a bare new and drop
    // the pointer. The unit sphere around the given point is what the view test sees.
    Probe(const char* n, eGroup* parent, unsigned int flagBits, const ePoint3& at)
    {
        name = n;
        flags = flagBits;
        setSphBound(eSphere(at, 1.0f));
        attachTo(parent, -1);
    }
    void innerDraw(eDrawContext* dc) override
    {
        // Only the two pass bits are kept, since the mask carries the VISIBLE and ENABLED
        // requirements as well.
        const unsigned int pass = dc->passMask & (D1 | D2);
        g_log.push_back(std::string(name.c_str()) + (pass == D1 ? "/1" : pass == D2 ? "/2" : "/0"));
    }
};

struct DrawFixture : ::testing::Test
{
    eDrawContext dc;
    eRef<eScene> scene = new eScene();
    eRef<eObserver> camera = new eObserver(eString(), ePoint3(0, 0, 0), 0, 0); // looks along +y

    // Also called by hand inside a test, to clear the toggles left by the row before.
    void SetUp() override
    {
        g_log.clear();
        for (int key : {'v', 'g', 'O', '?', ':', ';', 'J', '^'})
            esetKeyToggleCount(key, 0);
    }
    void TearDown() override
    {
        for (int key : {'v', 'g', 'O', '?', ':', ';', 'J', '^'})
            esetKeyToggleCount(key, 0);
        // Drawing a scene with visibility sets changes this global, and a narrowed mask would hide
        // nodes in later tests.
        theVisMask = 0xFFFFFFFF;
    }

    std::vector<std::string> drawn()
    {
        g_log.clear();
        scene->draw(&dc, camera);
        return g_log;
    }
};

constexpr unsigned int VE = eNode::VISIBLE | eNode::ENABLED;
const ePoint3 kAhead(0, 100, 0);
} // namespace

TEST_F(DrawFixture, OpaqueFirstThenTransparentSkippingWhatIsExcluded)
{
    new Probe("opaque", scene, VE | eNode::D1, kAhead);
    new Probe("transp", scene, VE | eNode::D2, kAhead);
    new Probe("both", scene, VE | eNode::D1 | eNode::D2, kAhead);
    new Probe("hidden", scene, eNode::ENABLED | eNode::D1, kAhead);
    new Probe("disabled", scene, eNode::VISIBLE | eNode::D1, kAhead);
    new Probe("nopass", scene, VE, kAhead);
    new Probe("behind", scene, VE | eNode::D1, ePoint3(0, -100, 0));
    Probe* other = new Probe("otherset", scene, VE | eNode::D1, kAhead);
    other->setVisMask(0x2);
    // Sampled before drawing, so that a push without its pop on the modelview stack shows up
    // afterwards.
    const int depth = dc.modelview.getDepth();

    using V = std::vector<std::string>;
    // A node with both bits is drawn once in each pass, and within a pass the order is that of
    // attachment. The mask of 0x2 hides nothing yet, because the scene has no sets.
    EXPECT_EQ(drawn(), (V{"opaque/1", "both/1", "otherset/1", "transp/2", "both/2"}));
    EXPECT_EQ(theVisMask, 0xFFFFFFFFu); // no visibility sets
    EXPECT_EQ(dc.modelview.getDepth(), depth);

    // A set mask that excludes the node's sets hides it.
    scene->visSets.add(eVisSet());
    ePlaneSet everywhere;
    // A plane set without planes bounds nothing, so the camera lies inside set 0. The mask becomes
    // 1 << 0 = 0x1, which shares no bit with the 0x2 of "otherset".
    scene->visSets[0].localizer.planeSets.add(everywhere);
    EXPECT_EQ(drawn(), (V{"opaque/1", "both/1", "transp/2", "both/2"}));
    EXPECT_EQ(theVisMask, 0x1u);

    // 'v' draws visible nodes that are disabled.
    esetKeyToggleCount('v', 1);
    // The toggle lifts only the ENABLED requirement: the hidden node, the one without a pass and
    // the one behind the camera stay out.
    EXPECT_EQ(drawn(), (V{"opaque/1", "both/1", "disabled/1", "transp/2", "both/2"}));
    EXPECT_EQ(dc.modelview.getDepth(), depth);
}

TEST_F(DrawFixture, DebugPassRunsForItsKeysAndModes)
{
    new Probe("n", scene, VE | eNode::D1, kAhead);
    struct Case
    {
        // Toggle counts act as cycles: 'O' is on at 1 and 2 and off again at 3 and 6, and 'J' is
        // off again at 2. A key of 0 means that nothing is pressed.
        int key, count;
        bool debug;
    } cases[] = {
        {0, 0, false}, {'O', 1, true},  {'O', 2, true},  {'O', 3, false}, {'O', 6, false},
        {'g', 1, true}, {'g', 2, true}, {'g', 4, false}, {'?', 1, true},  {':', 1, true},
        {';', 1, true}, {'J', 1, true}, {'J', 2, false},
    };
    for (const Case& c : cases)
    {
        SetUp();
        if (c.key)
            esetKeyToggleCount(c.key, c.count);
        // The debug pass leaves the pass bits out of the required flags (the
        // scene's transform draws nothing below it in that pass).
        drawn();
        // The mask still holds the flags of whichever pass ran last. Without a debug pass that is
        // the transparent pass, which leaves D2 set.
        const bool debug = (dc.passMask & (eNode::D1 | eNode::D2)) == 0;
        EXPECT_EQ(debug, c.debug) << char(c.key) << " x" << c.count;
        EXPECT_EQ(dc.cullMode, 1);
    }

    SetUp();
    theTrash.enableMode(0);
    drawn();
    EXPECT_EQ(dc.passMask, VE);
    // TearDown does not touch these debug modes, so they are reset here. The draw that follows
    // proves that the debug pass has stopped.
    theTrash.modes = 0;
    theTrash.active = false;
    drawn();
    EXPECT_EQ(dc.passMask, VE | eNode::D2);
}

TEST_F(DrawFixture, PassHeadersAreDumpedWithTheCaretToggle)
{
    new Probe("n", scene, VE | eNode::D1, kAhead);
    esetKeyToggleCount('^', 1);
    testing::internal::CaptureStdout();
    drawn();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string line = "// " + std::string(77, '-') + " // \n";
    // Both headers appear although the only probe belongs to the first pass.
    EXPECT_EQ(out, line + "pass#1\n" + line + "pass#2\n");
}
