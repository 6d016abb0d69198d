// The panic screen: a dark blue screen with "panic..." and the message in
// white letters of the built-in 8 x 16 font, drawn at twice their size. It
// needs no loaded asset, so it works at any moment, start-up included.
#pragma once

// Draws and shows one frame of the panic screen; when frames are being
// written, the frame is also written as "panic.png" in the shot folder
// (vidSetShotFolder).
void drawPanicScreen(const char* message);
