/*
 * Turns light nodes into hardware light objects and lets one kind of group suspend the global
 * colour effects for its subtree. Drawing code calls apply with a slot; a directional or point
 * light works out its place in world space from its parent transform, takes it to eye space with
 * the view matrix and loads it into that slot. Directional and ambient lights also write their
 * ambient colour to the same slot of the shared ambient table. The controlling group saves the
 * global grass and fog values, zeroes them while its children are drawn and puts them back
 * afterwards.
 */
#include "engine/scene/Light.h"

#include "engine/anim/Ctrl.h"
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/SRP.h"
#include "platform/gfx/gfx.h"
#include "engine/render/DrawContext.h"
#include "engine/render/TevRegisters.h"

#include <cmath>
#include <ostream>

E_TYPE_IMPL(eLight, eNode, 0x03454500, TYPE_CLASS, &eNode::handler, nullptr, 0)
E_TYPE_IMPL(eDirectionalLight, eLight, 0x03454501, TYPE_CLASS, &eNode::handler, nullptr, 0)
E_TYPE_IMPL(eOmniLight, eLight, 0x03454502, TYPE_CLASS, &eOmniLight::handler, nullptr, 0)
E_TYPE_IMPL(eAmbientLight, eLight, 0x03454503, TYPE_CLASS, &eNode::handler, nullptr, 0)
E_TYPE_IMPL(eGlobalLightCtrl, eGroup, 0x05102509, TYPE_CLASS, &eGroup::handler, nullptr, 0)

constinit GlobalLightColorsState g_globalLightColors;

int eLight::_InstanceCount = 0;

namespace
{
// Clamps first, since converting a float outside the byte's range is undefined. The fraction is
// cut off, not rounded: 0.5 gives 127.5 and so 127.
unsigned char colourByte(float v)
{
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return (unsigned char)(v * 255.0f);
}

ePoint4 scaled(const ePoint4& c, float m)
{
    return ePoint4(c.x * m, c.y * m, c.z * m, c.w * m);
}

void serializePoint4(eArchive& ar, ePoint4& p)
{
    ar << p.x << p.y << p.z << p.w;
}

void dumpColour(std::ostream& os, const eString& pad, const char* label, const ePoint4& c)
{
    os << pad << label << c.x << ", " << c.y << ", " << c.z << ", " << c.w << '\n';
}

// The view matrix's rotation applied to a direction.
ePoint3 rotateToEye(const eMatrix4& v, const ePoint3& d)
{
    // The matrix is stored by columns, so elements 0, 4 and 8 form the first row. Elements 12 to
    // 14 are not used, so the camera's position has no influence on a direction.
    return ePoint3(v.m[0] * d.x + v.m[4] * d.y + v.m[8] * d.z, v.m[1] * d.x + v.m[5] * d.y + v.m[9] * d.z,
                   v.m[2] * d.x + v.m[6] * d.y + v.m[10] * d.z);
}
} // namespace

// ---------------------------------------------------------------------------
// eLight

eLight::eLight() : diffuse(1, 1, 1, 1), ambient(1, 1, 1, 1), specular(0, 0, 0, 0)
{
    flags |= D3;
    ++_InstanceCount;
}

eLight::eLight(const eString& n, eGroup* p)
    : eNode(n, p), diffuse(1, 1, 1, 1), ambient(1, 1, 1, 1), specular(0, 0, 0, 0)
{
    flags |= D3;
    ++_InstanceCount;
}

eLight::eLight(eLight& source, eCloner& cloner)
    : eNode(source, cloner), diffuse(source.diffuse), ambient(source.ambient), specular(source.specular)
{
    // Set here as in the other two constructors, so a copy has the bit whatever the source's flags
    // held.
    flags |= D3;
    ++_InstanceCount;
}

eLight::~eLight()
{
    --_InstanceCount;
}

// The base class makes no copy of itself and returns null; the concrete lights override this.
eObject* eLight::clone(eCloner&)
{
    return nullptr;
}

void eLight::serialize(eArchive& ar)
{
    // The order of these calls is the archive layout for both reading and writing, so it cannot
    // change without making existing archives unreadable.
    eNode::serialize(ar);
    serializePoint4(ar, diffuse);
    serializePoint4(ar, ambient);
    serializePoint4(ar, specular);
}

void eLight::dump(std::ostream& os, int indent)
{
    eNode::dump(os, indent);
    eString pad(' ', indent);
    dumpColour(os, pad, "ambient:  ", ambient);
    dumpColour(os, pad, "diffuse:  ", diffuse);
    dumpColour(os, pad, "specular: ", specular);
}

void eLight::apply(eDrawContext*, int) {}

