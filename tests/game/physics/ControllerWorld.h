// A compiled character (contact history, pad gadget and a controller) in a
// scene of its own, with helpers that lay floors, walls and moving
// platforms around it, stepped as the game steps it (one sub-step each
// 1/30 s unless told otherwise), and the events its gadgets raise written
// down in order.
#pragma once

#include "engine/script/support/CompileSupport.h"

#include "engine/app/InputManager.h"
#include "engine/collision/ALBox.h"
#include "engine/core/Msg.h"
#include "game/input/PadGadget.h"
#include "game/physics/BasePhysics.h"
#include "game/physics/History.h"
#include "game/physics/WalkingPhysics.h"
#include "engine/render/Material.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/classes/State.h"

#include <string>
#include <vector>

namespace
{
std::vector<std::string> theControllerEvents;

int logControllerEvent(eObject*, eMsg* msg)
{
    if (msg->sender && msg->sender->instanceOf(&Gadget::_TypeInfo))
        theControllerEvents.push_back(msg->name.c_str());
    return -1;
}

const char* const kWalker = "actor Walker {\n"
                            "  gadget eHistory hist\n"
                            "  gadget ePadGadget pad\n"
                            "  gadget eWalkingPhysics phys\n"
                            "}\n";
const char* const kPhysics = "actor Mover {\n"
                             "  gadget eHistory hist\n"
                             "  gadget ePadGadget pad\n"
                             "  gadget ePhysics phys\n"
                             "}\n";

struct ControllerWorld : ScriptActorWorld
{
    explicit ControllerWorld(const char* source = kWalker, const ePoint3& at = ePoint3(0.0f, 0.0f, 0.0f),
                             bool start = true)
    {
        eInputManager::pad[0].cur.clear();
        eInputManager::pad[0].prev.clear();
        if (!compileActor(source))
            return;
        actor->setInitialPos(at);
        actor->localSRP = actor->worldSRP = eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), at, 1.0f);
        new eALBox(actor, eBox3(at - ePoint3(600.0f), at + ePoint3(600.0f)));
        theControllerEvents.clear();
        actor->addListener(nullptr, logControllerEvent, nullptr, nullptr);
        if (start)
            begin();
    }
    ~ControllerWorld() { eInputManager::pad[0].cur.clear(); }

    eHistory* history() const { return gadget<eHistory>(); }
    ePadGadget* pad() const { return gadget<ePadGadget>(); }
    eBasePhysics* physics() const { return gadget<eBasePhysics>(); }
    eWalkingPhysics* walking() const { return gadget<eWalkingPhysics>(); }
    ePoint3 position() const { return actor->localSRP.position; }
    static void stick(float x, float y) { eInputManager::pad[0].cur.leftStick = ePoint2(x, y); }
    // Frames of 1/30 s: the animation delta is counted in such frames.
    void frames(int n, float dt = 1.0f) { step(n, dt); }

    std::string events()
    {
        std::string s;
        for (const std::string& e : theControllerEvents)
            s += (s.empty() ? "" : " ") + e;
        theControllerEvents.clear();
        return s;
    }

    eMaterial* material(unsigned int surface)
    {
        eMaterial* m = new eMaterial();
        m->physicProp.surface = surface;
        materials.push_back(m);
        return m;
    }

    // A mesh of triangles in world points under `parent` (the scene by
    // default), with a box of its own when it hangs from the scene.
    eTriMesh* mesh(const std::vector<ePoint3>& pts, unsigned int surface = 0, eGroup* parent = nullptr)
    {
        scene->setAsCurrent();
        eGeoSet* g = new eGeoSet();
        g->flags = eGeoSet::HAS_POINTS;
        g->setVertexCount(int(pts.size()));
        eBox3 b(ePoint3(1.0f, 0.0f, 0.0f), ePoint3(0.0f));
        for (size_t i = 0; i < pts.size(); ++i)
        {
            g->pointArray->items[i] = pts[i];
            b.extendBy(pts[i]);
        }
        g->buildAB();
        b.min -= ePoint3(0.5f);
        b.max += ePoint3(0.5f);
        if (parent)
        {
            // Reached through the parent's box.
            eTriMesh* m = new eTriMesh();
            m->setGeoSet(g);
            m->setMaterial(material(surface));
            m->attachTo(parent, -1);
            m->setNoCollisionFlags(eNode::COLLIDE_ALL);
            return m;
        }
        eTriMesh* m = new eTriMesh(eString("mesh"), scene.get(), material(surface), b);
        m->setGeoSet(g);
        m->setNoCollisionFlags(eNode::COLLIDE_ALL);
        m->getALBox()->set(b);
        return m;
    }

    // A horizontal square of half size s centred at c, facing up.
    eTriMesh* floor(const ePoint3& c, float s = 400.0f, unsigned int surface = 0, eGroup* parent = nullptr)
    {
        return mesh({c + ePoint3(-s, -s, 0.0f), c + ePoint3(s, -s, 0.0f), c + ePoint3(s, s, 0.0f),
                     c + ePoint3(-s, -s, 0.0f), c + ePoint3(s, s, 0.0f), c + ePoint3(-s, s, 0.0f)},
                    surface, parent);
    }

    // A vertical wall from a to b (horizontal points), z0 to z1.
    eTriMesh* wall(const ePoint3& a, const ePoint3& b, float z0, float z1, unsigned int surface = 0)
    {
        return mesh({ePoint3(a.x, a.y, z0), ePoint3(b.x, b.y, z0), ePoint3(b.x, b.y, z1), ePoint3(a.x, a.y, z0),
                     ePoint3(b.x, b.y, z1), ePoint3(a.x, a.y, z1)},
                    surface);
    }

    // A transform at `at` carrying a floor of half size s at its origin,
    // with a box of its own that follows it.
    eTransform* platform(const ePoint3& at, float s, unsigned int surface = 0, eGroup* parent = nullptr)
    {
        scene->setAsCurrent();
        eTransform* t = new eTransform(eString("platform"), parent ? parent : scene.get());
        t->localSRP = t->worldSRP = t->prevWorldSRP = eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), at, 1.0f);
        floor(ePoint3(0.0f), s, surface, t);
        t->setNoCollisionFlags(eNode::COLLIDE_ALL);
        new eALBox(t, eBox3(at - ePoint3(s + 1.0f, s + 1.0f, 50.0f), at + ePoint3(s + 1.0f, s + 1.0f, 50.0f)));
        return t;
    }

    std::vector<eRef<eMaterial>> materials;
};
} // namespace
