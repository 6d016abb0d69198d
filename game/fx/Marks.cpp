/*
 * Draws a fading ribbon behind a moving bone. While isEmitting holds, postUpdate records the
 * bone's world pose together with the scene clock, and evalState turns the recorded samples into
 * one triangle strip whose vertex alpha carries all the fading. Gadget and modifier share the
 * sample list: the gadget appends to it and empties it, the modifier reads it. begin builds the
 * mesh and the modifier, but a mark starts only with the "reset" message, which sets the gadget's
 * time to 0.
 */
#include "game/fx/Marks.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/Quat.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/State.h"

#include <cmath>

E_TYPE_IMPL(eMarkModifier, eModifier, 0x301021, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eMarks, Gadget, 0x3b3e6951, TYPE_CLASS, &eMarks::handler, nullptr, 0)

namespace
{
// Lies beyond any practical endFrame, so isEmitting stays false. Neighbouring floats are 64 apart
// at this size, so the small steps postUpdate adds do not change it.
const float kStopped = 1e9f;
// The strip-length array holds 16-bit counts: 8 vertices a sample.
const int kMaxSegments = 0xFFFF / 8;

eScene* scene()
{
    return eScene::current();
}

float sceneClock()
{
    // Without a scene both the clock and the step read 0, so nothing ages.
    return scene() ? scene()->anim.getOuterTime() : 0.0f;
}

float sceneStep()
{
    return scene() ? scene()->anim.getDelta() : 0.0f;
}

eSRP interpolate(const eMarkModifier::Sample& a, const eMarkModifier::Sample& b, float s)
{
    eSRP r;
    r.position = a.srp.position * (1.0f - s) + b.srp.position * s;
    r.scale = a.srp.scale * (1.0f - s) + b.srp.scale * s;
    // Position and scale blend linearly, but the rotation needs slerp to remain a proper rotation
    // and turn evenly between the samples.
    r.rotation.slerp(a.srp.rotation, b.srp.rotation, s);
    return r;
}

eRGBAColor white(float a)
{
    return eRGBAColor{255, 255, 255, colorByteFromFloat(a)};
}
} // namespace

// --- The ribbon ----------------------------------------------------------------------

eMarkModifier::eMarkModifier()
    : capacity(0), innerAlpha(1.0f), outerAlpha(1.0f), mesh(nullptr), offset2(0.0f), owner(nullptr),
      animateTexCoord(false), blendOffset(3.0f), blendTime(4.0f)
{
}

eMarkModifier::~eMarkModifier() = default;

