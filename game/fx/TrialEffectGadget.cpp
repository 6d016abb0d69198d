/*
 * Draws the fading ribbon trail of a flying actor by rewriting a small mesh's vertices from two
 * world points. begin builds the mesh and its modifier and hangs the mesh, hidden, in the scene's
 * shared group; startTrial shows it and resets the trail's age. From then on update writes the two
 * points, the width and the opacity into the modifier, and evalState turns those values into
 * positions and grey levels. Until begin has made the mesh and the modifier, update returns at
 * once.
 */
#include "game/fx/TrialEffectGadget.h"

#include "engine/anim/Animate.h"
#include "engine/core/Box.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Factory.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite2D.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <algorithm>

E_TYPE_IMPL(eTrialEffectGadget, Gadget, 0xfac14443, TYPE_CLASS, &eTrialEffectGadget::handler, nullptr, 0)

namespace
{
const char* const kDefaultTexture = "\\particle\\TEXTURES\\crossboweffect.tga";
const char* const kGroupName = "$trialEffectGroup";
// Two strips of four vertices; the strip lengths in createGeoSet and the 4 * k offsets in
// evalState rely on this split.
const int kVerts = 8;

ePoint3 xyz(const ePoint4& p)
{
    return ePoint3(p.x, p.y, p.z);
}

ePoint3 cross(const ePoint3& a, const ePoint3& b)
{
    return ePoint3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
} // namespace

// ---------------------------------------------------------------------------
// eEnemyBulletModyfier

eEnemyBulletModyfier::~eEnemyBulletModyfier() = default;

eGeoSet* eEnemyBulletModyfier::createGeoSet()
{
    eGeoSet* g = new eGeoSet();
    g->numTexCoordArrays = 1;
    g->beginEdit(eGeoSet::HAS_POINTS | eGeoSet::HAS_COLORS | eGeoSet::HAS_TEXCOORDS);
    g->setVertexCount(kVerts);
    const ePoint2 uv[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    for (int i = 0; i < kVerts; ++i)
    {
        // In each strip vertices 0 and 1 sit at the tail and 2 and 3 at the head, the order
        // evalState keeps. For i = 6, i & 3 is 2, so that vertex goes to the end point.
        g->pointArray->items[i] = xyz((i & 3) < 2 ? start : end);
        g->colorArray->items[i] = eRGBAColor{255, 255, 255, 255};
        g->texCoordArray[0]->items[i] = uv[i & 3];
    }
    eIndexArray* strips = new eIndexArray(2);
    strips->items[0] = 4;
    strips->items[1] = 4;
    g->setStripLength(strips);
    g->endEdit();
    return g;
}

void eEnemyBulletModyfier::evalState(eGeoSet* g)
{
    e3fXArray* points = g->getPointArray();
    eColorArray* colours = g->getColorArray();
    // The loops below write eight entries unchecked, so a set with absent or shorter arrays is
    // left as it is.
    if (!points || points->count < kVerts || !colours || colours->count < kVerts)
        return;
    const ePoint3 s = xyz(start), e = xyz(end);
    const ePoint3 d = (e - s).normalize();
    // For flight along x, d = (1, 0, 0) gives s1 = (0, -1, 0) and s2 = (0, 0, -1): one ribbon lies
    // in the xy plane, the other in the xz plane.
    const ePoint3 s1(d.y, -d.x, 0.0f);
    const ePoint3 s2 = cross(d, s1);
    const ePoint3 side[2] = {s1, s2};
    for (int k = 0; k < 2; ++k)
    {
        ePoint3* p = points->items + 4 * k;
        p[0] = s - side[k] * width;
        p[1] = s + side[k] * width;
        p[2] = e - side[k] * (2.0f * width);
        p[3] = e + side[k] * (2.0f * width);
    }
    // An opacity past the end of the fade would wrap round to a bright
    // byte; the trail stays black instead.
    const unsigned char grey = (unsigned char)std::clamp(eFloatToInt(255.0f * alpha), 0, 255);
    // The fade goes through the colour and not the alpha byte: the material is additive, so a
    // black vertex adds nothing to the picture.
    for (int i = 0; i < kVerts; ++i)
        colours->items[i] = eRGBAColor{grey, grey, grey, 255};
}

// ---------------------------------------------------------------------------
// eTrialEffectGadget

eTrialEffectGadget::eTrialEffectGadget()
    : start(0.0f), end(0.0f), textureName(kDefaultTexture), active(false), age(0.0f), frameCount(0)
{
}

eTrialEffectGadget::~eTrialEffectGadget() = default;

int eTrialEffectGadget::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoSProp3("textureName", E_OFFSETOF(eTrialEffectGadget, textureName), kDefaultTexture);
            e->enumMsg("startTrial", nullptr);
            e->enumMsg("stopTrial", nullptr);
        }
        return eObject::handler(self, msg);
    }
    // Both commands act on an instance, so they are tested only when self is set. They are
    // consumed with 1; other messages go on to eObject::handler.
    if (self)
    {
        eTrialEffectGadget* t = static_cast<eTrialEffectGadget*>(self);
        if (msg->equals("startTrial"))
        {
            t->startTrial();
            return 1;
        }
        if (msg->equals("stopTrial"))
        {
            t->stopTrial();
            return 1;
        }
    }
    return eObject::handler(self, msg);
}

