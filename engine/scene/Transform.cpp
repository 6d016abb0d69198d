/*
 * Keeps a node's local placement and derives its world placement from the parent's. Setters and
 * the controller change only the local transform and mark the bounding sphere dirty; update and
 * restart then compose the world one, parents before children, because each child is handed its
 * parent's finished result. Drawing does not use the world transform but stacks the local ones on
 * the modelview matrix. The previous world placement is kept beside the current one so that a step
 * can tell whether the node moved.
 */
#include "engine/scene/Transform.h"

#include "engine/core/KeyToggles.h"
#include "engine/collision/IsectAction.h"
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Geometry.h"

#include <ostream>

E_TYPE_IMPL(eTransform, eGroup, 0x8112, TYPE_CLASS, &eTransform::handler, nullptr, 0)

// The draw context turns its face culling round under a mirrored (negative
// scale) world placement.
void installTransformWorldScale()
{
    eDrawContext::_Hooks.transformWorldScale = [](const eTransform* t) { return t->worldSRP.scale; };
}

// Each constructor adds one and the destructor takes one off, so a new constructor has to count as
// well.
int eTransform::_InstanceCount = 0;
bool eTransform::_IsDumpSRPEnabled = false;
bool eTransform::_IsDumpCtrlEnabled = false;

namespace {

const eTypeInfo* ikSlaveType()
{
    // Looked up by name once and then kept, even when the result is null, so the class has to be
    // registered before the first call.
    static const eTypeInfo* t = eTypeInfo::getTypeInfoByName("eIKLimbSlaveCtrl");
    return t;
}

} // namespace

// ---------------------------------------------------------------------------
// Life cycle

eTransform::eTransform()
    : localSRP(eCtorIDENTITY), worldSRP(eCtorIDENTITY), prevWorldSRP(eCtorIDENTITY)
{
    ++_InstanceCount;
}

eTransform::eTransform(const eString& n, eGroup* p)
    : eGroup(n, p), localSRP(eCtorIDENTITY), worldSRP(eCtorIDENTITY),
      prevWorldSRP(eQuat(0.0f, 0.0f, 0.0f, 0.0f), ePoint3(0.0f), 0.0f)
{
    ++_InstanceCount;
}

eTransform::eTransform(eTransform& source, eCloner& cloner)
    : eGroup(source, cloner), localSRP(source.localSRP), worldSRP(source.worldSRP),
      prevWorldSRP(source.prevWorldSRP)
{
    ++_InstanceCount;
    // When the slave class is not registered, its test drops out and the cloner's defaultType
    // alone decides whether the controller is shared.
    eCtrl<eSRP>* ctrl = source.srpCtrl;
    // Controllers are shared between copies, except IK slaves, which belong
    // to one limb each.
    if (cloner.defaultType && !(ctrl && ikSlaveType() && ctrl->instanceOf(ikSlaveType())))
        srpCtrl = ctrl;
    else
        srpCtrl = static_cast<eCtrl<eSRP>*>(cloner.cloneObject(ctrl));
}

eTransform::~eTransform()
{
    --_InstanceCount;
    srpCtrl = nullptr;
}

eObject* eTransform::clone(eCloner& cloner)
{
    return new eTransform(*this, cloner);
}

void eTransform::serialize(eArchive& ar)
{
    // A quick save holds just the two transforms, without group data or controller. Loading takes
    // the same branches, so both directions must keep this order.
    if (!ar.isQuickSave())
        eGroup::serialize(ar);
    ar << localSRP << worldSRP;
    // The previous placement is not archived. Setting it equal to the loaded one keeps the load
    // from looking like movement.
    if (ar.isLoading())
        prevWorldSRP = worldSRP;
    if (!ar.isQuickSave())
        ar << srpCtrl;
}

// ---------------------------------------------------------------------------
// Placement

void eTransform::setPos(ePoint3 p)
{
    localSRP.position = p;
    dirtySphBound();
}

void eTransform::setRot(eQuat q)
{
    localSRP.rotation = q;
    dirtySphBound();
}

void eTransform::setScl(float s)
{
    localSRP.scale = s;
    dirtySphBound();
}

void eTransform::setSRP(const eSRP& srp)
{
    localSRP = srp;
    dirtySphBound();
}

void eTransform::postLoadLocalSRP(eArchive*)
{
    // Reads the parent's stored world transform and does not refresh it, so ancestors must be
    // recomposed before their descendants.
    if (eTransform* above = getParentTransform())
        eSRP::concat(worldSRP, above->worldSRP, localSRP);
    else
        worldSRP = localSRP;
}

void eTransform::applyTransformToModelviewStack(eMatrixStack& stack)
{
    stack.mult(localSRP.toMatrix4(), localSRP.scale);
}

// ---------------------------------------------------------------------------
// The protocol

void eTransform::compile()
{
    eGroup::compile();
}

