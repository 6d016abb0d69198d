// eShadowCaster: the gadget of an actor that casts a shadow volume. When it
// begins it finds the actor's shadow geometry under its root ("shadow", or
// "shadow_low" and "shadow_high" chosen by the quality setting, each also
// found with a leading "+") or makes a flat disc, builds the volume, picks
// the light the shadow falls from and registers with the shadow manager.
// The manager asks it to draw every frame between the pass markers; it culls
// its shadow by distance and against the view frustum first.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/String.h"

class eDrawContext;
class eGroup;
class eNode;
class eShadowVolume;
class eTransform;
class eTriMesh;

class eShadowCaster : public Gadget
{
    E_TYPE(eShadowCaster)
    E_HANDLER(eShadowCaster)
public:
    eShadowCaster();
    ~eShadowCaster() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;

    void draw(eDrawContext* dc);

    // The first mesh under the group whose name starts with the text (case
    // ignored), else the first starting with "+" and the text.
    static eTriMesh* linkTriMesh(eGroup* group, const eString& prefix);
    // Warns when the mesh is too complex for the volume: qwc = 2 + triangles
    // + 2 vertices against the limit, bones against the bone limit.
    static void checkRequirements(eTriMesh* mesh, int qwcLimit, int boneLimit, const char* note);
    static void checkLowRequirements(eTriMesh* mesh);
    static void checkHighRequirements(eTriMesh* mesh);
    void setupLightPosFromIncludedLight();

    // Properties, with the defaults a script declares.
    bool hideMesh;
    eString mesh;
    float sbOffsetX, sbOffsetY, sbOffsetZ;
    float sbRadius;
    float secondSphereDist;
    int numSimpleVerts;
    float simpleRadius;
    float simpleOffset;
    eString root;
    bool forceSimple;
    float degradationDist;

    bool enabled;
    bool configured;           // set by the manager
    eShadowVolume* volume;     // owned
    eNode* visibilityNode;     // set by the manager
    eTransform* rootTransform;
    ePoint3 lightPos;           // current, world space
    ePoint3 configuredLightPos; // world space
};

extern unsigned int eShadowCaster_ClassID;
