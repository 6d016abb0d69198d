// Root searches along a spline node's first curves: the parameter whose
// normal plane passes through a point, the parameter a distance further on,
// the parameter at a distance from a point. Each steps from the incoming
// parameter until the distance function changes sign (at most 200 steps),
// then halves the bracket (at most 51 times). On success the root is stored
// in t; a search that fails leaves t as it was.
#pragma once

#include "engine/core/Point.h"

class eBezierSplineNode;
class eSpline3D;

using eSplineDistFn = float (*)(float t, const void* data, eSpline3D* curve);

float planeDistFunc(float t, const void* data, eSpline3D* curve);
float cyclicSplinePlaneDistIntegrateDistFn(float t, const void* data, eSpline3D* curve);
float sphere3DDistFn(float t, const void* data, eSpline3D* curve);

// What the searches leave for measurements, for the program's length: the
// number of distance evaluations of the last search.
struct SplineSearchState
{
    int evaluations = 0;
};
extern SplineSearchState g_splineSearch;

void cyclicSplinePlaneIntegrateGeneric(float& t, eBezierSplineNode* node, const void* data, eSplineDistFn fn,
                                       float eps, bool cyclic, int index);
void cyclicSplinePlaneIntegrate(float& t, eBezierSplineNode* node, const ePoint3& p, float eps, bool cyclic,
                                int index);
void cyclicSplinePlaneDistIntegrate(float& t, eBezierSplineNode* node, float distance, float eps, bool cyclic,
                                    int index);
void cyclicSplineSphere3DIntegrate(float& t, eBezierSplineNode* node, const ePoint3& p, float radius, float eps,
                                   bool cyclic, int index);
void cyclicSplinePlaneIntegrateAnyLocation(float& t, eBezierSplineNode* node, const ePoint3& p, float eps,
                                           bool cyclic, int index);
