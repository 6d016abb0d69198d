/*
 * Bakes light into vegetation by adding it to the vertex colours already there. The walk from
 * begin carries a stack of the environments above the current node; a matching proxy is searched
 * for billboards, each billboard's position is turned into one light pair, and that pair is
 * applied to the meshes below it. The material map lives for one proxy and the environment stack
 * for one walk, so neither outlasts begin. Because the old colours are part of the sum, a second
 * run over the same meshes adds the light again.
 */
#include "game/tools/PrecomputeTreeStaticLighting.h"

#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Property.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialState.h"
#include "engine/scene/Billboard.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Light.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/TriMesh.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

E_TYPE_IMPL(ePrecomputeTreeStaticLighting, Gadget, 0x393e635, TYPE_CLASS, ePrecomputeTreeStaticLighting::handler,
            nullptr, 0)

namespace
{
float clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// norm() is the squared length, hence the root. A zero vector stays zero instead of dividing by
// zero, so dot products with it give 0.
ePoint3 normalised(const ePoint3& v)
{
    const float n = std::sqrt(v.norm());
    return n > 0.0f ? ePoint3(v.x / n, v.y / n, v.z / n) : ePoint3(0.0f, 0.0f, 0.0f);
}

float dot(const ePoint3& a, const ePoint3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

void addScaled(ePoint4& to, const ePoint4& c, float k)
{
    to.x += c.x * k;
    to.y += c.y * k;
    to.z += c.z * k;
}

// The position comes from the parent transform; a null node or one without such a parent counts as
// standing at the origin.
ePoint3 worldPos(eNode* n)
{
    eTransform* t = n ? n->getParentTransform() : nullptr;
    return t ? t->worldSRP.position : ePoint3(0.0f, 0.0f, 0.0f);
}

// Billboards nested in other billboards count too. The caller only asks whether the total is
// exactly 1, which selects the flat lighting.
int countBillboards(eNode* node)
{
    int n = node->instanceOf(&eBillboard::_TypeInfo) ? 1 : 0;
    if (node->instanceOf(&eGroup::_TypeInfo))
    {
        eGroup* g = static_cast<eGroup*>(node);
        for (int i = 0; i < g->numChildren(); ++i)
            n += countBillboards(g->getIthChild(i));
    }
    return n;
}

// Truncates rather than rounds: 0.5 gives 127. The value must already lie in 0 to 1, so callers
// clamp first.
unsigned char toByte(float v)
{
    return (unsigned char)(int)(255.0f * v);
}
} // namespace

ePrecomputeTreeStaticLighting::ePrecomputeTreeStaticLighting() : proxyPrefix("drzewo"), proxy2Prefix("krzaczek") {}

int ePrecomputeTreeStaticLighting::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        typedef ePrecomputeTreeStaticLighting T;
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        // The defaults given here repeat those of the constructor and the field initialisers;
        // change them together.
        e->enumAutoSProp3("proxyPrefix", E_OFFSETOF(T, proxyPrefix), "drzewo");
        e->enumAutoSProp3("proxy2Prefix", E_OFFSETOF(T, proxy2Prefix), "krzaczek");
        e->enumAutoFProp3("topColorScaleFactor", E_OFFSETOF(T, topColorScaleFactor), 0.7f);
        e->enumAutoFProp3("ambientToDiffuseProportion", E_OFFSETOF(T, ambientToDiffuseProportion), 0.3f);
        e->enumAutoFProp3("blackColor.x", E_OFFSETOF(T, blackColor) + int(offsetof(ePoint3, x)), 0.0f);
        e->enumAutoFProp3("blackColor.y", E_OFFSETOF(T, blackColor) + int(offsetof(ePoint3, y)), 1.0f);
        e->enumAutoFProp3("blackColor.z", E_OFFSETOF(T, blackColor) + int(offsetof(ePoint3, z)), 0.0f);
    }
    return Gadget::_TypeInfo.handler(self, msg);
}

