// drawModel: draws a node tree through its own camera into the current frame,
// as an inset (a preview of a model inside a menu, a photo).
#pragma once

class eDrawContext;
class eNode;
class ePoint3;

// Draws node's opaque then transparent pass seen from eye towards at (z up)
// with a perspective of fov degrees; clearDepth clears the depth buffer
// first. The view, the culling state, the global ambient and the depth
// function are restored afterwards; the perspective stays in force.
void drawModel(eDrawContext* dc, eNode* node, float fov, const ePoint3& eye, const ePoint3& at, float zNear,
               float zFar, bool clearDepth);

// The frame glue's projection and depth calls, installed by the application
// layer; each may be unset, and its step then does nothing.
struct eDrawModelHooks
{
    void (*perspective)(float fovY, float aspect, float zNear, float zFar);
    float (*windowAspect)();
    void (*clearDepthBuffer)();
    unsigned int (*getSetDepthFunc)(unsigned int func);
};
extern eDrawModelHooks _DrawModelHooks;
