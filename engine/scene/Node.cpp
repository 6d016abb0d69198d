/*
 * Implements the base of the scene tree: a node's place under its parent, its flags, its cached
 * bound, its visibility and the text messages that drive them. Bounds are lazy: a change marks the
 * node and its ancestors dirty, and vfCull() recomputes when the node is next tested. update()
 * takes alpha from the visibility controller, and outerDraw() uses it to choose between a plain
 * draw, a draw with pushed opacity and none. commit(), begin() and restart() share one flag that
 * remembers whether the node is to be enabled after a restart.
 */
#include "engine/scene/Node.h"

#include "engine/core/KeyToggles.h"
#include "engine/collision/IsectAction.h"
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Group.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <ostream>

E_TYPE_IMPL(eNode, eRefCounter, 0x8000, TYPE_CLASS, &eNode::handler, nullptr, 0)

int eNode::_InstanceCount = 0;
NodeState g_node;

namespace {

// Below this alpha a node is hidden by its visibility controller.
const float kVisibleAlpha = 0.00390625f; // 1/256
// From this alpha up a node draws without an opacity push.
const float kOpaqueAlpha = std::bit_cast<float>(0x3F7FFFEFu);

// Classes of other parts of the tree that a node only needs to recognise,
// found by name once the registry is complete.
bool isInstanceOf(const eNode* n, const eTypeInfo* t)
{
    // A class that was not found gives a null type, which matches no node.
    return t && n->instanceOf(t);
}
const eTypeInfo* sceneType()
{
    // The lookup runs on the first call and its answer is kept for good, a null one included, so
    // the first call must not come before the class is registered. The two functions below work
    // the same way.
    static const eTypeInfo* t = eTypeInfo::getTypeInfoByName("eScene");
    return t;
}
const eTypeInfo* environmentType()
{
    static const eTypeInfo* t = eTypeInfo::getTypeInfoByName("eEnvironment");
    return t;
}
const eTypeInfo* ikProxyType()
{
    static const eTypeInfo* t = eTypeInfo::getTypeInfoByName("eIKLimbChainProxy");
    return t;
}

} // namespace

// ---------------------------------------------------------------------------
// Life cycle

eNode::eNode()
    : parentTransform(nullptr), overallColor(0x00FFFFFF), parent(nullptr), flags(DEFAULT_FLAGS),
      sphBound(ePoint3(0.0f), -1.0f), noCollisionFlags(NO_COLLIDE), visMask(0xFFFFFFFF), alpha(1.0f)
{
    ++_InstanceCount;
}

// Index -1 appends the node after the group's other children, as reattachAsLast does.
eNode::eNode(const eString& n, eGroup* p) : eNode()
{
    name = n;
    if (p)
        attachTo(p, -1);
}

// The copy starts without a parent and without a cached parent transform; whoever clones the node
// attaches it. Flags and bound are copied as they stand.
eNode::eNode(eNode& source, eCloner& cloner)
    : eRefCounter(source, cloner), parentTransform(nullptr), overallColor(source.overallColor), parent(nullptr),
      name(source.name), flags(source.flags), sphBound(source.sphBound), noCollisionFlags(source.noCollisionFlags),
      visMask(source.visMask), alpha(source.alpha)
{
    ++_InstanceCount;
    alBox = static_cast<eALBox*>(cloner.cloneObject(source.alBox));
    eCtrl<float>* ctrl = source.visCtrl;
    // Controllers are shared between copies, except the IK chain proxies,
    // which belong to one copy each.
    if (cloner.defaultType && !(ctrl && ikProxyType() && ctrl->instanceOf(ikProxyType())))
        visCtrl = ctrl;
    else
        visCtrl = static_cast<eCtrl<float>*>(cloner.cloneObject(ctrl));
}

eNode::~eNode()
{
    --_InstanceCount;
    // end() does this too; doing it here covers a node that is destroyed without end(), whose
    // pointer would otherwise stay registered.
    unregisterObjectInTheObjects(this);
}

