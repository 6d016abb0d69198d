// The horse-catching screen: its pie at every stage of the sweep, the nodes
// it moves after the pointer and over the horse, the effects its script
// methods play, and a layout that lacks what the screen needs.
#include "engine/ui/HudPictures.h"
#include "engine/ui/UIScreenWorld.h"

#include "game/camera/Camera.h"
#include "game/riding/UIHorseCatcher.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImmediateMode.h"
#include "engine/scene/Observer.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIEffect.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"

#include <cmath>
#include <string>

namespace
{
// The effect finds its node by index in the asset's own _nodes list, so the number must match the
// order in which catchLayout writes the nodes: bar 0, arrow 1, lasso 2, btn.img 3, counter.txt 4.
std::string effectItem(const char* name, int node)
{
    return std::string("    <item value=\"eUIBlendEffect\">\n      <property name=\"_name\" type=\"string\" value=\"") +
           name + "\"/>\n      <property name=\"_node\" type=\"weakPtr\" value=\"$._nodes[" + std::to_string(node) +
           "]\"/>\n      <property name=\"_duration\" type=\"float\" value=\"4\"/>\n    </item>\n";
}

// extra is pasted inside the item after its name, so it must be complete property lines or empty.
std::string imageItem(const char* name, const char* extra = "")
{
    return std::string("    <item value=\"eUIImage\">\n      <property name=\"_name\" type=\"string\" value=\"") + name +
           "\"/>\n" + extra + "    </item>\n";
}

// bar (three cells, the picture 64 x 64), arrow, lasso, btn.img and
// counter.txt, each effect over the node it shows; `cells` trims the bar.
std::string catchLayout(int cells = 3, bool withArrow = true)
{
    std::string s = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<object type=\"eUIAsset\">\n"
                    "  <property name=\"_nodes\" type=\"objectRef[]\">\n"
                    "    <item value=\"eUIArrayArea\">\n"
                    "      <property name=\"_name\" type=\"string\" value=\"bar\"/>\n"
                    "      <property name=\"_maxSpace\" type=\"float2\" value=\"64,64\"/>\n"
                    "      <property name=\"_nodes\" type=\"objectRef[]\">\n";
    const char* space = "      <property name=\"_maxSpace\" type=\"float2\" value=\"64,64\"/>\n";
    // cells may be at most 3, the length of this array. With 2 the bar lacks "top", with 0 it has
    // no children.
    const char* names[3] = {"back", "pie", "top"};
    for (int i = 0; i < cells; ++i)
        s += imageItem(names[i], space);
    s += "      </property>\n    </item>\n";
    // Without the arrow an image still takes its place under another name. Leaving it out would
    // shift the later nodes down by one, and the effects' indices would point at the wrong ones.
    s += imageItem(withArrow ? "arrow" : "nothing");
    s += imageItem("lasso");
    s += imageItem("btn.img");
    s += "    <item value=\"eUITextArea\">\n      <property name=\"_name\" type=\"string\" value=\"counter.txt\"/>\n"
         "    </item>\n  </property>\n  <property name=\"_effects\" type=\"objectRef[]\">\n";
    s += effectItem("show_bar", 0) + effectItem("show_arrow", 1) + effectItem("lasso", 2) +
         effectItem("show_counter", 4) + effectItem("show_button", 3);
    return s + "  </property>\n</object>\n";
}

// The default state's enter block calls the script methods as the actor begins, so a fresh
// CatchWorld already has progress 50, count 7 and show_counter playing. Tests that compare the
// playing effects clear that one first.
const char* const kCatcher = "actor Catcher {\n"
                             "  gadget eUIHorseCatcher hud\n"
                             "  prop hud.rootAssetFilename = \"ui/catch.exui\"\n"
                             "  default state Catch {\n"
                             "    enter {\n"
                             "      hud.setProgress(50.0)\n"
                             "      hud.setCount(7)\n"
                             "      hud.showCounter(true)\n"
                             "    }\n"
                             "  }\n"
                             "}\n";

// Writes the layout and the button picture to the test disc, then begins the actor. begin() has to
// come last, because the screen looks for both files from then on.
struct CatchWorld : ScreenWorld
{
    explicit CatchWorld(const std::string& layout = catchLayout(), const std::string& source = kCatcher)
        : ScreenWorld(source, false)
    {
        const std::string media = std::string(discGetRoot()) + "/media";
        EXPECT_TRUE(writeTestFile(media + "/ui/catch.exui", layout));
        writeHudPicture(media, "ui/crossmenu/actionbutton", 16, 16);
        begin();
    }
    // Null if the script did not compile to this gadget; the other helpers here use it unchecked.
    eUIHorseCatcher* hud() const { return gadget<eUIHorseCatcher>(); }
    // The effects playing, "name+" forward and "name-" backward.
    std::string playing() const
    {
        // Names come out in the order of the playing list, so the expected strings also fix the
        // order in which effects are started. Nothing playing gives an empty string.
        std::string s;
        eUIAsset* a = hud()->getRootAsset();
        for (int i = 0; i < a->_playing.count; ++i)
            s += (s.empty() ? "" : " ") + std::string(a->_playing[i].effect->getName().c_str()) +
                 (a->_playing[i].backward ? "-" : "+");
        return s;
    }
    // empty() here clears the list; it is not a query.
    void stopEffects() const { hud()->getRootAsset()->_playing.empty(); }
};

// One traced draw call: primitive type, vertex count and the first vertex's alpha from 0 to 1, or
// -1 when the call carries no colours.
struct Strip
{
    int prim, n;
    float alpha;
};
std::vector<Strip> theStrips;
// Records every traced primitive, not only the pie's; the test filters them afterwards.
void traceStrip(int prim, int n, const float (*)[3], const float (*)[2], const gfxColor* rgba)
{
    theStrips.push_back({prim, n, rgba ? rgba[0].a / 255.0f : -1.0f});
}

// Each vertex is x, y, u, v. Four strip vertices make the triangles 0-1-2 and 1-2-3, and the
// absolute value makes the winding irrelevant. Strips that overlapped would be counted twice and
// push the sum over the expected area.
float stripArea(const float (&s)[4][4])
{
    const auto tri = [&](int a, int b, int c) {
        return 0.5f * std::fabs((s[b][0] - s[a][0]) * (s[c][1] - s[a][1]) - (s[c][0] - s[a][0]) * (s[b][1] - s[a][1]));
    };
    return tri(0, 1, 2) + tri(1, 2, 3);
}
} // namespace

