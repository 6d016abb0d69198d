// A compiled actor carrying a camera target or a follow camera, in a scene
// of its own with floors laid around it, and a game camera that drives it
// frame by frame as the game does.
#pragma once

#include "engine/script/support/CompileSupport.h"

#include "engine/collision/MeshFixture.h"

#include "engine/app/InputManager.h"
#include "engine/collision/ALBox.h"
#include "engine/core/Msg.h"
#include "game/camera/FollowCameraCtrl.h"
#include "game/camera/GameCamera.h"
#include "engine/render/Material.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/TriMesh.h"

#include <cmath>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> theCameraEvents;

int logCameraEvent(eObject*, eMsg* msg)
{
    if (msg->sender && msg->sender->instanceOf(&Gadget::_TypeInfo))
        theCameraEvents.push_back(msg->name.c_str());
    return -1;
}

struct CameraWorld : ScriptActorWorld
{
    // source: the actor's script; box false leaves the actor without an
    // axis-list box.
    explicit CameraWorld(const std::string& source, const ePoint3& at = ePoint3(0.0f), bool box = true)
    {
        theCameraEvents.clear();
        if (!compileActor(source))
            return;
        actor->localSRP = actor->worldSRP = eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), at, 1.0f);
        if (box)
            new eALBox(actor, eBox3(at - ePoint3(3000.0f), at + ePoint3(3000.0f)));
        actor->addListener(nullptr, logCameraEvent, nullptr, nullptr);
    }

    template <class G>
    G* target() const
    {
        return gadget<G>();
    }

    // A horizontal square of half size s centred at c, facing up.
    eTriMesh* floor(const ePoint3& c, float s = 400.0f, unsigned int surface = 0)
    {
        scene->setAsCurrent();
        const std::vector<ePoint3> pts = {c + ePoint3(-s, -s, 0.0f), c + ePoint3(s, -s, 0.0f),
                                          c + ePoint3(s, s, 0.0f),   c + ePoint3(-s, -s, 0.0f),
                                          c + ePoint3(s, s, 0.0f),   c + ePoint3(-s, s, 0.0f)};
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
        eMaterial* m = new eMaterial();
        m->physicProp.surface = surface;
        materials.push_back(m);
        eTriMesh* mesh = new eTriMesh(eString("mesh"), scene.get(), m, b);
        mesh->setGeoSet(g);
        mesh->setNoCollisionFlags(eNode::COLLIDE_ALL);
        mesh->getALBox()->set(b);
        return mesh;
    }

    // A wall across the y axis at y, from x0 to x1 and up to height z1.
    eTriMesh* wall(float y, float x0, float x1, float z1)
    {
        scene->setAsCurrent();
        eGeoSet* g = triangles({ePoint3(x0, y, 0), ePoint3(x1, y, 0), ePoint3(x1, y, z1), ePoint3(x0, y, 0),
                                ePoint3(x1, y, z1), ePoint3(x0, y, z1)});
        g->buildAB();
        return boxedMeshOf(scene.get(), g);
    }

    void moveActor(const ePoint3& p)
    {
        actor->localSRP.position = p;
        actor->worldSRP.position = p;
    }

    // One frame of a bare camera target: the game camera's calls around a
    // single sub-step.
    static void targetFrame(eCameraTarget* t, float fraction = 1.0f, float dt = 1.0f)
    {
        t->preUpdate();
        t->preEval(dt, fraction);
        t->postUpdate();
    }

    int eventCount(const char* name) const
    {
        int n = 0;
        for (const std::string& e : theCameraEvents)
            n += e == name ? 1 : 0;
        return n;
    }

    std::vector<eRef<eMaterial>> materials;
};

// The actor's camera controller C (its gadget "cam") made the follow
// controller of a game camera of its own, which drives it frame by frame.
template <class C>
struct DrivenCameraWorld : CameraWorld
{
    using CameraWorld::CameraWorld;
    ~DrivenCameraWorld()
    {
        // The game camera goes first here; in the game it outlives the
        // level's actors.
        if (camera)
            camera->setFollowCtrl(nullptr, false, true);
        if (ctrl)
            ctrl->_gameCamera = nullptr;
    }
    // Begins the level, hands the controller to the game camera and plays
    // the first frame.
    void drive()
    {
        begin();
        camera = new eGameCamera(eString("$observer"));
        ctrl = target<C>();
        ctrl->_gameCamera = camera.get();
        camera->setFollowCtrl(ctrl, true, false);
        frame();
    }
    // n frames of 1/30 s: the game camera's step, after the level's own
    // where stepLevel is set.
    void frame(int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            if (stepLevel)
                step(1, 1.0f);
            camera->stepObserver(1.0f, 0.0f);
        }
    }

    eRef<eGameCamera> camera;
    C* ctrl = nullptr;
    bool stepLevel = false;
};

// A follow camera on a compiled actor standing on a floor, current on its
// own game camera, stepped one frame of 1/30 s at a time.
struct FollowWorld : DrivenCameraWorld<eFollowCameraCtrl>
{
    explicit FollowWorld(const std::string& props = "", const ePoint3& at = ePoint3(0.0f))
        : DrivenCameraWorld("actor Rider {\n  gadget eFollowCameraCtrl cam\n" + props + "}\n", at)
    {
        if (!actor)
            return;
        floor(ePoint3(at.x, at.y, at.z), 3000.0f);
        drive();
    }
    ~FollowWorld() { stick(0.0f, 0.0f); }
    // The player's right stick (y -1 is up); with one player the game
    // reads the merged pad 0.
    void stick(float x, float y) { eInputManager::pad[0].cur.rightStick = ePoint2(x, y); }
    // Holds the stick until the camera's pitch filter has taken it fully
    // (three frames of ramp; the fourth frame steers at full value).
    void holdStick(float x, float y)
    {
        stick(x, y);
        frame(3);
    }
    // A frame of the follow controller alone, with the steering values set
    // by hand (the game camera's own frame reads them from the pad).
    void steeredFrame(float x, float y, float zoom)
    {
        camera->steerX = x;
        camera->steerY = y;
        camera->steerZoom = zoom;
        ctrl->eval(1.0f);
    }
    // The eye's pitch above the look-at height, as the stick moves it.
    float pitch() const { return std::atan2(ctrl->_currentH - ctrl->_lookAtH, ctrl->_currentR); }
    float distance() const { return ctrl->computeCurrentDist(); }
    int send(const char* name)
    {
        eMsg m{eString(name)};
        return ctrl->vhandler(&m);
    }
};
} // namespace
