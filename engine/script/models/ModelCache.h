// eModelCache: one actor's instance of a shared model. Per xform it keeps the
// matrix from that xform's model space to the current view and the
// accumulated opacity, rebuilt at most once per frame key (the draw context's
// frame number x 8 + the static switch's selected branch) from the model's
// controllers evaluated with the actor's animation clock. It draws the
// model's meshes with them (the model skins read them), lets gadgets hook
// matrix operations into chosen xforms, and names chosen xforms by "virtual
// xform" slots that stay the same in every model of the actor's set.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Matrix.h"
#include "engine/core/Object.h"
#include "engine/core/String.h"

class Actor;
class Gadget;
class eDrawContext;
class eModel;
class eModelSet;
struct eModelMesh;
class eNode;
struct eMultiSoundCtrlHistory;

// A matrix operation hooked into an xform (a look-at or similar bone
// controller). Operations of one slot form a chain, newest first.
class eXformOp
{
public:
    virtual ~eXformOp() = default;
    // Changes the matrix in place, then hands it to the next operation.
    virtual void apply(eMatrix4& m) = 0;

    eXformOp* next = nullptr;

protected:
    void applyNext(eMatrix4& m)
    {
        if (next)
            next->apply(m);
    }
};

class eModelCache : public eRefCounter
{
    E_TYPE(eModelCache)
public:
    enum
    {
        NUM_OP_SLOTS = 4
    };

    eModelCache();
    eModelCache(eModelCache& source, eCloner& cloner);
    ~eModelCache() override;
    eObject* clone(eCloner& cloner) override;

    // Sizes the per-xform arrays and stores the model and the owner.
    void link(eModel* model, Actor* owner, int capacity);
    // The model at index modulo the count of the owner's set.
    void setModel(int index);
    unsigned short getLodedVisBits() const { return (unsigned short)(visibleBits | lodBits); }

    static int frameKey(eDrawContext* dc);
    void rebuild(eDrawContext* dc);
    // A rebuild under the owner's own placement (for drawings outside the
    // actor's transform).
    void rebuildUsingTopAndSRP(eDrawContext* dc);
    void innerDraw(eDrawContext* dc);
    void drawMesh(eModelMesh* entry, eDrawContext* dc, Actor* actor);

    void attachXformOp(eXformOp* op, const eString& xformName, Actor* actor);
    // Unlinks op from every xform's chain it is in (the name and the actor
    // are not needed for that): an operation whose owner has ended is never
    // applied again, so its owner may be freed.
    void removeXformOp(eXformOp* op, const eString& xformName, Actor* actor);
    int findFreeXformOpSlotCheck(const eString& xformName);
    int attachVirtualXform(const eString& xformName, Actor* actor);

    void checkSoundEmiters(Gadget* gadget);
    // Gives the model's emitter this actor's key history (when one was
    // handed over) and attenuation, then steps it on the actor's clock.
    void updateSoundEmiter(float dt);
    // Installed by the sound module: the emitter takes the history (null:
    // none) and the attenuation before its step.
    static void (*_SetEmiterState)(eNode* emitter, eMultiSoundCtrlHistory* history, float attenuation);
    void setMultiSoundCtrlHistory(eMultiSoundCtrlHistory* h) { soundCtrlHistory = h; }

    Actor* owner;  // not counted
    eModel* model; // not counted: the set holds it
    eMatrix4* xformMatrices;
    float* xformAlphas;
    int lastFrameKey;
    unsigned short visibleBits;
    unsigned short lodBits;
    unsigned short capacity;
    eXformOp* xformOps[NUM_OP_SLOTS];
    eMultiSoundCtrlHistory* soundCtrlHistory; // not owned
    float sndEmiterAttenuation;

    // Rebuilds since start-up (for tests and statistics).
    static int _RebuildCount;
    // The cache whose meshes are being drawn; the model skins read its
    // matrices.
    static eModelCache* _Active;

private:
    // The models an operation or a virtual xform must agree across: the
    // actor's set, or this cache's model alone when the actor has none.
    void setModels(Actor* actor, eArray<eModel*>& out);
};


extern unsigned int eModelCache_ClassID;
