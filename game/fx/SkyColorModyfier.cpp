/*
 * Fades a sky actor's dome and clouds between normal and effect colours while turning them in
 * opposite directions. When begun, the gadget puts each of the two nodes under a transform of its
 * own and gives each one's mesh a vertex modifier. From then on a step writes just the transforms
 * and the modifiers' wanted colours, and a modifier repaints its mesh when that mesh is evaluated.
 * Script messages change the colour set and the fade state, which the next step picks up.
 */
#include "game/fx/SkyColorModyfier.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

E_TYPE_IMPL(eSkyColorModyfier, Gadget, 0xfba23123, TYPE_CLASS, &eSkyColorModyfier::handler, nullptr, 0)
E_TYPE_IMPL(eVertexColorModyfier, eModifier, 0x5012223, TYPE_CLASS, &eObject::handler, nullptr, 0)

namespace
{

// One row of kColorSets. Rows are picked by the ColorSet value, so their order must match that
// enum: POTION, TWISTER, SPHERE, MENHIR_RAIN.
struct ColorSetValues
{
    // The rows are brace-initialised by position, so reordering these members would swap colours
    // without an error.
    ePoint4 skyEffect, skyNormal, cloudEffect, cloudNormal;
};

// The normal colours of the later sets are the first set's effect colours.
const ColorSetValues kColorSets[] = {
    {{0.2f, 0.4f, 0.2f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 0.7f}, {1.0f, 1.0f, 1.0f, 0.8f}},
    {{0.21f, 0.1f, 0.03f, 0.7f}, {0.2f, 0.4f, 0.2f, 1.0f}, {0.62f, 0.3f, 0.1f, 1.0f}, {0.0f, 1.0f, 0.0f, 0.7f}},
    {{0.9f, 0.1f, 0.9f, 0.7f}, {0.2f, 0.4f, 0.2f, 1.0f}, {0.47f, 0.69f, 0.7f, 1.0f}, {0.0f, 1.0f, 0.0f, 0.7f}},
    {{0.55f, 0.15f, 0.0f, 1.0f}, {0.2f, 0.4f, 0.2f, 1.0f}, {1.0f, 0.35f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 0.7f}},
};

// Linear blend per component, a at t = 0 and b at t = 1. For example, a sky red of 1.0 going to
// 0.2 is 0.6 at t = 0.5.
ePoint4 mix(const ePoint4& a, const ePoint4& b, float t)
{
    return ePoint4(a.x * (1.0f - t) + b.x * t, a.y * (1.0f - t) + b.y * t, a.z * (1.0f - t) + b.z * t,
                   a.w * (1.0f - t) + b.w * t);
}

// A rotation about z by degrees, through the 16-bit angle code.
eQuat zTurn(float degrees)
{
    // A full circle is 65536 codes, so 90 degrees gives 16384.
    const int q = eFloatToInt(degrees * 65536.0f / 360.0f);
    // The mask wraps whole turns and negative angles into one circle: -90 degrees is -16384,
    // masked to 49152, which is a turn of 270. Halving the code gives the half angle a quaternion
    // needs.
    const float half = float((unsigned(q) & 0xFFFFu) / 2u) * (6.2831853f / 65536.0f);
    return eQuat(0.0f, 0.0f, std::sin(half), std::cos(half));
}

unsigned char channel(float c)
{
    // Clamped before the cast, since a value such as 256 would otherwise wrap to 0. 0.2 becomes
    // 51.
    const int v = eFloatToInt(255.0f * c);
    return (unsigned char)(v < 0 ? 0 : (v > 255 ? 255 : v));
}

} // namespace

// ---------------------------------------------------------------------------
// eVertexColorModyfier

eVertexColorModyfier::eVertexColorModyfier() : color(1.0f, 1.0f, 1.0f, 0.5f), appliedColor(0.0f, 0.0f, 0.0f, 0.0f) {}

eVertexColorModyfier::~eVertexColorModyfier() = default;

// Works on the vertex colours in place, so the colours the mesh came with are lost after the first
// write, apart from those with alpha 0.
void eVertexColorModyfier::evalState(eGeoSet* g)
{
    // An exact compare is enough because the colour is copied whole below. The constructor makes
    // the two differ, so the first call goes on to write.
    if (color.x == appliedColor.x && color.y == appliedColor.y && color.z == appliedColor.z &&
        color.w == appliedColor.w)
        return;
    eColorArray* colors = g ? g->getColorArray() : nullptr;
    if (colors)
    {
        // The alpha is overwritten too. The colour sets never go below 0.7, so a tinted vertex
        // stays above 0 and is found again by the next change.
        const eRGBAColor c{channel(color.x), channel(color.y), channel(color.z), channel(color.w)};
        for (int i = 0; i < colors->count; ++i)
            if (colors->items[i].a > 0)
                colors->items[i] = c;
    }
    appliedColor = color;
}

// ---------------------------------------------------------------------------
// eSkyColorModyfier

eSkyColorModyfier::eSkyColorModyfier() : time(0.0f), angle(0.0f), enabled(true), active(false)
{
    setColorSet(POTION);
}

eSkyColorModyfier::~eSkyColorModyfier() = default;

// Replaces both the normal and the effect colours, so it also overrides the white normals that
// disableEffect puts in. The index is not range-checked.
void eSkyColorModyfier::setColorSet(ColorSet set)
{
    const ColorSetValues& v = kColorSets[set];
    skyEffectColor = v.skyEffect;
    skyNormalColor = v.skyNormal;
    cloudEffectColor = v.cloudEffect;
    cloudNormalColor = v.cloudNormal;
}

