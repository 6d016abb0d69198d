// The modelview stack of the draw context and the record of an instanced
// batch.
//
// The stack is a fixed array of 64 entries, each a matrix with the product of
// the uniform scale factors multiplied into it, so that sphere radii can be
// scaled without taking the scale out of the matrix again. Entry 0 holds the
// camera's view matrix. "top x X" below means top = top * X: X acts on the
// geometry before everything already on the stack.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Matrix.h"

class ePoint3;
class eQuat;
class eMaterial;
class eGeoSet;
class eEnvironment;
class eDrawContext;

class eMatrixStack
{
public:
    enum
    {
        MAX_ENTRIES = 64
    };

    struct Entry
    {
        eMatrix4 matrix;
        float scale;
    };

    eMatrixStack();

    void loadIdentity();
    void load(const eMatrix4& m, float s);
    void mult(const eMatrix4& m, float s);
    void translate(const ePoint3& v);
    void rotate(const eQuat& q);
    void scale(float s);
    void lookAt(const ePoint3& eye, const ePoint3& at, const ePoint3& up);
    void ortho(float l, float r, float b, float t, float n, float f);
    void ortho2D(float l, float r, float b, float t) { ortho(l, r, b, t, -1000.0f, 1000.0f); }

    // The top becomes a copy of the view entry; setView replaces the view
    // entry's matrix and keeps its scale.
    void loadView();
    void setView(const eMatrix4& m);

    // A push past the last entry and a pop below the view entry are fatal:
    // the stack never writes outside its array.
    void push();
    void pop();

    const eMatrix4& getTop() const { return entries[top].matrix; }
    float getTopScale() const { return entries[top].scale; }
    void getTopTo(eMatrix4* out) const { *out = entries[top].matrix; }
    const Entry& getView() const { return entries[0]; }
    int getDepth() const { return top; }

    // Bracket of a frame's drawing: end() checks that every push was popped.
    void begin() {}
    void end();

    Entry entries[MAX_ENTRIES];
    int top;
};

// The rotation matrix of q: the elements the stack multiplies by in rotate().
void eMatrixStack_rotationMatrix(eMatrix4& r, const eQuat& q);

// One instanced batch: a geoset drawn once per instance matrix with one
// material under one environment. The batch owns the storage of its matrices.
struct eMultiMatrix
{
    eMultiMatrix() { begin(nullptr, nullptr, nullptr); }

    void begin(eGeoSet* g, eMaterial* m, eEnvironment* e);
    void add(const eMatrix4& instance) { matrices.add(instance); }
    int count() const { return matrices.length(); }
    // Binds the material and draws the instances, at most INSTANCES_PER_CALL
    // per call; then the batch is empty and has no geoset.
    void flush(eDrawContext* dc);

    enum
    {
        INSTANCES_PER_CALL = 20 // instanced copies one compiled tri-set holds
    };

    eArray<eMatrix4> matrices;
    eMaterial* material;      // not counted
    eGeoSet* geoset;          // not counted
    eEnvironment* environment; // not counted
};

// Order of batches by material address (for qsort over batch pointers).
int eMultiMatrix_compare(const void* a, const void* b);
