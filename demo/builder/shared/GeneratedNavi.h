// The navigation cache of a level that generates its navigation data from
// its "naviMesh" meshes: a level of the level table reads a cache instead
// (only a folder level generates), so such a level can be listed only with
// one. The builder makes it as the game would make the data: the level's
// archive, already on the disc, is read back as the game reads it, the
// game's own generation runs over its scene, and the game's cache writer
// stores the world; the file is then read back through the game's reader.
#pragma once

class eDiscWriter;

// base: the level's name, "levels\\throwing2"; writes
// "levels/throwing2/_build/_output.naviworld". Fatal, naming the file,
// when the archive is missing or the written cache does not read back.
void writeGeneratedNaviCache(eDiscWriter& disc, const char* base);