void ePrecomputeTreeStaticLighting::begin(Actor* a, State* state)
{
    Gadget::begin(a, state);
    const auto start = std::chrono::steady_clock::now();
    eArray<eEnvironment*> envs;
    if (eScene* scene = eScene::current())
        searchProxiesR(scene, envs);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    dprintf("ePrecomputeTreeStaticLighting: took %.1f ms\n", ms);
}

void ePrecomputeTreeStaticLighting::searchProxiesR(eNode* node, eArray<eEnvironment*>& envs)
{
    if (node->instanceOf(&eProxy::_TypeInfo))
    {
        // Without an environment above it a proxy is left untouched, even though the scene's
        // global ambient could still light it.
        if (envs.count == 0)
            return;
        eProxy* p = static_cast<eProxy*>(node);
        const char* target = p->getTargetName().c_str();
        if (stristarts(target, proxyPrefix.c_str()) || stristarts(target, proxy2Prefix.c_str()))
        {
            // A fresh map for each proxy: meshes in one proxy share a lit copy, two proxies never
            // do. The radius of -1 means that none is known yet, and the proxy itself is the first
            // centre.
            MaterialMap materials;
            searchBillboardsR(p, p, -1.0f, envs, materials, countBillboards(p) == 1);
        }
        // The walk stops at a proxy whether or not its name matched, so proxies nested inside it
        // are not looked for.
        return;
    }
    if (!node->instanceOf(&eGroup::_TypeInfo))
        return;
    const bool isEnv = node->instanceOf(&eEnvironment::_TypeInfo);
    // Pushed before the children and popped after them, so an environment lights only what lies
    // below it and its siblings never see it.
    if (isEnv)
        envs.add(static_cast<eEnvironment*>(node));
    eGroup* g = static_cast<eGroup*>(node);
    for (int i = 0; i < g->numChildren(); ++i)
        searchProxiesR(g->getIthChild(i), envs);
    if (isEnv)
        envs.cutByIndex(envs.count - 1);
}

// Centre and radius are passed by value, so a change made at one node reaches its subtree but not
// its siblings. The walk ends at a billboard, and billboards nested in it take its light.
void ePrecomputeTreeStaticLighting::searchBillboardsR(eNode* node, eTransform* centre, float radius,
                                                      eArray<eEnvironment*>& envs, MaterialMap& materials,
                                                      bool single)
{
    if (node->instanceOf(&eBillboard::_TypeInfo))
    {
        eBillboard* b = static_cast<eBillboard*>(node);
        const LightPair light = computeStaticColor(b->worldSRP.position, centre->worldSRP.position, radius, envs);
        searchMeshesR(b, light, materials, single);
        return;
    }
    if (!node->instanceOf(&eGroup::_TypeInfo))
        return;
    // The node's name carries data: "xform of +normal_center radius=250" makes this transform the
    // centre and sets the radius to 250. The 7 skips the text "radius=". If the text is absent or
    // no number follows, the radius from further up stays in force.
    if (node->instanceOf(&eTransform::_TypeInfo) && stristarts(node->getName().c_str(), "xform of +normal_center"))
    {
        centre = static_cast<eTransform*>(node);
        if (const char* r = std::strstr(node->getName().c_str(), "radius="))
            std::sscanf(r + 7, "%f", &radius);
    }
    eGroup* g = static_cast<eGroup*>(node);
    for (int i = 0; i < g->numChildren(); ++i)
        searchBillboardsR(g->getIthChild(i), centre, radius, envs, materials, single);
}

