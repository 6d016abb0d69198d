// The aiming crosshair every pad-aiming gadget shows in the middle of the
// screen ("menu/interfejs3/celownik.tga"): a ring with four ticks, white on
// transparent, 32 by 32.
#pragma once

class eDiscWriter;

void buildCrosshair(eDiscWriter& disc);
