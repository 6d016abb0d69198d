// The demo disc's level "levels/instances", which shows a level adapted as
// it loads: the console's proxy action list ("misc/lowActions.txt") keeps
// the tree, swaps the bush for its low-detail archive and kills the rock
// (the "+keep" group, the console's own, is never converted); a water
// surface that blends, as every water material does; a wall that only
// collides and is not drawn; three boxes without a material, shown in their
// colour words; and five flag poles whose actors attach copies of one
// skinned, waving flag ("build/actors/flag.ar") through theMeshInstanceMgr,
// so that all five wave in step; and three barrels, actors that each draw
// one shared sub-scene ("/xrefbarrel", loaded once) where they stand,
// through the scene's cross-reference manager.
#pragma once

class eDiscWriter;

// Writes the level's scene, its props, the flag, the barrel, the action
// list, the flag poles' and barrels' scripts and the level's settings.
void buildInstancesLevel(eDiscWriter& disc);
