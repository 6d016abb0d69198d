// The radar on a level folder with a 256 x 256 map of the square [0,1000]².
#include "engine/ui/HudPictures.h"
#include "engine/ui/UIScreenWorld.h"

#include "engine/core/MathFuncs.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRadar.h"
#include "engine/ui/UIXrefNode.h"

#include <cmath>

namespace
{
// The tests find these nodes by name, so renaming one breaks them. The children of "dots" are the
// dot kinds that addTarget takes by name, "walker" and "base". The map's _maxSpace of 130 gives
// the radius of 65 that the rim positions are checked against.
const char* const kRadarLayout = R"(<?xml version="1.0" encoding="windows-1250"?>
<object type="eUIAsset">
  <property name="_nodes" type="objectRef[]">
    <item value="eUIImage">
      <property name="_name" type="string" value="map"/>
      <property name="_maxSpace" type="float2" value="130,130"/>
    </item>
    <item value="eUIImage">
      <property name="_name" type="string" value="background"/>
    </item>
    <item value="eUIImage">
      <property name="_name" type="string" value="point"/>
    </item>
    <item value="eUIArrayArea">
      <property name="_name" type="string" value="dots"/>
      <property name="_nodes" type="objectRef[]">
        <item value="eUIXrefNode">
          <property name="_name" type="string" value="walker"/>
          <property name="_asset" type="objectRef" value="ui/dot.exui"/>
        </item>
        <item value="eUIXrefNode">
          <property name="_name" type="string" value="base"/>
          <property name="_asset" type="objectRef" value="ui/dot.exui"/>
        </item>
      </property>
    </item>
  </property>
</object>
)";

// The weakPtr path picks the image by index, so "d" has to stay the first node. The removal test's
// step counts depend on the duration of 4: one step has to fall short of it, six or eight have to
// outlast it.
const char* const kDotLayout = R"(<?xml version="1.0" encoding="windows-1250"?>
<object type="eUIAsset">
  <property name="_nodes" type="objectRef[]">
    <item value="eUIImage">
      <property name="_name" type="string" value="d"/>
    </item>
  </property>
  <property name="_effects" type="objectRef[]">
    <item value="eUIBlendEffect">
      <property name="_name" type="string" value="appear"/>
      <property name="_node" type="weakPtr" value="$._nodes[0]"/>
      <property name="_duration" type="float" value="4"/>
    </item>
  </property>
</object>
)";

// The base is built with start false, so the actor is compiled but does not begin until the
// radar's layouts, pictures and level folder have been written.
struct RadarWorld : ScreenWorld
{
    // Initialised before the constructor body runs, so it still holds the name from before "lv" is
    // set.
    eString savedBase = theGlobalSettings.getLoadedBaseName();
    // Holds a reference to each target, so the raw pointers that node() returns stay valid as long
    // as the world does.
    eArray<eRef<eTransform>> nodes;

    // level: the folder, with or without the map and the corners.
    explicit RadarWorld(const std::string& props, bool withMap = true, bool withCorners = true, bool start = true)
        : ScreenWorld("actor Hero {\n  gadget eUIRadar radar\n"
                      "  prop radar.rootAssetFilename = \"ui/radar.exui\"\n" +
                          props + "}\n",
                      false)
    {
        // The base constructor has already moved the disc root to a temporary folder, so
        // everything below is written there.
        const std::string media = std::string(discGetRoot()) + "/media";
        EXPECT_TRUE(writeTestFile(media + "/ui/radar.exui", kRadarLayout));
        EXPECT_TRUE(writeTestFile(media + "/ui/dot.exui", kDotLayout));
        writeHudPicture(media, "ui/radar/radar_alpha", 16, 16);
        writeHudPicture(media, "ui/radar/placeholder", 16, 16);
        if (withMap)
            writeHudPicture(media, "lv/map", 256, 256);
        // Without corners the file still exists but holds an unrelated key, so the radar meets a
        // level with no mapMin and mapMax rather than a missing file.
        EXPECT_TRUE(writeTestFile(media + "/lv/misc.ini",
                                  withCorners ? "mapMin = \"[0,0]\"\nmapMax = \"[1000,1000]\"\n" : "fog = 1\n"));
        // The map manager is global; clearing both maps keeps a level from an earlier world out of
        // this one.
        theMapManager.map = nullptr;
        theMapManager.hubMap = nullptr;
        theGlobalSettings.setLoadedBaseName("lv");
        if (start)
            begin();
        // The middle of the [0,1000] square, so offsets from the hero are simply the target's
        // coordinates minus 500.
        actor->setPos(ePoint3(500.0f, 500.0f, 0.0f));
    }
    ~RadarWorld()
    {
        // This runs before the base destructors, so the maps are let go while the temporary disc
        // and the factory are still in place.
        theMapManager.map = nullptr;
        theMapManager.hubMap = nullptr;
        theGlobalSettings.setLoadedBaseName(savedBase);
    }
    eUIRadar* radar() const { return gadget<eUIRadar>(); }
    eTransform* node(float x, float y)
    {
        eRef<eTransform> t = new eTransform();
        t->setPos(ePoint3(x, y, 0.0f));
        scene->attachChild(t.get(), -1);
        nodes.add(t);
        return t.get();
    }
    static float blend(eUINode* n) { return n->_blend; }
};