ePrecomputeTreeStaticLighting::LightPair ePrecomputeTreeStaticLighting::computeStaticColor(
    const ePoint3& pos, const ePoint3& centre, float radius, eArray<eEnvironment*>& envs)
{
    // The direction from the centre to the billboard serves as its surface normal, so a crown is
    // shaded like a ball. At the centre itself the normal is zero.
    const ePoint3 rel = pos - centre;
    const ePoint3 n = normalised(rel);
    eScene* scene = eScene::current();
    ePoint4 A = scene ? scene->globalAmbient : ePoint4(0.0f, 0.0f, 0.0f, 0.0f);
    ePoint4 D(0.0f, 0.0f, 0.0f, 0.0f);
    for (int e = 0; e < envs.count; ++e)
        for (int i = 0; i < envs[e]->lights.count; ++i)
        {
            eLight* light = envs[e]->lights[i].get();
            if (!light)
                continue;
            const float m = getMultiplier(light);
            if (light->instanceOf(&eAmbientLight::_TypeInfo))
                addScaled(A, light->ambient, m);
            else if (light->instanceOf(&eDirectionalLight::_TypeInfo))
            {
                eDirectionalLight* d = static_cast<eDirectionalLight*>(light);
                ePoint3 L;
                // L is the direction in which the light travels: towards the target if there is
                // one, else the light's own direction, turned by its parent's rotation when it has
                // a parent. It is negated below to point at the light.
                if (eTransform* target = d->getTarget())
                    L = target->worldSRP.position - worldPos(d);
                else if (eTransform* parent = d->getParentTransform())
                    L = parent->worldSRP.rotation * d->direction;
                else
                    L = d->direction;
                const ePoint3 w = normalised(ePoint3(-L.x, -L.y, -L.z));
                // With a radius the light wraps round the crown. For radius 200, a billboard 100
                // units towards the light gets (0.5 + 1) / 2 = 0.75, one at the centre 0.5, and
                // one 100 units away from it 0.25. Without a radius it is the plain cosine, and
                // the far side gets nothing.
                const float f = radius > 0.0f ? clamp01((dot(rel, w) / radius + 1.0f) * 0.5f) : clamp01(dot(n, w));
                addScaled(A, light->ambient, m);
                addScaled(D, light->diffuse, m * f);
            }
            else if (light->instanceOf(&eOmniLight::_TypeInfo))
            {
                eOmniLight* o = static_cast<eOmniLight*>(light);
                const ePoint3 p = o->getWorldPosition();
                // Distances under 1 count as 1, which keeps the falloff finite close to the light.
                float d = std::sqrt((p - pos).norm());
                if (d < 1.0f)
                    d = 1.0f;
                // Constant, linear and quadratic falloff: factors 1, 0.01 and 0 at distance 100
                // give k = 2 and half the light. The result never exceeds 1, and a k of zero or
                // less means no falloff.
                const float k = o->attenuation[0] + o->attenuation[1] * d + o->attenuation[2] * d * d;
                const float att = k > 0.0f ? clamp01(1.0f / k) : 1.0f;
                const float f = clamp01(dot(n, normalised(p - pos)));
                addScaled(A, light->ambient, m * att);
                addScaled(D, light->diffuse, m * att * f);
            }
        }
    // addScaled leaves w alone, so it is set here. The colour sums may exceed 1; they are clamped
    // only when written to vertices.
    A.w = 1.0f;
    D.w = 1.0f;
    return LightPair{A, D};
}