// Rewrites the whole vertex buffer from the samples. Even vertices follow the bone, odd ones the
// point offset2 in the bone's space. A list of n samples gives 4 (n - 1) + 1 pairs: 20 samples
// fill 77 of the 80 pairs that begin provides, and the rest are collapsed at the end.
void eMarkModifier::evalState(eGeoSet* g)
{
    e3fXArray* points = g->getPointArray();
    eColorArray* colors = g->getColorArray();
    eTexCoordArray* uvs = g->getTexCoordArray(0);
    if (!points || !colors || !uvs)
        return;
    // The shortest of the three arrays sets the limit, so none is overrun; two vertices make one
    // pair.
    const int nv = points->count < colors->count ? points->count : colors->count;
    const int pairs = (nv < uvs->count ? nv : uvs->count) / 2;
    const int count = samples.count;
    if (count == 0)
    {
        // The mesh is hidden while there are no samples; postUpdate enables it again when the
        // gadget emits.
        if (mesh)
            mesh->setEnable(false);
        for (int v = 0; v < nv; ++v)
        {
            points->items[v] = ePoint3(0.0f);
            colors->items[v] = eRGBAColor{0, 0, 0, 0};
        }
        return;
    }
    const float T = sceneClock();
    // The newest end fades only after recording has stopped; while the gadget emits, the ribbon
    // stays at full strength up to the bone. A ribbon with animateTexCoord gets no end fade.
    const bool fadingEnd = !animateTexCoord && !(owner && owner->isEmitting(sceneStep()));
    // A single sample draws nothing, but the strip still needs defined
    // points: its own two.
    ePoint3 A = samples[0].srp.position;
    ePoint3 B = samples[0].srp * offset2;
    int j = 0;
    for (int i = 1; i < count; ++i)
    {
        const bool last = i == count - 1;
        // The end of one step is the start of the next, so a step gives k = 0 to 3. Only the last
        // adds k = 4, which brings the ribbon to the newest sample without doubling pairs in
        // between.
        for (int k = 0; k <= (last ? 4 : 3); ++k)
        {
            if (j >= pairs)
                break;
            const float s = float(k) * 0.25f;
            const eSRP srp = interpolate(samples[i - 1], samples[i], s);
            A = srp.position;
            B = srp * offset2;
            // The first step fades in with 0, 0.25, 0.5, 0.75, and a fading last step gives 0.75,
            // 0.5, 0.25, 0, 0. With just two samples the one step counts as the first: it fades in
            // up to 1 and has no end fade.
            float e = 1.0f;
            if (i == 1)
                e = s;
            else if (last && fadingEnd)
                e = std::fmax(0.0f, float(3 - k) * 0.25f);
            const float taken = samples[i - 1].time * (1.0f - s) + samples[i].time * s;
            // The time is interpolated like the pose, so the fade runs smoothly along the ribbon.
            // With the defaults 3 and 4, a point recorded at 10 is at full strength until 13, at
            // half at 15 and gone at 17.
            const float age = T - taken - blendOffset;
            float ga = 1.0f;
            if (age >= 0.0f)
            {
                // A blendTime of zero or less skips the division and makes the point vanish as
                // soon as blendOffset has passed.
                if (blendTime > 0.0f)
                {
                    const float ratio = age / blendTime;
                    ga = ratio <= 1.0f ? 1.0f - ratio : 0.0f;
                }
                else
                    ga = 0.0f;
            }
            // With animateTexCoord u counts back from the newest pair, which has 0, and grows by
            // 0.5 a sample, so the picture travels with the bone. Otherwise u counts from the
            // oldest pair by 0.25 a sample, so the picture stays put and repeats every four
            // samples.
            const float u = animateTexCoord ? float(4 * (count - 1) - j) * 0.125f : float(j) * 0.0625f;
            points->items[2 * j] = A;
            uvs->items[2 * j] = ePoint2(u, 0.0f);
            colors->items[2 * j] = white(e * ga * outerAlpha);
            points->items[2 * j + 1] = B;
            uvs->items[2 * j + 1] = ePoint2(u, 1.0f);
            colors->items[2 * j + 1] = white(e * ga * innerAlpha);
            ++j;
        }
    }
    // The strip length is fixed, so unused pairs are still part of it. Placing them all on the
    // last two points gives triangles without area, and zero alpha hides them as well.
    for (; j < pairs; ++j)
    {
        points->items[2 * j] = A;
        points->items[2 * j + 1] = B;
        colors->items[2 * j] = colors->items[2 * j + 1] = eRGBAColor{0, 0, 0, 0};
    }
}

// --- The gadget -----------------------------------------------------------------------

eMarks::eMarks()
    : blendMode(2), innerAlpha(1.0f), outerAlpha(1.0f), startFrame(0.0f), endFrame(30.0f),
      offset2(0.0f, -100.0f, 0.0f), isActive(true), animateTexCoord(false), blendOffset(3.0f), blendTime(4.0f),
      time(kStopped), bone1(nullptr), bone2(nullptr), visibility(1.0f), registered(false)
{
}

