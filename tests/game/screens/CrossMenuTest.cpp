// The HUD's cross menu and action button on a layout of the test's own: the
// directions' display slots, the pointer's passes over a direction, and A
// firing the action of the highest priority once per press. The screen's
// own actor listens for the events.
#include "FrontEndWorld.h"

#include "game/screens/UICrossMenu.h"
#include "engine/scene/Node.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UITextArea.h"

#include <string>
#include <vector>

namespace
{
std::string crossLayout()
{
    std::string nodes = R"xml(
    <item value="eUIArrayArea">
      <property name="_name" type="string" value="actionButton"/>
      <property name="_nodes" type="objectRef[]">
        <item value="eUIImage"><property name="_name" type="string" value="button"/></item>
        <item value="eUIImage"><property name="_name" type="string" value="disabled"/></item>
        <item value="eUITextArea"><property name="_name" type="string" value="label"/></item>
      </property>
    </item>)xml";
    std::string effects;
    auto effect = [&](const std::string& name) {
        effects += "<item value=\"eUIBlendEffect\"><property name=\"_name\" type=\"string\" value=\"" + name +
                   "\"/><property name=\"_node\" type=\"weakPtr\" value=\"$._nodes[0]\"/>"
                   "<property name=\"_duration\" type=\"float\" value=\"0.1\"/></item>";
    };
    effect("activate_A");
    for (const char* d : {"up", "right", "down", "left"})
    {
        nodes += std::string("<item value=\"eUIImage\"><property name=\"_name\" type=\"string\" value=\"") + d +
                 "\"/><property name=\"_pressedAction\" type=\"string\" value=\"" + d + "Pressed\"/></item>";
        effect(std::string("activate_") + d);
        effect(std::string("move_") + d + "_to_1");
        effect(std::string("move_") + d + "_to_2");
    }
    return "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<object type=\"eUIAsset\">\n"
           "<property name=\"_nodes\" type=\"objectRef[]\">" +
           nodes + "</property><property name=\"_effects\" type=\"objectRef[]\">" + effects +
           "</property></object>\n";
}

std::vector<std::string> g_heard;
int hear(eObject*, eMsg* msg)
{
    g_heard.push_back(msg->name.c_str());
    return -1;
}

class CrossMenu : public FrontEnd
{
protected:
    eUICrossMenu* menu = nullptr;
    std::string layout = crossLayout();

    void SetUp() override
    {
        // The PS2 setting keeps the layout's own button pictures: the test's
        // disc holds none of the remote's or the mouse's.
        platform("ps2");
        menu = open<eUICrossMenu>("actor Hud {\n  gadget eUICrossMenu cross\n"
                                  "  prop cross.rootAssetFilename = \"ui/cross.exui\"\n}\n",
                                  {{"ui/cross.exui", layout.c_str()}});
        ASSERT_NE(menu, nullptr);
        world->actor->addListener(nullptr, hear, nullptr, nullptr);
        g_heard.clear();
    }
    eObject* me() { return world->actor; }
    void act(const std::string& a)
    {
        outputOf([&] { menu->processAction(eString(a.c_str())); });
    }
    // One update with A held or not.
    void pressA(bool down)
    {
        ScreenWorld::hold(0, down);
        step(1);
    }
    int heard(const std::string& name) const
    {
        int n = 0;
        for (const std::string& h : g_heard)
            n += h == name ? 1 : 0;
        return n;
    }
    std::string label() const { return menu->getLabel().toString().c_str(); }
    // How often A fired any of the actions "a0" to "a2".
    int fired() const { return heard("a0") + heard("a1") + heard("a2"); }
};
} // namespace

// Right, up, left take slots 0, 1, 2; unregistering up moves left to slot 1,
// and a later unregistering of left takes it from there. A second object on
// a held direction only warns; a direction outside 0 to 3 is refused.
TEST_F(CrossMenu, DirectionsTakeTheNextSlotsAndCloseUpWhenOneGoes)
{
    eRef<eNode> other = new eNode();
    outputOf([&] {
        menu->registerForEvent(eStringW("Ride"), eUICrossMenu::RIGHT, me(), "onRide");
        menu->registerForEvent(eStringW("Look"), eUICrossMenu::UP, me(), "onLook");
        menu->registerForEvent(eStringW("Talk"), eUICrossMenu::LEFT, me(), "onTalk");
    });
    EXPECT_EQ(menu->slotOf(eUICrossMenu::RIGHT), 0);
    EXPECT_EQ(menu->slotOf(eUICrossMenu::UP), 1);
    EXPECT_EQ(menu->slotOf(eUICrossMenu::LEFT), 2);
    // The listener again: label and event change, the slot stays.
    outputOf([&] { menu->registerForEvent(eStringW("Look up"), eUICrossMenu::UP, me(), "onLookUp"); });
    EXPECT_EQ(menu->slotOf(eUICrossMenu::UP), 1);
    EXPECT_EQ(menu->crossEvents[eUICrossMenu::UP], "onLookUp");

    std::string out = outputOf([&] { menu->registerForEvent(eStringW("Steal"), eUICrossMenu::UP, other.get(), "onSteal"); });
    EXPECT_NE(out.find("There is something already registered for event onLookUp"), std::string::npos) << out;
    EXPECT_EQ(menu->crossEvents[eUICrossMenu::UP], "onLookUp");
    // Only the holder unregisters.
    outputOf([&] { menu->registerForEvent(eStringW(), eUICrossMenu::UP, other.get(), "unregister"); });
    EXPECT_TRUE(menu->crossRegistered[eUICrossMenu::UP]);
    outputOf([&] { menu->registerForEvent(eStringW(), eUICrossMenu::UP, me(), "unregister"); });
    EXPECT_FALSE(menu->crossRegistered[eUICrossMenu::UP]);
    EXPECT_EQ(menu->slotOf(eUICrossMenu::UP), -1);
    EXPECT_EQ(menu->slotOf(eUICrossMenu::LEFT), 1);
    outputOf([&] { menu->registerForEvent(eStringW(), eUICrossMenu::LEFT, me(), "unregister"); });
    EXPECT_EQ(menu->slotOf(eUICrossMenu::LEFT), -1);
    EXPECT_EQ(menu->iconOrder.count, 1);

    for (int bad : {-1, 4})
    {
        out = outputOf([&] { menu->registerForEvent(eStringW("x"), bad, me(), "onX"); });
        EXPECT_NE(out.find("no direction"), std::string::npos) << bad;
    }
}