TEST(HorseCatcherPie, SweepsClockwiseFromTheTopOverAtMost28Vertices)
{
    const float w = 64.0f;
    const float r = w * 0.5f;
    // At 12.5 percent, 45 degrees, the end point lies on the circle of radius 32, giving 0.5 * 32
    // * 32 * 0.7071 = 362. At the square's corner it would be 512. NaN has its own row because it
    // compares false with both limits, so a plain test for too small or too large would let it
    // through.
    const struct
    {
        float percent;
        int strips;
        float area;
    } cases[] = {
        {0.0f, 1, 0.0f},                                 // a thin piece with P at the top: nothing
        {12.5f, 1, 0.5f * r * r * std::sqrt(0.5f)},      // up to 45 degrees on the circle
        {25.0f, 2, w * w / 4.0f},                        // the top right quarter, corner included
        {50.0f, 3, w * w / 2.0f},                        // the right half
        {100.0f, 7, w * w},                              // the whole square
        {-0.01f, 0, 0.0f}, {100.01f, 0, 0.0f}, {std::nanf(""), 0, 0.0f},
    };
    for (const auto& k : cases)
    {
        // Left uninitialised, so only the first n strips may be read. Seven strips of four
        // vertices are the 28 allowed.
        float s[7][4][4];
        const int n = eUIHorseCatcher::pieStrips(k.percent, ePoint2(10.0f, 20.0f), w, w, s);
        EXPECT_EQ(n, k.strips) << k.percent;
        EXPECT_LE(4 * n, eUIHorseCatcher::kMaxPieVertices);
        float area = 0.0f;
        for (int i = 0; i < n; ++i)
            area += stripArea(s[i]);
        EXPECT_NEAR(area, k.area, 0.01f) << k.percent;
        // Texture coordinates run 0..1 over the picture.
        for (int i = 0; i < n; ++i)
            for (int v = 0; v < 4; ++v)
            {
                // The offset of 10 and 20 shows that the coordinates are relative to the picture:
                // x = 74 gives u = 1, not 74 / 64.
                EXPECT_NEAR(s[i][v][2], (s[i][v][0] - 10.0f) / w, 1e-6f);
                EXPECT_NEAR(s[i][v][3], (s[i][v][1] - 20.0f) / w, 1e-6f);
            }
    }
    // The sweep at 0 starts and ends at the top middle.
    float s[7][4][4];
    ASSERT_EQ(eUIHorseCatcher::pieStrips(0.0f, ePoint2(0.0f, 0.0f), w, w, s), 1);
    EXPECT_NEAR(s[0][2][0], 32.0f, 1e-4f);
    EXPECT_NEAR(s[0][2][1], 0.0f, 1e-4f);
    // An empty picture has no pie to draw.
    EXPECT_EQ(eUIHorseCatcher::pieStrips(50.0f, ePoint2(0.0f, 0.0f), 0.0f, w, s), 0);
}