eMarks::~eMarks()
{
    // The ribbon stays in the scene's group after the gadget: it must not
    // ask a gone gadget whether it samples.
    if (modifier)
        modifier->owner = nullptr;
    if (registered && eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
}

// An empty name, or a bitmap that cannot be had, gives a material without a map rather than null.
// Only the low two bits of blendMode count, so 5 acts like 1.
eRef<eMaterial> eMarks::createMaterial(const eString& textureName)
{
    eRef<eBitmap> bitmap = textureName.isEmpty() ? eRef<eBitmap>() : theFactory_getBitmap(textureName);
    eRef<eMaterial> m = new eMaterial();
    if (bitmap)
    {
        eTexture* t = new eTexture(bitmap.get());
        // Clamping fits the u that counts back from the bone: the picture covers the newest two
        // samples, and everything older repeats its edge. The other mode needs REPEAT because its
        // u passes 1 after four samples.
        t->setWrapU(animateTexCoord ? eTexture::CLAMP : eTexture::REPEAT);
        t->setWrapV(eTexture::CLAMP);
        m->addMap(t);
    }
    m->setTranspMode(eMaterial::TranspMode(blendMode & 3));
    m->flags |= eMaterial::TWO_SIDED;
    m->upload();
    return m;
}

void eMarks::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (!registered && eApplication::_Current)
    {
        eApplication::_Current->addPostUpdateCallback(this);
        registered = true;
    }
    // Without a state the same defaults apply that handler lists for these properties.
    const eString bone1Name = s ? s->getStringProp(this, "bone1Name", eString("<undefined bone1Name>"))
                                : eString("<undefined bone1Name>");
    const eString bone2Name = s ? s->getStringProp(this, "bone2Name", eString("")) : eString("");
    int n = s ? s->getIntProp(this, "numSegments", 20) : 20;
    const eString tex1 = s ? s->getStringProp(this, "textureName", eString("<unspecified textureName for gadget eMarks>"))
                           : eString("<unspecified textureName for gadget eMarks>");
    const eString tex2 = s ? s->getStringProp(this, "textureName2", eString("")) : eString("");
    // A script count below one would give an empty ribbon buffer; above
    // the strip-length limit the count would not fit its 16-bit entry.
    if (n < 1)
        n = 1;
    // The limit is 8191, which makes 65528 vertices; 8192 would make 65536, and the 16-bit cast
    // below would turn that into 0.
    if (n > kMaxSegments)
        n = kMaxSegments;

    modifier = new eMarkModifier();
    mesh = new eTriMesh();
    modifier->owner = this;
    eGeoSet* g = new eGeoSet();
    g->numTexCoordArrays = 1;
    g->beginEdit(eGeoSet::HAS_POINTS | eGeoSet::HAS_TEXCOORDS | eGeoSet::HAS_COLORS);
    g->setVertexCount(8 * n);
    for (int v = 0; v < 8 * n; ++v)
    {
        // Zero alpha keeps the buffer invisible until evalState fills it.
        g->pointArray->items[v] = ePoint3(0.0f);
        g->colorArray->items[v] = eRGBAColor{0, 0, 0, 0};
        g->texCoordArray[0]->items[v] = ePoint2(0.0f, 0.0f);
    }
    eIndexArray* lengths = new eIndexArray(1);
    lengths->items[0] = static_cast<unsigned short>(8 * n);
    g->setStripLength(lengths);
    g->endEdit();
    modifier->samples.grow(n);
    // postUpdate stops adding at this number, which keeps the ribbon within the 8 * n vertices
    // made above.
    modifier->capacity = n;
    mesh->setGeoSet(g);
    mesh->setModifier(modifier.get());

    modifier->animateTexCoord = animateTexCoord;
    modifier->innerAlpha = innerAlpha;
    modifier->outerAlpha = outerAlpha;
    modifier->blendOffset = blendOffset;
    modifier->blendTime = blendTime;
    modifier->offset2 = offset2;
    modifier->mesh = mesh.get();

    material1 = createMaterial(tex1);
    // Without a second name both slots share one material, and setTexture2 changes nothing to be
    // seen.
    material2 = tex2.isEmpty() ? material1 : createMaterial(tex2);
    mesh->setMaterial(material1.get());

    // Starting bounds, used until the first emitting frame puts them around the bone. The sphere's
    // radius, about 1732, reaches the corners of the box.
    mesh->setBoxBound(eBox3(ePoint3(-1000.0f), ePoint3(1000.0f)));
    mesh->setBoxBoundStatic(true);
    mesh->setSphBound(eSphere(ePoint3(0.0f), ePoint3(1000.0f).length()));
    mesh->setSphBoundStatic(true);
    mesh->setALBox(nullptr);

    if (eScene* sc = scene())
    {
        // One group serves the ribbons of every such gadget in the scene; the first to begin
        // creates it. A node of that name that is no group is passed over.
        eNode* found = sc->getChild(eString("$markGroup"));
        eGroup* group = found && found->instanceOf(&eGroup::_TypeInfo) ? static_cast<eGroup*>(found) : nullptr;
        if (!group)
        {
            group = new eGroup(eString("$markGroup"), nullptr);
            group->flags |= eNode::NO_COMMIT;
            group->attachTo(sc, -1);
        }
        mesh->attachTo(group, -1);
    }

    bone1 = static_cast<eTransform*>(findNodeByNameAndType(a, bone1Name, &eTransform::_TypeInfo));
    if (!bone1)
        error("Cannot find bone '%s'", bone1Name.c_str());
    bone2 = nullptr;
    // The second bone is optional: an empty name is accepted, but a name that is given must be
    // found.
    if (!bone2Name.isEmpty())
    {
        bone2 = static_cast<eTransform*>(findNodeByNameAndType(a, bone2Name, &eTransform::_TypeInfo));
        if (!bone2)
            error("Cannot find bone '%s'", bone2Name.c_str());
    }
    visibility = 1.0f;
}