void eSkyColorModyfier::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    cloudsTransform = new eTransform();
    cloudsTransform->setName(eString("+UUUcloudsTransform"));
    skyTransform = new eTransform();
    skyTransform->setName(eString("+XXXkyTransform"));
    if (!a)
        return;
    eNode* clouds = findNode(a, eString("+chmurki"));
    if (!clouds)
        errorf("Cannot find object +clouds !");
    eNode* sky = findNode(a, eString("+niebo"));
    if (!sky)
        errorf("Cannot find object +niebo !");
    // Detaching may drop the last other reference, so these keep the nodes alive until their new
    // parents hold them.
    eRef<eNode> keepClouds(clouds), keepSky(sky);
    if (clouds->getParent())
        clouds->getParent()->detachChild(clouds);
    // The turn goes on this extra transform, which leaves the node's own placement untouched.
    cloudsTransform->attachChild(clouds, -1);
    if (sky->getParent())
        sky->getParent()->detachChild(sky);
    skyTransform->attachChild(sky, -1);
    a->attachChild(cloudsTransform.get(), -1);
    a->attachChild(skyTransform.get(), -1);

    eNode* cloudMesh = findNode(clouds, &eTriMesh::_TypeInfo);
    if (!cloudMesh)
        errorf("Cannot find trimMesh under +chmurki");
    // The dome is tinted the same way: without a mesh there is nothing to
    // carry the colour, so it stops like the clouds do.
    eNode* skyMesh = findNode(sky, &eTriMesh::_TypeInfo);
    if (!skyMesh)
        errorf("Cannot find trimMesh under +niebo");
    // The gadget keeps its own reference, through which step changes the colour later.
    cloudModifier = new eVertexColorModyfier();
    static_cast<eTriMesh*>(cloudMesh)->setModifier(cloudModifier.get());
    skyModifier = new eVertexColorModyfier();
    static_cast<eTriMesh*>(skyMesh)->setModifier(skyModifier.get());
}

void eSkyColorModyfier::restart()
{
    Gadget::restart();
    setColorSet(POTION);
    time = 0.0f;
    angle = 0.0f;
    enabled = true;
    active = false;
}

// The fade factor t drives both the colours and the turning speed, so the sky speeds up and slows
// down along with its tint.
void eSkyColorModyfier::step(float dt)
{
    // At rest the normal colours are still handed over, so a newly chosen set shows at once. The
    // transforms stay as last turned.
    if (!active)
    {
        if (cloudModifier)
            cloudModifier->color = cloudNormalColor;
        if (skyModifier)
            skyModifier->color = skyNormalColor;
        return;
    }
    float t;
    if (enabled)
    {
        // Taken before time advances, so the first step after enabling has t = 0. A time of 5
        // gives 0.25. Time keeps growing past the fade, hence the clamp.
        t = time / kFadeTime;
        if (t > 1.0f)
            t = 1.0f;
        time += dt;
    }
    else
    {
        // disableEffect starts time at kFadeTime, so t runs from 1 down to 0. The step that
        // reaches 0 still runs to the end and writes the exact normal colours before the idle
        // branch takes over.
        t = time / kFadeTime;
        if (t <= 0.0f)
        {
            t = 0.0f;
            active = false;
        }
        time -= dt;
    }
    // 3.5 degrees a second at full effect, 1.75 at half. Summing per step keeps the angle
    // continuous while the speed changes.
    angle += 3.5f * t * dt;
    if (cloudsTransform)
    {
        cloudsTransform->setRot(zTurn(angle));
        cloudsTransform->dirtySphBound();
    }
    if (skyTransform)
    {
        skyTransform->setRot(zTurn(-angle));
        skyTransform->dirtySphBound();
    }
    if (cloudModifier)
        cloudModifier->color = mix(cloudNormalColor, cloudEffectColor, t);
    if (skyModifier)
        skyModifier->color = mix(skyNormalColor, skyEffectColor, t);
}

// Without a clock the step has length 0: colours are refreshed but neither the fade nor the
// turning advances.
void eSkyColorModyfier::update(eAnimate* clock)
{
    // The clock counts frames, 30 to the second.
    step(clock ? clock->getDelta() / 30.0f : 0.0f);
}

int eSkyColorModyfier::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            for (const char* m : {"enableEffect", "disableEffect", "setPotionColor", "setTwisterColor",
                                  "setSphereColor", "setMenhirRainColor", "setNormalColor"})
                e->enumMsg(m, nullptr);
        }
        // The base handler sees the message as well, so it can add its own entries.
        return Gadget::_TypeInfo.handler(self, msg);
    }
    // Past this point the messages change the instance, so a call without one goes to the base.
    if (!self)
        return Gadget::_TypeInfo.handler(self, msg);
    eSkyColorModyfier* g = static_cast<eSkyColorModyfier*>(self);
    if (msg->equals("enableEffect"))
    {
        g->time = 0.0f;
        g->enabled = true;
        g->active = true;
    }
    else if (msg->equals("disableEffect"))
    {
        // The fade out goes to white whatever set is active. The later sets have a green normal
        // colour, which would otherwise remain as the resting tint.
        g->time = kFadeTime;
        g->enabled = false;
        g->skyNormalColor = ePoint4(1.0f, 1.0f, 1.0f, 1.0f);
        g->cloudNormalColor = ePoint4(1.0f, 1.0f, 1.0f, 0.8f);
    }
    else if (msg->equals("setPotionColor"))
        g->setColorSet(POTION);
    else if (msg->equals("setTwisterColor"))
        g->setColorSet(TWISTER);
    else if (msg->equals("setSphereColor"))
        g->setColorSet(SPHERE);
    else if (msg->equals("setMenhirRainColor"))
        g->setColorSet(MENHIR_RAIN);
    else if (msg->equals("setNormalColor"))
    {
    }
    else
        return Gadget::_TypeInfo.handler(self, msg);
    return 1;
}
