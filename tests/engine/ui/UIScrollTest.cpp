// The scroll control in a layout shown by a scripted actor's screen: the
// arrows' places and cuts as drawn, and the container moved by the pointer
// on them while the control is pressed, within its bounds.
#include "engine/ui/HudPictures.h"
#include "engine/ui/UIScreenWorld.h"

#include "engine/render/ImmediateMode.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIScroll.h"

#include <vector>

namespace
{
// A list of 300 units' height at (100, 100), and a 40 x 200 control over it
// whose arrows are 64 x 16.
const char* const kScrollLayout = R"(<?xml version="1.0" encoding="windows-1250"?>
<object type="eUIAsset">
  <property name="_nodes" type="objectRef[]">
    <item value="eUIArrayArea">
      <property name="_name" type="string" value="list"/>
      <property name="_leftTop" type="float2" value="100,100"/>
      <property name="_maxSpace" type="float2" value="200,300"/>
    </item>
    <item value="eUIScroll">
      <property name="_name" type="string" value="scroll"/>
      <property name="_leftTop" type="float2" value="100,100"/>
      <property name="_maxSpace" type="float2" value="40,200"/>
      <property name="_scale" type="float2" value="SCALE"/>
      <property name="_scrollStep" type="float2" value="0,10"/>
      <property name="_pressedAction" type="string" value="scroll"/>
      <property name="_arrowNormal" type="objectRef" value="ui/arrow.tga"/>
      <property name="_arrowSelected" type="objectRef" value="ui/arrow_sel.tga"/>
      <property name="_arrowPressed" type="objectRef" value="ui/arrow_down.tga"/>
      <property name="_arrowShadow" type="objectRef" value="ui/arrow_shadow.tga"/>
      <property name="_arrayArea" type="weakPtr" value="$._nodes[0]"/>
    </item>
  </property>
</object>
)";

const char* const kScrollActor = "actor Lister {\n"
                                 "  gadget eUIRoot screen\n"
                                 "  prop screen.rootAssetFilename = \"ui/scroll.exui\"\n"
                                 "}\n";

struct Quad
{
    float x0, y0, x1, y1, u0, u1;
};
std::vector<Quad> theQuads;

void recordQuads(int, int n, const float (*xyz)[3], const float (*st)[2], const gfxColor*)
{
    if (n != 4)
        return;
    theQuads.push_back({xyz[0][0], xyz[0][1], xyz[3][0], xyz[3][1], st[0][0], st[1][0]});
}

struct ScrollWorld : ScreenWorld
{
    explicit ScrollWorld(const char* scale = "1,1") : ScreenWorld(kScrollActor, false)
    {
        const std::string media = std::string(discGetRoot()) + "/media";
        std::string layout = kScrollLayout;
        layout.replace(layout.find("SCALE"), 5, scale);
        EXPECT_TRUE(writeTestFile(media + "/ui/scroll.exui", layout));
        for (const char* name : {"ui/arrow", "ui/arrow_sel", "ui/arrow_down", "ui/arrow_shadow"})
            writeHudPicture(media, name, 64, 16);
        begin();
        step();
    }
    eUIScroll* scroll() { return static_cast<eUIScroll*>(screen()->findNode("scroll")); }
    eUINode* list() { return screen()->findNode("list"); }
    // The quads of one drawing of the screen.
    std::vector<Quad> draw()
    {
        theQuads.clear();
        eImmediateTrace previous = setImmediateTrace(&recordQuads);
        screen()->getRootAsset()->draw(nullptr, ePoint4(0.0f, 0.0f, ORTHO_W, ORTHO_H), 1.0f);
        setImmediateTrace(previous);
        return theQuads;
    }
};
} // namespace

