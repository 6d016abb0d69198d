// Gauge meshes: vertex modifiers that rewrite a small mesh from a value
// before it is drawn (health and energy bars, progress bars, ring dials,
// pies).
//
//   eBarMeshModyfier       a horizontal quad cut to value percent, coloured
//                          from the low colour to a mix of low and high
//   eVerticalBarModifier   a bar growing with value / maximum, to the right
//                          or downwards from its base line
//   eCircularMeshModifier  an arc ring from the start to the end angle,
//                          textured along the arc (rewritten on every call)
//   eTrivialMeshModifier   a quad cut from below at value (0..1)
//   eTexturedBarModifier   a textured quad cut, not squeezed, to value
//                          percent; a frozen bar is never rewritten
//   eFanMeshModyfier       a pie of sweep degrees, one colour blended in HSV
//                          from the start to the end colour
//
// The user sets the fields; dirty asks for the next rewrite. Writes never go
// past the vertex arrays of the geo set they are given: a geo set too small
// for the gauge gets what fits and one warning.
#pragma once

#include "engine/core/Point.h"
#include "engine/scene/GeoSet.h"

class eUIModifierBase : public eModifier
{
    E_TYPE(eUIModifierBase)
public:
    eUIModifierBase() = default;
    eUIModifierBase(eUIModifierBase& source, eCloner& cloner);

    virtual eGeoSet* createGeoSet() = 0;

    bool dirty = true;

protected:
    // Writers that keep inside g's arrays.
    void putPoint(eGeoSet* g, int i, const ePoint3& p);
    void putUV(eGeoSet* g, int i, const ePoint2& uv);
    void putColor(eGeoSet* g, int i, const float rgba[4]);
    bool _warned = false;
};

class eBarMeshModyfier : public eUIModifierBase
{
    E_TYPE(eBarMeshModyfier)
public:
    eBarMeshModyfier();

    eGeoSet* createGeoSet() override;
    void evalState(eGeoSet* g) override;
    virtual void calculateColor(eGeoSet* g);

    float width;
    float height;
    int anchored; // 0: centred on the origin; else its corner is there
    float value;  // percent
    float lowColor[4];
    float highColor[4];

protected:
    ePoint3 origin() const;
};

class eVerticalBarModifier : public eBarMeshModyfier
{
    E_TYPE(eVerticalBarModifier)
public:
    eVerticalBarModifier() = default;
    // Without a maximum the bar keeps its geometry.
    void evalState(eGeoSet* g) override;

    bool horizontal = false;
    float maxValue = 0.0f;
};

class eCircularMeshModifier : public eBarMeshModyfier
{
    E_TYPE(eCircularMeshModifier)
public:
    eCircularMeshModifier() = default;

    eGeoSet* createGeoSet() override;
    // Runs on every call; a ring whose full angle equals its start angle is
    // left as it is.
    void evalState(eGeoSet* g) override;

    int segments = 0;
    float outerRadius = 0.0f;
    float innerRadius = 0.0f;
    float startAngle = 0.0f; // degrees
    float fullAngle = 0.0f;
    float endAngle = 0.0f;
    ePoint4 endPoint = ePoint4(0.0f, 0.0f, 0.0f, 0.0f);
    bool trace = false;
};

class eTrivialMeshModifier : public eUIModifierBase
{
    E_TYPE(eTrivialMeshModifier)
public:
    eTrivialMeshModifier() = default;

    eGeoSet* createGeoSet() override;
    // From 0.98 up the quad keeps its last shape.
    void evalState(eGeoSet* g) override;

    float width = 128.0f;
    float height = 48.0f;
    float value = 1.0f;
};

class eTexturedBarModifier : public eUIModifierBase
{
    E_TYPE(eTexturedBarModifier)
public:
    eTexturedBarModifier() = default;
    eTexturedBarModifier(eTexturedBarModifier& source, eCloner& cloner);

    eObject* clone(eCloner& cloner) override;
    // Writes the geometry once whether frozen or not.
    eGeoSet* createGeoSet() override;
    void evalState(eGeoSet* g) override;

    void setValue(float v)
    {
        value = v;
        dirty = true;
    }
    // Takes effect with the next rewrite.
    void setOffset(const ePoint3& p) { offset = p; }

    ePoint3 offset = ePoint3(0.0f, 0.0f, 0.0f);
    float width = 128.0f;
    float height = 48.0f;
    float value = 100.0f; // percent
    bool frozen = false;

private:
    void rewrite(eGeoSet* g);
};

// Works on a geo set of segments x 3 vertices that its user makes.
class eFanMeshModyfier : public eModifier
{
    E_TYPE(eFanMeshModyfier)
public:
    eFanMeshModyfier();

    void evalState(eGeoSet* g) override;
    virtual void calculateColor(eGeoSet* g);

    int segments;
    float sweep; // degrees
    float radius;
    float startColor[4];
    float endColor[4];
    bool dirty;

private:
    bool _warned = false;
};

extern unsigned int eUIModifierBase_ClassID;
extern unsigned int eBarMeshModyfier_ClassID;
extern unsigned int eVerticalBarModifier_ClassID;
extern unsigned int eCircularMeshModifier_ClassID;
extern unsigned int eTrivialMeshModifier_ClassID;
extern unsigned int eTexturedBarModifier_ClassID;
extern unsigned int eFanMeshModyfier_ClassID;