// The base cannot be copied this way and gives null; classes that can be cloned override it.
eObject* eNode::clone(eCloner&)
{
    return nullptr;
}

// ---------------------------------------------------------------------------
// Archive form

void eNode::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    // The order of the fields from here on is the archive format, so a new field needs its own
    // version test, as visMask has.
    ar << name;
    eGroup* p = parent;
    ar.serializeObject(p);
    if (ar.isLoading())
    {
        // A parent whose own chain leads back to this node would make the
        // tree a loop.
        for (eNode* a = p; a; a = a->parent)
            if (a == this)
                ar.failed();
        parent = p;
        // The parent pointer holds no reference, since the parent already holds its children; the
        // archive is told of it for that reason.
        ar.noteUncounted(this, parent);
    }
    ar << overallColor;
    ar << alBox;
    ar << flags;
    // An empty bound can carry a leftover centre; zeroing it makes equal nodes save as equal
    // bytes.
    if (!ar.isLoading() && sphBound.radius < 0.0f)
        sphBound.centre = ePoint3(0.0f);
    ar << sphBound.centre.x << sphBound.centre.y << sphBound.centre.z << sphBound.radius;
    ar << visCtrl;
    ar << noCollisionFlags;
    int version = ar.getVersion();
    if (version >= 144)
    {
        ar << visMask;
    }
    else if (version >= 141)
    {
        // Versions 141 to 143 store 16 bits and widen them with the sign, so 0xFFFF becomes the
        // full mask 0xFFFFFFFF, while 0x0005 stays 5. Older archives have no mask, and the node
        // gets all bits.
        short narrow = short(visMask);
        ar << narrow;
        visMask = unsigned(int(narrow));
    }
    else if (ar.isLoading())
    {
        visMask = 0xFFFFFFFF;
    }
    if (ar.isLoading())
    {
        // The stored value of this flag is overridden, so a loaded node comes up enabled on
        // restart() until commit() records otherwise. Archives before version 147 get
        // HAS_DRAW_PASS worked out from the pass bits, as setDrawPassMask() does.
        flags |= ENABLED_ON_RESTART;
        if (version < 147 && (flags & (D1 | D2)))
            flags |= HAS_DRAW_PASS;
    }
}

// ---------------------------------------------------------------------------
// Structure

void eNode::attachTo(eGroup* group, int index)
{
    group->attachChild(this, index);
}

void eNode::detach()
{
    if (parent)
        parent->detachChild(this);
}

void eNode::reattach(int index)
{
    eGroup* p = parent;
    if (!p)
        return;
    // detach() can release the last reference to the node, so one is held until it is attached
    // again. The parent is read beforehand because detaching breaks the link.
    eRef<eNode> keep(this);
    detach();
    p->attachChild(this, index);
}

eString eNode::getFullName() const
{
    eString full = name;
    for (const eGroup* a = parent; a; a = a->parent)
        full = a->name + "/" + full;
    return full;
}

// Builds a shorter path than getFullName(): a scene becomes "$", and groups named like the node
// just below them, groups starting with "#" and environments are left out. For Car under Car under
// #tmp under scene S it gives "$/Car", where getFullName() gives "S/#tmp/Car/Car".
eString eNode::formatFullName() const
{
    eString full = name;
    const eNode* below = this;
    for (const eGroup* a = parent; a; below = a, a = a->parent)
    {
        if (isInstanceOf(a, sceneType()))
            full = "$/" + full;
        else if (a->name == below->name || a->name.startsWith("#") || isInstanceOf(a, environmentType()))
            continue;
        else
            full = a->name + "/" + full;
    }
    return full;
}

