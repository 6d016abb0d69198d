// A code-built or layout screen of the front end, begun by a scripted actor
// in a scene of its own, with the events its actor hears, the platform
// flags, the control type and the current level's disk name under the
// test's hand (all given back afterwards).
#pragma once

#include "engine/ui/HudPictures.h"
#include "engine/ui/UIScreenWorld.h"

#include "engine/app/GlobalSettings.h"
#include "engine/core/lang.h"
#include "game/shell/Autosaver.h"
#include "game/shell/LevelList.h"
#include "engine/render/ImageLoad.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> theFrontEndEvents;

int logFrontEndEvent(eObject*, eMsg* msg)
{
    theFrontEndEvents.push_back(msg->name.c_str());
    return -1;
}

// What fn prints; with SCREENS_VERBOSE set it goes to the terminal.
template <class F>
std::string outputOf(F fn)
{
    if (std::getenv("SCREENS_VERBOSE"))
    {
        fn();
        return "";
    }
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    fn();
    const std::string out = testing::internal::GetCapturedStdout();
    return out + testing::internal::GetCapturedStderr();
}

class FrontEnd : public testing::Test
{
protected:
    std::unique_ptr<ScreenWorld> world;
    eArray<eRef<eLevelDesc>> savedLevels = theGame.spLevels;
    int savedLevel = theGame.getCurrentLevel();
    bool savedWii = theGlobalSettings.wiiSim, savedPs2 = theGlobalSettings.ps2Sim,
         savedXbox = theGlobalSettings.xboxSim, savedDemo = theGlobalSettings.demo,
         savedArchived = theGlobalSettings.archivedBitmaps;
    void (*savedBitmapSettings)(eBitmapLoadSettings&) = eBitmapLoad_Hooks.settings;

    // The music manager's volumes, as the screens change them.
    const float savedSfx = eAutosaver::_MusicHooks.getMasterSFXVolume();
    const float savedMusic = eAutosaver::_MusicHooks.getMasterMusicVolume();

    void TearDown() override
    {
        world.reset();
        eAutosaver::_MusicHooks.setMasterSFXVolume(savedSfx);
        eAutosaver::_MusicHooks.setMasterMusicVolume(savedMusic);
        theGame.spLevels = savedLevels;
        theGame.setCurrentLevel(savedLevel);
        theGlobalSettings.wiiSim = savedWii;
        theGlobalSettings.ps2Sim = savedPs2;
        theGlobalSettings.xboxSim = savedXbox;
        theGlobalSettings.demo = savedDemo;
        theGlobalSettings.archivedBitmaps = savedArchived;
        eBitmapLoad_Hooks.settings = savedBitmapSettings;
        theGlobalSettings.controlType = 0;
    }
    // "wii", "ps2", "xbox" or "pc" (none of the three), set when the next
    // screen begins, after the fonts and texts of the Wii setting loaded.
    // The other settings look for picture formats of their own, which the
    // demo disc does not have: every setting reads the Wii's pictures.
    std::string platformName = "wii";
    // Pictures (names under media, without extension) put on a disc of the
    // test's own beside the files given to open.
    std::vector<std::pair<std::string, eRef<eBitmap>>> pictures;
    void platform(const std::string& p) { platformName = p; }
    void applyPlatform() const
    {
        const std::string& p = platformName;
        eBitmapLoad_Hooks.settings = [](eBitmapLoadSettings& s) {
            s = eBitmapLoadSettings();
            s.archivedBitmaps = true;
        };
        theGlobalSettings.wiiSim = p == "wii";
        theGlobalSettings.ps2Sim = p == "ps2";
        theGlobalSettings.xboxSim = p == "xbox";
    }
    static void atLevel(const char* diskName)
    {
        eRef<eLevelDesc> level = new eLevelDesc();
        level->_name = diskName;
        theGame.spLevels.empty();
        theGame.spLevels.add(level);
        theGame.setCurrentLevel(0);
    }
    // Begins the actor on the demo disc (its pictures, fonts and texts), or
    // with files given ((path under media, text)), on a disc of the test's
    // own holding them.
    template <class G>
    G* open(const std::string& source, std::initializer_list<std::pair<const char*, const char*>> files = {})
    {
        // The old world's end deletes the fonts and resets the control
        // type: it goes first.
        const int controlType = theGlobalSettings.controlType;
        world.reset();
        theGlobalSettings.controlType = controlType;
        theGlobalSettings.wiiSim = true;
        theGlobalSettings.ps2Sim = theGlobalSettings.xboxSim = false;
        world = std::make_unique<ScreenWorld>(source, false);
        for (const auto& f : files)
            EXPECT_TRUE(writeTestFile(discGetRoot() + std::string("/media/") + f.first, f.second));
        if (files.size() != 0)
            for (const auto& picture : pictures)
                writeHudBitmap(discGetRoot() + std::string("/media"), picture.first, picture.second.get());
        if (files.size() == 0)
            discSetRoot((binaryDir() + "/disc").c_str());
        eFS::shutdown();
        if (files.size() == 0)
            outputOf([] { theLang.load(); });
        applyPlatform();
        outputOf([&] { world->begin(); });
        world->actor->addListener(nullptr, logFrontEndEvent, nullptr, nullptr);
        theFrontEndEvents.clear();
        G* g = world->gadget<G>();
        EXPECT_NE(g, nullptr);
        return g;
    }
    void step(int n = 1)
    {
        outputOf([&] { world->step(n); });
    }
    // The pointer over the node (at a share of its width), one update, then
    // A pressed for one.
    void click(eUINode* n, float across = 0.5f)
    {
        const ePoint2 corner = n->getLeftTopBasePlusMod();
        const ePoint2 space = n->getMaxSpace();
        ScreenWorld::point(corner.x + across * space.x, corner.y + 0.5f * space.y);
        step();
        ScreenWorld::hold(eUIRoot::BUTTON_ACCEPT, true);
        step();
        ScreenWorld::hold(eUIRoot::BUTTON_ACCEPT, false);
        step();
    }
    // The events the actor heard since the last call, screen messages
    // ("action", "endPlayEffect") left out.
    std::string events()
    {
        std::string s;
        for (const std::string& e : theFrontEndEvents)
            if (e != "action" && e != "endPlayEffect")
                s += (s.empty() ? "" : " ") + e;
        theFrontEndEvents.clear();
        return s;
    }
    static eStringW text(const char* tag)
    {
        eStringW t;
        outputOf([&] { t = theLang.convert(tag); });
        return t;
    }
    static std::string utf8(const eStringW& w)
    {
        std::string s;
        for (int i = 0; i < w.length(); ++i)
            s += char(w.c_str()[i]);
        return s;
    }
};
} // namespace
