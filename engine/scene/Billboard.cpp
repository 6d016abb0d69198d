/*
 * Turns content toward the camera in two ways. eBillboard works out a facing rotation in update,
 * where its children take their world placement from it, and again when its matrix goes on the
 * stack for drawing. Animated billboards instead gather points: begin counts each proxy on its
 * shared target, the manager's compile sizes the targets' record arrays from those counts,
 * innerDraw appends one record per drawn proxy, and the manager's draw turns the records into
 * quads and sets the counts back to zero. Registration therefore has to come before compile, and
 * compile before drawing.
 */
#include "engine/scene/Billboard.h"

#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/MatrixStack.h"
#include "engine/scene/Observer.h"
#include "engine/scene/XRef.h"

#include <cmath>

E_TYPE_IMPL(eBillboard, eTransform, 0x8222, TYPE_CLASS, &eTransform::handler, nullptr, 0)
E_TYPE_IMPL(eAnimBillboardTarget, eRefCounter, 0xA31B1BD0, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eAnimBillboardProxy, eNode, 0xA31B1BD1, TYPE_CLASS, &eNode::handler, nullptr, 0)

eObserver* (*eBillboard::_GetObserver)() = nullptr;
int eAnimBillboardProxy::_InstanceCount = 0;
eAnimBillboardMgr theAnimBillboardMgr;

namespace
{
// For a unit quaternion the conjugate is the inverse, which is how update takes the parent's
// rotation back out.
eQuat conjugate(const eQuat& q)
{
    return eQuat(-q.x, -q.y, -q.z, q.w);
}
} // namespace

// ---------------------------------------------------------------------------
// eBillboard

eBillboard::eBillboard() : fullFacing(0) {}

eBillboard::eBillboard(const eString& n, eGroup* p) : eTransform(n, p), fullFacing(0) {}

eBillboard::eBillboard(eBillboard& source, eCloner& cloner) : eTransform(source, cloner), fullFacing(source.fullFacing)
{
}

eBillboard::~eBillboard() = default;

eObject* eBillboard::clone(eCloner& cloner)
{
    return new eBillboard(*this, cloner);
}

void eBillboard::serialize(eArchive& ar)
{
    eTransform::serialize(ar);
    ar << fullFacing;
}

void eBillboard::update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved)
{
    eObserver* camera = _GetObserver ? _GetObserver() : nullptr;
    if (!camera)
    {
        eTransform::update(clock, dt, time, parentWorld, parentMoved);
        return;
    }
    // Saved before worldSRP is recomputed, since the comparison further down decides WORLD_MOVED
    // from the two.
    prevWorldSRP = worldSRP;
    flags &= ~unsigned(WORLD_MOVED);
    localSRP.rotation = eQuat(0, 0, 0, 1);
    if (parentWorld)
        eSRP::concat(worldSRP, *parentWorld, localSRP);
    else
        worldSRP = localSRP;
    // Only the position and scale from the step above survive; the rotation is replaced whole,
    // whatever the parent's was.
    worldSRP.rotation = fullFacing ? camera->getFullBillboard() : camera->getZBindBillboardRot();
    // Parent and local together give the billboard rotation.
    const eQuat parentRot = parentWorld ? parentWorld->rotation : eQuat(0, 0, 0, 1);
    // With the parent turned 90 degrees about z and a wanted world rotation of 120 about z, the
    // local rotation comes out as 30.
    localSRP.rotation = conjugate(parentRot) * worldSRP.rotation;
    if (worldSRP != prevWorldSRP)
        flags |= WORLD_MOVED;
    dirtySphBound();
    // Goes straight to eGroup, as the transform's own work is done above. The children are told
    // that the parent moved even when WORLD_MOVED stayed clear.
    eGroup::update(clock, dt, time, &worldSRP, true);
}

void eBillboard::applyTransformToModelviewStack(eMatrixStack& stack)
{
    if (fullFacing)
    {
        // Applied before the top matrix is read, so that its last column is the billboard's eye
        // position and its first column carries the scale.
        stack.translate(localSRP.position);
        stack.scale(localSRP.scale);
        const eMatrix4& top = stack.getTop();
        // The length of the first column is the scale along x, which rotation does not change: a
        // column of (0, 2, 0, 0) gives 2. This one value then serves all three axes.
        const float s = std::sqrt(top.m[0] * top.m[0] + top.m[1] * top.m[1] + top.m[2] * top.m[2] +
                                  top.m[3] * top.m[3]);
        // Local x to the eye's x, local z to its y and local y to its -z,
        // whatever the rotations above.
        const eMatrix4 facing(s, 0, 0, 0, 0, 0, -s, 0, 0, s, 0, 0, top.m[12], top.m[13], top.m[14], 0.9999f);
        stack.load(facing, s);
        return;
    }
    // Starts again from the view matrix, dropping what the parents put on the stack, because
    // worldSRP already includes them.
    stack.loadView();
    eDrawContext* dc = eDrawContext::_Current;
    // The observer now drawing may not be the camera that update asked, so the rotation is fetched
    // again. It stays in worldSRP, where the next update finds it as the previous placement.
    if (dc && dc->observer)
        worldSRP.rotation = dc->observer->getZBindBillboardRot();
    stack.mult(worldSRP.toMatrix4(), worldSRP.scale);
}

