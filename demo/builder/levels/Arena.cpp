/*
 * Writes the riding scene again under the arena's source name, with a script and settings beside
 * it.
 */
#include "levels/Arena.h"
#include "shared/DiscWriter.h"
#include "levels/Riding.h"

#include "engine/scene/Scene.h"

void buildArenaLevel(eDiscWriter& disc)
{
    {
        // Declared before level, so it is destroyed after level's reference is released.
        eKeepCurrentScene keep;
        eRef<eScene> level = makeRidingScene();
        level->sourceName = "demo/levels/arena.scene";
        writeSceneAs(disc, level.get(), "levels\\arena");
    }

    disc.text("characters/horseriding/arenahorse.def", {{"tag", "arena"}});
    disc.copy("levels/arena/misc.ini");
}
