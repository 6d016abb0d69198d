// What the electric arcs and the race countdown read from the demo disc:
// the arc picture (for boxes of arcs, shafts and explosion arcs), the
// sparks emitter at the far end of a shaft, the looped crackle of an arc
// box and the three countdown samples.
#pragma once

class eDiscWriter;

void buildArcAssets(eDiscWriter& disc);