// The position must already be in eye space. With the spot function off, the light shines alike in
// all directions, and k0, k1 and k2 alone set how it fades with distance.
void eLight::loadLightObject(int slot, const ePoint4& c, const ePoint3& eyePos, float k0, float k1, float k2)
{
    gfxLightObj lo;
    gfxInitLightColor(&lo, gfxColor{colourByte(c.x), colourByte(c.y), colourByte(c.z), colourByte(c.w)});
    gfxInitLightPos(&lo, eyePos.x, eyePos.y, eyePos.z);
    gfxInitLightDir(&lo, 0.0f, 0.0f, -1.0f);
    gfxInitLightAttnK(&lo, k0, k1, k2);
    gfxInitLightSpot(&lo, 90.0f, GFX_SP_OFF);
    // Slots are bits: slot 0 is the first light's bit, and slot 3 is that bit shifted left by
    // three.
    gfxLoadLightObj(&lo, GFX_LIGHT0 << slot);
}

// A visibility controller takes precedence over the node's alpha, and it is evaluated at a fixed 0
// rather than at a running time.
float getMultiplier(eLight* light)
{
    if (eCtrl<float>* c = light->getVisCtrl())
        return c->getValue(0.0f);
    return light->getAlpha();
}

// ---------------------------------------------------------------------------
// eDirectionalLight

eDirectionalLight::eDirectionalLight() : direction(1, 0, 0) {}

eDirectionalLight::eDirectionalLight(const eString& n, eGroup* p) : eLight(n, p), direction(1, 0, 0) {}

eDirectionalLight::eDirectionalLight(eDirectionalLight& source, eCloner& cloner)
    : eLight(source, cloner), direction(source.direction)
{
    // The target goes through the cloner instead of being copied as a pointer, so the cloner
    // determines which transform the copy aims at.
    target = static_cast<eTransform*>(cloner.cloneObject(source.target.get()));
}

eDirectionalLight::~eDirectionalLight() = default;

eObject* eDirectionalLight::clone(eCloner& cloner)
{
    return new eDirectionalLight(*this, cloner);
}

void eDirectionalLight::serialize(eArchive& ar)
{
    eLight::serialize(ar);
    ar << direction.x << direction.y << direction.z;
    ar << target;
}

void eDirectionalLight::setEyeSpaceMode(bool on)
{
    if (on)
        flags |= EYE_SPACE;
    else
        flags &= ~unsigned(EYE_SPACE);
}

// The result points from the lit side towards the light and is not normalized. With the parent at
// (0, 10, 0) and the target at the origin it is (0, 10, 0). A target overrides the stored
// direction; without one, that direction is turned by the parent's rotation only, so scale and
// position do not enter.
ePoint3 eDirectionalLight::getWorldDirection()
{
    eTransform* pt = getParentTransform();
    if (target)
    {
        const ePoint3 from = pt ? pt->getPos() : ePoint3(0, 0, 0);
        const ePoint3 to = target->getPos();
        return ePoint3(from.x - to.x, from.y - to.y, from.z - to.z);
    }
    if (!pt)
        return direction;
    ePoint3 d;
    eMatrix4(pt->getRot()).xform43(d, direction);
    return d;
}

void eDirectionalLight::apply(eDrawContext* dc, int slot)
{
    ePoint3 eye;
    // Eye-space mode takes the stored direction as it is, so the light turns with the camera. A
    // target switches this off, because it defines a direction in the world.
    if (!target && (flags & EYE_SPACE))
        eye = direction;
    else
        eye = rotateToEye(dc->modelview.getView().matrix, getWorldDirection());
    const float m = getAlpha();
    g_tevRegisters.ambLightTable[slot] = scaled(ambient, m);
    const float far = 1000000000.0f;
    // The hardware light has a position, so the direction is stretched until its rays are
    // practically parallel: (0, 1, 0) becomes a point a billion units up. The factors 1, 0, 0 keep
    // that distance from dimming it.
    loadLightObject(slot, scaled(diffuse, m), ePoint3(eye.x * far, eye.y * far, eye.z * far), 1.0f, 0.0f, 0.0f);
}

void eDirectionalLight::dump(std::ostream& os, int indent)
{
    eLight::dump(os, indent);
    eString pad(' ', indent);
    if (target)
        os << pad << "target name: " << target->getFullName().c_str() << ", target address: "
           << static_cast<const void*>(target.get()) << '\n';
    else
        os << pad << "target = null" << '\n';
}

// ---------------------------------------------------------------------------
// eOmniLight

eOmniLight::eOmniLight() : position(0, 0, 0), attenuation{1, 0, 0} {}

eOmniLight::eOmniLight(const eString& n, eGroup* p) : eLight(n, p), position(0, 0, 0), attenuation{1, 0, 0} {}

eOmniLight::eOmniLight(eOmniLight& source, eCloner& cloner)
    : eLight(source, cloner), position(source.position),
      attenuation{source.attenuation[0], source.attenuation[1], source.attenuation[2]}
{
}

eOmniLight::~eOmniLight() = default;

eObject* eOmniLight::clone(eCloner& cloner)
{
    return new eOmniLight(*this, cloner);
}

