// ePrecomputeTreeStaticLighting: a one-shot gadget that bakes the level's
// static lights into the vertex colours of tree and bush proxies (target
// names beginning with proxyPrefix or proxy2Prefix), so that vegetation
// looks lit without dynamic lighting. All the work happens as it begins:
// each billboard of such a proxy gets an ambient and a diffuse colour from
// the lights of the environments above the proxy, and its meshes' colours
// take them, with a gradient from blackColor at the foot to the lit colour
// at the top when the proxy has more than one billboard. Touched meshes get
// private geo sets, colour arrays and materials (one copy per source
// material within a proxy), so nothing else that shares them changes.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/String.h"

#include <map>

class eEnvironment;
class eMaterial;
class eNode;
class eTransform;

class ePrecomputeTreeStaticLighting : public Gadget
{
    E_TYPE(ePrecomputeTreeStaticLighting)
    E_HANDLER(ePrecomputeTreeStaticLighting)
public:
    // Ambient and diffuse colour of one billboard.
    struct LightPair
    {
        ePoint4 ambient, diffuse;
    };
    typedef std::map<eMaterial*, eMaterial*> MaterialMap; // source -> lit copy

    ePrecomputeTreeStaticLighting();

    void begin(Actor* actor, State* state) override;

    void searchProxiesR(eNode* node, eArray<eEnvironment*>& envs);
    void searchBillboardsR(eNode* node, eTransform* centre, float radius, eArray<eEnvironment*>& envs,
                           MaterialMap& materials, bool single);
    LightPair computeStaticColor(const ePoint3& pos, const ePoint3& centre, float radius,
                                 eArray<eEnvironment*>& envs);
    void searchMeshesR(eNode* node, const LightPair& light, MaterialMap& materials, bool single);

    eString proxyPrefix, proxy2Prefix;
    float topColorScaleFactor = 0.7f;
    float ambientToDiffuseProportion = 0.3f;
    ePoint3 blackColor{0.0f, 1.0f, 0.0f};
};

extern unsigned int ePrecomputeTreeStaticLighting_ClassID;
