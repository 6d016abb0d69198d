// The walking characters' collision query over a hostile mesh: the input is
// read as a triangle-mesh archive image; a mesh that loads is put on the
// broad phase of a scene beside a character, and the character's query with
// its ground, ceiling and wall responses runs at a few places round it, and
// so does the sphere push-out.
// Its starting corpus is the mesh target's (written by fuzz_seeds).
#include "FuzzSupport.h"

#include "engine/collision/ALBox.h"
#include "engine/core/Archive.h"
#include "game/physics/HShape.h"
#include "game/physics/SphereResponse.h"
#include "game/physics/TavikIA.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzRun([&] {
        eRefCounter* rc = fuzzLoadCountedRoot(data, size);
        if (!rc)
            return;
        FuzzGraphHold hold{rc};
        eTriMesh* m = dynamic_cast<eTriMesh*>(rc);
        if (!m || !m->getGeoSet() || !m->getGeoSet()->pointArray)
            return;
        eGeoSet* g = m->getGeoSet();
        if (!g->getABArray())
            g->buildAB();

        eRef<eScene> scene = new eScene;
        struct Discard
        {
            eScene* s;
            ~Discard() { s->discard(); }
        } discard{scene};
        eBox3 b(ePoint3(1.0f, 0.0f, 0.0f), ePoint3(0.0f));
        for (int i = 0; i < g->pointArray->count; ++i)
            if (std::isfinite(g->pointArray->items[i].norm()))
                b.extendBy(g->pointArray->items[i]);
        if (b.isEmpty())
            return;
        scene->attachChild(m, -1);
        m->setNoCollisionFlags(eNode::COLLIDE_ALL);
        new eALBox(m, b);

        Actor* hero = new Actor();
        hero->attachTo(scene, -1);
        eHShape* shape = new eHShape();
        shape->beginEdit();
        shape->setOffset(15.0f, 0.0f);
        shape->setRH(0, 30.0f, 25.0f);
        shape->setRH(1, 30.0f, 55.0f);
        shape->setRH(2, 0.0f, 20.0f);
        shape->endEdit();
        hero->attachChild(shape, -1);
        eALBox* box = new eALBox(hero, eBox3(b.min - ePoint3(300.0f), b.max + ePoint3(300.0f)));
        eTavikIA q;
        q.initialize(hero);
        const ePoint3 places[3] = {b.min, (b.min + b.max) * 0.5f, b.max};
        for (const ePoint3& p : places)
        {
            q.setPosition(p);
            q.visitAll = 1;
            q.beginIsect();
            q.iterateColliders(box);
            q.closeIsect(0);
            q.computeGroundResponse(p, -3.0f, -1, 20.0f);
            q.computeCeilResponse(p);
            q.computeWallResponse(p, q.getGroundResponse());
            eSphereResponseIA s;
            s.initialize(30.0f, p);
            s.setNotifier(hero);
            s.iterateColliders(box);
            s.computeResponse();
        }
    });
    return 0;
}
