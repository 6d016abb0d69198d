// A compiled actor placed on a route as a level places it: the actor sits
// under "#a" and "#b" inside the group "route", beside the spline node
// "ROUTE_01"; the game application is current (its hero, its commitables).
#pragma once

#include "engine/script/support/CompileSupport.h"

#include "engine/app/Application.h"
#include "engine/core/Msg.h"
#include "game/shell/GameApplication.h"
#include "engine/scene/Group.h"
#include "engine/scene/Spline.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
// A curve through the points, straight between neighbours (each control point
// a third of the way to the neighbour), keys named in order.
eSpline3D* polyline(const std::vector<ePoint3>& pts, const std::vector<const char*>& names = {})
{
    eSpline3D* s = new eSpline3D();
    for (size_t i = 0; i < pts.size(); ++i)
    {
        const size_t n = pts.size();
        const ePoint3 prev = i > 0 ? pts[i - 1] : (n > 1 ? pts[i] * 2.0f - pts[i + 1] : pts[i]);
        const ePoint3 next = i + 1 < n ? pts[i + 1] : (n > 1 ? pts[i] * 2.0f - pts[i - 1] : pts[i]);
        const ePoint3 in = pts[i] + (prev - pts[i]) / 3.0f, out = pts[i] + (next - pts[i]) / 3.0f;
        s->addKnot(pts[i], in, out, eString(i < names.size() ? names[i] : ""));
    }
    s->calculateSplineLength();
    return s;
}

// A straight route of n keys along +y, each 100 apart.
std::vector<ePoint3> straightKeys(int n)
{
    std::vector<ePoint3> v;
    for (int i = 0; i < n; ++i)
        v.push_back(ePoint3(0.0f, 100.0f * float(i), 0.0f));
    return v;
}

// Counts a message the actor receives.
struct MessageCounter : eRefCounter
{
    int count = 0;
    static int listen(eObject* self, eMsg*)
    {
        ++static_cast<MessageCounter*>(static_cast<eRefCounter*>(self))->count;
        return -1;
    }
};

struct RouteWorld : ScriptActorWorld
{
    eGameApplication* app = new eGameApplication();
    eGroup* route = nullptr;
    eBezierSplineNode* node = nullptr;
    eGroup* b = nullptr;

    // gadgets: the lines inside the actor's declaration.
    RouteWorld(const std::string& gadgets, eSpline3D* curve, bool start = true)
    {
        route = new eGroup(eString("route"), scene.get());
        node = new eBezierSplineNode();
        node->setName("ROUTE_01");
        node->addSpline(curve);
        route->attachChild(node, -1);
        eGroup* a = new eGroup(eString("#a"), route);
        b = new eGroup(eString("#b"), a);
        if (!compileActor("actor Walker {\n" + gadgets + "}\n"))
            return;
        actor->setName("walker");
        scene->detachChild(actor);
        b->attachChild(actor, -1);
        actor->localSRP = actor->worldSRP = eSRP(eCtorIDENTITY);
        if (start)
            begin();
    }
    ~RouteWorld()
    {
        if (actor && begun)
        {
            actor->end();
            begun = false;
        }
        if (actor && actor->getParent() != scene.get())
        {
            actor->getParent()->detachChild(actor);
            scene->attachChild(actor, -1);
        }
        delete app;
    }
    void frames(int n) { step(n, 1.0f); }
    // Counts how often the actor receives the named message from now on.
    MessageCounter* count(const char* name)
    {
        counters.push_back(new MessageCounter());
        actor->addListener(counters.back().get(), &MessageCounter::listen, name, nullptr);
        return counters.back().get();
    }
    std::vector<eRef<MessageCounter>> counters;
};

// The text of a fatal error up to its first line end.
[[maybe_unused]] std::string firstLine(const std::string& s)
{
    return s.substr(0, s.find('\n'));
}
} // namespace
