// eMathHelpers: the global gadget "math" through which scripts reach string
// functions, quaternion arithmetic, the shared random generator and a few
// scalar helpers. Every method is a pure function of its arguments except
// "rand" (advances the shared seed) and "convertToParent" (moves a node).
#pragma once

#include "engine/core/Gadget.h"

class eQuat;
class ePoint3;
class eTransform;

class eMathHelpers : public Gadget
{
    E_TYPE(eMathHelpers)
    E_HANDLER(eMathHelpers)
public:
    eMathHelpers();

    bool cmpStr(const eString& a, const eString& b);
    bool cmpWstr(const eStringW& a, const eStringW& b);
    bool istartsStr(const eString& a, const eString& b);
    bool strContains(const eString& a, const eString& b);
    eString addStr(const eString& a, const eString& b);
    float computeYaw(eQuat q);
    eQuat slerp(eQuat a, eQuat b, float t);
    float rand();
    eQuat invertQuat(eQuat q);
    eQuat mulQuat(eQuat a, eQuat b);
    eQuat buildYawQuatFromHeadingVec(ePoint3 h);
    eQuat buildQuat(float x, float y, float z, float angle);
    bool convert3DPointInto2DScreenSpace(ePoint3 p);
    float floor(float x);
    void convertToParent(eTransform* a, eTransform* b);
    int strLen(const eString& s);
    // The decimal number at the first digit at or after start (a minus sign
    // is skipped like any other character); 0 when there is none or start
    // lies outside the text; saturates at INT_MAX.
    int scanIntFrom(int start, const eString& s);
    int scanInt(const eString& s);
    eString intToString(int n);
    float computePIFactor(float f, float n);
    float clamp(float x, float lo, float hi);

    // The current camera's projection, installed by the camera subsystem;
    // without one no point is on screen.
    static bool (*_ProjectToScreen)(const ePoint3& p, float& sx, float& sy);
};

extern eMathHelpers theMath;
extern unsigned int eMathHelpers_ClassID;
