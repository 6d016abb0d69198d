// Video set-up and the end of every frame: the render mode chosen from the
// television format, the scan mode and the console settings, the two external
// frame buffers, the copy of the rendered picture into them, the buffer swap
// on vertical retrace and the pacing to 60 or 50 Hz divided by a frame-rate
// divider.
#pragma once

#include <cstdint>

struct vidRenderMode;

// Start-up: disc, video, pads, the render mode (null: chosen automatically),
// the frame buffers, the command FIFO, the graphics processor and the video
// output, in that order.
void DEMOInitCW(const vidRenderMode* mode);
// The mode choice alone (DEMOInitCW's fourth step).
void DEMOSetRenderMode(const vidRenderMode* mode);

const vidRenderMode* getRenderMode();
bool DEMOIsNTSC();

void gleSetTVFramerateDivider(int divider);
int gleGetTVFramerateDivider();
float gleGetDesiredFramerate();

void DEMOBeforeRender();
void issueCopyFramebuffer();
void DEMODoneRender(bool printStats);
void DEMOSwapBuffers();
void* DEMOGetCurrentBuffer();
bool DEMOWasCopyIssued();

// Per-frame statistics: the performance monitor measures one pair of
// metrics each frame while this is on (it is by default).
void DEMOSetStatEnable(bool on);
