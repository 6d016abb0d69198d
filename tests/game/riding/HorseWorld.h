// A horse actor with the bones the ridden horse looks up, over a flat or
// sloping ground mesh, in the main physics world.
#pragma once

#include "../physics/ControllerWorld.h"

#include "game/riding/ode_horse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
const char* const kHorse = "actor Horse {\n"
                           "  gadget eHistory hist\n"
                           "  gadget ePadGadget pad\n"
                           "  gadget eOde_horse horse\n"
                           "  prop horse.maxVelocityXY = 8.0\n"
                           "  int _passed\n"
                           "  default state Ride {\n"
                           "    enter {\n"
                           "      horse.setupMaxVel(0.5)\n"
                           "      horse.setupMaxVel(0.5)\n"
                           "      _passed = horse.getNumPassedObstacles()\n"
                           "    }\n"
                           "  }\n"
                           "}\n";

const char* const kBones[] = {"LeftFinger_end", "RightFinger_end", "LeftToe_end", "RightToe_end", "tail01",
                              "Neck",           "Neck1",           "Neck2",       "Spine2",       "Spine",
                              "Spine1",         "LeftHip",         "RightHip",    "RightShoulder", "LeftShoulder"};

// A horse actor with the bones the horse looks up, standing above ground
// at height `ground`; `slope` tilts the ground up towards the horse's front
// (-y) by that many degrees.
struct HorseWorld : ControllerWorld
{
    explicit HorseWorld(const char* name = "$hero", float ground = 40.0f, float slopeDeg = 0.0f,
                        const char* skip = nullptr, const char* source = kHorse)
        : ControllerWorld(source, ePoint3(10.0f, 20.0f, ground + 300.0f), false)
    {
        if (!actor)
            return;
        actor->name = eString(name);
        for (const char* b : kBones)
            if (!skip || std::string(b) != skip)
            {
                eTransform* t = new eTransform(eString(b), actor);
                t->localSRP = eSRP(eCtorIDENTITY);
                t->localSRP.position = ePoint3(0.0f, 0.0f, 120.0f);
            }
        const float k = std::tan(slopeDeg * 3.14159265f / 180.0f);
        const float s = 2000.0f;
        auto z = [&](float y) { return ground - k * y; };
        mesh({ePoint3(-s, -s, z(-s)), ePoint3(s, -s, z(-s)), ePoint3(s, s, z(s)), ePoint3(-s, -s, z(-s)),
              ePoint3(s, s, z(s)), ePoint3(-s, s, z(s))});
    }
    ~HorseWorld()
    {
        if (actor && begun)
        {
            actor->end();
            begun = false;
        }
    }
    eOde_horse* horse() const { return gadget<eOde_horse>(); }
    int intVar(const char* name) { return compiled->intField(name); }
};

inline void expectNear(const ePoint3& a, const ePoint3& b, float eps = 1e-2f)
{
    EXPECT_NEAR(a.x, b.x, eps) << a << " vs " << b;
    EXPECT_NEAR(a.y, b.y, eps) << a << " vs " << b;
    EXPECT_NEAR(a.z, b.z, eps) << a << " vs " << b;
}
} // namespace
