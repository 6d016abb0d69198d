// The demo disc's level table and level folders. The game reads the table
// ("levels.ini", "items.ini") at start-up and loads its levels by number:
// each level is a folder "levels/<name>" holding its settings ("misc.ini":
// the hero script, the loading-screen picture) and its base scene
// ("_build/_output_wii.ar"). The levels' group streams, which the game's
// stream mode ("-stream") reads, are recorded by the build from a load test
// of the finished disc ("-loadtest -build"). Both levels play the same hero, a script that assembles the demo's skinned character
// from its clips ("characters/horseRiding/DemoHero.def").
#pragma once

class eScene;
class eDiscWriter;

// The gallery (the scene given, with "global_env" at its top) is level 1; a
// small yard of the builder's own is level 2.
void buildDemoLevels(eDiscWriter& disc, eScene* gallery);

// The levels in the table's order: their disk names.
extern const char* const kDemoLevels[2];