TEST(UIScroll, ArrowsAreCutToTheControlAndTheDownArrowStandsOnItsHead)
{
    ScrollWorld w;
    eUIScroll* s = w.scroll();
    ASSERT_TRUE(s);
    EXPECT_FLOAT_EQ(s->getExtent().y, 300.0f);
    // Nothing drawn yet: only the screen's corner hits the arrows.
    EXPECT_FLOAT_EQ(s->getUpRect().z, 0.0f);
    std::vector<Quad> quads = w.draw();
    // Shadows (one unit down and right) and the normal look.
    ASSERT_EQ(quads.size(), 4u);
    const Quad& up = quads[2];
    EXPECT_FLOAT_EQ(up.x0, 100.0f);
    EXPECT_FLOAT_EQ(up.x1, 140.0f);
    EXPECT_FLOAT_EQ(up.y0, 100.0f);
    EXPECT_FLOAT_EQ(up.y1, 116.0f);
    // The middle 40 of 64.
    EXPECT_FLOAT_EQ(up.u0, 12.0f / 64.0f);
    EXPECT_FLOAT_EQ(up.u1, 1.0f - 12.0f / 64.0f);
    const Quad& down = quads[3];
    EXPECT_FLOAT_EQ(down.y0, 300.0f) << "drawn from its bottom edge";
    EXPECT_FLOAT_EQ(down.y1, 284.0f);
    EXPECT_FLOAT_EQ(quads[0].x0, 101.0f);
    EXPECT_FLOAT_EQ(s->getUpRect().w, 116.0f);
    EXPECT_FLOAT_EQ(s->getDownRect().y, 284.0f);
}

TEST(UIScroll, ScaleGrowsThePicturesNotTheBox)
{
    ScrollWorld w("2,2");
    std::vector<Quad> quads = w.draw();
    ASSERT_EQ(quads.size(), 4u);
    // A 128 x 32 picture on the 40-unit edge: cut to the middle 40/128.
    EXPECT_FLOAT_EQ(quads[2].x1 - quads[2].x0, 40.0f);
    EXPECT_FLOAT_EQ(quads[2].y1 - quads[2].y0, 32.0f);
    EXPECT_FLOAT_EQ(quads[2].u0, 44.0f / 128.0f);
}

TEST(UIScroll, PressedOnAnArrowTheListMovesWithinItsBounds)
{
    ScrollWorld w;
    eUIScroll* s = w.scroll();
    w.draw();
    // On the up arrow at home: the list stays.
    ScreenWorld::point(120.0f, 105.0f);
    w.step();
    ASSERT_TRUE(s->_selected);
    EXPECT_TRUE(s->isOverUp());
    ScreenWorld::hold(PAD_ACCEPT, true);
    w.step(3);
    EXPECT_TRUE(s->isScrolling());
    EXPECT_EQ(w.list()->getLocalPosition().y, 0.0f);
    // The selected and pressed looks join the up arrow.
    EXPECT_EQ(w.draw().size(), 6u);

    // On the down arrow for long enough: the list stops at minus its height.
    ScreenWorld::point(120.0f, 295.0f);
    w.step();
    const float moved = w.list()->getLocalPosition().y;
    EXPECT_LT(moved, 0.0f);
    w.step(200);
    EXPECT_EQ(w.list()->getLocalPosition().y, -300.0f);

    // Released: no more scrolling; a restart brings the list home.
    ScreenWorld::hold(PAD_ACCEPT, false);
    w.step();
    EXPECT_FALSE(s->isScrolling());
    s->restart();
    EXPECT_EQ(w.list()->getLocalPosition().y, 0.0f);
}

TEST(UIScroll, OverlappingArrowsScrollUpAndAnUnselectedControlNot)
{
    ScrollWorld w;
    eUIScroll* s = w.scroll();
    w.draw();
    // Both rectangles hold the point: the down arrow wins.
    s->upRect = s->downRect = ePoint4(100.0f, 100.0f, 140.0f, 300.0f);
    ScreenWorld::point(120.0f, 200.0f);
    w.step();
    ScreenWorld::hold(PAD_ACCEPT, true);
    w.step(2);
    EXPECT_LT(w.list()->getLocalPosition().y, 0.0f);

    // Not selected: neither arrow is pointed at, nothing moves, and only
    // the shadows and normal looks draw.
    const float y = w.list()->getLocalPosition().y;
    s->_selected = false;
    s->_pressed = true;
    s->update(5.0f);
    EXPECT_FALSE(s->isOverUp());
    EXPECT_FALSE(s->isOverDown());
    EXPECT_EQ(w.list()->getLocalPosition().y, y);
    EXPECT_EQ(w.draw().size(), 4u);
}
