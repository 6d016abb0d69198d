// The demo disc's meadow with the in-game HUD ("levels/meadowhud"): a foal
// and the stable's door on the meadow's grass, seen from near enough for
// their action icons; the hero holds the photo camera ("1" takes a photo),
// the album, the cross menu and action button, the backpack ("2" opens it:
// album, inventory, quest page with its map, statistics, skills) and the
// tutorial panel, which shows the page "backpackTab" the first time the
// backpack opens. The foal's model is the meadow's.
#pragma once

class eDiscWriter;

// Writes the level's scene, settings, scripts, layouts and pictures; after
// buildMeadowLevel, whose foal model it uses.
void buildMeadowHudLevel(eDiscWriter& disc);
