// The demo disc's menu and popup scripts, which the game builds beside
// every level ("ui/menu/_scripts/Menu.def" and "Popup.def"): the popup
// freezes the game through the level changer, the menu sends a game-flow
// command through it. Their sources are under demo/media/ui/menu/_scripts.
#pragma once

#include <cstddef>
#include <filesystem>

typedef void (*eWriteDiscFn)(const std::filesystem::path&, const void*, size_t);

void buildMenuScripts(eWriteDiscFn writeDisc, const std::filesystem::path& source);