// Finds the nearest transform above the node and remembers it. A found pointer is returned without
// another check, so code that changes the ancestors has to reset parentTransform; a null result is
// searched for again on the next call.
eTransform* eNode::getParentTransform()
{
    if (!parentTransform)
    {
        for (eGroup* a = parent; a; a = a->parent)
        {
            if (a->instanceOf(&eTransform::_TypeInfo))
            {
                parentTransform = static_cast<eTransform*>(a);
                break;
            }
        }
    }
    return parentTransform;
}

// The full mask stands for no restriction, so the first call replaces it instead of adding to it:
// from 0xFFFFFFFF, bits 4 give 4, and bits 1 after that give 5.
void enableVisMaskBit(eNode* node, unsigned int bits)
{
    if (node->visMask == 0xFFFFFFFF)
        node->visMask = bits;
    else
        node->visMask |= bits;
}

void eNode::setNoCollisionFlags(unsigned int f)
{
    // Only the low 16 bits are kept. The parent is told each time, even when the value is the
    // same.
    noCollisionFlags = (unsigned short)(f & 0xFFFF);
    if (parent)
        parent->childCollisionChanged();
}

void eNode::setDrawPassMask(unsigned int mask)
{
    // D1 or D2 brings HAS_DRAW_PASS with it; D3 alone does not.
    if (mask & (D1 | D2))
        mask |= HAS_DRAW_PASS;
    unsigned int old = flags;
    // 0x8F7FFFFF keeps what lies outside the draw-pass bits, and 0x70800000 is its complement, the
    // bits being replaced. The two must be changed together, or the test for telling the parent
    // would compare other bits than were written.
    flags = (old & 0x8F7FFFFF) | mask;
    if (parent && (old & 0x70800000) != mask)
        parent->childDrawPassChanged();
}

// The walk can stop at a dirty node because the walk that marked it has already gone on upwards. A
// static node stops it as well, which shields its own bound and those above from changes below.
void eNode::dirtySphBound()
{
    for (eNode* n = this; n; n = n->parent)
    {
        if (n->flags & (SPH_STATIC | SPH_DIRTY))
            break;
        n->flags |= SPH_DIRTY;
    }
}

// Sets a bound from outside: this node counts as up to date, and only the parent's has to be
// worked out again.
void eNode::setSphBound(const eSphere& s)
{
    sphBound = s;
    flags &= ~unsigned(SPH_DIRTY);
    if (parent)
        parent->dirtySphBound();
}

// ---------------------------------------------------------------------------
// The node protocol

void eNode::compile() {}

void eNode::update(eAnimate* clock, float, float, const eSRP*, bool)
{
    if (!visCtrl)
        return;
    // The controller overrides both alpha and visibility on each update. The limit is 1/256, so
    // 0.003 hides the node and 0.004 shows it; without a controller both stay as they were set.
    alpha = visCtrl->getValue(clock);
    setVisible(alpha >= kVisibleAlpha);
}

void eNode::innerDraw(eDrawContext*) {}

void eNode::outerDraw(eDrawContext* dc)
{
    // The limit lies just under 1, so an alpha that rounding left a little short still draws
    // without a push. At zero or below nothing is drawn.
    if (alpha >= kOpaqueAlpha)
    {
        innerDraw(dc);
    }
    else if (alpha > 0.0f)
    {
        // The previous opacity has to be handed back to popOpacity(), so that nested nodes restore
        // their parent's value.
        float saved = dc->pushOpacity(alpha);
        innerDraw(dc);
        dc->popOpacity(saved);
    }
}

void eNode::innerDebugDraw(eDrawContext*) {}

void eNode::outerDebugDraw(eDrawContext* dc)
{
    innerDebugDraw(dc);
}

int eNode::traverse(eTraverseAction& action)
{
    return action.action(this);
}

int eNode::isect(eIsectAction& action)
{
    return action.isectNode(this);
}

int eNode::vfCull(eDrawContext* dc)
{
    if (flags & SPH_DIRTY)
    {
        // The flag is cleared here because an override of recomputeSphBound() need not do so. It
        // is cleared afterwards, when the bound is valid.
        recomputeSphBound();
        flags &= ~unsigned(SPH_DIRTY);
    }
    return dc->vfSphereCull(sphBound);
}