void eTrialEffectGadget::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    modifier = new eEnemyBulletModyfier();
    mesh = new eTriMesh(eString("enemyBullets"), nullptr, nullptr, eBox3(ePoint3(0.0f), ePoint3(0.0f)));
    modifier->width = 5.0f;
    modifier->start = modifier->end = ePoint4(0.0f, 0.0f, 0.0f, 0.0f);
    mesh->setGeoSet(modifier->createGeoSet());
    mesh->setModifier(modifier.get());
    modifier->alpha = 1.0f;

    // The reference keeps the loaded object alive while the material is made from it. A missing
    // object, or one that is not a bitmap, is passed on as null.
    eRef<eRefCounter> loaded = theFactory.get(textureName, &theFactory_loadBitmap);
    eBitmap* bitmap = loaded && loaded->instanceOf(&eBitmap::_TypeInfo) ? static_cast<eBitmap*>(loaded.get()) : nullptr;
    // Two-sided, additive, the texture clamped on both axes and uploaded.
    eRef<eMaterial> material = createMaterialFromBitmap(bitmap, eMaterial::TM_ADDITIVE, eTexture::CLAMP, false);
    mesh->setMaterial(material.get());

    // The gadget keeps the bounds itself, from the trail's two points.
    mesh->setNoCollisionFlags(255);
    mesh->flags |= eNode::BOX_STATIC | eNode::SPH_STATIC;
    mesh->setBoxBound(eBox3(ePoint3(0.0f), ePoint3(0.0f)));
    mesh->setSphBound(eSphere(ePoint3(0.0f), 0.0f));
    mesh->setALBox(nullptr);

    // Looking the group up by name lets the trails of a scene share one. The type check guards the
    // cast; a node of that name that is no group leads to a new group.
    eScene* scene = eScene::current();
    eNode* found = scene ? findNode(scene, eString(kGroupName)) : nullptr;
    if (found && found->instanceOf(&eGroup::_TypeInfo))
        group = static_cast<eGroup*>(found);
    else
    {
        group = new eGroup();
        group->setName(eString(kGroupName));
        if (scene)
            scene->attachChild(group.get(), -1);
    }
    group->attachChild(mesh.get(), -1);
    // Hidden until startTrial, because both ends of the trail still lie at the origin.
    mesh->setEnable(false);
}

void eTrialEffectGadget::startTrial()
{
    if (mesh)
        mesh->setEnable(true);
    // Tail and head start on the same point, so the trail has no length until the actor moves.
    start = end = actor ? actor->getPos() : ePoint3(0.0f);
    age = 0.0f;
    active = true;
    frameCount = 0;
}

void eTrialEffectGadget::stopTrial()
{
    // Only the mesh is hidden. active stays set, so update goes on ageing the trail until its time
    // runs out.
    if (mesh)
        mesh->setEnable(false);
}

void eTrialEffectGadget::restart()
{
    active = false;
    if (mesh)
        mesh->flags &= ~(eNode::ENABLED | eNode::ENABLED_ON_RESTART);
}

void eTrialEffectGadget::update(eAnimate* clock)
{
    if (!active || !actor || !modifier || !mesh)
        return;
    // The age is still zero on the first update after startTrial, so the tail is taken afresh from
    // where the actor is now.
    if (age == 0.0f)
        start = actor->getPos();
    // Without a clock each update counts as one frame.
    age += clock ? clock->getDelta() : 1.0f;
    end = actor->getPos();
    // On the second update the flight direction is known, and the tail moves 16 units along it,
    // once. The test for a zero difference keeps a resting actor from normalising a null vector.
    if (frameCount == 1)
    {
        const ePoint3 d = end - start;
        if (d.x != 0.0f || d.y != 0.0f || d.z != 0.0f)
            start += d.normalize() * 16.0f;
    }
    modifier->start = ePoint4(start.x, start.y, start.z, 0.0f);
    modifier->end = ePoint4(end.x, end.y, end.z, 0.0f);
    // The first update has no direction yet and is drawn black. After that the trail fades as it
    // widens: at age 4 the opacity is 0.6 * 0.5 = 0.3 and the width 3; at age 8 they are 0 and 6.
    modifier->alpha = frameCount == 0 ? 0.0f : 0.6f * (1.0f - 0.125f * age);
    modifier->width = 6.0f * 0.125f * age;

    // The margin of 512 leaves ample room for the ribbons' width. A trail from (0, 0, 0) to (100,
    // 0, 0) gets a box from (-512, -512, -512) to (612, 512, 512), and a sphere around (50, 0, 0)
    // that reaches its corners.
    const ePoint3 lo(std::min(start.x, end.x) - 512.0f, std::min(start.y, end.y) - 512.0f,
                     std::min(start.z, end.z) - 512.0f);
    const ePoint3 hi(std::max(start.x, end.x) + 512.0f, std::max(start.y, end.y) + 512.0f,
                     std::max(start.z, end.z) + 512.0f);
    mesh->setBoxBound(eBox3(lo, hi));
    const ePoint3 centre = (lo + hi) * 0.5f;
    mesh->setSphBound(eSphere(centre, (hi - centre).length()));

    // The modifier was already written for this age, so the last opacity is negative and evalState
    // leaves the trail black, although the mesh stays enabled.
    if (age > 8.0f)
    {
        age = 0.0f;
        active = false;
    }
    ++frameCount;
}
