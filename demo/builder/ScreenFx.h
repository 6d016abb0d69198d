// The demo disc's screen-effects level ("levels/screenfx"), a level of its
// own so that the other levels' frames stay as they are: a small farmyard
// whose lights follow the time of day. A sun and three ambient lights carry
// multiplier curves over one day of 1000 frames (night at 0 and 1000, dawn
// at 250, midday at 500); the level's script runs the day-time light
// control over them, one day lasting four seconds of play.
#pragma once

#include <cstddef>
#include <filesystem>

typedef void (*eWriteDiscFn)(const std::filesystem::path&, const void*, size_t);

// Writes the level's scene, its settings and the level's script.
void buildScreenFxLevel(eWriteDiscFn writeDisc);