TEST(HorseCatcher, ScriptsDriveTheScreenAndThePieDrawsAsTriangleStrips)
{
    CatchWorld w;
    eUIHorseCatcher* hud = w.hud();
    ASSERT_TRUE(hud && hud->bar && hud->arrow && hud->lasso);
    // The screen hangs itself on the bar as the drawer of its children, which is how the pie gets
    // between the background and top cells.
    EXPECT_EQ(hud->bar->_customDrawChildren, hud);
    EXPECT_EQ(hud->progress, 50.0f);
    eUINode* counter = hud->findNode("counter.txt");
    EXPECT_EQ(static_cast<eUITextArea*>(counter)->getText(), eStringW("7"));
    EXPECT_EQ(w.playing(), "show_counter+");
    // The button's picture is the remote's.
    eUINode* button = hud->findNode("btn.img");
    // The layout gives btn.img no picture, so one found here was set by the screen.
    ASSERT_TRUE(static_cast<eUIImage*>(button)->getImage());

    // The bar's blend is the pie's alpha; three strips at 50 %, the
    // background and top cells drawn around them.
    eRef<eDrawContext> dc = new eDrawContext();
    hud->bar->setBlend(0.6f);
    theStrips.clear();
    // The previous trace is kept and put back after the second draw, so later tests do not record
    // into theStrips.
    const eImmediateTrace saved = setImmediateTrace(traceStrip);
    hud->bar->draw(dc.get(), ePoint4(0.0f, 0.0f, ORTHO_W, ORTHO_H), 1.0f);
    hud->setProgress(120.0f);
    // Splits the record: entries before this index come from the draw at 50, those after it from
    // the draw at 120.
    const size_t at50 = theStrips.size();
    hud->bar->draw(dc.get(), ePoint4(0.0f, 0.0f, ORTHO_W, ORTHO_H), 1.0f);
    setImmediateTrace(saved);
    int pieStrips = 0;
    // A strip of exactly four vertices identifies a piece of the pie; the count of 3 holds only
    // while the cells are drawn in some other way.
    for (size_t i = 0; i < at50; ++i)
        if (theStrips[i].prim == GFX_TRIANGLESTRIP && theStrips[i].n == 4)
        {
            ++pieStrips;
            EXPECT_NEAR(theStrips[i].alpha, 0.6f, 0.01f);
        }
    EXPECT_EQ(pieStrips, 3);
    for (size_t i = at50; i < theStrips.size(); ++i)
        EXPECT_FALSE(theStrips[i].prim == GFX_TRIANGLESTRIP && theStrips[i].n == 4); // no pie past 100
}

