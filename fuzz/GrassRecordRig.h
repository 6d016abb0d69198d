// The plant scatter whose records the grass record target reads and the
// seed writer writes: one grass kind ("fuzz_tuft", texel 20) and one
// flower kind ("fuzz_bell") on a 400 x 400 frame, so a record's colour
// texture is 32 x 32 texels, at most 20 grasses and 6 flowers, the plant
// groups under a scene of their own. Both sides use it, so that the seeds
// are whole records of exactly this gadget.
#pragma once

#include "engine/core/Factory.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/MultiTransform.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TriMesh.h"
#include "game/tools/GrassScatter.h"

struct GrassRecordRig
{
    eRef<eScene> scene = new eScene();
    eRef<eGrassScatter> scatter = new eGrassScatter();

    GrassRecordRig()
    {
        for (const char* name : {"fuzz_tuft", "fuzz_bell"})
            theFactory.addExternal(eString(name), plant(name), &loadObjectProxy);
        const char* names[2] = {"fuzz_tuft", "fuzz_bell"};
        for (int i = 0; i < 2; ++i)
        {
            eGrassScatterClass c;
            c.name = eString(names[i]);
            c.isGrass = i == 0;
            c.radius = i == 0 ? 20.0f : 30.0f;
            c.elasticity = 0.5f;
            scatter->classes.add(c);
        }
        scatter->grassClassIndex = 0;
        scatter->numGrasses = 20;
        scatter->numFlowers = 6;
        scatter->setFrame(ePoint4(-200.0f, 200.0f, 0.0f, 1.0f), ePoint4(400.0f, 0.0f, 0.0f, 0.0f),
                          ePoint4(0.0f, -400.0f, 0.0f, 0.0f));
        scatter->envGroup = scene.get();
    }

    // Takes away what a replay made: the groups, the placements, the texture.
    void clear()
    {
        for (eGrassScatterClass& c : scatter->classes)
        {
            if (c.group)
                scene->detachChild(c.group);
            c.group = nullptr;
            c.count = 0;
        }
        scatter->placements.clear();
        scatter->placedGrasses = 0;
        scatter->colorTexture = nullptr;
    }

    // A plant: one triangle with one map and one texture-coordinate channel.
    static eTriMesh* plant(const char* name)
    {
        eMaterial* material = new eMaterial();
        material->addMap(new eTexture(new eBitmap(4, 4, eBitmap::RGBA8)));
        eTriMesh* m = new eTriMesh(eString(name), nullptr, material, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
        eGeoSet* g = new eGeoSet();
        g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_TEXCOORDS;
        g->setNumTexCoordArrays(1);
        g->setVertexCount(3);
        if (!g->getTexCoordArray(0))
            g->setTexCoordArray(0, new eTexCoordArray());
        g->getTexCoordArray(0)->resize(3);
        m->setGeoSet(g);
        return m;
    }
};