void eMarks::end(Actor* a, State* s)
{
    // Recording ends with the callback, while the mesh stays in its group and its points go on
    // ageing by the scene clock.
    if (registered && eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
    registered = false;
    Gadget::end(a, s);
}

void eMarks::restart()
{
    // Empties the ribbon and leaves the gadget stopped, so a new mark still needs "reset". The
    // first texture comes back even if a script had chosen the second.
    if (modifier)
        modifier->samples.count = 0;
    time = kStopped;
    if (mesh)
        mesh->setMaterial(material1.get());
}

bool eMarks::isEmitting(float dt) const
{
    // Half a step of tolerance on both sides keeps rounding from losing the end frames. With a
    // step of 1 and the range 0 to 30, times from -0.5 up to but not including 30.5 count, so both
    // 0 and 30 are sampled.
    return isActive && startFrame - dt / 2.0f <= time && time < endFrame + dt / 2.0f;
}

ePoint3 eMarks::getPt1() const
{
    return bone1 ? bone1->worldSRP.position : ePoint3(0.0f);
}

ePoint3 eMarks::getPt2() const
{
    // Without a second bone the point is offset2 carried by the first bone's pose, the same rule
    // evalState uses for the odd vertices.
    if (bone2)
        return bone2->worldSRP.position;
    return bone1 ? bone1->worldSRP * offset2 : offset2;
}

void eMarks::setTexture1()
{
    if (mesh)
        mesh->setMaterial(material1.get());
}

void eMarks::setTexture2()
{
    if (mesh)
        mesh->setMaterial(material2.get());
}

void eMarks::postUpdate()
{
    const float dt = sceneStep();
    if (isEmitting(dt) && modifier && mesh && bone1)
    {
        // A full list takes no more poses: the ribbon keeps its earliest samples, and only restart
        // or "reset" makes room.
        if (modifier->samples.count < modifier->capacity)
            modifier->samples.add(eMarkModifier::Sample{bone1->worldSRP, sceneClock()});
        mesh->setEnable(true);
        const ePoint3 p = getPt1();
        // The bounds follow the bone only while the gadget emits; afterwards they stay where the
        // last emitting frame put them.
        mesh->setBoxBound(eBox3(p - ePoint3(2000.0f), p + ePoint3(2000.0f)));
        mesh->setSphBound(eSphere(p, 2000.0f));
    }
    // Counted after the test, so the first update after "reset" sees time 0, and counted when not
    // emitting too, or a startFrame above 0 would not be reached.
    time += dt;
}

int eMarks::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        // Read from the state at begin, so each state can mark with its own
        // bones, length and pictures.
        e->enumAutoSProp3("bone1Name", Property::OFFSET_QUERIED, "<undefined bone1Name>");
        e->enumAutoSProp3("bone2Name", Property::OFFSET_QUERIED, "");
        e->enumAutoIProp3("numSegments", Property::OFFSET_QUERIED, 20);
        e->enumAutoSProp3("textureName", Property::OFFSET_QUERIED, "<unspecified textureName for gadget eMarks>");
        e->enumAutoSProp3("textureName2", Property::OFFSET_QUERIED, "");
        e->enumAutoIProp3("blendMode", E_OFFSETOF(eMarks, blendMode), 2);
        e->enumAutoFProp3("innerAlpha", E_OFFSETOF(eMarks, innerAlpha), 1.0f);
        e->enumAutoFProp3("outerAlpha", E_OFFSETOF(eMarks, outerAlpha), 1.0f);
        e->enumAutoFProp3("startFrame", E_OFFSETOF(eMarks, startFrame), 0.0f);
        e->enumAutoFProp3("endFrame", E_OFFSETOF(eMarks, endFrame), 30.0f);
        e->enumAutoFProp3("offset2.x", E_OFFSETOF(eMarks, offset2.x), 0.0f);
        e->enumAutoFProp3("offset2.y", E_OFFSETOF(eMarks, offset2.y), -100.0f);
        e->enumAutoFProp3("offset2.z", E_OFFSETOF(eMarks, offset2.z), 0.0f);
        e->enumAutoBProp3("isActive", E_OFFSETOF(eMarks, isActive), true);
        e->enumAutoBProp3("animateTexCoord", E_OFFSETOF(eMarks, animateTexCoord), false);
        e->enumAutoFProp3("blendOffset", E_OFFSETOF(eMarks, blendOffset), 3.0f);
        e->enumAutoFProp3("blendTime", E_OFFSETOF(eMarks, blendTime), 4.0f);
        e->enumIConst("TM_BLEND", 1);
        e->enumIConst("TM_OPAQUE", 0);
        e->enumIConst("TM_ADDITIVE", 2);
        for (const char* m : {"reset", "stop", "makeInvisible", "makeVisible", "setTexture1", "setTexture2"})
            e->enumMsg(m, nullptr);
    }
    else if (self)
    {
        eMarks* g = static_cast<eMarks*>(self);
        if (msg->equals("reset"))
        {
            // Time 0 starts the run towards startFrame, and the old ribbon goes at once because
            // its samples are dropped.
            g->time = 0.0f;
            if (g->modifier)
                g->modifier->samples.count = 0;
            return 1;
        }
        if (msg->equals("stop"))
        {
            // Unlike "reset" this keeps the samples, so the ribbon already laid fades out by age.
            g->time = kStopped;
            return 1;
        }
        if (msg->equals("setTexture1"))
        {
            g->setTexture1();
            return 1;
        }
        if (msg->equals("setTexture2"))
        {
            g->setTexture2();
            return 1;
        }
        // Kept for scripts that send them; nothing in the drawing reads the
        // value yet.
        if (msg->equals("makeInvisible") || msg->equals("makeVisible"))
        {
            g->visibility = msg->equals("makeVisible") ? 1.0f : 0.0f;
            return 1;
        }
    }
    // The "enum" branch ends up here as well, so the base handler can add its own entries after
    // these.
    return Gadget::_TypeInfo.handler ? Gadget::_TypeInfo.handler(self, msg) : eObject::handler(self, msg);
}