// The diagonal of the 1000 x 1000 level divided by 25, about 56.57 units. Ranges below are
// multiples of it: the starting 4S is about 226.3.
const float S = std::sqrt(2.0f) * 1000.0f / 25.0f;
} // namespace

// Covers a target at the centre, one far outside that fades, one far outside that is always
// visible, and a null target, which is not counted.
TEST(UIRadar, DotsInsideAndOnTheRim)
{
    RadarWorld w("");
    eUIRadar* r = w.radar();
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->hasNoMap());
    EXPECT_FLOAT_EQ(r->getCurrentRange(), 4.0f * S);
    r->addTarget(w.node(500.0f, 500.0f), "walker", false);
    r->addTarget(w.node(5000.0f, 500.0f), "base", false);
    r->addTarget(w.node(500.0f, 9000.0f), "base", true);
    r->addTarget(nullptr, "base", false);
    ASSERT_EQ(r->getNumTargets(), 3);
    // Set before stepping, so that finding 0.75 afterwards shows the update left this dot's blend
    // alone.
    r->getDot(2)->setBlend(0.75f);
    // World places follow the scene's update: the second frame sees them.
    w.step(2);
    EXPECT_EQ(r->getDot(0)->getLocalPosition().x, 0.0f);
    // The centre is 65 units from the rim, and 65 / 10 gives 6.5: the blend is not cut off at 1.
    // The dot on the rim gets 0.
    EXPECT_FLOAT_EQ(RadarWorld::blend(r->getDot(0)), 0.5f * 130.0f / 10.0f);
    EXPECT_FLOAT_EQ(r->getDot(1)->getLocalPosition().x, 65.0f);
    EXPECT_EQ(RadarWorld::blend(r->getDot(1)), 0.0f);
    // Always visible: on the rim (upwards on screen) with its blend kept.
    EXPECT_FLOAT_EQ(r->getDot(2)->getLocalPosition().y, -65.0f);
    EXPECT_EQ(RadarWorld::blend(r->getDot(2)), 0.75f);
    // The map window: the range around the centre, in shares of the map.
    const float R = r->getCurrentRange();
    const ePoint4 crop = static_cast<eUIImage*>(r->findNode("map"))->_crop;
    // With a range of 226.27 this is (500 - 226.27) / 1000, about 0.274.
    EXPECT_FLOAT_EQ(crop.x, (500.0f - R) / 1000.0f);
    EXPECT_FLOAT_EQ(crop.y, (500.0f - R) / 1000.0f);
    const eUIRadar::TargetInfo first = r->getTarget(0);
    EXPECT_EQ(first.dotName, eString("walker"));
    // One past the last valid index, and one below the first: both give an empty record instead of
    // failing.
    for (int i : {3, -1})
    {
        const eUIRadar::TargetInfo none = r->getTarget(i);
        EXPECT_EQ(none.target, nullptr);
        EXPECT_EQ(none.dotName, eString(""));
    }
}

TEST(UIRadar, ZoomStepsAndTheRangeMovingToThem)
{
    RadarWorld w("");
    eUIRadar* r = w.radar();
    ASSERT_TRUE(r);
    // Actions change only the target range at once; the current range follows during the updates,
    // so the target can be checked before any step.
    r->processAction("plus");
    r->processAction("plus");
    EXPECT_FLOAT_EQ(r->getTargetRange(), 3.0f * S);
    for (int i = 0; i < 5; ++i)
        r->processAction("minus");
    EXPECT_FLOAT_EQ(r->getTargetRange(), 7.0f * S);
    // 4S to 7S is 170 units: one frame, landing on it.
    w.step();
    EXPECT_FLOAT_EQ(r->getCurrentRange(), 7.0f * S);
    // Set directly to open a gap of 1200, wider than one frame covers. The range moves 500 per
    // frame: 500, 1000, then the last 200, and the extra frame must not carry it past the target.
    r->targetRange = 7.0f * S + 1200.0f;
    w.step();
    EXPECT_FLOAT_EQ(r->getCurrentRange(), 7.0f * S + 500.0f);
    w.step(3);
    EXPECT_FLOAT_EQ(r->getCurrentRange(), 7.0f * S + 1200.0f);
}

