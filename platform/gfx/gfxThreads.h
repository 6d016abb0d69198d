// The graphics processor's shading threads: how many threads shade the
// pixels of a primitive (each a band of the frame's rows, the calling thread
// one of them). Every pixel is shaded by exactly one thread in the order the
// primitives were sent, so frames, copies and the pixel-work counts are the
// same bytes for any number of threads; 1 shades everything on the calling
// thread. The game sets it from "-gfxthreads=N" (default: the machine's
// cores).
#pragma once

// Sets the number of shading threads (0: the machine's cores; at most
// gfxMaxThreads). Takes effect at the next primitive; workers start when the
// first large primitive needs them.
void gfxSetThreads(int n);
int gfxGetThreads();

const int gfxMaxThreads = 16;