void eOmniLight::serialize(eArchive& ar)
{
    eLight::serialize(ar);
    ar << position.x << position.y << position.z;
    ar << attenuation[0] << attenuation[1] << attenuation[2];
}

// Without a parent transform the stored position already counts as world space. Otherwise the full
// placement applies, scale included.
ePoint3 eOmniLight::getWorldPosition()
{
    eTransform* pt = getParentTransform();
    if (!pt)
        return position;
    ePoint3 w;
    pt->getSRP().toMatrix4().xform43(w, position);
    return w;
}

void eOmniLight::apply(eDrawContext* dc, int slot)
{
    ePoint3 eye;
    dc->modelview.getView().matrix.xform43(eye, getWorldPosition());
    loadLightObject(slot, diffuse, eye, attenuation[0], attenuation[1], attenuation[2]);
}

void eOmniLight::dump(std::ostream& os, int indent)
{
    eLight::dump(os, indent);
    eString pad(' ', indent);
    os << pad << "atten: c: " << attenuation[0] << ", l: " << attenuation[1] << ", q: " << attenuation[2] << '\n';
    // This is the distance d at which the quadratic term q * d * d reaches 1: for q = 0.0001 it is
    // 100. The test also keeps the division away from zero.
    if (attenuation[2] > 0.0f)
        os << pad << "far atten start radius: c: " << 1.0f / std::sqrt(attenuation[2]) << '\n';
}

int eOmniLight::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        auto* em = static_cast<eEnumMsg*>(msg);
        enumMethod<&eOmniLight::setPosition>(em, "setPosition", &_TypeInfo);
        enumMethod<&eOmniLight::getPosition>(em, "getPosition", &_TypeInfo);
    }
    // After adding its own methods the handler passes the message on, so the node's methods are
    // listed too.
    return eNode::handler(self, msg);
}

// ---------------------------------------------------------------------------
// eAmbientLight

eAmbientLight::eAmbientLight()
{
    // Replaces the white diffuse colour that the base constructor sets, as this light has no
    // directed part. The copy constructor needs no such line, because it takes over the source's
    // colour.
    diffuse = ePoint4(0, 0, 0, 0);
}

eAmbientLight::eAmbientLight(const eString& n, eGroup* p) : eLight(n, p)
{
    diffuse = ePoint4(0, 0, 0, 0);
}

eAmbientLight::eAmbientLight(eAmbientLight& source, eCloner& cloner) : eLight(source, cloner) {}

eAmbientLight::~eAmbientLight() = default;

eObject* eAmbientLight::clone(eCloner& cloner)
{
    return new eAmbientLight(*this, cloner);
}

void eAmbientLight::dump(std::ostream& os, int indent)
{
    eLight::dump(os, indent);
}

// The light's effect comes from the table entry alone. The black light object is still loaded, so
// that the slot does not go on shining with whatever light it held before.
void eAmbientLight::apply(eDrawContext*, int slot)
{
    g_tevRegisters.ambLightTable[slot] = ambient;
    loadLightObject(slot, ePoint4(0, 0, 0, 0), ePoint3(0, 0, 0), 1.0f, 0.0f, 0.0f);
}

// ---------------------------------------------------------------------------
// eGlobalLightCtrl

eObject* eGlobalLightCtrl::clone(eCloner& cloner)
{
    return new eGlobalLightCtrl(*this, cloner);
}

namespace
{
// Makes the fog current again so that its colour is recomputed.
void refreshFog(eDrawContext* dc)
{
    eFogEnv* fog = dc->currentFogEnv;
    // Passing through null makes the second call a real change of fog and not a repeat of the one
    // already set.
    dc->setFogEnv(nullptr);
    dc->setFogEnv(fog);
}
} // namespace

// The values live on the stack during the children's drawing, so such groups can nest: an inner
// one saves zeros and restores zeros, and the outer one brings back the real values.
void eGlobalLightCtrl::innerDraw(eDrawContext* dc)
{
    float add3f[3];
    int add3i[3];
    for (int i = 0; i < 3; ++i)
    {
        add3f[i] = g_globalLightColors.grassColorAdd3f[i];
        add3i[i] = g_globalLightColors.grassColorAdd3i[i];
        g_globalLightColors.grassColorAdd3f[i] = 0.0f;
        g_globalLightColors.grassColorAdd3i[i] = 0;
    }
    const float interp = g_globalLightColors.fogColorInterp;
    g_globalLightColors.fogColorInterp = 0.0f;
    // The fog must be refreshed after the factor is zeroed, or the children would be drawn with a
    // fog colour computed from the old one. The same order holds for the restore below.
    refreshFog(dc);

    eGroup::innerDraw(dc);

    for (int i = 0; i < 3; ++i)
    {
        g_globalLightColors.grassColorAdd3f[i] = add3f[i];
        g_globalLightColors.grassColorAdd3i[i] = add3i[i];
    }
    g_globalLightColors.fogColorInterp = interp;
    refreshFog(dc);
}
