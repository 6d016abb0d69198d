// The demo disc's scripts and the scripted actors of the level.
#pragma once

#include <cstddef>
#include <filesystem>

class eGroup;

// Copies every script source under <source>/scripts to the disc (in the
// disc's lower-case names) and places the scripted actors in the level: each
// is a proxy naming its script, holding the mesh the actor carries once the
// game has loaded it in the proxy's place.
void buildDemoScripts(eGroup* world, const std::filesystem::path& source,
                      void (*writeDisc)(const std::filesystem::path&, const void*, size_t));