TEST(HorseCatcher, NodesFollowThePointerAndTheHorse)
{
    CatchWorld w;
    eUIHorseCatcher* hud = w.hud();
    hud->bar->setLocalPosition(ePoint2(0.0f, 0.0f));
    w.point(400.0f, 200.0f);
    hud->update(nullptr);
    // Each update covers three quarters of the remaining way: 0 to 300 towards 400, then 300 +
    // 0.75 * 100 = 375. The lasso has no such lag and sits on the pointer.
    EXPECT_NEAR(hud->bar->getLocalPosition().x, 300.0f, 1e-3f);
    EXPECT_NEAR(hud->bar->getLocalPosition().y, 150.0f, 1e-3f);
    hud->update(nullptr);
    EXPECT_NEAR(hud->bar->getLocalPosition().x, 375.0f, 1e-3f);
    EXPECT_NEAR(hud->lasso->getLocalPosition().x, 400.0f, 1e-3f);
    EXPECT_NEAR(hud->lasso->getLocalPosition().y, 200.0f, 1e-3f);

    // No horse: the arrow stays and the button prompt is left alone.
    hud->arrow->setLocalPosition(ePoint2(7.0f, 8.0f));
    w.stopEffects();
    // Full progress would play the button prompt if a horse were set, so the empty result below is
    // due to the missing horse alone.
    hud->setProgress(100.0f);
    hud->update(nullptr);
    EXPECT_EQ(hud->arrow->getLocalPosition().x, 7.0f);
    EXPECT_EQ(w.playing(), "");

    // A horse ahead of the camera: the arrow over it, 400 up.
    eRef<eObserver> o = new eObserver(eString("o"), ePoint3(0.0f, 0.0f, 300.0f), 0.0f, 0.0f);
    o->setRange(10.0f, 10000.0f);
    eRef<eDrawContext> dc = new eDrawContext();
    // Neither the update nor the conversion below is handed a camera, so the frame must have begun
    // with this observer first.
    dc->beginFrame(o.get());
    // The 400 taken off here is what the screen adds back, so the arrow's point lies exactly 1500
    // along the view direction.
    const ePoint3 horse = o->localSRP.position + o->dir * 1500.0f - ePoint3(0.0f, 0.0f, 400.0f);
    hud->setHorsePos(horse);
    // The prompt needs the full 100; 99.99 already plays it backward.
    const struct
    {
        float progress;
        const char* button;
    } cases[] = {{100.0f, "show_button+"}, {99.99f, "show_button-"}, {0.0f, "show_button-"}};
    for (const auto& k : cases)
    {
        w.stopEffects();
        hud->setProgress(k.progress);
        hud->update(nullptr);
        EXPECT_EQ(w.playing(), k.button) << k.progress;
    }
    ePoint3 expected(horse.x, horse.y, horse.z + 400.0f);
    // Converts in place: expected holds screen coordinates afterwards.
    convert3DPointInto2DScreenSpaceFrontBack(expected, 0.95f);
    EXPECT_NEAR(hud->arrow->getLocalPosition().x, expected.x, 1e-3f);
    EXPECT_NEAR(hud->arrow->getLocalPosition().y, expected.y, 1e-3f);
    EXPECT_NEAR(expected.y, ORTHO_H * 0.5f, 1e-2f); // straight ahead: the middle
}

TEST(HorseCatcher, SelectionShowsTheBarAndJustBarNeverShowsTheArrow)
{
    CatchWorld w;
    eUIHorseCatcher* hud = w.hud();
    const struct
    {
        bool justBar, selected;
        const char* effects;
    } cases[] = {
        {false, true, "show_bar+ show_arrow-"},
        {false, false, "show_bar- show_arrow+ lasso+"},
        {true, false, "show_bar- show_arrow-"},
        {true, true, "show_bar+ show_arrow-"},
    };
    // The effects are cleared for each row, so the string shows what one call starts. The lasso
    // effect plays only in the row where the arrow is shown.
    for (const auto& k : cases)
    {
        w.stopEffects();
        hud->justBar = k.justBar;
        hud->horseSelected(k.selected);
        EXPECT_EQ(w.playing(), k.effects) << k.justBar << k.selected;
    }
    w.stopEffects();
    // justBar is still true from the last row, so asking for the arrow plays it backward.
    hud->showArrow(true);
    EXPECT_EQ(w.playing(), "show_arrow-");
}

// A layout without the arrow, or a bar of two cells: the screen reports
// them, skips what would move the arrow and leaves the bar's drawing alone.
TEST(HorseCatcher, MissingNodesAreSkipped)
{
    // Both counts fall short of the three cells the pie's drawing needs, so the screen must not
    // hook itself to the bar.
    for (int cells : {2, 0})
    {
        CatchWorld w(catchLayout(cells, false));
        eUIHorseCatcher* hud = w.hud();
        ASSERT_TRUE(hud->bar);
        EXPECT_EQ(hud->arrow, nullptr);
        EXPECT_EQ(hud->bar->_customDrawChildren, nullptr);
        // With a horse set, the update reaches the arrow's placement and has to skip it, yet still
        // plays the button prompt.
        hud->setHorsePos(ePoint3(1.0f, 2.0f, 3.0f));
        hud->setProgress(100.0f);
        w.stopEffects();
        hud->update(nullptr);
        EXPECT_EQ(w.playing(), "show_button+");
        eRef<eDrawContext> dc = new eDrawContext();
        hud->bar->draw(dc.get(), ePoint4(0.0f, 0.0f, ORTHO_W, ORTHO_H), 1.0f);
    }
}