// A plain node has no extent; a negative radius marks an empty bound. Groups and drawable nodes
// override this.
void eNode::recomputeSphBound()
{
    sphBound.radius = -1.0f;
}

void eNode::commit()
{
    // Records the present enabled state as the one that restart() returns to. begin() sets it to
    // enabled again.
    setFlag(ENABLED_ON_RESTART, (flags & ENABLED) != 0);
}

void eNode::begin()
{
    flags |= ENABLED_ON_RESTART;
    registerObjectInTheObjects(this);
}

void eNode::end()
{
    unregisterObjectInTheObjects(this);
}

void eNode::restart(eAnimate*)
{
    setEnable((flags & ENABLED_ON_RESTART) != 0);
}

// ---------------------------------------------------------------------------
// Text forms

eString eNode::toString()
{
    eString s;
    s += "[";
    s += getType()->name;
    s += "]: \"";
    s += name;
    s += "\"[";
    s += alBox ? "+/" : "-/";
    s += isVisible() ? "V/" : "H/";
    s += isCollide() ? "C" : "_";
    char buf[64];
    std::snprintf(buf, sizeof buf, "{[0x%04X]", unsigned(noCollisionFlags));
    s += buf;
    // A letter means collision of that kind is still on, and '_' that its bit switches it off.
    // With none of the bits set this prints HSCEO.
    const struct
    {
        unsigned bit;
        char marker;
    } kinds[] = {{NO_HERO, 'H'}, {NO_CAMERA, 'S'}, {NO_CAMERA_ST, 'C'}, {NO_ENEMY, 'E'}, {NO_OTHERS, 'O'}};
    for (const auto& k : kinds)
        s += (noCollisionFlags & k.bit) ? '_' : k.marker;
    s += "}/";
    s += (flags & ENABLED) ? "E/" : "D/";
    s += (flags & WORLD_MOVED) ? "WSD/" : "_/";
    s += (flags & SPH_DIRTY) ? "SD/" : "__/";
    s += (flags & SPH_STATIC) ? "SS/" : "__/";
    s += (flags & NO_VFC) ? "NoVFC/" : "_/";
    s += (flags & D1) ? "D1/" : "_/";
    s += (flags & D2) ? "D2/" : "_/";
    s += (flags & D3) ? "D3/" : "_/";
    s += (flags & HAS_DRAW_PASS) ? "DA/" : "_/";
    s += (flags & UPDATABLE) ? "U/" : "_/";
    s += (flags & NO_COMMIT) ? "T" : "_";
    std::snprintf(buf, sizeof buf, "] / rc=%i", getRefCount());
    s += buf;
    if (alpha != 1.0f)
    {
        std::snprintf(buf, sizeof buf, " / alpha=%.2f", double(alpha));
        s += buf;
    }
    return s;
}

void eNode::dump(std::ostream& os, int indent)
{
    eString pad(' ', indent);
    os << pad << "+ Node" << toString() << '\n';
    if (eisKeyToggled(':'))
    {
        // A dirty bound is worked out first so that the printed numbers are current, which means
        // that a dump can change the node's cached state.
        if (flags & SPH_DIRTY)
        {
            recomputeSphBound();
            flags &= ~unsigned(SPH_DIRTY);
        }
        os << pad << "   .sphBound: " << "(" << sphBound.centre.x << ", " << sphBound.centre.y << ", "
           << sphBound.centre.z << ") " << sphBound.radius << '\n';
    }
    if (g_node.eNode_IsDumpVisCtrlEnabled && visCtrl)
    {
        os << (visCtrl->isAnimated() ? "animated vis ctrl: " : "static vis ctrl: ");
        visCtrl->dump(os, indent);
    }
}

// ---------------------------------------------------------------------------
// Messages

