/*
 * Gives an image test its own disc folder and puts back the global switches it changed. SetUp
 * points the disc root at the new folder, and both SetUp and TearDown drop the file system and the
 * level settings, so neither carries over between tests.
 */
#include "engine/render/ImageFixtures.h"

#include "engine/app/GlobalSettings.h"
#include "engine/app/MiscINI.h"
#include "engine/core/FS.h"
#include "engine/core/GroupStreamWriter.h"
#include "engine/core/Platform.h"
#include "platform/disc/disc.h"
#include "engine/render/ImageLoad.h"

#include <cctype>

void ImageDiscTest::SetUp()
{
    root = makeTempDir("images");
    makeFolders(root + "/media");
    discSetRoot(root.c_str());
    initLoadingSema();
    eFS::shutdown();
    theMiscINI.free();
}

void ImageDiscTest::TearDown()
{
    eFS::shutdown();
    theMiscINI.free();
}

SettingsGuard::SettingsGuard()
    : archived(theGlobalSettings.archivedBitmaps), ps2(theGlobalSettings.ps2Sim), xbox(theGlobalSettings.xboxSim),
      wii(theGlobalSettings.wiiSim), low(theGlobalSettings.textureLowQuality)
{
}

SettingsGuard::~SettingsGuard()
{
    theGlobalSettings.archivedBitmaps = archived;
    theGlobalSettings.ps2Sim = ps2;
    theGlobalSettings.xboxSim = xbox;
    theGlobalSettings.wiiSim = wii;
    theGlobalSettings.textureLowQuality = low;
}

void ImageDiscTest::put(const std::string& path, const Bytes& bytes)
{
    // The disc's file names are lower case.
    std::string lower = path;
    // tolower is undefined for negative values, hence the cast.
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // A failed write ends only this function: the failure is recorded and the calling test runs
    // on.
    ASSERT_TRUE(writeTestFile(root + "/media/" + lower, bytes.data(), bytes.size()));
}