// ---------------------------------------------------------------------------
// eAnimBillboardTarget

eAnimBillboardTarget::eAnimBillboardTarget()
    : width(0), height(0), offset(0, 0, 0), registeredCount(0), drawnCount(0), instances(nullptr),
      instanceCapacity(0), transparency(1), registered(0)
{
}

eAnimBillboardTarget::~eAnimBillboardTarget()
{
    delete[] instances;
}

void eAnimBillboardTarget::serialize(eArchive& ar)
{
    eRefCounter::serialize(ar);
    ar << transparency;
    ar << name;
    ar << offset.x << offset.y << offset.z << width << height;
}

void eAnimBillboardTarget::compile()
{
    delete[] instances;
    // One record for each registered proxy. A proxy registered after this point raises
    // registeredCount but gets no room until the next compile.
    instanceCapacity = registeredCount > 0 ? registeredCount : 0;
    instances = instanceCapacity ? new eAnimBillboardInstance[size_t(instanceCapacity)]() : nullptr;
    drawnCount = 0;
    images.materials.empty();
    if (name.length() == 0)
        return; // no image list named: records only
    images.upload(name.c_str(), eMaterial::TranspMode(transparency), false, nullptr, eTexture::REPEAT,
                  eTexture::REPEAT, false);
}

// ---------------------------------------------------------------------------
// eAnimBillboardProxy

eAnimBillboardProxy::eAnimBillboardProxy()
{
    flags |= D1 | HAS_DRAW_PASS;
    ++_InstanceCount;
}

eAnimBillboardProxy::eAnimBillboardProxy(eAnimBillboardProxy& source, eCloner& cloner)
    : eNode(source, cloner), target(source.target)
{
    // A copy starts unregistered so that its own begin adds one to the target's count. With the
    // flag left set it would be passed over and the target would have a record too few.
    flags &= ~unsigned(PROXY_REGISTERED);
    ++_InstanceCount;
}

eAnimBillboardProxy::~eAnimBillboardProxy()
{
    --_InstanceCount;
}

eObject* eAnimBillboardProxy::clone(eCloner& cloner)
{
    return new eAnimBillboardProxy(*this, cloner);
}

void eAnimBillboardProxy::serialize(eArchive& ar)
{
    eNode::serialize(ar);
    ar << target;
}

void eAnimBillboardProxy::begin()
{
    eNode::begin();
    // The flag makes repeated calls count once. A proxy without a target leaves it clear, so a
    // later begin can still register it.
    if (!(flags & PROXY_REGISTERED) && target)
    {
        flags |= PROXY_REGISTERED;
        theAnimBillboardMgr.registerProxy(target);
    }
}

void eAnimBillboardProxy::innerDraw(eDrawContext* dc)
{
    // Without a target, or past the records compiled for the registered
    // proxies, there is nowhere to write.
    if (!target || target->drawnCount < 0 || target->drawnCount >= target->instanceCapacity)
        return;
    // Records fill in drawing order; the slot is taken here and given back when the manager's draw
    // resets the count.
    const int i = target->drawnCount++;
    const eMatrix4& M = dc->modelview.getTop();
    const ePoint3& o = target->offset;
    // The offset as a point (w = 1) times the column-major modelview matrix.
    const float x = M.m[0] * o.x + M.m[4] * o.y + M.m[8] * o.z + M.m[12];
    const float y = M.m[1] * o.x + M.m[5] * o.y + M.m[9] * o.z + M.m[13];
    const float z = M.m[2] * o.x + M.m[6] * o.y + M.m[10] * o.z + M.m[14];
    const float w = M.m[3] * o.x + M.m[7] * o.y + M.m[11] * o.z + M.m[15];
    // The division matters below a fully facing eBillboard, whose matrix has 0.9999 and not 1 in
    // its last element.
    target->instances[i] = {x / w, y / w, z / w, dc->modelview.getTopScale()};
}

