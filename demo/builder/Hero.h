// The demo level's hero: an animated character assembled by the game from a
// base and clips that this builder writes to the disc, standing at the
// level's start point.
#pragma once

#include <cstddef>
#include <filesystem>

class eGroup;

// Adds the start point "zun01" to the level and writes the hero's base
// ("hero/_build/zero_pos_wii.eskin"), its clips ("hero/_build/*.eclip") and
// its animation list ("hero/hero.pva").
void buildDemoHero(eGroup* world, void (*writeDisc)(const std::filesystem::path&, const void*, size_t));
