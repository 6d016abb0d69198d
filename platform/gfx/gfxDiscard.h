// Draws left out of the frame buffer. While on, primitives (sent directly
// or from display lists) and texture copies write nothing, neither pixels
// nor texels, and count no pixel work; every state call, and the clear of
// a copy, still takes effect. The engine turns it on for what an opaque
// full-screen picture will cover later in the same frame: that picture then
// draws with exactly the state it would have had, over pixels it replaces
// whatever they hold, so the frame is the same without the covered work.
#pragma once

void gfxSetDrawsDiscarded(bool on);
bool gfxDrawsDiscarded();