void eTransform::update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool)
{
    flags &= ~unsigned(WORLD_MOVED);
    // Saved before anything changes, since the movement test below compares against it. If x goes
    // from 0 to 5 in this step, previous is 0 and world is 5, so WORLD_MOVED is set; in the next
    // step both are 5 and the flag stays clear.
    prevWorldSRP = worldSRP;
    if (srpCtrl)
    {
        eSRP old = localSRP;
        localSRP = srpCtrl->getValue(clock);
        // An animated value that did not change leaves the bounding sphere valid and spares its
        // recomputation.
        if (localSRP != old)
            dirtySphBound();
    }
    if (parentWorld)
        eSRP::concat(worldSRP, *parentWorld, localSRP);
    else
        worldSRP = localSRP;
    if (worldSRP != prevWorldSRP)
    {
        flags |= WORLD_MOVED;
        if (alBox)
            alBox->setPos(worldSRP.position);
    }
    // The node's own part is called instead of the group's update because the children need this
    // node's world transform, not the one that was passed in.
    eNode::update(clock, dt, time, parentWorld, false);
    updateChildren(clock, dt, time, &worldSRP, (flags & WORLD_MOVED) != 0);
}

void eTransform::restart(eAnimate* clock)
{
    if (clock)
    {
        if (srpCtrl)
        {
            eSRP old = localSRP;
            localSRP = srpCtrl->getValue(clock);
            if (localSRP != old)
                dirtySphBound();
        }
        // The world placement is rebuilt before the group restarts, so a transform below that
        // recomposes itself during that call reads the new value. Without a clock no placement is
        // touched.
        postLoadLocalSRP(nullptr);
        prevWorldSRP = worldSRP;
    }
    eGroup::restart(clock);
}

void eTransform::commit()
{
    eGroup::commit();
}

void eTransform::outerDraw(eDrawContext* dc)
{
    // Zero scale would collapse the subtree to a point, so nothing below this node is drawn.
    if (localSRP.scale == 0.0f)
        return;
    eTransform* saved = dc->currentTransform;
    // The current transform and the matrix stack are both put back after the subtree, so siblings
    // draw under the parent's state. An early return added in between would have to undo both.
    dc->currentTransform = this;
    dc->modelview.push();
    applyTransformToModelviewStack(dc->modelview);
    eNode::outerDraw(dc);
    dc->modelview.pop();
    dc->currentTransform = saved;
}

void eTransform::outerDebugDraw(eDrawContext*) {}

int eTransform::isect(eIsectAction& action)
{
    return action.isectTransform(this);
}

void eTransform::recomputeSphBound()
{
    eGroup::recomputeSphBound();
    // A negative radius marks an empty sphere, which must stay as it is and not be moved or
    // scaled.
    if (sphBound.radius < 0.0f)
        return;
    eSphere inner = sphBound;
    eSRP_xform(localSRP, sphBound, inner);
}

void eTransform::dump(std::ostream& os, int indent)
{
    if (_IsDumpSRPEnabled || eisKeyToggled('g'))
    {
        eString pad(' ', indent), wide(' ', indent + 10);
        os << pad << "& Transform[" << getType()->name << "]: " << name << '\n';
        os << wide << " * world: " << worldSRP << '\n';
        os << wide << " * local: " << localSRP << '\n';
    }
    eGroup::dump(os, indent);
    if (_IsDumpCtrlEnabled && srpCtrl)
    {
        os << (srpCtrl->isAnimated() ? "animated: " : "static: ");
        srpCtrl->dump(os, indent);
    }
}

// ---------------------------------------------------------------------------
// Messages

static void declareTransform(eEnumMsg* em)
{
    const eTypeInfo* cls = &eTransform::_TypeInfo;
    enumMethod<&eTransform::setPos>(em, "setPosP", cls);
    enumMethod<&eTransform::setRot>(em, "setRotQ", cls);
    enumMethod<&eTransform::setScl>(em, "setSclF", cls);
    // In messages, "getPos", "getRot" and "getScl" give the local values, while the C++ methods
    // with those names return the world ones, listed here as "getWorldPos" and so on.
    enumMethod<&eTransform::getLocalPos>(em, "getPos", cls);
    enumMethod<&eTransform::getLocalRot>(em, "getRot", cls);
    enumMethod<&eTransform::getLocalScl>(em, "getScl", cls);
    enumMethod<&eTransform::getPos>(em, "getWorldPos", cls);
    enumMethod<&eTransform::getRot>(em, "getWorldRot", cls);
    enumMethod<&eTransform::getScl>(em, "getWorldScl", cls);
    enumMethod<&eTransform::setSRPCtrl>(em, "setSRPCtrl", cls);
}

int eTransform::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
        declareTransform(static_cast<eEnumMsg*>(msg));
    return eGroup::handler(self, msg);
}
