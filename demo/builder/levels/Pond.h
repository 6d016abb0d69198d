// The demo disc's pond level ("levels/pond"), a level of its own so that the
// other levels' frames stay as they are, at the game's scale of centimetres
// that the rings, the rain and the shaft's arcs are sized for: a sky of a
// dome, two cloud layers and a sun that follows the camera and later takes
// a tint; snow that the sky's script swaps for rain and back; a looker
// standing in a pond who looks round now and then, leaving rings on the
// water and a ribbon behind its head; and a spinner throwing short arcs
// from the ends of its bar.
#pragma once

class eDiscWriter;

// Writes the level's scene and settings, its scripts, the water splash
// effect and mesh the rings use, and the looker's ribbon picture.
void buildPondLevel(eDiscWriter& disc);
