// eParticleGeometry: the drawable leaf that holds particles as three parallel
// arrays of four floats (colour; rotation as sine and cosine in the third and
// fourth components; position and half size) and draws each of the first
// liveCount particles as one textured quad facing the camera. It never moves
// particles: particle sets, weather fields and the water stream derive from
// it and fill the arrays before each draw. The arrays are not archived.
//
// The quads are spanned on the camera's right and up axes (inside an overlay
// on x right and y down), so no particle needs a matrix of its own; they go
// to the graphics layer as immediate quads in world space under one position
// matrix, with a position, colour bytes and a texture coordinate each vertex.
#pragma once

#include "engine/scene/GeoArray.h"
#include "engine/scene/Geometry.h"

class eMatrix4;

class eParticleGeometry : public eGeometry
{
    E_TYPE(eParticleGeometry)
public:
    eParticleGeometry();
    eParticleGeometry(eParticleGeometry& source, eCloner& cloner);
    ~eParticleGeometry() override;

    eObject* clone(eCloner& cloner) override;
    void dump(std::ostream& os, int indent) override;
    void update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved) override;
    void innerDraw(eDrawContext* dc) override;
    void drawElement(eDrawContext* dc, int index) override;
    void compileDList() override;
    void deleteDList() override;

    // --- Slots after the geometry's ---
    virtual void drawArrays();
    // Capacity n (n <= 0: none); liveCount is cut to it and every entry of
    // the three arrays goes back to its initial value, whatever was there.
    virtual void setTotalCount(int n);
    // 16 bytes for every element of the three arrays.
    virtual int computeSize();

    int getTotalCount() const { return positions.count; }
    // One particle fewer; nothing moves: the caller has already moved the
    // last live entries into slot i.
    void removeIthParticle(int i);
    void convertPCBuffers(int) {}

    // Set by a local emitter while its sets draw: positions are moved by it
    // and sizes scaled by the length of its x axis. Null otherwise.
    static const eMatrix4* _currentWorldMatrix;

    // --- Fields, in order ---
    int dlistCompiled;
    eGeoArray<ePoint4> colors;    // red, green, blue, alpha, 0..1
    eGeoArray<ePoint4> rotations; // z the sine, w the cosine of the screen-plane angle
    eGeoArray<ePoint4> positions; // x, y, z and the half size
    int liveCount;
    int lastPreparedFrame; // derived classes prepare once per frame with it
};

extern unsigned int eParticleGeometry_ClassID;