void ePrecomputeTreeStaticLighting::searchMeshesR(eNode* node, const LightPair& light, MaterialMap& materials,
                                                  bool single)
{
    if (node->instanceOf(&eGroup::_TypeInfo))
    {
        eGroup* g = static_cast<eGroup*>(node);
        for (int i = 0; i < g->numChildren(); ++i)
            searchMeshesR(g->getIthChild(i), light, materials, single);
        return;
    }
    if (!node->instanceOf(&eTriMesh::_TypeInfo))
        return;
    eTriMesh* mesh = static_cast<eTriMesh*>(node);

    // Colours are doubled unless the material has a luminance map; a mesh without a material is
    // doubled too.
    float gain = 2.0f;
    if (eMaterial* source = mesh->getMaterial())
    {
        source->checkIfHasLuminanceMap();
        if (source->flags & eMaterial::HAS_LUMINANCE_MAP)
            gain = 1.0f;
        // The reference points into the map, so assigning the clone below also records it for the
        // next mesh with this source.
        eMaterial*& copy = materials[source];
        if (!copy)
        {
            eCloner cloner;
            copy = static_cast<eMaterial*>(cloner.cloneObject(source));
            // The copy's state is its own: the source material may still
            // light other meshes.
            if (eMaterialState* s = copy->getMaterialState())
            {
                eCloner stateCloner;
                copy->setMaterialState(static_cast<eMaterialState*>(stateCloner.cloneObject(s)));
                copy->getMaterialState()->setA3DEnabled(false);
            }
        }
        mesh->setMaterial(copy);
    }

    eGeoSet* g = mesh->getGeoSet();
    if (!g)
        return;
    // Read before g may be replaced by a clone, since the question is whether the mesh's original
    // geo set had a list.
    const bool compiled = g->getListID() != 0;
    bool replaced = false;
    // More than one reference means that another holder would see the new colours, so the mesh
    // gets its own geo set first; the colour array is treated the same way below.
    if (g->getRefCount() > 1)
    {
        eCloner cloner;
        mesh->setGeoSet(static_cast<eGeoSet*>(cloner.cloneObject(g)));
        g = mesh->getGeoSet();
        replaced = true;
    }
    convertOverallColorToPerVertexColor(mesh, ePoint4(1.0f, 1.0f, 1.0f, 1.0f));
    eColorArray* colours = g->getColorArray();
    if (!colours)
        return;
    if (colours->getRefCount() > 1)
    {
        eCloner cloner;
        g->setColorArray(static_cast<eColorArray*>(cloner.cloneObject(colours)));
        colours = g->getColorArray();
        replaced = true;
    }

    const ePoint4& A = light.ambient;
    const ePoint4& D = light.diffuse;
    const float t = ambientToDiffuseProportion;
    // Ambient is split in two: the share 1 - t goes into the height gradient here, and the share t
    // is added to each vertex later, so the foot keeps some ambient light.
    const ePoint4 lit(A.x * (1.0f - t) + D.x, A.y * (1.0f - t) + D.y, A.z * (1.0f - t) + D.z, 1.0f);
    if (mesh->isBoxBoundDirty())
        mesh->recomputeBoxBound();
    const eBox3& box = mesh->getBoxBound();
    const float height = box.max.z - box.min.z;
    const e3fXArray* points = g->getPointArray();
    for (int i = 0; i < colours->count; ++i)
    {
        eRGBAColor& c = colours->items[i];
        const float r = c.r / 255.0f, gr = c.g / 255.0f, b = c.b / 255.0f, al = c.a / 255.0f;
        // A lone billboard gets plain addition, with no gradient, gain or change of alpha.
        if (single)
        {
            c.r = toByte(clamp01(r + A.x + D.x));
            c.g = toByte(clamp01(gr + A.y + D.y));
            c.b = toByte(clamp01(b + A.z + D.z));
            continue;
        }
        // A flat mesh (or a vertex without a position) is lit as its top.
        float h = 1.0f;
        // Height as a fraction of the mesh's own box: with z from 0 to 200, a vertex at 50 gets
        // 0.25.
        if (height > 0.0f && points && i < points->count)
            h = clamp01((points->items[i].z - box.min.z) / height);
        const float top[3] = {blackColor.x + h * (lit.x - blackColor.x), blackColor.y + h * (lit.y - blackColor.y),
                              blackColor.z + h * (lit.z - blackColor.z)};
        // Example with a black vertex, ambient red 0.4, diffuse red 0.5 and the default factors:
        // lit red is 0.28 + 0.5 = 0.78. At the top this gives 0.7 * 0.78 + 0.12 = 0.666, stored as
        // 169 with gain 1 and clamped to 255 with gain 2. At the foot only 0.12 remains, stored as
        // 30 or 61.
        c.r = toByte(clamp01(gain * (r + topColorScaleFactor * top[0] + A.x * t)));
        c.g = toByte(clamp01(gain * (gr + topColorScaleFactor * top[1] + A.y * t)));
        c.b = toByte(clamp01(gain * (b + topColorScaleFactor * top[2] + A.z * t)));
        c.a = toByte(clamp01(gain * al));
    }
    // A mesh compiled before the bake draws its new arrays from a new list.
    if (compiled && replaced)
    {
        g->deleteDList();
        g->compileDList(mesh, mesh->getModifier());
    }
}
