// ePosCtrl, eRotCtrl, eColorCtrl, eOscilationCtrl: the particle controllers.
// Each gives a particle set the shape of a particle's life as keyed curves
// over its normalised age: ePosCtrl places the particle and sizes its quad,
// eRotCtrl spins it, eColorCtrl colours it and sets its opacity,
// eOscilationCtrl adds a sideways wobble.
//
// A set compiles its controllers with its particle lifetime (one table entry
// per frame) after loading and, once per drawn frame, has them write one
// vector per live particle into its geometry's arrays, in the order colour,
// rotation, position, oscillation. Each reads a live particle's normalised
// age from g_particleScratch.normTimeTable and blends two neighbouring table
// entries: nothing is allocated and nothing is searched per particle.
// Controllers are counted and may be shared by several sets (clones share
// them). Never evaluate one that was not compiled.
#pragma once

#include "game/fx/LinearCtrl.h"

class ePoint4;
struct eParticle;
struct eGlobalParams;

class ePosCtrl : public eRefCounter
{
    E_TYPE(ePosCtrl)
public:
    ePosCtrl();
    ~ePosCtrl() override;

    void serialize(eArchive& ar) override;

    // Speed and rise as integrals, size as values; (int)lifetime entries.
    void compile(float lifetime);
    // Position and half size of each of the count live particles.
    void calculatePos(ePoint4* positions, eParticle* particles, eGlobalParams& params, int count);

    eLinearCtrl speedCurve; // along the start direction, units a frame
    eLinearCtrl riseCurve;  // along world z, units a frame
    eLinearCtrl sizeCurve;  // the quad's half size
};

class eRotCtrl : public eRefCounter
{
    E_TYPE(eRotCtrl)
public:
    eRotCtrl();
    ~eRotCtrl() override;

    void serialize(eArchive& ar) override;

    void compile(float lifetime);
    // Sine and cosine of each live particle's rotation into the third and
    // fourth components; the first two are left alone.
    void calculateRot(ePoint4* rotations, eParticle* particles, eGlobalParams& params, int count);
    // count rotations to angle 0.
    void resetRotation(ePoint4* rotations, int count);

    eLinearCtrl spinCurve; // degrees a frame
};

class eColorCtrl : public eRefCounter
{
    E_TYPE(eColorCtrl)
public:
    eColorCtrl();
    ~eColorCtrl() override;

    void serialize(eArchive& ar) override;

    void compile(float lifetime);
    void calculateColor(ePoint4* colors, eParticle* particles, eGlobalParams& params, int count);
    void additiveBlend(bool on) { additive = on; }

    eLinearCtrl alphaCurve;
    e3fCtrl colorCurve;
    int repeat; // runs through both curves in one life
    unsigned char spareColor0[4], spareColor1[4], spareColor2[4], spareColor3[4]; // archived only
    bool additive;  // the set's material blends additively; archived only
    bool colorFlag; // copied from the set after loading; not used
};

class eOscilationCtrl : public eRefCounter
{
    E_TYPE(eOscilationCtrl)
public:
    eOscilationCtrl();
    ~eOscilationCtrl() override;

    void serialize(eArchive& ar) override;

    void compile(float lifetime);
    // Adds the wobble to the positions already written.
    void calculatePos(ePoint4* positions, eParticle* particles, eGlobalParams& params, int count);

    eLinearCtrl amplitudeXCurve; // along world x
    eLinearCtrl amplitudeYCurve; // along world y
    eLinearCtrl phaseXCurve;     // degrees a frame
    eLinearCtrl phaseYCurve;
};

extern unsigned int ePosCtrl_ClassID;
extern unsigned int eRotCtrl_ClassID;
extern unsigned int eColorCtrl_ClassID;
extern unsigned int eOscilationCtrl_ClassID;