void eAnimBillboardProxy::recomputeSphBound()
{
    if (!target)
    {
        sphBound = eSphere(ePoint3(0, 0, 0), -1.0f);
        return;
    }
    // The radius is the whole diagonal, though the quad reaches only half of it from its centre: 3
    // by 4 gives 5, where the corners lie at 2.5.
    sphBound = eSphere(target->offset, std::sqrt(target->width * target->width + target->height * target->height));
}

// ---------------------------------------------------------------------------
// eAnimBillboardMgr

void eAnimBillboardMgr::registerProxy(eAnimBillboardTarget* t)
{
    // The first proxy puts the target in the list of its transparency, which holds a reference
    // until purge; later ones only raise the count.
    if (!t->registered)
    {
        t->registered = 1;
        lists[t->transparency ? 1 : 0].add(eRef<eAnimBillboardTarget>(t));
    }
    ++t->registeredCount;
}

void eAnimBillboardMgr::compile()
{
    for (auto& list : lists)
        for (eRef<eAnimBillboardTarget>& t : list)
            t->compile();
}

void eAnimBillboardMgr::postLoadLevel()
{
    // Animated billboards draw through the manager, which must then exist.
    if (eAnimBillboardProxy::_InstanceCount > 0)
        eXRefManager::getXRefManager();
}

// One camera-facing quad per record: the records are in eye space, so the
// quads are drawn with no transform at all, width across and height up, in
// the image list's current frame. A target without images keeps its records
// undrawn.
void eAnimBillboardMgr::drawTarget(eDrawContext* dc, eAnimBillboardTarget* t)
{
    const int n = t->drawnCount < t->instanceCapacity ? t->drawnCount : t->instanceCapacity;
    // The material stays null when nothing was recorded, so the state changes below are skipped
    // for idle targets.
    eMaterial* m = n > 0 && t->instances ? t->images.getMaterialByTime(dc->texAnimTime) : nullptr;
    if (!m)
        return;
    dc->setMaterial(m, 0);
    dc->setCullFace(GFX_CULL_NONE);
    gfxMtx34 eye = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};
    gfxLoadPosMtx(eye, GFX_PNMTX0);
    gfxLoadNrmMtx(eye, GFX_PNMTX0);
    dc->dirtyTransform();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Four vertices to a quad, so each glBegin stays within the vertex limit. If the limit were
    // 1000, 600 records would go out as 250, 250 and 100.
    const int perPrimitive = IMMEDIATE_MAX_VERTICES / 4;
    for (int first = 0; first < n; first += perPrimitive)
    {
        const int last = first + perPrimitive < n ? first + perPrimitive : n;
        glBegin(GFX_QUADS);
        for (int i = first; i < last; ++i)
        {
            const eAnimBillboardInstance& r = t->instances[i];
            // Half sizes, as the record is the quad's centre: width 2 at scale 3 gives w = 3, from
            // x - 3 to x + 3.
            const float w = 0.5f * t->width * r.scale, h = 0.5f * t->height * r.scale;
            glTexCoord2f(0.0f, 0.0f);
            glVertex3f(r.x - w, r.y + h, r.z);
            glTexCoord2f(1.0f, 0.0f);
            glVertex3f(r.x + w, r.y + h, r.z);
            glTexCoord2f(1.0f, 1.0f);
            glVertex3f(r.x + w, r.y - h, r.z);
            glTexCoord2f(0.0f, 1.0f);
            glVertex3f(r.x - w, r.y - h, r.z);
        }
        glEnd();
    }
}

// Proxies of both kinds record in the opaque pass; the opaque targets are
// drawn at its end, the transparent ones at the end of the transparent pass,
// over everything solid.
void eAnimBillboardMgr::draw(eDrawContext* dc)
{
    auto& list = lists[(dc->passMask & DC_PASS_TRANSPARENT) ? 1 : 0];
    for (eRef<eAnimBillboardTarget>& t : list)
    {
        drawTarget(dc, t.get());
        // Reset even when drawTarget returned early, or a target without images would stay full.
        // Only the list of this pass is reset, which keeps the transparent records made in the
        // opaque pass until their own pass comes.
        t->drawnCount = 0;
    }
}

void eAnimBillboardMgr::purge()
{
    for (auto& list : lists)
    {
        // The flags are cleared while the list still holds its references, since emptying it may
        // release the last one. A cleared flag lets registerProxy list the target again.
        for (eRef<eAnimBillboardTarget>& t : list)
            t->registered = 0;
        list.empty();
    }
}
