// eValidateEverything: the walk over a freshly loaded scene, run once before
// the scene begins. It puts every node into its starting state (world
// transforms recomputed from the local ones, pivots back in their initial
// pose, collision boxes placed in world space), bakes SRP controllers that
// do not animate into their transforms, turns zone camera commands aimed at
// a camera node into commands for the current observer, and sets each
// node's updatable flag so that the per-frame update skips the subtrees
// that never change.
//
// Scene archives are outside data: a node of a class the walk does not know
// and a geometry whose box bound is inverted are reported on the console
// and the walk goes on. Built on the stack for one walk.
#pragma once

#include "engine/core/SRP.h"

class Actor;
class eActionTable;
class eGeometry;
class eGroup;
class eNode;
class ePivot;
class eScene;
class eTransform;
struct eTypeInfo;

class eValidateEverything
{
public:
    explicit eValidateEverything(ePivot* root);
    virtual ~eValidateEverything() = default;

    // Each operation gets the node, its parent's world SRP and whether the
    // node lies below one already known to need updates; it answers whether
    // the node needs the per-frame update.
    virtual void process(eScene* scene);
    virtual bool process_eNode(eNode* node, const eSRP& parent, bool inside);
    virtual bool process_eALBox(eGeometry* geometry, const eSRP& parent);
    virtual bool process_eSphNode(eNode* node, const eSRP& parent, bool inside);
    virtual bool process_eCylNode(eNode* node, const eSRP& parent, bool inside);
    virtual bool process_eGeometry(eNode* node, const eSRP& parent, bool inside);
    virtual bool process_eSRPCtrl(eTransform* transform);
    virtual bool process_ePivot(eNode* node, const eSRP& parent, bool inside);
    virtual bool process_Actor(eNode* node, const eSRP& parent, bool inside);
    virtual bool process_eObserver(eNode* node, const eSRP& parent, bool inside);
    virtual bool process_eDrawProxy(eNode* node, const eSRP& parent, bool inside);
    virtual bool process_eWSGroup(eNode* node, const eSRP& parent, bool inside);
    virtual bool process_eSndEmiter(eNode* node, const eSRP& parent, bool inside);
    virtual bool process_eLight(eNode* node, const eSRP& parent, bool inside);
    virtual bool process_eParticleEmiter(eNode* node, const eSRP& parent, bool inside);
    virtual bool process_eBillboard(eNode* node, const eSRP& parent, bool inside);
    virtual bool process_eTransform(eNode* node, const eSRP& parent, bool inside);
    virtual void convertCameraActions(eActionTable& table);
    virtual bool process_eBoxZone(eNode* node, const eSRP& parent, bool inside);
    virtual bool process_eBezierSplineNode(eNode* node, const eSRP& parent, bool inside);
    virtual bool process_eProxy(eNode* node, const eSRP& parent, bool inside);
    virtual bool process_targetProxy(eNode* node, const eSRP& parent, bool inside);
    virtual bool process_eXRefProxy(eNode* node, const eSRP& parent, bool inside);
    virtual bool process_eAnimBillboardProxy(eNode* node, const eSRP& parent, bool inside);
    virtual bool process_eXRefManager(eNode* node, const eSRP& parent, bool inside);
    virtual bool process_eModelProxy(eNode* node, const eSRP& parent, bool inside);
    virtual bool process_eNaviMesh(eNode* node, const eSRP& parent, bool inside);
    virtual bool process_eGroup(eNode* node, const eSRP& parent, bool inside);

    ePivot* _root;
    // Groups nested deeper than this are not walked.
    static constexpr int MAX_DEPTH = 2000;

private:
    int depth = 0;
    // The transform's own work: its controller, its world SRP, its children.
    bool transformWalk(eTransform* t, const eSRP& parent, bool inside);
    // Classes of the systems above the game shell, found by name once.
    const eTypeInfo* particleEmitter;
    const eTypeInfo* soundEmitter;
    const eTypeInfo* naviMesh;
    const eTypeInfo* camera;
};

// Validates the level's scene: the walk from the scene, which then is marked
// updatable in any case.
void validateEverything(eScene* scene);
