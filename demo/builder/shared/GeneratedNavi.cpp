/*
 * Loads a level's archive from the disc, makes its scene current and lets the global theNaviWorld
 * generate navigation data, then serializes that world into a cache file under the level's folder.
 * The archive has to be on the disc already.
 */
#include "shared/GeneratedNavi.h"

#include "shared/DiscWriter.h"

#include "game/ai/navi/NaviWorld.h"
#include "engine/app/GlobalSettings.h"
#include "engine/core/Archive.h"
#include "engine/core/Log.h"
#include "engine/scene/NodeUtil.h"
#include "engine/scene/Scene.h"

#include <string>

namespace
{
// theNaviWorld is one global, so it is emptied to a single table with default settings before
// generating and again after each use; otherwise one level's data would remain for the next.
void resetWorld()
{
    theNaviWorld.clearData();
    theNaviWorld._numNaviTables = 1;
    theNaviWorld.setDefaultNaviTableSettings();
}
} // namespace

void writeGeneratedNaviCache(eDiscWriter& disc, const char* base)
{
    const std::string archive = onDisc(theGlobalSettings.getOutputARName(eString(base)));
    const std::string level = onDisc(eString(base)); // "levels/throwing2"
    const std::string cache = level + "/_build/_output.naviworld";
    const std::string bytes = disc.onDiscAlready(archive);
    eKeepCurrentScene keep;
    std::vector<unsigned char> written;
    {
        eArchive ar;
        eObject* root = ar.loadFromMemory(bytes.data(), bytes.size(), eScene::AR_VERSION_MINIMAL,
                                          eScene::AR_VERSION_CURRENT, archive.c_str());
        if (!root || !root->instanceOf(&eScene::_TypeInfo))
            errorf("'%s' holds no scene for its navigation cache.", archive.c_str());
        eRef<eScene> scene = static_cast<eScene*>(root);
        postLoadActions(scene.get());
        scene->setAsCurrent();
        resetWorld();
        theNaviWorld.genData(false, false, eString(level.c_str()));
        eArchive out;
        out.saveBegin(eScene::AR_VERSION_CURRENT, false);
        theNaviWorld.serialize(out);
        out.saveClose();
        // The bytes are copied out because the archive ends with this block, while the write and
        // the check below still need them.
        written.assign(out.data(), out.data() + out.length());
        resetWorld();
    }
    disc.write(cache, written.data(), written.size());
    // Read back as the game reads it, into a scene of its own.
    eRef<eScene> check = new eScene();
    check->setAsCurrent();
    theNaviWorld.loadCacheFromMemory(written.data(), written.size(), cache.c_str());
    resetWorld();
}
