// What the scene graph needs of the renderer's draw context: the opacity
// stack and the view-frustum test of bounds. The renderer implements it.
#pragma once

class eSphere;

class eDrawContext
{
public:
    virtual ~eDrawContext() = default;

    // Everything drawn between the two is drawn with the opacity factor;
    // pushOpacity's result goes back to popOpacity.
    virtual float pushOpacity(float alpha) = 0;
    virtual void popOpacity(float saved) = 0;
    // The cull code of a sphere under the current model-view matrix: 0
    // outside (or empty), 0x40 wholly inside, 0x80 or 0xC0 crossing.
    virtual int vfSphereCull(const eSphere& sphere) = 0;
};
