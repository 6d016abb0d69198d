/*
 * Keeps the current transform by multiplying each new one onto the right of the top entry, and
 * gathers instance matrices for drawing in batches. A push copies the top, so the matching pop
 * brings the earlier transform back. Translation, rotation, lookAt and ortho leave the entry's
 * scale factor alone. A batch goes through begin, add and flush, and flush hands its matrices to
 * the draw hook in chunks.
 */
#include "engine/render/MatrixStack.h"

#include "engine/core/Log.h"
#include "engine/core/Point.h"
#include "engine/core/Quat.h"
#include "engine/render/DrawContext.h"

#include <cmath>
#include <cstdint>

namespace
{
const eMatrix4 kIdentity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

float length3(float x, float y, float z)
{
    return std::sqrt(x * x + y * y + z * z);
}
} // namespace

eMatrixStack::eMatrixStack() : top(0)
{
    // Needs top to be 0 already, as it writes entries[top]. Higher entries get their contents from
    // push.
    loadIdentity();
}

void eMatrixStack::loadIdentity()
{
    entries[top].matrix = kIdentity;
    entries[top].scale = 1.0f;
}

void eMatrixStack::load(const eMatrix4& m, float s)
{
    entries[top].matrix = m;
    entries[top].scale = s;
}

void eMatrixStack::mult(const eMatrix4& m, float s)
{
    Entry& e = entries[top];
    e.matrix = e.matrix * m;
    e.scale *= s;
}

void eMatrixStack::translate(const ePoint3& v)
{
    eMatrix4 t = kIdentity;
    t[12] = v.x;
    t[13] = v.y;
    t[14] = v.z;
    entries[top].matrix = entries[top].matrix * t;
}

// Expects q to have length 1, as nothing here normalises it. The signs fix the direction of turn:
// z = w = 0.7071 gives r[1] = -1 and r[4] = 1, so the x axis goes to minus y.
void eMatrixStack_rotationMatrix(eMatrix4& r, const eQuat& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    r = kIdentity;
    r[0] = 1 - 2 * y * y - 2 * z * z;
    r[1] = 2 * x * y - 2 * z * w;
    r[2] = 2 * x * z + 2 * y * w;
    r[4] = 2 * x * y + 2 * z * w;
    r[5] = 1 - 2 * x * x - 2 * z * z;
    r[6] = 2 * y * z - 2 * x * w;
    r[8] = 2 * x * z - 2 * y * w;
    r[9] = 2 * y * z + 2 * x * w;
    r[10] = 1 - 2 * x * x - 2 * y * y;
}

void eMatrixStack::rotate(const eQuat& q)
{
    eMatrix4 r;
    eMatrixStack_rotationMatrix(r, q);
    entries[top].matrix = entries[top].matrix * r;
}

void eMatrixStack::scale(float s)
{
    Entry& e = entries[top];
    // Elements 0 to 11 hold the three axes. The translation in 12 to 14 stays, which makes this
    // the same as multiplying by a scale matrix on the right.
    for (int i = 0; i < 12; ++i)
        e.matrix[i] *= s;
    e.scale *= s;
}

void eMatrixStack::lookAt(const ePoint3& eye, const ePoint3& at, const ePoint3& up)
{
    // Zero-length vectors stay unnormalised: no division by zero.
    float zx = eye.x - at.x, zy = eye.y - at.y, zz = eye.z - at.z;
    float len = length3(zx, zy, zz);
    if (len != 0.0f)
    {
        zx /= len;
        zy /= len;
        zz /= len;
    }
    // x = up cross z, y = z cross x, both from the unnormalised x.
    const float ux = up.y * zz - up.z * zy;
    const float uy = up.z * zx - up.x * zz;
    const float uz = up.x * zy - up.y * zx;
    float yx = zy * uz - zz * uy;
    float yy = zz * ux - zx * uz;
    float yz = zx * uy - zy * ux;
    float xx = ux, xy = uy, xz = uz;
    len = length3(xx, xy, xz);
    if (len != 0.0f)
    {
        xx /= len;
        xy /= len;
        xz /= len;
    }
    len = length3(yx, yy, yz);
    if (len != 0.0f)
    {
        yx /= len;
        yy /= len;
        yz /= len;
    }
    eMatrix4 l(xx, yx, zx, 0, xy, yy, zy, 0, xz, yz, zz, 0, 0, 0, 0, 1);
    entries[top].matrix = entries[top].matrix * l;
    // Coming last, the move acts on the geometry first. With the eye at (0, 0, 5), at in the
    // origin and up (0, 1, 0), the axes above form the identity and this shift of -5 along z puts
    // the eye at the origin.
    translate(ePoint3(-eye.x, -eye.y, -eye.z));
}

