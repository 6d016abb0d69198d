// A small world for the character query: a scene with an actor that carries
// the default walking shape (cone 15-40, cylinder 40-95, cone 95-115, radius
// 30) and a tall box, and helpers that put meshes, cylinders and spheres of
// a given surface around it. Positions are given relative to the actor's
// feet, which stand away from the origin so that a mix-up of relative and
// world points shows.
#pragma once

#include "engine/collision/ALBox.h"
#include "engine/core/Msg.h"
#include "game/physics/HShape.h"
#include "game/physics/TavikIA.h"
#include "engine/render/Material.h"
#include "engine/scene/CylNode.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <string>
#include <vector>

// An actor that writes down the hurt notices it is sent.
class HurtListener : public Actor
{
public:
    int vhandler(eMsg* msg) override
    {
        if (msg->equals("decrease_energy_position"))
        {
            ++hurts;
            return 1;
        }
        if (msg->equals("destroy"))
        {
            ++destroys;
            return 1;
        }
        return Actor::vhandler(msg);
    }
    int hurts = 0;
    int destroys = 0;
};

inline eHShape* defaultShape()
{
    eHShape* s = new eHShape();
    s->beginEdit();
    s->setOffset(15.0f, 0.0f);
    s->setRH(0, 30.0f, 25.0f);
    s->setRH(1, 30.0f, 55.0f);
    s->setRH(2, 0.0f, 20.0f);
    s->endEdit();
    return s;
}

class HeroWorld
{
public:
    explicit HeroWorld(const ePoint3& feet = ePoint3(100.0f, 50.0f, 20.0f)) : feet(feet)
    {
        scene = new eScene;
        hero = new HurtListener();
        hero->attachTo(scene, -1);
        hero->worldSRP.position = feet;
        shape = defaultShape();
        hero->attachChild(shape, -1);
        box = new eALBox(hero, eBox3(feet - ePoint3(400.0f, 400.0f, 400.0f), feet + ePoint3(400.0f, 400.0f, 400.0f)));
        query.initialize(hero);
    }

    ~HeroWorld() { scene->discard(); }

    eMaterial* material(unsigned int surface)
    {
        eMaterial* m = new eMaterial();
        m->physicProp.surface = surface;
        materials.push_back(m);
        return m;
    }

    // A mesh of triangles given relative to the feet, on the broad phase.
    eTriMesh* mesh(const std::vector<ePoint3>& rel, unsigned int surface = 0)
    {
        scene->setAsCurrent();
        eGeoSet* g = new eGeoSet();
        g->flags = eGeoSet::HAS_POINTS;
        g->setVertexCount(int(rel.size()));
        eBox3 b(ePoint3(1.0f, 0.0f, 0.0f), ePoint3(0.0f));
        for (size_t i = 0; i < rel.size(); ++i)
        {
            g->pointArray->items[i] = rel[i] + feet;
            b.extendBy(rel[i] + feet);
        }
        g->buildAB();
        b.min -= ePoint3(0.5f);
        b.max += ePoint3(0.5f);
        eTriMesh* m = new eTriMesh(eString("mesh"), scene, material(surface), b);
        m->setGeoSet(g);
        m->setNoCollisionFlags(eNode::COLLIDE_ALL);
        m->getALBox()->set(b);
        return m;
    }

    // A horizontal square of half size s at height z, facing up (or down).
    eTriMesh* floor(float z, unsigned int surface = 0, float s = 200.0f, bool down = false)
    {
        if (down)
            return mesh({ePoint3(-s, -s, z), ePoint3(s, s, z), ePoint3(s, -s, z), ePoint3(-s, -s, z),
                         ePoint3(-s, s, z), ePoint3(s, s, z)},
                        surface);
        return mesh({ePoint3(-s, -s, z), ePoint3(s, -s, z), ePoint3(s, s, z), ePoint3(-s, -s, z), ePoint3(s, s, z),
                     ePoint3(-s, s, z)},
                    surface);
    }

    // A vertical wall through the points a and b (relative, horizontal),
    // from z0 to z1, facing the feet.
    eTriMesh* wall(ePoint3 a, ePoint3 b, unsigned int surface = 0, float z0 = -50.0f, float z1 = 250.0f)
    {
        return mesh({ePoint3(a.x, a.y, z0), ePoint3(b.x, b.y, z0), ePoint3(b.x, b.y, z1), ePoint3(a.x, a.y, z0),
                     ePoint3(b.x, b.y, z1), ePoint3(a.x, a.y, z1)},
                    surface);
    }

    // An analytic node under a transform of its own that carries a box.
    template <class N>
    N* shapeNode(const eSRP& relPlace, float radius, float height, unsigned int surface)
    {
        scene->setAsCurrent();
        eTransform* place = new eTransform(eString("place"), scene);
        eSRP world = relPlace;
        world.position += feet;
        place->localSRP = world;
        place->worldSRP = world;
        N* n = new N();
        n->name = "shape";
        n->radius = radius;
        if constexpr (requires { n->height; })
            n->height = height;
        n->setMaterial(material(surface));
        place->attachChild(n, -1);
        n->setNoCollisionFlags(eNode::COLLIDE_ALL);
        place->setNoCollisionFlags(eNode::COLLIDE_ALL);
        const float reach = radius + height + 1.0f;
        new eALBox(place, eBox3(world.position - ePoint3(reach), world.position + ePoint3(reach)));
        return n;
    }

    // One frame's query at the feet (moved by rel), as the controller runs it.
    void run(const ePoint3& rel = ePoint3(0.0f))
    {
        query.setPosition(feet + rel);
        query.visitAll = 1;
        query.beginIsect();
        query.iterateColliders(box);
        query.closeIsect(0);
    }

    ePoint3 feet;
    eRef<eScene> scene;
    HurtListener* hero;
    eHShape* shape;
    eALBox* box;
    eTavikIA query;
    std::vector<eRef<eMaterial>> materials;
};
