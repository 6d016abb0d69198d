// Action icons and their manager: scale and depth from the camera, the
// stack of icons under the pointer deciding which one passes presses, and
// the layout's icon node taking its four actions.
#include "FrontEndWorld.h"

#include "game/screens/UIIconHandler.h"
#include "game/screens/UIIconManager.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UIArrayArea.h"

namespace
{
const char* const kIconLayout = R"xml(<?xml version="1.0" encoding="windows-1250"?>
<object type="eUIAsset">
  <property name="_nodes" type="objectRef[]">
    <item value="eUIArrayArea">
      <property name="_name" type="string" value="icon"/>
      <property name="_maxSpace" type="float2" value="32,32"/>
      <property name="_nodes" type="objectRef[]">
        <item value="eUIImage">
          <property name="_name" type="string" value="picture"/>
        </item>
      </property>
    </item>
  </property>
  <property name="_effects" type="objectRef[]">
    <item value="eUIBlendEffect">
      <property name="_name" type="string" value="show"/>
      <property name="_node" type="weakPtr" value="$._nodes[0]"/>
      <property name="_duration" type="float" value="0.2"/>
    </item>
  </property>
</object>
)xml";

class Icons : public FrontEnd
{
protected:
    eUIIconHandler* horse = nullptr;
    eUIIconHandler* door = nullptr;
    eRef<eTransform> horseTarget = new eTransform(eString("horse"), nullptr);
    eRef<eTransform> doorTarget = new eTransform(eString("door"), nullptr);

    void SetUp() override
    {
        theUIIconManager.clearStack();
        open<eUIRoot>("actor Things {\n  gadget eUIIconHandler horse\n  prop horse.rootAssetFilename = \"ui/icon.exui\"\n"
                      "  gadget eUIIconHandler door\n  prop door.rootAssetFilename = \"ui/icon.exui\"\n}\n",
                      {{"ui/icon.exui", kIconLayout}});
        for (int i = 0; i < world->actor->gadgets.length(); ++i)
            if (Gadget* g = world->actor->gadgets[i].get(); g && g->instanceOf(&eUIIconHandler::_TypeInfo))
                (horse ? door : horse) = static_cast<eUIIconHandler*>(g);
        ASSERT_TRUE(horse && door);
        world->scene->attachChild(horseTarget.get(), -1);
        world->scene->attachChild(doorTarget.get(), -1);
        outputOf([&] {
            horse->setParameters(horseTarget.get(), eString("horse"));
            door->setParameters(doorTarget.get(), eString("door"));
        });
    }
    void TearDown() override { theUIIconManager.clearStack(); }
    // The action the icon's script heard last ("" for none), then forgets it.
    std::string heard(eUIIconHandler* icon, const char* action)
    {
        icon->_actionID = eString();
        outputOf([&] { icon->processAction(eString(action)); });
        return icon->getActionID().c_str();
    }
};
} // namespace

TEST(IconMetrics, ScaleFallsWithDistanceAndDepthSpansTheOverlay)
{
    const struct
    {
        float distance, scale;
    } scales[] = {{0.0f, 1.0f}, {850.0f, 0.5f}, {1700.0f, 0.0f}, {5000.0f, 0.0f}};
    for (const auto& s : scales)
        EXPECT_FLOAT_EQ(eUIIconHandler::scaleForDistance(s.distance), s.scale) << s.distance;
    const struct
    {
        float z, key;
    } keys[] = {{0.0f, -1000.0f}, {0.5f, 0.0f}, {1.0f, 1000.0f}, {-0.3f, -1000.0f}, {1.7f, 1000.0f}};
    for (const auto& k : keys)
        EXPECT_FLOAT_EQ(eUIIconHandler::depthKey(k.z), k.key) << k.z;
}

TEST_F(Icons, TheNodeTakesTheFourActionsOfTheName)
{
    eUIArrayArea* node = horse->getIconNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->_pressedAction, "horsePressed");
    EXPECT_EQ(node->_depressedAction, "horseDepressed");
    EXPECT_EQ(node->_selectAction, "horseSelected");
    EXPECT_EQ(node->_deselectAction, "horseDeselected");
    EXPECT_TRUE(horse->shown);
    EXPECT_EQ(horse->getTarget(), horseTarget.get());
    // An actor as target is live while it is begun.
    outputOf([&] { door->setParameters(world->actor, eString("door")); });
    EXPECT_EQ(door->getTarget(), world->actor);
    outputOf([&] { world->actor->end(); });
    EXPECT_EQ(door->getTarget(), nullptr);
}

// Two icons at equal depth under the pointer: the first selected is on top
// and alone passes its presses; selections always pass. The stack keeps the
// depth an icon had when it was selected.
TEST_F(Icons, TheFirstSelectedOfEqualDepthsIsOnTop)
{
    eUIIconManager& m = theUIIconManager;
    m.registerIcon(horse);
    m.registerIcon(door);
    m.registerIcon(horse); // once only
    ASSERT_EQ(m.registered.count, 2);
    m.updateIcon(horse, 100.0f);
    m.updateIcon(door, 100.0f);
    m.selectIcon(horse, true);
    m.selectIcon(door, true);
    EXPECT_EQ(heard(horse, "horsePressed"), "horsePressed");
    EXPECT_EQ(heard(horse, "horseDepressed"), "horseDepressed");
    EXPECT_EQ(heard(door, "doorPressed"), "");
    EXPECT_EQ(heard(door, "doorDepressed"), "");
    EXPECT_EQ(heard(door, "doorSelected"), "doorSelected");
    EXPECT_EQ(heard(door, "doorDeselected"), "doorDeselected");
    EXPECT_EQ(heard(door, "somethingElse"), "somethingElse");

    // The door comes nearer after its selection: the stack keeps 100.
    m.updateIcon(door, -900.0f);
    EXPECT_TRUE(m.amITop(horse));
    // Deselected, the horse leaves the stack: the door is on top.
    m.selectIcon(horse, false);
    EXPECT_TRUE(m.amITop(door));
    EXPECT_EQ(heard(door, "doorPressed"), "doorPressed");
    // Selected again, the horse is pushed with its nearer depth now.
    m.updateIcon(horse, -950.0f);
    m.selectIcon(horse, true);
    EXPECT_TRUE(m.amITop(horse));
}

// An icon that leaves the screen under the pointer stays on the stack (its
// deselection is not heard while it is unregistered) and blocks the others
// until "clearStack".
TEST_F(Icons, AnIconOffScreenStaysOnTheStackUntilCleared)
{
    eUIIconManager& m = theUIIconManager;
    m.registerIcon(horse);
    m.updateIcon(horse, -500.0f);
    m.selectIcon(horse, true);
    m.unregisterIcon(horse);
    m.selectIcon(horse, false);
    m.registerIcon(door);
    m.updateIcon(door, 0.0f);
    m.selectIcon(door, true);
    EXPECT_EQ(m.stack.count, 2);
    EXPECT_EQ(heard(door, "doorPressed"), "");
    m.clearStack();
    EXPECT_EQ(m.stack.count, 0);
    EXPECT_EQ(m.registered.count, 0);
    EXPECT_EQ(heard(door, "doorPressed"), "doorPressed");
}
