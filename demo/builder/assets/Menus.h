// The demo disc's menu and popup scripts, which the game builds beside
// every level ("ui/menu/_scripts/Menu.def" and "Popup.def"): the popup
// freezes the game through the level changer, the menu sends a game-flow
// command through it. Their sources are under demo/media/ui/menu/_scripts.
#pragma once

class eDiscWriter;

void buildMenuScripts(eDiscWriter& disc);
