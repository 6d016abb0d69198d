// The demo disc's title menu: its layout ("ui/title.exui": a picture, the
// title text and the buttons "start", "career", "options" and "quit", each with a
// tooltip and a glow that its selection fades in), the options screen it
// opens ("ui/options.exui": a button for each of the effects and music
// volumes with its "on"/"off" value beside it, and "back"), the pointer cursor
// ("ui/cursor.exui") and the tooltip box ("ui/tooltip.exui") the UI drawer
// draws over every screen, their pictures, and the menu sounds (select and
// accept samples). The actor that shows the menu is the script
// scripts/demo/title.def.
#pragma once

#include "assets/Layouts.h"

class eDiscWriter;

void buildTitleMenu(eDiscWriter& disc);

// The layouts as the builder makes them (no file read).
eUIAsset* makeTitleLayout();
eUIAsset* makeOptionsLayout();
eUIAsset* makeCursorLayout();
eUIAsset* makeTooltipLayout();

// Where the title's buttons lie, in UI units from the screen's top-left
// corner, on a screen ortho units wide: the centre of button i (0 "start",
// 1 "career", 2 "options", 3 "quit").
ePoint2 titleButtonCentre(int i, float orthoW);
