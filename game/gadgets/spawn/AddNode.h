// eAddNode: puts one node under a group of the level while its state lives
// and takes it away when the state ends: a new empty transform, a small
// collision-free mesh of the "fx/" folder, a particle system of the
// "particle/" folder, a whole object scene of "objects/" (reusing a
// same-named child of the same class the parent already has), or a node of
// the level found by reference. The parent is the gadget's actor, the hero
// ("$hero") or a group of the actor by name.
//
// Archives are loaded through the factory, so each is read once and every
// gadget gets a private copy; a file that holds no scene node stops with a
// message naming it, before anything is attached.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"

class eNode;

class eAddNode : public Gadget
{
    E_TYPE(eAddNode)
    E_HANDLER(eAddNode)
public:
    // What `type` creates.
    enum
    {
        PARTICLE = 0,
        TRANSFORM = 1,
        TRIMESH = 2,
        SCENE = 3
    };

    eAddNode();
    ~eAddNode() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;

    eNode* getTarget() { return _target.get(); }

    eRef<eNode> _target; // null outside begin..end
    int type;
    bool createXformForParticle;
};

// The node an archive loaded through the factory holds, or a fatal error
// naming the archive: every spawner reads disc data through this.
eNode* spawnedNodeOf(Gadget* g, eRefCounter* loaded, const eString& name);

extern unsigned int eAddNode_ClassID;
