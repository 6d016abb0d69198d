// A menu layout on a disc folder, shown by a scripted actor's screen in a
// scene of its own, stepped as the game steps it, with the pad the input
// manager reads under the test's hand. The drawer and the manager are the
// program's own.
#pragma once

#include "engine/script/support/CompileSupport.h"

#include "engine/app/FileHandlers.h"
#include "engine/app/GlobalSettings.h"
#include "engine/app/InputManager.h"
#include "engine/core/FS.h"
#include "engine/core/Factory.h"
#include "engine/core/Msg.h"
#include "platform/disc/disc.h"
#include "engine/render/Font.h"
#include "engine/render/Ortho.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/script/classes/State.h"
#include "support/TestSupport.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIDrawer.h"
#include "engine/ui/UIPackage.h"
#include "engine/ui/UIRoot.h"

#include <string>
#include <vector>

namespace
{
// Two buttons, 200 x 40 at (100, 100) and (100, 200); "start" reports its
// selection and its press, "options" its selection and press.
const char* const kScreenLayout = R"(<?xml version="1.0" encoding="windows-1250"?>
<object type="eUIAsset">
  <property name="_nodes" type="objectRef[]">
    <item value="eUIButton">
      <property name="_name" type="string" value="start"/>
      <property name="_leftTop" type="float2" value="100,100"/>
      <property name="_maxSpace" type="float2" value="200,40"/>
      <property name="_size" type="float2" value="200,40"/>
      <property name="_pressedAction" type="string" value="start"/>
      <property name="_depressedAction" type="string" value="startUp"/>
      <property name="_selectAction" type="string" value="selStart"/>
      <property name="_deselectAction" type="string" value="deselStart"/>
    </item>
    <item value="eUIButton">
      <property name="_name" type="string" value="options"/>
      <property name="_leftTop" type="float2" value="100,200"/>
      <property name="_maxSpace" type="float2" value="200,40"/>
      <property name="_size" type="float2" value="200,40"/>
      <property name="_pressedAction" type="string" value="options"/>
      <property name="_selectAction" type="string" value="selOptions"/>
      <property name="_deselectAction" type="string" value="deselOptions"/>
    </item>
    <item value="eUIImage">
      <property name="_name" type="string" value="picture"/>
    </item>
  </property>
</object>
)";

// Filled by logScreenEvent and emptied by events(). It sits in an unnamed namespace, so each test
// source that includes this header has a log of its own.
std::vector<std::string> theScreenEvents;

// "action:<id>" and "endPlayEffect:<last effect>/<direction>".
int logScreenEvent(eObject*, eMsg* msg)
{
    // This check also makes the cast below valid; messages from other senders are not logged.
    if (!msg->sender || !msg->sender->instanceOf(&eUIRoot::_TypeInfo))
        return -1;
    eUIRoot* r = static_cast<eUIRoot*>(msg->sender);
    // The id is read and copied while the message is being handled, because the screen keeps only
    // its latest action and effect.
    if (msg->name == "action")
        theScreenEvents.push_back(std::string("action:") + r->getActionID().c_str());
    else if (msg->name == "endPlayEffect")
        theScreenEvents.push_back(std::string("end:") + r->getLastEffect().c_str() + "/" +
                                  std::to_string(r->getLastDirection()));
    return -1;
}

// As the first base of ScreenWorld it is built before the scene and destroyed after it, so the
// font, the file handlers and the disc root outlast whatever the scene holds.
struct ScreenDisc
{
    // Copied before the constructor body changes the root, for the destructor to put back.
    std::string savedRoot = discGetRoot();
    ScreenDisc()
    {
        registerEngineFileHandlers();
        menuRegistration();
        createTheFont(FONT_BUILT_IN);
        const std::string disc = makeTempDir("uiscreen");
        const std::string media = disc + "/media";
        EXPECT_TRUE(writeTestFile(media + "/ui/screen.exui", kScreenLayout));
        discSetRoot(disc.c_str());
        // Shut down after the root has moved, so the test does not go on with a file system
        // started on the previous root.
        eFS::shutdown();
    }
    ~ScreenDisc()
    {
        // The factory and the file system are cleared while the temporary root is still set; only
        // then does the old root return.
        theFactory.purge();
        eFS::shutdown();
        discSetRoot(savedRoot.c_str());
        deleteTheFont();
    }
};

struct ScreenWorld : ScreenDisc, ScriptActorWorld
{
    // Pass start as false to prepare something before the screen begins, such as a held button or
    // more files on the disc, and then call begin() yourself.
    explicit ScreenWorld(const std::string& source, bool start = true)
    {
        // The scene's ambient emitter, which plays the menu sounds.
        eRef<eGroup> emitter = new eGroup();
        emitter->setName("&SceneAmbSndEmtr");
        scene->attachChild(emitter.get(), -1);
        // The pad is static and shared by the tests, so input left by an earlier one is wiped
        // before the screen can read it.
        clearPad();
        if (!compileActor(source))
            return;
        theScreenEvents.clear();
        // Attached before begin(), so events sent while the screen begins are logged too.
        actor->addListener(nullptr, logScreenEvent, nullptr, nullptr);
        if (start)
            begin();
    }
    ~ScreenWorld()
    {
        clearPad();
        // Tests may switch to button control before building the world; the setting is global and
        // would otherwise carry over into the next test.
        theGlobalSettings.controlType = 0;
    }
    static void clearPad()
    {
        // Both frames are cleared, so no button looks held from before or newly released.
        eInputManager::pad[0].cur.clear();
        eInputManager::pad[0].prev.clear();
    }
    // One update of the screen (the game's two half-frame sub-steps).
    void step(int n = 1) { ScriptActorWorld::step(n, 1.0f); }
    eUIRoot* screen() const { return gadget<eUIRoot>(); }
    // Writes only the current state, which stays as it is over later steps: a button is down until
    // hold() is called again with false.
    static void hold(int button, bool down) { eInputManager::pad[0].cur.buttons[button] = down ? 1 : 0; }
    static void stick(float x, float y) { eInputManager::pad[0].cur.leftStick = ePoint2(x, y); }
    // In UI units.
    static void point(float x, float y) { eInputManager::pad[0].cur.cursor = ePoint2(x / ORTHO_W, y / ORTHO_H); }
    // Returns the events in the order they came, joined by spaces, such as "action:deselStart
    // action:selOptions", and empties the log. A second call without a step in between gives "",
    // which is why tests call it just to discard earlier events.
    std::string events()
    {
        std::string s;
        for (const std::string& e : theScreenEvents)
            s += (s.empty() ? "" : " ") + e;
        theScreenEvents.clear();
        return s;
    }
};

// The asset name is relative to the media folder, where ScreenDisc writes kScreenLayout under this
// same name; the two have to change together.
const char* const kScreenActor = "actor Menu {\n"
                                 "  gadget eUIRoot screen\n"
                                 "  prop screen.rootAssetFilename = \"ui/screen.exui\"\n"
                                 "}\n";
} // namespace
