// The frame glue's debug drawing: box markers that the effects' debug views
// draw in the current colour (a sphere marker is drawn as a cube), and the
// bitmap text call, which draws nothing on this platform.
#pragma once

class ePoint3;

// A cube of edge size around center, each face one primitive (a graphics
// primitive code) of four vertices.
void drawBox(float size, int primitive, const ePoint3& center);
// A cube of edge radius around center, in quads.
void gleSphere(const ePoint3& center, float radius, bool);
void glutBitmapTextXY(int, int, const char*);
