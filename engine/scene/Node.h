// eNode: the base of everything that lives in a scene tree (groups,
// transforms, pivots, scenes, geometry, lights, cameras, emitters, zones and
// script actors). A node carries a name, its parent group, one flag word, an
// opacity, a bounding sphere, the visibility sets it belongs to, its
// no-collision bits, an optional box on the scene's axis lists and an
// optional controller that animates the opacity. It defines the protocol the
// whole tree follows every frame (update, then outerDraw / innerDraw) and
// answers the basic script messages of every node.
//
// A node is counted: its parent group holds one reference per child, and
// eRef handles elsewhere keep it alive after it is detached.
#pragma once

#include "engine/core/Box.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/scene/AnimServices.h"
#include "engine/scene/CollisionServices.h"

#include <iosfwd>

class eGroup;
class eTransform;
class eDrawContext;
class eTraverseAction;
class eIsectAction;
class eSRP;

class eNode : public eRefCounter
{
    E_TYPE(eNode)
    E_HANDLER(eNode)
public:
    // The flag word.
    enum : unsigned int
    {
        VISIBLE = 0x00000001,
        WORLD_MOVED = 0x00000004, // the world placement changed in this step
        ENABLED = 0x00000008,
        BOX_DIRTY = 0x00000010,  // geometry nodes
        BOX_STATIC = 0x00000020, // geometry nodes
        NO_VFC = 0x00000040,     // drawn without a frustum test
        SPH_DIRTY = 0x00000080,
        SPH_STATIC = 0x00000100,
        UPDATABLE = 0x00000400,
        NO_COMMIT = 0x00000800,
        ENABLED_ON_RESTART = 0x00002000,
        TERMINAL = 0x00080000,
        HAS_DRAW_PASS = 0x00800000,
        D1 = 0x10000000, // opaque content: the first draw pass
        D2 = 0x20000000, // transparent content: the second pass
        D3 = 0x40000000,
        MANUAL_DRAW_PASS = 0x80000000,
        DRAW_PASSES = D1 | D2 | D3,
        DEFAULT_FLAGS = 0x0000249D // visible, moved, enabled, dirty bounds, updatable, enabled on restart
    };

    // noCollisionFlags: the kinds of collider that ignore the node (low
    // byte); the high byte belongs to the node alone.
    enum : unsigned int
    {
        NO_CAMERA_ST = 0x08,
        NO_CAMERA = 0x10,
        NO_HERO = 0x20,
        NO_ENEMY = 0x40,
        NO_OTHERS = 0x80,
        NO_COLLIDE = 0xFF,
        COLLIDE_ALL = 0x00
    };

    static int _InstanceCount; // live nodes

    eNode();
    eNode(const eString& name, eGroup* parent);
    eNode(eNode& source, eCloner& cloner);
    ~eNode() override;

    void serialize(eArchive& ar) override;
    // Only derived classes make copies: a plain node gives none.
    eObject* clone(eCloner& cloner) override;
    eString toString() override;

    // --- The node protocol, in slot order ---
    virtual void compile();
    virtual void dump(std::ostream& os, int indent);
    // Evaluates the visibility controller with the clock; the other arguments
    // are the derived classes'.
    virtual void update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved);
    virtual void innerDraw(eDrawContext* dc);
    // Draws through innerDraw with the node's opacity.
    virtual void outerDraw(eDrawContext* dc);
    virtual void innerDebugDraw(eDrawContext* dc);
    virtual void outerDebugDraw(eDrawContext* dc);
    virtual int traverse(eTraverseAction& action);
    virtual int isect(eIsectAction& action);
    // The cull code of the bounding sphere (refreshed first when dirty).
    virtual int vfCull(eDrawContext* dc);
    virtual void recomputeSphBound();
    virtual void commit();
    virtual void begin();
    virtual void end();
    virtual void restart(eAnimate* clock);

    // --- Structure ---
    void attachTo(eGroup* group, int index);
    void detach();
    eGroup* getParent() const { return parent; }
    eString getName() const { return name; }
    void setName(eString n) { name = n; }
    // Root first: "world/level/door".
    eString getFullName() const;
    // For display: skips an ancestor named like the node below it, one whose
    // name begins with "#" and environments; a scene shows as "$/".
    eString formatFullName() const;
    eTransform* getParentTransform();
    void setParentTransform(eTransform* t) { parentTransform = t; }

    // --- Fields and bits ---
    float getAlpha() const { return alpha; }
    void setAlpha(float a) { alpha = a; }
    bool isEnabled() const { return (flags & ENABLED) != 0; }
    bool isVisible() const { return (flags & VISIBLE) != 0; }
    void setEnable(bool on) { setFlag(ENABLED, on); }
    void setVisible(bool on) { setFlag(VISIBLE, on); }
    void setUpdatable(bool on) { setFlag(UPDATABLE, on); }
    void setVisMask(unsigned int m) { visMask = m; }
    eALBox* getALBox() const { return alBox; }
    void setALBox(eALBox* box) { alBox = box; }
    eCtrl<float>* getVisCtrl() const { return visCtrl; }
    void setVisCtrl(eCtrl<float>* c) { visCtrl = c; }
    bool isCollide() const { return noCollisionFlags != NO_COLLIDE; }
    void setNoCollisionFlags(unsigned int f);
    // D1 or D2 bring the has-a-draw-pass bit; a change of the pass bits is
    // passed on to the parent.
    void setDrawPassMask(unsigned int mask);

    // --- Bounds ---
    bool isSphBoundDirty() const { return (flags & SPH_DIRTY) != 0; }
    bool isSphBoundStatic() const { return (flags & SPH_STATIC) != 0; }
    void setSphBoundStatic(bool on) { setFlag(SPH_STATIC, on); }
    // Marks this node and its ancestors dirty, up to the first static or
    // already dirty one.
    void dirtySphBound();
    // Stores the sphere as clean and dirties the parent.
    void setSphBound(const eSphere& s);
    const eSphere& getSphBound() const { return sphBound; }

    // The five messages passed on to the parent.
    static bool isMsgUpRoutable(eMsg* msg);

    // --- State (in archive order where archived) ---
    eTransform* parentTransform; // nearest transform above; cached, not counted
    unsigned int overallColor;   // red in the low byte, then green, then blue
    eGroup* parent;              // not counted
    eString name;
    eRef<eALBox> alBox;
    unsigned int flags;
    eSphere sphBound; // in the nearest transform's space; radius < 0 is empty
    unsigned short noCollisionFlags;
    unsigned int visMask; // the visibility sets the node belongs to
    eRef<eCtrl<float>> visCtrl;
    float alpha;

private:
    void setFlag(unsigned int bit, bool on)
    {
        if (on)
            flags |= bit;
        else
            flags &= ~bit;
    }
    void reattach(int index);
};

// The nodes' module-wide settings. They live as long as the program; the
// options set them at start-up.
struct NodeState
{
    // Adds the visibility controller's dump to the dumps of nodes (off).
    bool eNode_IsDumpVisCtrlEnabled = false;
};
extern NodeState g_node;

// The first set given to a node in every set narrows it to that set; later
// ones add to it.
void enableVisMaskBit(eNode* node, unsigned int bits);

extern unsigned int eNode_ClassID;