// Each pair of bounds must differ, since their difference is a divisor. With l = 0 and r = 640,
// o[0] is 0.003125 and o[12] is -1, so x = 0 maps to -1 and x = 640 to 1.
void eMatrixStack::ortho(float l, float r, float b, float t, float n, float f)
{
    eMatrix4 o(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    o[0] = 2 / (r - l);
    o[5] = 2 / (t - b);
    o[10] = -2 / (f - n);
    o[12] = -(r + l) / (r - l);
    o[13] = -(t + b) / (t - b);
    o[14] = -(f + n) / (f - n);
    o[15] = 1;
    entries[top].matrix = entries[top].matrix * o;
}

void eMatrixStack::loadView()
{
    entries[top] = entries[0];
}

void eMatrixStack::setView(const eMatrix4& m)
{
    // Entries higher up that were copied from the old view keep it until loadView is called on
    // them.
    entries[0].matrix = m;
}

void eMatrixStack::push()
{
    // Tested before the copy, which writes entries[top + 1]: 63 is the highest top.
    if (top + 1 >= MAX_ENTRIES)
        errorfAt("MatrixStack", __LINE__, "eMatrixStack::push(): stack overflow (%i entries).", int(MAX_ENTRIES));
    entries[top + 1] = entries[top];
    ++top;
}

void eMatrixStack::pop()
{
    if (top <= 0)
        errorfAt("MatrixStack", __LINE__, "eMatrixStack::pop(): stack underflow.");
    --top;
}

void eMatrixStack::end()
{
    if (top != 0)
        errorfAt("MatrixStack", 559, "eMatrixStack::end(): stack is not empty.");
}

// ---------------------------------------------------------------------------

void eMultiMatrix::begin(eGeoSet* g, eMaterial* m, eEnvironment* e)
{
    geoset = g;
    material = m;
    environment = e;
    matrices.empty();
}

void eMultiMatrix::flush(eDrawContext* dc)
{
    // The end of flush clears geoset, so a second flush without a new begin stops here and binds
    // no material.
    if (!geoset)
        return;
    dc->setMaterial(material, 0);
    const int n = matrices.length();
    for (int done = 0; done < n;)
    {
        // 45 matrices go out as 20, 20 and 5.
        int k = n - done;
        if (k > INSTANCES_PER_CALL)
            k = INSTANCES_PER_CALL;
        if (eDrawContext::_Hooks.drawInstances)
            eDrawContext::_Hooks.drawInstances(dc, geoset, matrices.table() + done, k);
        done += k;
    }
    matrices.empty();
    geoset = nullptr;
}

// The sorted elements are themselves batch pointers, hence the double dereference. Batches with
// the same material compare equal and end up side by side.
int eMultiMatrix_compare(const void* a, const void* b)
{
    // Compare the addresses; their difference need not fit an int.
    const uintptr_t ma = uintptr_t((*static_cast<eMultiMatrix* const*>(a))->material);
    const uintptr_t mb = uintptr_t((*static_cast<eMultiMatrix* const*>(b))->material);
    return ma < mb ? -1 : (ma > mb ? 1 : 0);
}