// Pointing at a direction locks the button and shows the direction's label;
// a press sends "uiCrossMenuEvent" and the event once per pointing, and
// "getAction" names it ("dummy" before).
TEST_F(CrossMenu, APointedDirectionFiresOncePerPointing)
{
    outputOf([&] {
        menu->registerForEvent(eStringW("Open"), eUICrossMenu::DOWN, me(), "onOpen");
        menu->registerActionButton(eStringW("Jump"), 1, me(), "onJump");
    });
    EXPECT_EQ(menu->getAction(), "dummy");
    EXPECT_EQ(label(), "Jump");
    act("downSelected");
    EXPECT_TRUE(menu->lockActionButton);
    EXPECT_EQ(label(), "Open");
    EXPECT_EQ(heard("disableMouseInteraction"), 1);
    // While the pointer rests there, A fires nothing.
    menu->setCanProcessEvents(true);
    pressA(true);
    pressA(false);
    EXPECT_EQ(heard("onJump"), 0);

    act("downPressed");
    act("downPressed");
    EXPECT_EQ(heard("uiCrossMenuEvent"), 1);
    EXPECT_EQ(heard("onOpen"), 1);
    EXPECT_EQ(menu->getAction(), "onOpen");
    act("downDepressed");
    EXPECT_EQ(heard("enableMouseInteraction"), 1);
    // Leaving after a press keeps the button locked; a new pointing clears
    // the press.
    act("downDeselected");
    EXPECT_TRUE(menu->lockActionButton);
    EXPECT_EQ(label(), "Jump");
    act("downSelected");
    act("downPressed");
    EXPECT_EQ(heard("onOpen"), 2);
    // Leaving without a press frees the button.
    act("downSelected");
    act("downDeselected");
    EXPECT_FALSE(menu->lockActionButton);
    // An unregistered direction ignores the pointer.
    act("upSelected");
    act("upPressed");
    EXPECT_EQ(heard("onCrossUp"), 0);
}

// A fires the highest priority (the first registered among equals) once per
// press; an update updates an entry in place.
TEST_F(CrossMenu, AFiresTheTopActionOncePerPress)
{
    const struct
    {
        std::vector<int> priorities;
        const char* fires;
    } cases[] = {{{1, 5, 3}, "a1"}, {{2, 2}, "a0"}, {{7}, "a0"}};
    for (const auto& c : cases)
    {
        outputOf([&] { menu->restart(); });
        g_heard.clear();
        for (size_t i = 0; i < c.priorities.size(); ++i)
            outputOf([&] {
                menu->registerActionButton(eStringW(("label" + std::to_string(i)).c_str()), c.priorities[i], me(),
                                           ("a" + std::to_string(i)).c_str());
            });
        // Off until the script allows it.
        pressA(true);
        pressA(false);
        EXPECT_EQ(fired(), 0);
        menu->setCanProcessEvents(true);
        pressA(true);
        pressA(true);
        pressA(true);
        EXPECT_EQ(heard(c.fires), 1) << c.fires;
        pressA(false);
        pressA(true);
        EXPECT_EQ(heard(c.fires), 2) << c.fires;
        EXPECT_EQ(fired(), 2);
        pressA(false);
    }
    // The last case left one action: raising a new one above it moves the
    // label; removing both empties it.
    outputOf([&] { menu->registerActionButton(eStringW("High"), 9, me(), "high"); });
    EXPECT_EQ(label(), "High");
    outputOf([&] { menu->registerActionButton(eStringW("Higher"), 1, me(), "high"); });
    EXPECT_EQ(label(), "label0");
    outputOf([&] {
        menu->unregisterActionButton(me(), "high");
        menu->unregisterActionButton(me(), "a0");
        menu->unregisterActionButton(me(), "nothing");
    });
    EXPECT_EQ(menu->actionButtons.count, 0);
    EXPECT_EQ(label(), "");
}
