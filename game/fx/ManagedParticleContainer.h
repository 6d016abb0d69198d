// eManagedParticleContainer: a fixed pool of copies of one particle emitter
// for effects that fire often (splashes, hits, puffs). Each copy hangs under
// its own "$pmt" transform below a group the owner gives; restartAndPlay
// moves the next copy (round robin, the oldest restarted when all play) to a
// point and fires it. Everything is loaded, cloned, begun and compiled in
// create, so firing allocates nothing.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class eGroup;
class eNode;
class eParticleEmiter;
class eTransform;
class ePoint3;

class eManagedParticleContainer : public eRefCounter
{
    E_TYPE(eManagedParticleContainer)
public:
    eManagedParticleContainer();
    ~eManagedParticleContainer() override;

    // count copies of the named emitter file under group; a missing file is
    // fatal, and so is a count below 1 (a pool of nothing cannot fire).
    void create(eString name, int count, eGroup* group);
    void restartAndPlay(ePoint3 position);
    void disableAll();

    // --- Fields, in order ---
    eArray<eRef<eParticleEmiter>> emitters;
    eArray<eRef<eTransform>> transforms; // "$pmt", one an emitter
    int nextIndex;
    eGroup* parent; // not counted
};

// Shared by both particle pools: a pooled node is switched off without
// telling its parent, so a group commit does not switch it back on.
void eDisablePooledNode(eNode* node);
// count emitters: count - 1 deep clones of e, then e; each begun, compiled
// and kept out of its group's commits.
void eFillEmitterPool(eParticleEmiter* e, int count, eArray<eRef<eParticleEmiter>>& out);

extern unsigned int eManagedParticleContainer_ClassID;