bool eNode::isMsgUpRoutable(eMsg* msg)
{
    // Names are matched exactly and only these climb to the parent; a new message that should do
    // so has to be added here.
    static const char* const names[] = {"tavik_stepped_onto", "tavik_stepped_out", "destroy", "touch", "untouch"};
    for (const char* n : names)
        if (msg->equals(n))
            return true;
    return false;
}

// Tells the visitor which messages and methods a node offers. The message names repeat the strings
// tested in handler(), and the two lists have to be kept in step by hand.
static void declareNode(eEnumMsg* em)
{
    static const char* const messages[] = {"show",
                                           "hide",
                                           "enable",
                                           "disable",
                                           "hierarchicalEnable",
                                           "hierarchicalDisable",
                                           "hierarchicalShow",
                                           "hierarchicalHide",
                                           "disableForever",
                                           "reattachAsLast",
                                           "reattachAsFirst"};
    for (const char* m : messages)
        em->enumMsg(m, nullptr);
    const eTypeInfo* cls = &eNode::_TypeInfo;
    enumMethod<&eNode::isVisible>(em, "isVisible", cls);
    enumMethod<&eNode::isEnabled>(em, "isEnabled", cls);
    enumMethod<&eNode::setAlpha>(em, "setAlpha", cls);
    enumMethod<&eNode::getAlpha>(em, "getAlpha", cls);
    enumMethod<&eNode::getName>(em, "getName", cls);
    enumMethod<&eNode::setName>(em, "setName", cls);
    enumMethod<&eNode::detach>(em, "detach", cls);
    enumMethod<&eNode::getParent>(em, "getParent", cls);
}

// Returns 1 for a message it has carried out. Declarations are answered before the null test
// because they come without an object, and the rest of the method relies on node being there.
int eNode::handler(eObject* self, eMsg* msg)
{
    // "enum" comes with no object; a message of that name that is not the
    // declaration visitor is not one this handler can answer.
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
            declareNode(static_cast<eEnumMsg*>(msg));
        return eObject::handler(self, msg);
    }
    // Broadcasts such as "parseOption" come with no object either.
    if (!self)
        return eObject::handler(self, msg);
    eNode* node = static_cast<eNode*>(self);
    if (msg->equals("show"))
    {
        node->setVisible(true);
        return 1;
    }
    if (msg->equals("hide"))
    {
        node->setVisible(false);
        return 1;
    }
    if (msg->equals("enable"))
    {
        node->setEnable(true);
        return 1;
    }
    if (msg->equals("disable"))
    {
        node->setEnable(false);
        return 1;
    }
    if (msg->equals("hierarchicalEnable"))
    {
        hierarchicalSetEnable(node, true);
        return 1;
    }
    if (msg->equals("hierarchicalDisable"))
    {
        hierarchicalSetEnable(node, false);
        return 1;
    }
    if (msg->equals("hierarchicalShow"))
    {
        hierarchicalSetVisible(node, true);
        return 1;
    }
    if (msg->equals("hierarchicalHide"))
    {
        hierarchicalSetVisible(node, false);
        return 1;
    }
    if (msg->equals("disableForever"))
    {
        // Clearing ENABLED_ON_RESTART as well is what sets this apart from "disable" and "hide":
        // restart() then leaves the node disabled. begin() would set that bit again.
        node->flags &= ~unsigned(VISIBLE | ENABLED | ENABLED_ON_RESTART);
        return 1;
    }
    if (msg->equals("reattachAsLast"))
    {
        node->reattach(-1); // without a parent the message is ignored
        return 1;
    }
    if (msg->equals("reattachAsFirst"))
    {
        node->reattach(0);
        return 1;
    }
    // Reached only when no test above has taken the message. The parent's answer is final, and
    // since its handler can do the same, the message may climb several levels; a node without a
    // parent falls back to eObject.
    if (node->parent && isMsgUpRoutable(msg))
        return node->parent->vhandler(msg);
    return eObject::handler(self, msg);
}