// With rotateBg the map and the dots turn under a fixed point; without it the point turns and the
// map stays still.
TEST(UIRadar, TheHeadingTurnsMapOrPoint)
{
    for (bool rotateBg : {true, false})
    {
        RadarWorld w(rotateBg ? "" : "  prop radar.rotateBg = false\n");
        eUIRadar* r = w.radar();
        ASSERT_TRUE(r);
        w.actor->setRot(buildQuat(0.0f, 0.0f, 1.0f, 0.5f));
        r->addTarget(w.node(600.0f, 500.0f), "base", false);
        w.step();
        const float D = 57.2958f * computeYaw(w.actor->getLocalRot());
        // At a heading of 0 both modes would expect -180, and a wrong sign would go unnoticed.
        ASSERT_NE(D, 0.0f);
        eUINode* map = r->findNode("map");
        eUINode* point = r->findNode("point");
        if (rotateBg)
        {
            EXPECT_FLOAT_EQ(map->_rotationDegrees, D - 180.0f);
            EXPECT_FLOAT_EQ(r->findNode("dots")->_rotationDegrees, D - 180.0f);
            // The opposite of the turn of "dots" around it, so the two cancel and the dot's
            // picture stays upright.
            EXPECT_FLOAT_EQ(r->getDot(0)->_rotationDegrees, 180.0f - D);
            EXPECT_EQ(point->_rotationDegrees, 0.0f);
        }
        else
        {
            EXPECT_FLOAT_EQ(point->_rotationDegrees, -D - 180.0f);
            EXPECT_EQ(map->_rotationDegrees, 0.0f);
            EXPECT_EQ(r->getDot(0)->_rotationDegrees, 0.0f);
        }
    }
}

TEST(UIRadar, WithoutAUsableMapThePlaceholderShows)
{
    // Each pass lacks exactly one of the two parts: first the picture is missing but the corners
    // are there, then the other way round.
    for (bool withMap : {false, true})
    {
        // Without the map file, or with it but no corners in misc.ini.
        RadarWorld w("", withMap, !withMap);
        eUIRadar* r = w.radar();
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->hasNoMap());
        EXPECT_EQ(RadarWorld::blend(r->findNode("point")), 0.0f);
        EXPECT_EQ(RadarWorld::blend(r->findNode("background")), 0.0f);
        ASSERT_TRUE(theMapManager.getMap());
        // The range depends on the corners, not on the picture: with them it is the usual 4S,
        // without them it falls back to 2048.
        EXPECT_FLOAT_EQ(r->getCurrentRange(), withMap ? 2048.0f : 4.0f * S);
        r->addTarget(w.node(900.0f, 500.0f), "base", false);
        r->processAction("plus");
        w.step();
        const ePoint2 p = r->getDot(0)->getLocalPosition();
        // Only finiteness is checked, since a level without corners has no size to divide by.
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
}

TEST(UIRadar, TargetLimitAndUnknownDots)
{
    RadarWorld w("  prop radar.maxNumTargets = 2\n");
    eUIRadar* r = w.radar();
    ASSERT_TRUE(r);
    eTransform* a = w.node(0.0f, 0.0f);
    r->addTarget(a, "base", false);
    r->addTarget(a, "base", false);
    r->addTarget(w.node(1.0f, 0.0f), "base", false);
    r->addTarget(w.node(2.0f, 0.0f), "base", false);
    EXPECT_EQ(r->getNumTargets(), 2);
    // A second world inside the first: v is destroyed first and puts back "lv", then w puts back
    // the name from before the test.
    RadarWorld v("");
    // "x" is not among the children of "dots". rfind from position 0 matches only at the start, so
    // the rest of the message is free to vary.
    EXPECT_EQ(FATAL_TEXT(v.radar()->addTarget(v.node(0.0f, 0.0f), "x", false)).rfind("Brak bazowej kropki o nazwie x", 0),
              0u);
}

TEST(UIRadar, RemovalFadesOutAndCanBeCancelled)
{
    RadarWorld w("");
    eUIRadar* r = w.radar();
    ASSERT_TRUE(r);
    eTransform* a = w.node(500.0f, 520.0f);
    eTransform* b = w.node(500.0f, 540.0f);
    r->addTarget(a, "walker", false);
    r->addTarget(b, "base", false);
    // Long enough for both dots to finish appearing before the removal starts.
    w.step(6);
    r->removeTarget(a);
    // Removing the same target again must not queue it twice.
    r->removeTarget(a);
    EXPECT_EQ(r->getNumPending(), 1);
    w.step();
    // A removed target stays in the list while its dot fades, so the count drops only once the
    // fade has ended.
    EXPECT_EQ(r->getNumTargets(), 2);
    // Back before the fade-out ends.
    r->addTarget(a, "walker", false);
    EXPECT_EQ(r->getNumPending(), 0);
    w.step(6);
    EXPECT_EQ(r->getNumTargets(), 2);
    r->removeTarget(a);
    w.step(8);
    ASSERT_EQ(r->getNumTargets(), 1);
    // The remaining target moves down to index 0, so indices must not be kept across a removal.
    EXPECT_EQ(r->getTarget(0).target, b);
    // The dot's cell has to go together with its target, or the two lists would no longer match.
    EXPECT_EQ(static_cast<eUIArrayArea*>(r->findNode("dots"))->getNumCells(), 1);
    // Effects on a removed target only warn.
    testing::internal::CaptureStdout();
    r->playTargetEffect(a, "appear", true, true);
    testing::internal::GetCapturedStdout();
    r->restart();
    EXPECT_EQ(r->getNumTargets(), 0);
}
