// The demo disc's contest HUD: the layouts the show-jumping course and the
// contest hub show over the ride and the championship. The stopwatch
// ("ui/hud/timer.exui") and the place against the rival
// ("ui/hud/position.exui") sit at the top right of the ride; the
// end-of-event board ("ui/hud/scoreboard.exui") opens at the finish; the
// hub's ticker ("ui/hub/ticker.exui") runs along its bottom edge and its
// results sign ("ui/hub/results.exui") names the key that opens the
// career's results table. The "Go!" flash plays the three-frame image list
// "ui/hud/go.ifl" in the lower left corner. All pictures are generated.
#pragma once

class eDiscWriter;

void buildContestHud(eDiscWriter& disc);
